// Start-up, the two shell states, titles, the tick and the play cursor.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/cp932.h"
#include "support/manual_clock.h"
#include "support/wave_builder.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/shell_fixture.h"
#include "ui/time_axis.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;
using platform::Rect;

void expect_document_ui(const FakeWindow& window, bool enabled) {
  for (const platform::ControlSpec& control : main_window_layout().controls) {
    EXPECT_EQ(window.controls_enabled.at(control.id), enabled) << "control " << control.id;
  }
  for (const Command& command : commands()) {
    if (command.menu_text == nullptr || command.by_history) continue;
    EXPECT_EQ(window.menu_item_enabled(command.id), enabled || command.need == Need::nothing)
        << "menu item " << command.id;
  }
  for (int id : {IDM_EXIT, IDM_ABOUT, IDM_OPEN, IDM_OPEN_WAVE}) {
    EXPECT_TRUE(window.menu_item_enabled(id)) << "menu item " << id;
  }
}

TEST_F(ShellTest, StartsWithoutDocumentWhenTheCommandLineIsEmpty) {
  start("");
  EXPECT_EQ(app.document(), nullptr);
  EXPECT_TRUE(app.project_path().empty());
  for (const Command& command : commands()) {
    if (command.menu_text != nullptr && command.need != Need::nothing) {
      EXPECT_FALSE(window.menu_item_enabled(command.id)) << command.id;
    }
  }
  EXPECT_TRUE(window.controls_enabled.empty());  // the controls stay as created: disabled
  EXPECT_TRUE(window.titles.empty());
  // No tick at all: there is nothing to do.
  EXPECT_TRUE(window.ticks_started.empty());
}

TEST_F(ShellTest, CommandLineProjectIsLoadedWithTheDocumentControlsEnabled) {
  const std::string path = write_project();
  start(path);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(app.project_path(), path);
  EXPECT_EQ(window.title, "Tavlenor [" + path + "]");
  window.controls_enabled[IDC_ZOOM_OUT] = true;  // checked separately below
  expect_document_ui(window, true);
  EXPECT_EQ(app.selection().start, 0.0f);
  EXPECT_EQ(app.selection().end, 0.0f);
  EXPECT_TRUE(views_current());
  EXPECT_EQ(window.texts[IDC_MIN_F0], "100");
  EXPECT_EQ(window.texts[IDC_MAX_F0], "800");
}

TEST_F(ShellTest, ZoomOutIsDisabledRightAfterALoad) {
  start(write_project());
  EXPECT_FALSE(window.control_enabled(IDC_ZOOM_OUT));
  EXPECT_TRUE(window.control_enabled(IDC_ZOOM_IN));
}

TEST_F(ShellTest, QuotedCommandLineKeepsTheTextBetweenTheQuotes) {
  const std::string path = write_project({}, "my take.tvl");
  start("\"" + path + "\" trailing words");
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(app.project_path(), path);
}

TEST_F(ShellTest, CommandLineWithoutClosingQuoteUsesEverythingAfterTheOpeningOne) {
  const std::string path = write_project({}, "open quote.tvl");
  start("\"" + path);
  ASSERT_NE(app.document(), nullptr);
}

TEST_F(ShellTest, UnquotedCommandLineIsUsedWholeTrailingTextIncluded) {
  const std::string path = write_project();
  start(path + " extra");
  EXPECT_EQ(app.document(), nullptr);
  EXPECT_EQ(app.project_path(), path + " extra");
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "ファイル読込");
}

TEST_F(ShellTest, FailedCommandLineLoadLeavesTheProgramWithoutDocument) {
  const std::string path = dir.write("notes.txt", "not a project at all");
  start(path);
  EXPECT_EQ(app.document(), nullptr);
  // The message names the file the command line gave.
  EXPECT_EQ(fakes.dialogs.texts(),
            (std::vector<std::string>{"Tavlenor用ファイルではありません\n" + path}));
  EXPECT_TRUE(window.controls_enabled.empty());
  EXPECT_TRUE(window.titles.empty());
  EXPECT_EQ(app.project_path(), path);  // kept for nothing: Save is disabled
}

TEST_F(ShellTest, CommandLinePathLongerThan255BytesIsRefusedWithAMessage) {
  start(std::string(256, 'p'));
  EXPECT_EQ(app.document(), nullptr);
  EXPECT_TRUE(app.project_path().empty());
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text, "ファイルのパスが長すぎます(255バイトまで)");
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "Tavlenor");
  EXPECT_TRUE(window.ticks_started.empty());  // without a document nothing waits for the tick
}

TEST_F(ShellTest, CommandLinePathOf255BytesIsTried) {
  start(std::string(255, 'p'));
  // Not found, but tried: the loader's own message.
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "ファイル読込");
  EXPECT_EQ(app.project_path(), std::string(255, 'p'));
}

TEST_F(ShellTest, FailedSetUpThrowsTheDocumentAway) {
  fakes.sound.open_fails = true;
  start(write_project());
  EXPECT_EQ(app.document(), nullptr);
  EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_TRUE(window.titles.empty());
}

// A project whose recording has moved: the shell asks whether to look for it and opens its own
// dialog for recordings; declining or cancelling leaves no document.
TEST_F(ShellTest, AMovedRecordingIsLookedForWithTheShellsOwnDialog) {
  const std::string project = write_project();
  const std::string moved = dir.file("elsewhere.wav");
  std::filesystem::rename(project + ".wav", moved);
  struct Case {
    std::vector<platform::Answer> answers;
    std::deque<std::string> chosen;
    bool opened;
    size_t file_dialogs;
  };
  for (const Case& c :
       {Case{{platform::Answer::cancel}, {}, false, 0}, Case{{platform::Answer::ok}, {}, false, 1},
        Case{{platform::Answer::ok}, {moved}, true, 1}}) {
    fakes.dialogs.clear();
    fakes.dialogs.answers.assign(c.answers.begin(), c.answers.end());
    fakes.dialogs.chosen_paths = c.chosen;
    app.on_drop_files({project});
    // The question names the recording it looks for.
    EXPECT_EQ(fakes.dialogs.texts(), std::vector<std::string>{"WAVEファイルが見つかりません\n" +
                                                              project + ".wav\n\n探しますか？"});
    EXPECT_EQ(fakes.dialogs.messages[0].buttons, platform::Buttons::ok_cancel);
    EXPECT_EQ(fakes.dialogs.messages[0].owner, platform::Owner::main_window);
    ASSERT_EQ(fakes.dialogs.file_dialogs.size(), c.file_dialogs);
    if (c.file_dialogs > 0) {
      const platform::FileDialogSpec& spec = fakes.dialogs.file_dialogs[0].spec;
      EXPECT_EQ(spec.title, "WAVE打开");
      EXPECT_EQ(spec.kind, platform::FileDialogSpec::Kind::open);
      EXPECT_TRUE(spec.must_exist);
    }
    ASSERT_EQ(app.document() != nullptr, c.opened);
  }
  EXPECT_STREQ(app.document()->content.wave_path, moved.c_str());
  EXPECT_EQ(app.project_path(), project);
}

// Another recording where the project's was (the same size, another rate): the shell names what
// differs and offers to look for the right one, as often as it takes; another wrong one is named
// again, the right one opens the project.
TEST_F(ShellTest, ARecordingThatIsNotTheProjectsIsNamedAndTheRightOneLookedFor) {
  const std::string project = write_project({1.0, {}});
  const std::string right = dir.file("right.wav");
  std::filesystem::rename(project + ".wav", right);
  const std::string other = testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(4000),
                                                std::vector<uint8_t>(16000, 0));
  dir.write(std::filesystem::path(project + ".wav").filename().string(), other);
  const std::string wrong = dir.write("wrong.wav", other);
  fakes.dialogs.answers = {platform::Answer::ok, platform::Answer::ok};
  fakes.dialogs.chosen_paths = {wrong, right};
  app.on_drop_files({project});
  // Each question names the recording it is about: the one beside the project, then the one chosen.
  const auto question = [](const std::string& wave) {
    return "Waveファイルがtvlファイルの.wavと異なります\n" + wave +
           "\n\nフレーム数: " + std::to_string(frames_of_recording(4000, 16000)) +
           "(4000Hz、2.00秒)(tvlファイルでは" + std::to_string(frames_of_recording(8000, 16000)) +
           ")\n\n探しますか？";
  };
  EXPECT_EQ(fakes.dialogs.texts(),
            (std::vector<std::string>{question(project + ".wav"), question(wrong)}));
  EXPECT_EQ(fakes.dialogs.messages[0].buttons, platform::Buttons::ok_cancel);
  EXPECT_EQ(fakes.dialogs.file_dialogs.size(), 2u);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_STREQ(app.document()->content.wave_path, right.c_str());
}

TEST_F(ShellTest, ListenerShowsLimitsAndAnF0EditRedrawsTheScale) {
  start_loaded();
  window.clear_invalidated();
  app.show_f0_limits("80", "400");
  EXPECT_EQ(window.texts[IDC_MIN_F0], "80");
  EXPECT_EQ(window.texts[IDC_MAX_F0], "400");
  EXPECT_FALSE(invalidated({8, 312, 35, 415}));
  app.select(0.5f, 1.0f);
  fakes.dialogs.answers.push_back(platform::Answer::ok);
  app.on_command(IDM_F0_DOUBLE);
  EXPECT_TRUE(invalidated({8, 312, 35, 415}));
}

TEST_F(ShellTest, AboutBoxNamesTheProgramAndItsVersion) {
  start("");
  app.on_command(IDM_ABOUT);
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  const MessageCall& m = fakes.dialogs.messages[0];
  EXPECT_EQ(m.text, about_text());
  EXPECT_EQ(m.text.rfind("Tavlenor " TAVLENOR_VERSION "\n\n", 0), 0u);
  EXPECT_EQ(m.caption, "关于Tavlenor");
  EXPECT_EQ(m.owner, platform::Owner::main_window);
  EXPECT_EQ(m.buttons, platform::Buttons::ok);
}

TEST_F(ShellTest, ExitAsksTheWindowToClose) {
  start("");
  app.on_command(IDM_EXIT);
  EXPECT_EQ(window.close_requests, 1);
}

TEST_F(ShellTest, DestroyingTheApplicationStopsAndFreesTheDocument) {
  start_loaded();
  app.on_command(IDC_PLAY);
  ASSERT_TRUE(app.playing());
  SUCCEED();  // the fixture destroys it: no leak, no hang (the sanitizer build checks the rest)
}

// --- the tick and the play cursor ---

class CursorTest : public ShellTest {
 protected:
  // A playback of from..to started at the clock's time now, its cursor shown by a first tick.
  // The fake sound takes no samples until it is given the clock: the stream plays on until
  // stopped.
  const VoiceDocument& start_playing(float from, float to) {
    const VoiceDocument& d = start_loaded({4.0, {}});
    app.select(from, to);
    app.on_command(IDC_PLAY);
    EXPECT_TRUE(app.playing());
    app.on_tick();
    return d;
  }

  void expect_cursor_columns(int x) {
    EXPECT_TRUE(invalidated({x, 27, x + 1, 158})) << x;
    EXPECT_TRUE(invalidated({x, 227, x + 1, 257})) << x;
    EXPECT_TRUE(invalidated({x, 312, x + 1, 414})) << x;
    EXPECT_TRUE(invalidated({x, 459, x + 1, 550})) << x;
  }
};

TEST_F(CursorTest, CursorStepInvalidatesTheOldAndTheNewColumns) {
  const VoiceDocument& d = start_playing(0.0f, 3.0f);
  const int old_x = app.cursor_x();
  fakes.clock.advance_ms(1000);
  window.clear_invalidated();
  app.on_tick();
  const float column_seconds =
      static_cast<float>(app.view().cache.blocks_per_pixel()) * d.recording.block_seconds;
  const int expected = 34 + static_cast<int>(1.0f / column_seconds);
  ASSERT_NE(old_x, expected);
  EXPECT_EQ(app.cursor_x(), expected);
  EXPECT_EQ(window.invalidated.size(), 8u);
  expect_cursor_columns(old_x);
  expect_cursor_columns(expected);
  EXPECT_TRUE(app.playing());
}

TEST_F(CursorTest, EndOfTheStreamRemovesTheCursor) {
  fakes.sound.clock = &fakes.clock;  // the output takes its samples in the clock's time
  start_playing(0.0f, 0.5f);
  fakes.clock.advance_ms(400);
  app.on_tick();
  const int last_x = app.cursor_x();
  // The clock goes on past the end until the stream thread has run out of samples (it sleeps on
  // the clock between its looks at the output).
  for (int wait = 0; wait < 5000 && !stream_finished(*app.player()); ++wait) {
    fakes.clock.advance_ms(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(stream_finished(*app.player()));
  window.clear_invalidated();
  app.on_tick();
  EXPECT_FALSE(app.playing());
  EXPECT_EQ(window.invalidated.size(), 4u);
  expect_cursor_columns(last_x);
}

// The sound heard to the end of its range: the cursor goes on the next tick, and Space plays the
// range again, also before that tick.
TEST_F(CursorTest, TheCursorGoesWhenTheSoundEndsAndSpacePlaysAgain) {
  const VoiceDocument& d = start_playing(0.5f, 1.0f);
  const float column_seconds =
      static_cast<float>(app.view().cache.blocks_per_pixel()) * d.recording.block_seconds;
  const auto x_of = [&](float t) { return 34 + static_cast<int>(t / column_seconds); };
  fakes.clock.advance_ms(400);
  app.on_tick();
  ASSERT_TRUE(app.playing());
  fakes.clock.advance_ms(200);  // heard to the end
  app.on_command(IDK_PLAY_STOP);
  EXPECT_TRUE(app.playing());
  app.on_tick();
  EXPECT_EQ(app.cursor_x(), x_of(0.5f));  // from the start again
  fakes.clock.advance_ms(450);
  app.on_tick();
  const int end_x = app.cursor_x();
  EXPECT_GT(end_x, x_of(0.9f));
  fakes.clock.advance_ms(100);
  window.clear_invalidated();
  app.on_tick();
  EXPECT_FALSE(app.playing());
  expect_cursor_columns(end_x);
  app.on_command(IDK_PLAY_STOP);
  EXPECT_TRUE(app.playing());
}

TEST_F(CursorTest, StopCommandRemovesTheCursorAtOnce) {
  start_playing(0.0f, 1.0f);
  const int x = app.cursor_x();
  window.clear_invalidated();
  app.on_command(IDC_STOP);
  EXPECT_FALSE(app.playing());
  expect_cursor_columns(x);
}

TEST_F(CursorTest, PressInAPanelStopsPlaybackAndRemovesTheCursor) {
  start_playing(0.0f, 1.0f);
  const int x = app.cursor_x();
  window.clear_invalidated();
  app.on_mouse_move(500, 100);
  app.on_button_down();
  EXPECT_FALSE(app.playing());
  expect_cursor_columns(x);
}

TEST_F(CursorTest, FollowingKeepsTheCursorAtClientX411AndScrollsTheView) {
  start_playing(0.0f, 3.5f);
  for (int step = 0; step < 3; ++step) app.on_command(IDC_ZOOM_IN);
  ASSERT_EQ(app.view().cache.zoom(), 3);  // the view shows well under a second
  window.checked[IDC_FOLLOW] = true;
  fakes.clock.advance_ms(2500);
  app.on_tick();
  EXPECT_EQ(app.cursor_x(), 411);
  EXPECT_NE(app.view().cache.scroll_pos(), 0);
  // The same tick has drawn the scrolled view and moved the scroll bar.
  EXPECT_TRUE(views_current());
  ASSERT_TRUE(window.scroll_bar.has_value());
  EXPECT_EQ(window.scroll_bar->position, app.view().cache.scroll_pos());
}

TEST_F(CursorTest, WithoutFollowingTheCursorStopsAtTheRightEdge) {
  start_playing(0.0f, 3.9f);
  for (int step = 0; step < 3; ++step) app.on_command(IDC_ZOOM_IN);
  ASSERT_EQ(app.view().cache.zoom(), 3);  // the view shows well under a second
  app.on_tick();
  app.scroll_to(0);
  fakes.clock.advance_ms(3000);
  app.on_tick();
  EXPECT_EQ(app.cursor_x(), 787);
}

TEST_F(CursorTest, OpeningAnotherFileWhilePlayingEndsThePlayingState) {
  start_playing(0.0f, 1.0f);
  fakes.dialogs.chosen_paths.push_back(write_project({}, "other.tvl"));
  app.on_command(IDM_OPEN);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_FALSE(app.playing());
}

TEST_F(ShellTest, TickRendersAfterAScrollChangeOnce) {
  start_loaded({20.0, {}});
  app.on_command(IDC_ZOOM_IN);  // at zoom 0 the whole recording is in view
  app.on_tick();
  app.scroll_to(3);
  window.clear_invalidated();
  app.on_tick();
  EXPECT_TRUE(repainted_within({33, 27, 789, 158}));
  EXPECT_TRUE(views_current());
  window.clear_invalidated();
  app.on_tick();
  EXPECT_TRUE(window.invalidated.empty());
}

TEST_F(ShellTest, TickRendersADragOncePerChangedMouseX) {
  start_loaded();
  app.on_mouse_move(300, 100);
  app.on_button_down();
  app.on_tick();
  window.clear_invalidated();
  app.on_tick();
  EXPECT_TRUE(window.invalidated.empty());  // the mouse has not moved
  app.on_mouse_move(340, 100);
  app.on_tick();
  EXPECT_TRUE(repainted_within({33, 27, 789, 158}));
  window.clear_invalidated();
  app.on_tick();
  EXPECT_TRUE(window.invalidated.empty());  // x 340 is drawn
}

TEST_F(ShellTest, APressWithoutMovementIsShownByTheNextTick) {
  start_loaded({20.0, {}});
  app.on_command(IDC_ZOOM_IN);  // at zoom 0 the whole recording is in view
  app.on_tick();
  app.on_mouse_move(300, 100);
  app.on_button_down();
  app.on_mouse_move(400, 100);
  app.on_tick();
  app.on_button_up();
  app.on_hscroll(platform::ScrollRequest::line_right, 0);
  app.on_tick();
  // A press without movement where the last drag ended, now off the edge: a new, empty selection.
  ASSERT_FALSE(hits_edge(ui::kSmallestGeometry, app.view().hits.sel_end_x, 400));
  app.on_button_down();
  window.clear_invalidated();
  app.on_tick();
  EXPECT_TRUE(repainted_within({33, 27, 789, 158}));
  EXPECT_EQ(app.view().hits.sel_start_x, app.view().hits.sel_end_x);
}

TEST_F(ShellTest, TheLastPositionOfADragIsDrawnEvenAfterAQuickRelease) {
  start_loaded();
  app.on_mouse_move(300, 100);
  app.on_button_down();
  app.on_tick();
  app.on_mouse_move(420, 100);
  app.on_button_up();  // before any tick saw x 420
  app.on_tick();
  EXPECT_EQ(app.view().hits.sel_end_x - app.view().hits.sel_start_x, 420 - 300);
  window.clear_invalidated();
  app.on_tick();
  EXPECT_TRUE(window.invalidated.empty());
}

// Dialogs asked and progress shown during a load run a nested event loop in which the tick keeps
// firing.
class TickingDialogs final : public platform::Dialogs, public platform::ProgressReporter {
 public:
  explicit TickingDialogs(FakeDialogs& inner) : inner_(inner) {}
  ui::Application* app = nullptr;

  platform::Answer message_box(platform::Owner owner, std::string_view text,
                               std::string_view caption, platform::Buttons buttons) override {
    app->on_tick();
    return inner_.message_box(owner, text, caption, buttons);
  }
  std::optional<std::string> file_dialog(platform::Owner owner,
                                         const platform::FileDialogSpec& spec) override {
    app->on_tick();
    return inner_.file_dialog(owner, spec);
  }
  std::optional<std::string> text_input(platform::Owner owner, std::string_view caption,
                                        std::string_view label, std::string_view initial) override {
    app->on_tick();
    return inner_.text_input(owner, caption, label, initial);
  }
  void begin(std::string_view caption, std::string_view text) override {
    app->on_tick();
    inner_.begin(caption, text);
  }
  void advance(double fraction) override { inner_.advance(fraction); }
  void end() override { inner_.end(); }
  bool cancelled() const override { return inner_.cancelled(); }

 private:
  FakeDialogs& inner_;
};

TEST_F(ShellTest, TicksDuringALoadLeaveTheUnfinishedDocumentAlone) {
  TickingDialogs dialogs(fakes.dialogs);
  FakeWindow other_window;
  ui::Application shell(
      ui::ShellPorts{&other_window, &dialogs, &dialogs, &fakes.sound, &fakes.clock, &text, ""});
  dialogs.app = &shell;
  // The WAVE file has moved: the loader asks whether to look for it, and then for where.
  const std::string project = write_project();
  std::filesystem::rename(project + ".wav", dir.file("moved.wav"));
  fakes.dialogs.chosen_paths.push_back(dir.file("moved.wav"));
  shell.start(project);
  ASSERT_NE(shell.document(), nullptr);
  EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
  // Nothing was drawn mid-load (the F0 scale is drawn by the load itself).
  const platform::Rect waveform{33, 27, 789, 158};
  EXPECT_EQ(std::count(other_window.invalidated.begin(), other_window.invalidated.end(), waveform),
            0);
  EXPECT_FALSE(other_window.scroll_bar.has_value());
}

// The tick runs only while it has work: once after an event (to draw what it changed), and on
// while the sound plays or the mouse drags; otherwise it rests, without a document as with one.
TEST_F(ShellTest, TheTickRestsWhileNothingPlaysOrMoves) {
  start("");
  window.ticks_started.clear();
  app.on_tick();
  EXPECT_TRUE(window.ticks_started.empty());

  start_loaded({4.0, {}});
  struct Step {
    const char* what;
    std::function<void()> event;
    bool arms;     // the event arms the tick
    bool goes_on;  // the tick arms itself again, a few ticks later
  };
  const std::vector<Step> steps = {
      {"nothing", [] {}, false, false},
      {"a zoom", [&] { app.on_command(IDC_ZOOM_IN); }, true, false},
      {"a scroll bar step", [&] { app.on_hscroll(platform::ScrollRequest::line_right, 0); }, true,
       false},
      {"a move", [&] { app.on_mouse_move(300, 100); }, false, false},
      {"a press", [&] { app.on_button_down(); }, true, true},
      {"a drag", [&] { app.on_mouse_move(320, 100); }, true, true},
      {"the release", [&] { app.on_button_up(); }, true, false},
      {"a playback",
       [&] {
         app.select(0.5f, 1.0f);
         app.on_command(IDC_PLAY);
       },
       true, true},
      {"its end", [&] { fakes.clock.advance_ms(600); }, false, false},
  };
  for (const Step& step : steps) {
    window.ticks_started.clear();
    step.event();
    EXPECT_EQ(!window.ticks_started.empty(), step.arms) << step.what;
    for (int tick = 0; tick < 3; ++tick) app.on_tick();
    window.ticks_started.clear();
    app.on_tick();
    EXPECT_EQ(window.ticks_started, step.goes_on ? std::vector<int>{10} : std::vector<int>{})
        << step.what;
  }
  EXPECT_FALSE(app.playing());
}

TEST_F(ShellTest, PaintShowsEmptyPanelsWithoutDocument) {
  start("");
  platform::Raster client(kClientWidth, kClientHeight);
  app.on_paint(client, {0, 0, kClientWidth, kClientHeight});
  EXPECT_EQ(client.pixel(100, 50), (platform::Rgb{255, 255, 255}));
  EXPECT_EQ(client.pixel(100, 92), (platform::Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace tavlenor::testing
