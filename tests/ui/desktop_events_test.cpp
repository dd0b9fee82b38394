// The shell's desktop conventions on the fake window: files dropped on the window, the recent
// files in 文件, the mouse wheel, and the folders the file dialogs start in.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis.h"
#include "import/audio_import.h"
#include "io/project.h"
#include "ui/commands.h"
#include "ui/flac_fixture.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/shell_fixture.h"
#include "ui/time_axis.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;
using platform::Answer;

class DesktopEventsTest : public ShellTest {
 protected:
  // A project with one syllable open and then changed: unsaved work.
  void start_modified() {
    project = write_project({2.0, {{100, 150, "\x82\xa9"}}}, "first.tvl");
    start(project);
    ASSERT_NE(app.document(), nullptr);
    register_lyric(0.3f, 0.6f);
    ASSERT_TRUE(app.modified());
    edited = app.document()->content;
    fakes.dialogs.clear();
  }
  int questions() const {
    int n = 0;
    for (const MessageCall& m : fakes.dialogs.messages) n += m.text == kUnsavedChangesQuestion;
    return n;
  }
  std::vector<std::string> recent_menu() const {
    return window.visible_menu_texts(IDM_RECENT_FIRST, IDM_RECENT_LAST);
  }

  std::string project;
  Content edited;
};

// What is dropped, and what the drop should open.
enum class Dropped { project, wave, flac, text_file, folder, two_files };

// One drop with the answer queued for the unsaved-changes question.
struct DropCase {
  Dropped dropped;
  Answer answer;  // to the unsaved-changes question
};

// The parameter interface is mixed in because the fixture already derives from a test class.
class DropTest : public DesktopEventsTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, OpensWhatItCanAfterAskingAndRefusesTheRest) {
  const auto [dropped, answer] = GetParam();
  start_modified();
  std::vector<std::string> paths;
  std::string opened;  // the file that should be the document afterwards
  switch (dropped) {
    case Dropped::project:
      opened = write_project({1.0, {}}, "dropped.TVL");
      paths = {opened};
      break;
    case Dropped::wave:
      opened = write_wave(1.0, "dropped.wav");
      paths = {opened};
      break;
    case Dropped::flac:
      paths = {write_test_flac(dir.file("dropped.flac"))};
      opened = dir.file("dropped copy.wav");
      // The conversion question, then the save dialog for the copy.
      fakes.dialogs.answers = {answer, Answer::ok};
      fakes.dialogs.chosen_paths = {opened};
      break;
    case Dropped::text_file:
      paths = {dir.write("notes.txt", "not a recording\n")};
      break;
    case Dropped::folder:
      std::filesystem::create_directory(dir.file("folder"));
      paths = {dir.file("folder")};
      break;
    case Dropped::two_files:
      paths = {write_wave(1.0, "a.wav"), write_project({1.0, {}}, "b.tvl")};
      break;
  }
  if (dropped != Dropped::flac) fakes.dialogs.answers = {answer};
  const bool openable = !opened.empty();
  const bool goes_on = openable && (answer == Answer::save || answer == Answer::discard);

  app.on_drop_files(paths);

  ASSERT_NE(app.document(), nullptr);
  if (!openable) {
    // Refused before anything is asked; the work is where it was.
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(fakes.dialogs.messages[0].text,
              dropped == Dropped::two_files ? kDropOneFile : kDropUnknownFile);
    EXPECT_EQ(app.document()->content, edited);
    EXPECT_TRUE(app.modified());
    return;
  }
  EXPECT_EQ(questions(), 1);
  EXPECT_EQ(fakes.dialogs.messages[0].text, kUnsavedChangesQuestion);
  if (!goes_on) {
    EXPECT_EQ(app.document()->content, edited);
    EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(window.title, "Tavlenor [" + project + "] *");
    return;
  }
  if (answer == Answer::save) {
    // The edit reached the first project before it was left.
    const auto reloaded = fakes.started_document();
    ASSERT_TRUE(load_project(*reloaded, project.c_str()));
    EXPECT_EQ(reloaded->content.syllables, edited.syllables);
  }
  EXPECT_FALSE(app.modified());
  EXPECT_EQ(window.title, "Tavlenor [" + opened + "]");
  if (dropped == Dropped::project) {
    EXPECT_EQ(app.project_path(), opened);
  } else {
    EXPECT_EQ(app.project_path(), "");
    EXPECT_EQ(app.document()->content.wave_path, opened);
  }
  EXPECT_EQ(app.recent_files().entries().front().path, opened);
}

// The three kinds that open run with all three answers. The three refused kinds need one each, as
// they are refused before the question: 3 x 3 + 3 = 12 cases.
INSTANTIATE_TEST_SUITE_P(
    EachKindEachAnswer, DropTest,
    ::testing::Values(
        DropCase{Dropped::project, Answer::save}, DropCase{Dropped::project, Answer::discard},
        DropCase{Dropped::project, Answer::cancel}, DropCase{Dropped::wave, Answer::save},
        DropCase{Dropped::wave, Answer::discard}, DropCase{Dropped::wave, Answer::cancel},
        DropCase{Dropped::flac, Answer::save}, DropCase{Dropped::flac, Answer::discard},
        DropCase{Dropped::flac, Answer::cancel}, DropCase{Dropped::text_file, Answer::discard},
        DropCase{Dropped::folder, Answer::discard}, DropCase{Dropped::two_files, Answer::discard}));

TEST_F(DesktopEventsTest, ADropOnTheEmptyWindowOpensWithoutAQuestion) {
  start("");
  const std::string wave = write_wave(1.0, "w.wav");
  app.on_drop_files({wave});
  ASSERT_NE(app.document(), nullptr);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  // An unreadable project: its own message, and the recording stays open, as after 打开.
  fakes.dialogs.clear();
  const std::string title = window.title;
  app.on_drop_files({dir.write("broken.tvl", "nothing of a project")});
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(app.document()->content.wave_path, wave);
  EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.title, title);
  EXPECT_EQ(app.recent_files().entries().size(), 1u);  // the failed open is not listed
}

TEST_F(DesktopEventsTest, EverySuccessfulOpenAndSaveAsIsListedNewestFirst) {
  const std::string first = write_project({1.0, {}}, "first.tvl");
  start(first);  // the command line
  EXPECT_EQ(recent_menu(), (std::vector<std::string>{"&1 " + first}));
  const std::string wave = write_wave(1.0, "R&B.wav");
  fakes.dialogs.chosen_paths = {wave};
  app.on_command(IDM_OPEN_WAVE);
  const std::string saved = dir.file("saved.tvl");
  fakes.dialogs.chosen_paths = {saved};
  app.on_command(IDM_SAVE_AS);
  const std::string dropped = write_project({1.0, {}}, "dropped.tvl");
  app.on_drop_files({dropped});
  EXPECT_EQ(recent_menu(), (std::vector<std::string>{"&1 " + dropped, "&2 " + saved,
                                                     "&3 " + dir.file("R&&B.wav"), "&4 " + first}));
  // Opening through the list moves the entry to the front.
  app.on_command(IDM_RECENT_FIRST + 3);
  EXPECT_EQ(app.project_path(), first);
  EXPECT_EQ(recent_menu().front(), "&1 " + first);
  EXPECT_EQ(recent_menu().size(), 4u);
  // The list is in the config folder for the next run, which shows it before opening anything.
  FakeWindow next_window;
  Application next(ShellPorts{&next_window, &fakes.dialogs, &fakes.dialogs, &fakes.sound,
                              &fakes.clock, &text, dir.file("config")});
  next.start("");
  EXPECT_EQ(next_window.visible_menu_texts(IDM_RECENT_FIRST, IDM_RECENT_LAST), recent_menu());
  EXPECT_EQ(next.recent_files(), app.recent_files());
}

TEST_F(DesktopEventsTest, RecentItemsKeepTheirKindAndAskAboutUnsavedChangesFirst) {
  const std::string wave = write_wave(1.0, "w.wav");
  start("");
  app.on_drop_files({wave});
  start_modified();  // first.tvl is the newest entry, w.wav the second
  ASSERT_EQ(recent_menu().size(), 2u);
  fakes.dialogs.answers = {Answer::cancel};
  app.on_command(IDM_RECENT_FIRST + 1);
  EXPECT_EQ(questions(), 1);
  EXPECT_EQ(app.document()->content, edited);
  fakes.dialogs.answers = {Answer::discard};
  app.on_command(IDM_RECENT_FIRST + 1);
  EXPECT_EQ(questions(), 2);
  EXPECT_EQ(app.document()->content.wave_path, wave);
  EXPECT_EQ(app.project_path(), "");  // opened as a recording, not as a project
  // Items beyond the list do nothing.
  fakes.dialogs.clear();
  app.on_command(IDM_RECENT_LAST);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(app.document()->content.wave_path, wave);
}

TEST_F(DesktopEventsTest, AFileThatIsGoneIsSaidSoAndLeavesTheList) {
  const std::string gone = write_project({1.0, {}}, "gone.tvl");
  start(gone);
  start_modified();
  std::filesystem::remove(gone);
  ASSERT_EQ(recent_menu().size(), 2u);
  app.on_command(IDM_RECENT_FIRST + 1);
  // No question: nothing is opened, the work stays.
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text, recent_file_missing(gone));
  EXPECT_EQ(app.document()->content, edited);
  EXPECT_EQ(recent_menu(), (std::vector<std::string>{"&1 " + project}));
  EXPECT_FALSE(window.menu_visible[IDM_RECENT_FIRST + 1]);
  EXPECT_EQ(load_recent_files(dir.file("config")).entries().size(), 1u);
}

TEST_F(DesktopEventsTest, ADamagedListFileStartsWithWhatIsWhole) {
  std::filesystem::create_directories(dir.file("config"));
  const std::string wave = write_wave(1.0, "w.wav");
  // Written before start, which reads the list. One line of four is whole: the others are garbage,
  // a kind without a path, and 5000 bytes of 0xff. The whole one must come out as item 1, with the
  // remaining items hidden.
  dir.write("config/recent-files",
            "\x01\x02garbage\nwav " + wave + "\ntvl \n" + std::string(5000, '\xff') + "\n");
  start("");
  EXPECT_EQ(recent_menu(), (std::vector<std::string>{"&1 " + wave}));
  for (int id = IDM_RECENT_FIRST + 1; id <= IDM_RECENT_LAST; ++id) {
    EXPECT_FALSE(window.menu_visible[id]) << id;
  }
}

TEST_F(DesktopEventsTest, RelativePathsAreListedAbsolute) {
  const std::string path = write_project({1.0, {}}, "rel.tvl");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  start("rel.tvl");
  std::filesystem::current_path(cwd);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(app.project_path(), "rel.tvl");
  EXPECT_EQ(app.recent_files().entries().front().path, path);
}

TEST_F(DesktopEventsTest, TheWheelScrollsByLineStepsAndStopsAtTheEnds) {
  const VoiceDocument& d = start_loaded({20.0, {}});
  // At zoom 0 the whole recording is in view: the wheel has nowhere to go.
  ASSERT_LT(scroll_limit(app.time_axis()), 0);
  app.on_wheel(3, false);
  app.on_wheel(-3, false);
  EXPECT_EQ(app.view().cache.scroll_pos(), 0);
  while (app.view().cache.zoom() < d.recording.max_zoom) app.on_command(IDC_ZOOM_IN);
  app.scroll_to(0);
  app.on_tick();
  const int32_t step = scroll_line_step(app.time_axis()) * kWheelLineSteps;
  const int32_t limit = scroll_limit(app.time_axis());
  ASSERT_GT(limit, 4 * step);
  app.on_wheel(1, false);
  EXPECT_EQ(app.view().cache.scroll_pos(), step);
  app.on_tick();
  EXPECT_TRUE(views_current());
  EXPECT_EQ(window.scroll_bar->position, step);
  app.on_wheel(2, false);
  EXPECT_EQ(app.view().cache.scroll_pos(), 3 * step);
  app.on_wheel(-1, false);
  EXPECT_EQ(app.view().cache.scroll_pos(), 2 * step);
  app.on_wheel(-5, false);
  EXPECT_EQ(app.view().cache.scroll_pos(), 0);
  for (int turn = 0; turn < 10; ++turn) app.on_wheel(100, false);
  EXPECT_EQ(app.view().cache.scroll_pos(), limit);
  app.on_wheel(1, false);
  EXPECT_EQ(app.view().cache.scroll_pos(), limit);
}

// The view stays on the recording, whatever moves it: following a playback near the start or the
// end, stopping it, the scroll bar's arrows, the wheel and the keys never show a time before 0 or
// after the end (at zoom 0, a selection of 10-60 s followed from its start once scrolled the view
// to -75 s, and it stayed there).
TEST_F(DesktopEventsTest, TheViewNeverLeavesTheRecording) {
  start_loaded({200.0, {}});
  const auto expect_on_recording = [&](const std::string& when) {
    const TimeAxis axis = app.time_axis();
    EXPECT_GE(axis.scroll_pos, 0) << when;
    EXPECT_LE(axis.scroll_pos, std::max(scroll_limit(axis), 0)) << when;
  };
  window.checked[IDC_FOLLOW] = true;
  for (const auto& [from, to] : {std::pair{10.0f, 60.0f}, std::pair{150.0f, 199.0f}}) {
    app.select(from, to);
    app.on_command(IDC_PLAY);
    ASSERT_TRUE(app.playing());
    for (int step = 0; step < 60 && app.playing(); ++step) {
      app.on_tick();
      expect_on_recording("following from " + std::to_string(from));
      fakes.clock.advance_ms(1000);
    }
    app.on_command(IDC_STOP);
    app.on_tick();
    expect_on_recording("stopped");
  }
  // Following near the start: the view stays at 0 and the cursor moves off the middle.
  app.select(10.0f, 60.0f);
  app.on_command(IDC_PLAY);
  app.on_tick();
  EXPECT_EQ(app.view().cache.scroll_pos(), 0);
  EXPECT_EQ(app.cursor_x(), app.time_axis().first_x +
                                static_cast<int>(10.0f / app.time_axis().seconds_per_column()));
  app.on_command(IDC_STOP);

  const std::vector<std::pair<std::string, std::function<void()>>> moves = {
      {"arrow left", [&] { app.on_hscroll(platform::ScrollRequest::line_left, 0); }},
      {"page left", [&] { app.on_hscroll(platform::ScrollRequest::page_left, 0); }},
      {"thumb before the start",
       [&] { app.on_hscroll(platform::ScrollRequest::thumb_track, -50); }},
      {"wheel back", [&] { app.on_wheel(-3, false); }},
      {"Home", [&] { app.on_command(IDK_SCROLL_HOME); }},
      {"Left", [&] { app.on_command(IDK_SCROLL_LEFT); }},
      {"a scroll to -7", [&] { app.scroll_to(-7); }},
      {"End", [&] { app.on_command(IDK_SCROLL_END); }},
      {"Right", [&] { app.on_command(IDK_SCROLL_RIGHT); }},
      {"PgDown", [&] { app.on_command(IDK_PAGE_RIGHT); }},
      {"arrow right", [&] { app.on_hscroll(platform::ScrollRequest::line_right, 0); }},
      {"thumb past the end",
       [&] { app.on_hscroll(platform::ScrollRequest::thumb_track, 1 << 20); }},
      {"wheel on", [&] { app.on_wheel(100, false); }},
      {"zoom out at the end", [&] { app.on_command(IDC_ZOOM_OUT); }},
  };
  for (int zoom = 0; zoom < 3; ++zoom) {
    for (const auto& [what, move] : moves) {
      move();
      app.on_tick();
      expect_on_recording(what + " at zoom " + std::to_string(app.view().cache.zoom()));
    }
    app.on_command(IDC_ZOOM_IN);
    app.on_command(IDC_ZOOM_IN);
  }
}

TEST_F(DesktopEventsTest, CtrlWheelZoomsAsThePlusAndMinusButtons) {
  const VoiceDocument& d = start_loaded({20.0, {}});
  ASSERT_GE(d.recording.max_zoom, 2);
  app.on_wheel(1, true);  // towards the user at zoom 0: nothing to zoom out
  EXPECT_EQ(app.view().cache.zoom(), 0);
  EXPECT_FALSE(window.control_enabled(IDC_ZOOM_OUT));
  app.on_wheel(-1, true);
  EXPECT_EQ(app.view().cache.zoom(), 1);
  EXPECT_TRUE(window.control_enabled(IDC_ZOOM_OUT));
  EXPECT_FALSE(views_current());
  app.on_wheel(-100, true);
  EXPECT_EQ(app.view().cache.zoom(), d.recording.max_zoom);
  EXPECT_FALSE(window.control_enabled(IDC_ZOOM_IN));
  app.on_wheel(2, true);
  EXPECT_EQ(app.view().cache.zoom(), d.recording.max_zoom - 2);
  EXPECT_TRUE(window.control_enabled(IDC_ZOOM_IN));
  // The wheel is no change of content.
  EXPECT_FALSE(app.modified());
  EXPECT_FALSE(app.can_undo());
}

// Over the panels Ctrl+wheel zooms about the pointer: the time under it stays there, to within
// half a scroll unit (64 blocks), in and out, as long as the view can lie there; turns in a row
// do not drift from it.
TEST_F(DesktopEventsTest, CtrlWheelOverThePanelsKeepsTheTimeUnderThePointer) {
  const VoiceDocument& d = start_loaded({20.0, {}});
  ASSERT_GE(d.recording.max_zoom, 3);
  const int x = 600;
  app.on_mouse_move(x, kSmallestGeometry.f0.y + 30);
  const float anchor = x_to_seconds(app.time_axis(), x);
  const float half_unit = 32 * d.recording.block_seconds;
  for (int notches : {-1, -1, -2, 1, 2}) {
    app.on_wheel(notches, true);
    SCOPED_TRACE(::testing::Message() << "zoom " << app.view().cache.zoom());
    EXPECT_NEAR(x_to_seconds(app.time_axis(), x), anchor, half_unit);
    app.on_tick();
    EXPECT_TRUE(views_current());
  }
  EXPECT_EQ(app.view().cache.zoom(), 1);
  // Zoomed out where the time under the pointer would need a view before the start, the view
  // stops at the recording's start.
  app.on_wheel(-1, true);
  app.scroll_to(0);
  app.on_mouse_move(700, kSmallestGeometry.f0.y + 30);
  app.on_wheel(1, true);
  EXPECT_EQ(app.view().cache.zoom(), 1);
  EXPECT_EQ(app.view().cache.scroll_pos(), 0);
}

// A new size or scale lays the window out anew and keeps what the views show: the zoom, the
// start, the selection; a time lies under the same window pixel at either scale. The controls
// are placed for the size, the whole client area repainted.
TEST_F(DesktopEventsTest, ANewSizeOrScaleLaysTheWindowOutAndKeepsTheView) {
  start_loaded({20.0, {{100, 150, "\x82\xa9"}}});
  app.on_command(IDC_ZOOM_IN);
  app.scroll_to(30);
  app.select(2.0f, 3.0f);
  app.on_tick();
  const int32_t zoom = app.view().cache.zoom();
  const float at_600 = x_to_seconds(app.time_axis(), 600);
  struct Case {
    int width, height, scale;
  };
  for (const Case c :
       {Case{1600, 1000, 1}, Case{794, 556, 2}, Case{1000, 700, 2}, Case{794, 556, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.scale);
    window.clear_invalidated();
    app.on_resize(c.width, c.height, c.scale);
    const WindowGeometry g = window_geometry(c.width, c.height, c.scale);
    EXPECT_EQ(app.view().geometry, g);
    EXPECT_EQ(app.view().surfaces.f0.height(), g.f0.rows);
    EXPECT_EQ(app.view().surfaces.waveform.width(), g.surface_width());
    EXPECT_TRUE(views_current());
    EXPECT_TRUE(invalidated({0, 0, g.width, g.height}));
    for (const platform::ControlSpec& spec : main_window_layout().controls) {
      EXPECT_EQ(window.control_places.at(spec.id), control_place(spec, g)) << spec.id;
    }
    EXPECT_EQ(app.view().cache.zoom(), zoom);
    EXPECT_EQ(app.view().cache.scroll_pos(), 30);
    EXPECT_EQ(app.selection().start, 2.0f);
    // The time under window pixel 600: the same at every size, to within the pixel.
    EXPECT_NEAR(x_to_seconds(app.time_axis(), 600 * c.scale), at_600,
                c.scale * app.time_axis().seconds_per_column());
  }
  EXPECT_EQ(app.view().geometry, kSmallestGeometry);
  EXPECT_EQ(x_to_seconds(app.time_axis(), 600), at_600);
}

// 帮助's language items keep the choice in the config folder for the next start, say so once and
// mark the language chosen; a setting that names no language of theirs reads as the system's.
TEST_F(DesktopEventsTest, TheLanguageItemsKeepTheChoiceForTheNextStart) {
  std::filesystem::create_directories(dir.file("config"));
  dir.write("config/language", "klingon\n");
  start("");
  EXPECT_EQ(window.menu_texts[IDM_LANGUAGE_SYSTEM], "✓ 系统语言(&L)");
  EXPECT_EQ(window.menu_texts[IDM_LANGUAGE_JAPANESE], "日本語(&J)");
  app.on_command(IDM_LANGUAGE_JAPANESE);
  EXPECT_EQ(dir.read("config/language"), "ja\n");
  EXPECT_EQ(window.menu_texts[IDM_LANGUAGE_JAPANESE], "✓ 日本語(&J)");
  EXPECT_EQ(window.menu_texts[IDM_LANGUAGE_SYSTEM], "系统语言(&L)");
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text, "界面语言将在下次启动时更改。");
  // The language already chosen changes nothing and says nothing.
  app.on_command(IDM_LANGUAGE_JAPANESE);
  EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
  for (const auto& [id, setting] :
       {std::pair{IDM_LANGUAGE_ORIGINAL, "original\n"}, std::pair{IDM_LANGUAGE_ENGLISH, "en\n"},
        std::pair{IDM_LANGUAGE_SYSTEM, "\n"}}) {
    app.on_command(id);
    EXPECT_EQ(dir.read("config/language"), setting);
    EXPECT_TRUE(window.menu_texts[id].starts_with("✓ ")) << id;
  }
  EXPECT_EQ(fakes.dialogs.messages.size(), 4u);
}

TEST(ScrollKeeping, PutsTheTimeUnderTheColumnWithinTheScrollLimits) {
  const TimeAxis axis{1.0f / 256, 754 * 64, 16, 0};  // 16 blocks a column, 188.5 s
  const int32_t pos = scroll_keeping(axis, 100.0f, 400);
  TimeAxis kept = axis;
  kept.scroll_pos = pos;
  EXPECT_NEAR(x_to_seconds(kept, 400), 100.0f, 32.0f / 256);
  EXPECT_EQ(scroll_keeping(axis, 0.5f, 700), 0);  // would lie before the start
  EXPECT_EQ(scroll_keeping(axis, 188.0f, 40), scroll_limit(axis));
}

TEST_F(DesktopEventsTest, TheWheelWithoutADocumentDoesNothing) {
  start("");
  app.on_wheel(3, false);
  app.on_wheel(-3, true);
  EXPECT_EQ(app.view().cache.zoom(), 0);
  EXPECT_EQ(app.view().cache.scroll_pos(), 0);
}

TEST_F(DesktopEventsTest, FileDialogsStartInTheFolderLastUsedForTheirKind) {
  std::filesystem::create_directories(dir.file("projects"));
  std::filesystem::create_directories(dir.file("recordings"));
  const std::string first = write_project({1.0, {}}, "projects/a.tvl");
  start("");
  fakes.dialogs.chosen_paths = {first};
  app.on_command(IDM_OPEN);
  EXPECT_EQ(fakes.dialogs.file_dialogs.back().spec.initial_folder, "");
  // A kind not used yet starts where the last dialog was.
  const std::string wave = write_wave(1.0, "recordings/w.wav");
  fakes.dialogs.chosen_paths = {wave};
  app.on_command(IDM_OPEN_WAVE);
  EXPECT_EQ(fakes.dialogs.file_dialogs.back().spec.initial_folder, dir.file("projects"));
  app.on_command(IDM_SAVE_AS);  // cancelled
  EXPECT_EQ(fakes.dialogs.file_dialogs.back().spec.initial_folder, dir.file("projects"));
  app.on_command(IDM_OPEN_WAVE);  // cancelled
  EXPECT_EQ(fakes.dialogs.file_dialogs.back().spec.initial_folder, dir.file("recordings"));
  app.on_command(IDM_EXPORT_VSQ);  // cancelled: the last folder was the recordings'
  EXPECT_EQ(fakes.dialogs.file_dialogs.back().spec.initial_folder, dir.file("recordings"));
  EXPECT_EQ(fakes.dialogs.file_dialogs.back().spec.initial_path, "");

  // The next run remembers them.
  FakeWindow next_window;
  FakeDialogs next_dialogs;
  Application next(ShellPorts{&next_window, &next_dialogs, &next_dialogs, &fakes.sound,
                              &fakes.clock, &text, dir.file("config")});
  next.start("");
  next.on_command(IDM_OPEN);
  EXPECT_EQ(next_dialogs.file_dialogs.back().spec.initial_folder, dir.file("projects"));
}

TEST_F(DesktopEventsTest, TheConvertedCopyIsOfferedOnTheSourcesName) {
  std::filesystem::create_directories(dir.file("elsewhere"));
  start("");
  // Makes elsewhere the last folder for recordings, so that it differs from the folder of the FLAC
  // dropped next.
  fakes.dialogs.chosen_paths = {write_wave(1.0, "elsewhere/w.wav")};
  app.on_command(IDM_OPEN_WAVE);
  const std::string flac = write_test_flac(dir.file("take.flac"));
  fakes.dialogs.answers = {Answer::ok};
  app.on_drop_files({flac});
  // The first dialog opened w.wav and the second saves the copy. With no path left it is
  // cancelled, which does not matter, as only its settings are checked.
  ASSERT_EQ(fakes.dialogs.file_dialogs.size(), 2u);
  const platform::FileDialogSpec& spec = fakes.dialogs.file_dialogs.back().spec;
  EXPECT_EQ(spec.initial_path, import::default_wave_path(flac));
  EXPECT_EQ(spec.initial_folder, dir.file("elsewhere"));  // the initial path wins over it
}

}  // namespace
}  // namespace tavlenor::testing
