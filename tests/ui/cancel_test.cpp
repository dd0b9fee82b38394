// An analysis the user cancels from its progress box: the re-run leaves the document and its
// undo history as they were, and an open leaves the document that was open.

#include <gtest/gtest.h>

#include "io/project.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;

TEST_F(ShellTest, CancelledRecomputeKeepsTheAnalysisAndIsNoStep) {
  const std::string project = write_project({2.0, {{100, 150, "\x82\xa9"}}});
  start(project);
  ASSERT_NE(app.document(), nullptr);
  // One change first, so that the history has a step the cancel must leave alone.
  register_lyric(0.3f, 0.6f);
  ASSERT_TRUE(app.can_undo());
  const std::string edited = dir.file("edited.tvl");
  ASSERT_TRUE(save_project(*app.document(), edited.c_str()));
  const Content before = app.document()->content;
  const std::string title = window.title;
  fakes.dialogs.clear();

  window.texts[IDC_MIN_F0] = "80";
  window.texts[IDC_MAX_F0] = "400";
  fakes.dialogs.cancel_at_update = 3;
  app.on_command(IDC_RECOMPUTE);
  EXPECT_EQ(fakes.dialogs.progress_fractions.size(), 3u);  // it stopped where it was cancelled
  EXPECT_FALSE(fakes.dialogs.progress_open);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(app.document()->content, before);
  EXPECT_EQ(window.title, title);
  const std::string after = dir.file("after.tvl");
  ASSERT_TRUE(save_project(*app.document(), after.c_str()));
  EXPECT_EQ(read_file(after), read_file(edited));

  // The one step is still the registration: undo goes back to the project as loaded, and there
  // is nothing further to undo.
  app.on_command(IDM_UNDO);
  EXPECT_FALSE(app.can_undo());
  EXPECT_FALSE(app.modified());
  EXPECT_FALSE(app.document()->content.syllables[1].occupied());

  // Without a cancel the same command re-runs the tracker and is a step.
  fakes.dialogs.cancel_at_update = 0;
  app.on_command(IDC_RECOMPUTE);
  EXPECT_EQ(app.document()->content.analysis.f0_floor, 80.0f);
  EXPECT_TRUE(app.can_undo());
}

TEST_F(ShellTest, CancelledOpenWaveKeepsTheOpenDocument) {
  const std::string project = write_project();
  start(project);
  const VoiceDocument* open = app.document();
  ASSERT_NE(open, nullptr);
  const std::string title = window.title;
  fakes.dialogs.chosen_paths.push_back(write_wave(3.0, "long.wav"));
  fakes.dialogs.cancel_at_update = 2;
  app.on_command(IDM_OPEN_WAVE);
  EXPECT_EQ(fakes.dialogs.progress_fractions.size(), 2u);
  EXPECT_FALSE(fakes.dialogs.progress_open);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(app.document(), open);
  EXPECT_EQ(app.project_path(), project);
  EXPECT_EQ(window.title, title);
  EXPECT_TRUE(window.control_enabled(IDC_RECOMPUTE));
  EXPECT_FALSE(app.can_undo());

  // The next open works as ever.
  fakes.dialogs.cancel_at_update = 0;
  fakes.dialogs.chosen_paths.push_back(dir.file("long.wav"));
  app.on_command(IDM_OPEN_WAVE);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(std::string(app.document()->content.wave_path), dir.file("long.wav"));
  EXPECT_TRUE(app.project_path().empty());
}

}  // namespace
}  // namespace tavlenor::testing
