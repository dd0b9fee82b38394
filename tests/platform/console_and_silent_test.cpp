#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console_dialogs.h"
#include "platform/silent_sound.h"
#include "support/manual_clock.h"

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

TEST(SilentSound, PlayPositionFollowsTheClockAndWraps) {
  testing::ManualClock clock;
  SilentSoundSystem system(clock);
  auto device = system.open_default_device();
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->set_cooperative_level());
  const PcmFormat format{1, 8000, 16000, 2, 16};
  auto buffer = device->create_buffer(format, 32000);
  ASSERT_TRUE(buffer);
  BufferSpan a, b;
  ASSERT_EQ(buffer->lock(16000, 16000, a, b), LockStatus::ok);
  EXPECT_EQ(a.bytes, 16000u);
  EXPECT_EQ(b.bytes, 0u);
  ASSERT_EQ(buffer->lock(24000, 16000, a, b), LockStatus::ok);
  EXPECT_EQ(a.bytes, 8000u);
  EXPECT_EQ(b.bytes, 8000u);

  EXPECT_EQ(buffer->play_position(), 0u);
  buffer->play_looping();
  clock.advance_ms(250);
  EXPECT_EQ(buffer->play_position(), 4000u);
  clock.advance_ms(2000);  // wrapped once round the two-second buffer
  EXPECT_EQ(buffer->play_position(), 4000u);
  clock.advance_ms(0.0625);  // one sample frame is 2 bytes: positions stay frame-aligned
  EXPECT_EQ(buffer->play_position() % 2, 0u);
  buffer->stop();
  clock.advance_ms(100);
  EXPECT_EQ(buffer->play_position(), 4000u);
}

}  // namespace
}  // namespace tavlenor::platform
