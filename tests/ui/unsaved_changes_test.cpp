// Unsaved changes: the modified mark in the title, the question before work would be lost on
// every way out of a document, and the undo history of the content.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/analysis.h"
#include "io/project.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/shell_fixture.h"
#include "ui/view_cache.h"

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
    ASSERT_NE(app.document(), nullptr);
  }
  // Registers "あ" over 0.3..0.6 s: one change of content.
  void edit() {
    register_lyric(0.3f, 0.6f);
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
  app.select(0.2f, 0.9f);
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

// A client x over `frame`.
int x_of(const ui::Application& app, int32_t frame) {
  for (int x = 34; x < 788; ++x) {
    if (app.frame_under(x) == frame) return x;
  }
  throw std::runtime_error("frame not on screen");
}

TEST_F(UnsavedTest, EveryKindOfEditUndoesToTheLoadedProjectAndRedoesToTheEdited) {
  const std::string loaded = dir.file("loaded.tvl");
  fakes.dialogs.chosen_paths.push_back(loaded);
  app.on_command(IDM_SAVE_AS);
  EXPECT_EQ(read_file(loaded), project_bytes);
  // One step each: register, F0 → 0, × 2, ÷ 2, volume → 0, recompute volume, an edge drag, re-run
  // the tracker, delete.
  edit();
  int steps = 1;
  app.select(0.4f, 1.4f);
  for (int id : {IDM_F0_DOUBLE, IDM_F0_HALVE, IDM_F0_ZERO, IDM_VOLUME_ZERO, IDM_RECOMPUTE_VOLUME}) {
    const Content before = app.document()->content;
    app.on_command(id);
    EXPECT_NE(app.document()->content, before) << id;
    ++steps;
  }
  app.on_mouse_move(x_of(app, 120), 240);  // select the syllable at frames 100..150
  app.on_button_down();
  app.on_button_up();
  ASSERT_EQ(app.selected_syllable(), 0);
  render_now();
  app.on_mouse_move(app.view().hits.syl_end_x + 33, 240);
  app.on_button_down();
  ASSERT_TRUE(app.dragging());
  for (int32_t frame : {155, 160, 170}) app.on_mouse_move(x_of(app, frame), 240);
  app.on_button_up();
  EXPECT_EQ(app.document()->content.syllables[0].end_frame, 170);
  ++steps;
  window.texts[IDC_MIN_F0] = "80";
  window.texts[IDC_MAX_F0] = "400";
  app.on_command(IDC_RECOMPUTE);
  EXPECT_EQ(app.document()->content.analysis.f0_floor, 80.0f);
  ++steps;
  app.on_command(IDC_DELETE);
  EXPECT_FALSE(app.document()->content.syllables[0].occupied());
  ++steps;
  const std::string edited = dir.file("edited.tvl");
  fakes.dialogs.chosen_paths.push_back(edited);
  app.on_command(IDM_SAVE_AS);

  for (int step = 0; step < steps; ++step) {
    ASSERT_TRUE(window.menu_item_enabled(IDM_UNDO)) << step;
    app.on_command(IDM_UNDO);
  }
  EXPECT_FALSE(window.menu_item_enabled(IDM_UNDO));
  EXPECT_TRUE(window.menu_item_enabled(IDM_REDO));
  const std::string undone = dir.file("undone.tvl");
  fakes.dialogs.chosen_paths.push_back(undone);
  app.on_command(IDM_SAVE_AS);
  EXPECT_EQ(read_file(undone), project_bytes);
  // The views were rebuilt from the restored tracks.
  const F0Axis axis = build_f0_axis(app.document()->content.analysis);
  EXPECT_EQ(app.view().cache.f0_axis().f0_axis_top, axis.f0_axis_top);
  EXPECT_EQ(app.view().cache.f0_axis().f0_axis_bottom, axis.f0_axis_bottom);

  for (int step = 0; step < steps; ++step) app.on_command(IDM_REDO);
  EXPECT_FALSE(window.menu_item_enabled(IDM_REDO));
  const std::string redone = dir.file("redone.tvl");
  fakes.dialogs.chosen_paths.push_back(redone);
  app.on_command(IDM_SAVE_AS);
  EXPECT_EQ(read_file(redone), read_file(edited));
}

TEST_F(UnsavedTest, TheMenuItemsFollowTheHistory) {
  EXPECT_FALSE(window.menu_item_enabled(IDM_UNDO));
  EXPECT_FALSE(window.menu_item_enabled(IDM_REDO));
  edit();
  EXPECT_TRUE(window.menu_item_enabled(IDM_UNDO));
  EXPECT_FALSE(window.menu_item_enabled(IDM_REDO));
  app.on_command(IDM_UNDO);
  EXPECT_FALSE(window.menu_item_enabled(IDM_UNDO));
  EXPECT_TRUE(window.menu_item_enabled(IDM_REDO));
  edit();  // a new step: nothing left to redo
  EXPECT_TRUE(window.menu_item_enabled(IDM_UNDO));
  EXPECT_FALSE(window.menu_item_enabled(IDM_REDO));
  // A refused registration (overlapping the syllable) is no step.
  app.select(0.3f, 0.6f);
  app.on_command(IDC_REGISTER);
  app.on_command(IDM_UNDO);
  EXPECT_FALSE(window.menu_item_enabled(IDM_UNDO));
  // Opening another document starts a history of its own.
  app.on_command(IDM_REDO);
  fakes.dialogs.answers.push_back(Answer::discard);
  fakes.dialogs.chosen_paths.push_back(project);
  app.on_command(IDM_OPEN);
  EXPECT_FALSE(window.menu_item_enabled(IDM_UNDO));
  EXPECT_FALSE(window.menu_item_enabled(IDM_REDO));
  // A failed open keeps the document and its history.
  edit();
  fakes.dialogs.answers.push_back(Answer::discard);
  fakes.dialogs.chosen_paths.push_back(dir.write("bad.tvl", "not a project"));
  app.on_command(IDM_OPEN);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_TRUE(window.menu_item_enabled(IDM_UNDO));
  EXPECT_FALSE(window.menu_item_enabled(IDM_REDO));
}

TEST_F(UnsavedTest, UndoingAReRunShowsTheLimitsOfTheAnalysisBefore) {
  window.texts[IDC_MIN_F0] = "80";
  window.texts[IDC_MAX_F0] = "400";
  app.on_command(IDC_RECOMPUTE);
  ASSERT_EQ(app.document()->content.analysis.f0_floor, 80.0f);
  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.document()->content.analysis.f0_floor, 100.0f);
  EXPECT_EQ(window.texts[IDC_MIN_F0], "100");
  EXPECT_EQ(window.texts[IDC_MAX_F0], "800");
  app.on_command(IDM_REDO);
  EXPECT_EQ(window.texts[IDC_MIN_F0], format_f0_limit(80.0f));  // as a loaded project shows it
  EXPECT_EQ(window.texts[IDC_MAX_F0], format_f0_limit(400.0f));
  // An undo that leaves the limits alone leaves what the user typed.
  edit();
  window.texts[IDC_MIN_F0] = "90";
  app.on_command(IDM_UNDO);
  EXPECT_EQ(window.texts[IDC_MIN_F0], "90");
}

// A command that changes the content without being a step could not be undone.
TEST_F(UnsavedTest, EveryCommandThatChangesTheContentIsAStep) {
  std::vector<int> ids;
  for (const platform::MenuPopupSpec& popup : main_window_layout().menu) {
    for (const platform::MenuItemSpec& item : popup.items) ids.push_back(item.id);
  }
  for (const platform::ControlSpec& control : main_window_layout().controls) {
    ids.push_back(control.id);
  }
  for (const platform::KeySpec& key : main_window_layout().keys) ids.push_back(key.command);
  for (int id : ids) {
    if (id == 0) continue;
    start(project);
    app.select(0.3f, 0.6f);
    app.select_syllable(0);
    window.texts[IDC_LYRIC] = "あ";
    window.texts[IDC_MIN_F0] = "80";
    fakes.dialogs.typed_texts = {"か"};  // 填入歌词…'s box
    const Content before = app.document()->content;
    app.on_command(id);
    if (app.playing()) app.on_command(IDC_STOP);
    if (app.document()->content != before) {
      EXPECT_NE(find_command(id)->operation, nullptr) << id;
      EXPECT_TRUE(app.can_undo()) << id;
      EXPECT_TRUE(app.modified()) << id;
    }
  }
}

TEST_F(UnsavedTest, AnUndoneSyllableIsNoLongerSelected) {
  edit();
  EXPECT_GE(app.selected_syllable(), 0);
  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.selected_syllable(), -1);
}

// Each way out of a modified document, answered each way.
enum class Way { exit, close, open, open_wave };
enum class Reply { save, discard, cancel, failed_save };

class WayOutTest : public UnsavedTest,
                   public ::testing::WithParamInterface<std::tuple<Way, Reply>> {};

TEST_P(WayOutTest, AsksAndFollowsTheAnswer) {
  const auto [way, reply] = GetParam();
  edit();
  const Content edited = app.document()->content;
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
    ASSERT_NE(app.document(), nullptr);
    EXPECT_EQ(app.document()->content == edited, !goes_on);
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
