#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console_dialogs.h"

namespace tavlenor::platform {
namespace {

TEST(ConsoleDialogs, PrintsCaptionAndTextOnOneLineAndDeclinesQuestions) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ConsoleDialogs dialogs(out);
  EXPECT_EQ(dialogs.message_box(Owner::none, "WAVEファイルが見つかりません\n\n探しますか？",
                                "Tavlenor", Buttons::ok_cancel),
            Answer::cancel);
  EXPECT_EQ(dialogs.message_box(Owner::none, "text", "", Buttons::ok), Answer::ok);
  EXPECT_FALSE(dialogs.file_dialog(Owner::main_window, {}));
  std::rewind(out);
  char line[256];
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(std::string(line), "Tavlenor: WAVEファイルが見つかりません 探しますか？\n");
  std::fclose(out);
  EXPECT_EQ(dialogs.messages_shown(), 2);
}

TEST(ConsoleDialogs, TakeTheWorksOwnMessagesAsPlainBoxes) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ConsoleDialogs dialogs(out);
  MessageSink& sink = dialogs;
  sink.show_message("error: get_f0()", "Get_F0");
  std::rewind(out);
  char line[256];
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(std::string(line), "Get_F0: error: get_f0()\n");
  std::fclose(out);
  EXPECT_EQ(dialogs.messages_shown(), 1);
}

}  // namespace
}  // namespace tavlenor::platform
