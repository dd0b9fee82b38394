#pragma once
// The shell on fake ports, with recordings and projects written into a temporary directory.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/document_fixture.h"
#include "support/fake_text_painter.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "ui/application.h"
#include "ui/recovery.h"

namespace tavlenor::testing {

struct ProjectSyllable {
  int32_t start_frame = 0;
  int32_t end_frame = 0;
  std::string lyric;  // Shift-JIS bytes
};

// A 16-bit mono recording and a project over it: `seconds` long at 8000 Hz, a tone whose F0 track
// rises from 150 Hz to 420 Hz over the voiced frames (10..N-10) and a volume of 40 there.
struct ProjectSpec {
  double seconds = 2.0;
  std::vector<ProjectSyllable> syllables;
};

// Writes the recording and its project into `dir`; returns the project's path.
std::string write_test_project(const TempDir& dir, const ProjectSpec& spec,
                               const std::string& name);
// Writes a recording only; returns its path.
std::string write_test_wave(const TempDir& dir, double seconds, const std::string& name);

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : ShellTest(false) {}
  // With a recovery keeper (run "test") over the folder `state` of `dir` when `with_recovery`,
  // as the desktop program has one.
  explicit ShellTest(bool with_recovery);

  // Writes the recording and its project; returns the project's path.
  std::string write_project(const ProjectSpec& spec = {}, const std::string& name = "take.tvl");
  // Writes a recording only; returns its path.
  std::string write_wave(double seconds, const std::string& name = "take.wav");
  // Starts the shell with `command_line` and runs the first tick.
  void start(const std::string& command_line);
  // Starts the shell with a fresh project.
  const VoiceDocument& start_loaded(const ProjectSpec& spec = {});

  // Selects from..to and registers "あ" there, as the user would: one change of content.
  void register_lyric(float from, float to);
  // Draws the views for the current selection, as the next tick does.
  void render_now();
  // True when a tick would not render, i.e. the views are up to date.
  bool views_current() const;
  // Whether `area` has been invalidated since the last clear.
  bool invalidated(const platform::Rect& area) const;
  // Checks the window as it is without a document: the client area redrawn, the title bare,
  // every control and every menu item that needs a document disabled, 打开 enabled.
  void expect_no_document_ui() const;
  // Whether a part of `area` (a panel's area) has been invalidated since the last clear.
  bool repainted_within(const platform::Rect& area) const;

  FakePorts fakes;
  FakeWindow window;
  FakeTextPainter text;
  TempDir dir;
  std::unique_ptr<ui::RecoveryKeeper> recovery;
  ui::Application app;
};

}  // namespace tavlenor::testing
