// Unsaved changes: the modified mark in the title, the question before work would be lost on
// every way out of a document, and the undo history of the content.

#include <gtest/gtest.h>

#include <filesystem>

#include "io/project.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;
using platform::Answer;
using platform::Buttons;
using platform::Owner;

class UnsavedTest : public ShellTest {
 protected:
  void SetUp() override {
    project = write_project({2.0, {{100, 150, "\x82\xa9"}}});
    project_bytes = read_file(project);
    start(project);
    ASSERT_NE(app.document, nullptr);
  }
  // Registers "あ" over 0.3..0.6 s: one change of content.
  void edit() {
    app.sel_start = 0.3f;
    app.sel_end = 0.6f;
    window.texts[IDC_LYRIC] = "あ";
    app.on_command(IDC_REGISTER);
    ASSERT_TRUE(app.modified());
  }
  // How many times the unsaved-changes question was asked.
  int questions() const {
    int n = 0;
    for (const MessageCall& m : fakes.dialogs.messages) {
      if (m.text == kUnsavedChangesQuestion) {
        EXPECT_EQ(m.caption, "Tavlenor");
        EXPECT_EQ(m.owner, Owner::main_window);
        EXPECT_EQ(m.buttons, Buttons::save_discard_cancel);
        ++n;
      }
    }
    return n;
  }
  std::string title() const { return "Tavlenor [" + project + "]"; }

  std::string project;
  std::string project_bytes;
};

TEST_F(UnsavedTest, TheTitleMarksChangesUntilSavedOrUndone) {
  EXPECT_FALSE(app.modified());
  EXPECT_EQ(window.title, title());
  edit();
  EXPECT_EQ(window.title, title() + " *");
  app.on_command(IDM_UNDO);
  EXPECT_FALSE(app.modified());
  EXPECT_EQ(window.title, title());
  app.on_command(IDM_REDO);
  EXPECT_EQ(window.title, title() + " *");
  app.on_command(IDM_SAVE);
  EXPECT_FALSE(app.modified());
  EXPECT_EQ(window.title, title());
  // Undo past the save is a change against what the file holds now.
  app.on_command(IDM_UNDO);
  EXPECT_EQ(window.title, title() + " *");
}

TEST_F(UnsavedTest, SelectionViewAndPlaybackAreNoChanges) {
  app.sel_start = 0.2f;
  app.sel_end = 0.9f;
  for (int id : {IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_PLAY, IDC_STOP, IDM_EXPORT_SMF}) {
    app.on_command(id);
  }
  app.on_mouse_move(300, 100);
  app.on_button_down();
  app.on_mouse_move(400, 100);
  app.on_button_up();
  EXPECT_FALSE(app.modified());
  EXPECT_FALSE(app.can_undo());
  EXPECT_FALSE(window.menu_item_enabled(IDM_UNDO));
  EXPECT_EQ(window.title, title());
}

TEST_F(UnsavedTest, AnUnmodifiedDocumentIsLeftWithoutAQuestion) {
  app.on_command(IDM_EXIT);
  EXPECT_EQ(window.close_requests, 1);
  EXPECT_TRUE(app.on_close_request());
  fakes.dialogs.chosen_paths.push_back(project);
  app.on_command(IDM_OPEN);
  EXPECT_EQ(questions(), 0);
}

// Each way out of a modified document, answered each way.
enum class Way { exit, close, open, open_wave };
enum class Reply { save, discard, cancel, failed_save };

class WayOutTest : public UnsavedTest,
                   public ::testing::WithParamInterface<std::tuple<Way, Reply>> {};

TEST_P(WayOutTest, AsksAndFollowsTheAnswer) {
  const auto [way, reply] = GetParam();
  edit();
  const Content edited = app.document->content;
  fakes.dialogs.clear();
  const Answer answers[] = {Answer::save, Answer::discard, Answer::cancel, Answer::save};
  fakes.dialogs.answers.push_back(answers[static_cast<int>(reply)]);
  if (reply == Reply::failed_save) {
    // The project's path is now a folder: the save cannot write.
    std::filesystem::remove(project);
    std::filesystem::create_directory(project);
  }
  if (way == Way::open) fakes.dialogs.chosen_paths.push_back(write_project({}, "other.tvl"));
  if (way == Way::open_wave) fakes.dialogs.chosen_paths.push_back(write_wave(1.0, "other.wav"));
  bool closes = false;
  switch (way) {
    case Way::exit:
      app.on_command(IDM_EXIT);
      closes = window.close_requests == 1;
      // The window's own close that follows 退出 asks nothing more.
      if (closes) {
        EXPECT_TRUE(app.on_close_request());
      }
      break;
    case Way::close:
      closes = app.on_close_request();
      break;
    case Way::open:
      app.on_command(IDM_OPEN);
      break;
    case Way::open_wave:
      app.on_command(IDM_OPEN_WAVE);
      break;
  }
  EXPECT_EQ(questions(), 1);
  const bool goes_on = reply == Reply::save || reply == Reply::discard;
  if (way == Way::exit || way == Way::close) {
    EXPECT_EQ(closes, goes_on);
    // Staying means the next attempt asks again.
    if (!goes_on) {
      fakes.dialogs.answers.push_back(Answer::cancel);
      EXPECT_FALSE(app.on_close_request());
      EXPECT_EQ(questions(), 2);
    }
  } else {
    ASSERT_NE(app.document, nullptr);
    EXPECT_EQ(app.document->content == edited, !goes_on);
    // The open dialog came only when the work could go on.
    EXPECT_EQ(fakes.dialogs.chosen_paths.empty(), goes_on);
  }
  if (reply == Reply::failed_save) {
    EXPECT_GE(fakes.dialogs.messages.size(), 2u);  // the failure was shown
    EXPECT_EQ(app.modified(), !goes_on);
  } else if (reply == Reply::save) {
    EXPECT_NE(read_file(project), project_bytes);
    const auto reloaded = fakes.started_document();
    ASSERT_TRUE(load_project(*reloaded, project.c_str()));
    EXPECT_EQ(reloaded->content.syllables, edited.syllables);
  } else {
    EXPECT_EQ(read_file(project), project_bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(AllWays, WayOutTest,
                         ::testing::Combine(::testing::Values(Way::exit, Way::close, Way::open,
                                                              Way::open_wave),
                                            ::testing::Values(Reply::save, Reply::discard,
                                                              Reply::cancel, Reply::failed_save)));

}  // namespace
}  // namespace tavlenor::testing
