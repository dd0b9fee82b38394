// The recovery file of unsaved work: when it is written (fake clock), when it goes, and the offer
// at the next start with each answer, a live run's file, and files that cannot be restored.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "io/file_size_limit.h"
#include "io/project.h"
#include "platform/state_folder.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/recovery.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

namespace fs = std::filesystem;
using namespace tavlenor::ui;
using platform::Answer;
using platform::Buttons;
using platform::Owner;

// ---------------------------------------------------------------------------------------------
// The schedule alone.

TEST(AutosaveScheduleTest, WritesThirtySecondsAfterTheFirstChangeThenAtMostEveryThirty) {
  // due() takes the time in milliseconds, whether the document is modified, and whether a drag is
  // running.
  AutosaveSchedule s;
  EXPECT_FALSE(s.due(1000, false, false));
  EXPECT_FALSE(s.due(90'000, false, false));  // unmodified, however long
  EXPECT_FALSE(s.due(100'000, true, false));  // the first modified tick starts the wait
  EXPECT_FALSE(s.due(129'999, true, false));
  // The bound is inclusive: the wait began at 100'000, so 129'999 is one millisecond short and
  // 130'000 is due.
  EXPECT_TRUE(s.due(130'000, true, false));
  // written() restarts the interval at the time of the write, so the next one is due at 130'000 +
  // 30'000 = 160'000 without another first change.
  s.written(130'000);
  EXPECT_FALSE(s.due(159'999, true, false));
  EXPECT_TRUE(s.due(160'000, true, false));
}

TEST(AutosaveScheduleTest, WaitsForTheEndOfADrag) {
  AutosaveSchedule s;
  // The result does not matter here; the call is the first modified tick and starts the wait at 0.
  s.due(0, true, false);
  EXPECT_FALSE(s.due(30'000, true, true));
  EXPECT_FALSE(s.due(45'000, true, true));
  // The drag only holds the write back. The wait that began at 0 ran out long ago, so the first
  // tick after the drag is due at once and not 30 s later.
  EXPECT_TRUE(s.due(45'010, true, false));
}

TEST(AutosaveScheduleTest, AChangeAfterTheSavedStateWaitsAnewAndTheClockMayWrap) {
  AutosaveSchedule s;
  s.due(0, true, false);
  // One unmodified tick drops the wait that began at 0. The change seen at 25'000 starts a new
  // one, due at 55'000 and not at 30'000.
  s.due(20'000, false, false);  // undone or saved
  EXPECT_FALSE(s.due(25'000, true, false));
  EXPECT_FALSE(s.due(54'999, true, false));
  EXPECT_TRUE(s.due(55'000, true, false));

  AutosaveSchedule wrapping;
  // This is 4'096 ms before the 32-bit clock wraps, so the two later times are the small numbers
  // 25'903 and 25'904. Unsigned subtraction of the start still gives 29'999 and 30'000.
  const uint32_t start = 0xFFFF'F000u;
  wrapping.due(start, true, false);
  EXPECT_FALSE(wrapping.due(start + 29'999u, true, false));
  EXPECT_TRUE(wrapping.due(start + 30'000u, true, false));
}

// ---------------------------------------------------------------------------------------------
// The note beside the content.

TEST(RecoveryNoteTest, RoundTripsAnyPathBytesAndRefusesWhatIsNoNote) {
  // A line break inside the path means the reader cannot split the note at line ends; it has to go
  // by the byte count written after the key.
  const RecoveryNote odd{"/home/u/a\nb \xe6\xad\x8c.tvl", "/tmp/x y.wav"};
  const std::optional<RecoveryNote> back = parse_note(note_text(odd));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->project_path, odd.project_path);
  EXPECT_EQ(back->wave_path, odd.wave_path);
  // An empty project path is valid and stands for work that was never saved as a project.
  ASSERT_TRUE(parse_note(note_text({"", "/w.wav"})));
  EXPECT_EQ(parse_note(note_text({"", "/w.wav"}))->project_path, "");

  // The bad notes are, in order: empty text, another format number, a good note cut by its last
  // byte, one with a byte too many, a count beyond the end of the text, a negative count, a count
  // of 3 that swallows the line end after "ab", and a note that stops before the recording's path.
  const std::string good = note_text(odd);
  for (const std::string& bad :
       {std::string(), std::string("tavlenor recovery 2\n"), good.substr(0, good.size() - 1),
        good + "x", std::string("tavlenor recovery 1\nproject 99999\n"),
        std::string("tavlenor recovery 1\nproject -1\n\n"),
        std::string("tavlenor recovery 1\nproject 3\nab\n"),
        std::string("tavlenor recovery 1\nproject 0\n\n")}) {
    EXPECT_FALSE(parse_note(bad)) << bad;
  }
}

// ---------------------------------------------------------------------------------------------
// The shell with a keeper.

class RecoveryTest : public ShellTest {
 protected:
  // The tests rely on `recovery`, this run's own keeper, whose run name is "test": its files are
  // recovery-test.* in the state folder.
  RecoveryTest() : ShellTest(true) {}

  void SetUp() override {
    project = write_project({2.0, {{100, 150, "\x82\xa9"}}});
    start(project);
    ASSERT_NE(app.document(), nullptr);
  }

  // Registers "あ" over `from`..`from` + 0.2 s: one change of content.
  void edit(float from = 0.3f) {
    register_lyric(from, from + 0.2f);
    ASSERT_TRUE(app.modified());
  }
  // What 保存 would write for the document now.
  std::string saved_bytes() {
    const ProjectImage image = project_image(*app.document());
    return std::string(image.bytes.begin(), image.bytes.end());
  }
  void wait_ms(double ms) {
    fakes.clock.advance_ms(ms);
    app.on_tick();
  }
  std::string own_file() const { return recovery->own_content_path(); }
  bool exists(const std::string& path) const { return fs::exists(path); }
  std::string state(const std::string& name) const {
    return (dir.path() / "state" / name).string();
  }

  // Leaves the document's content as a run named `run` would that was killed: its files stay,
  // its lock is free.
  void leave_recovery(const std::string& run, const std::string& project_path) {
    RecoveryKeeper ended(dir.file("state"), fakes.clock, run);
    ASSERT_TRUE(ended.write(*app.document(), project_path));
    ended.keep_for_next_start();
  }
  // The questions offering a recovery so far.
  std::vector<MessageCall> offers() const {
    std::vector<MessageCall> found;
    for (const MessageCall& m : fakes.dialogs.messages) {
      if (m.buttons == Buttons::restore_discard_later) found.push_back(m);
    }
    return found;
  }

  std::string project;
};

// Unsaved work wakes the resting tick when its recovery file is due, and only then.
TEST_F(RecoveryTest, TheRestingTickWakesWhenTheFileIsDue) {
  app.on_tick();
  window.ticks_started.clear();
  app.on_tick();
  EXPECT_TRUE(window.ticks_started.empty()) << "unmodified: nothing to wait for";
  edit();
  app.on_tick();
  window.ticks_started.clear();
  wait_ms(10'000);
  EXPECT_EQ(window.ticks_started, (std::vector<int>{20'000}));
  wait_ms(20'000);
  ASSERT_TRUE(exists(own_file()));
  EXPECT_EQ(window.ticks_started.back(), 30'000);  // the next write, should the work change
}

TEST_F(RecoveryTest, IsWrittenThirtySecondsAfterAChangeWithTheBytesASaveWrites) {
  wait_ms(60'000);
  EXPECT_FALSE(exists(own_file())) << "unmodified: nothing to keep";
  edit();
  app.on_tick();
  wait_ms(29'990);
  EXPECT_FALSE(exists(own_file()));
  wait_ms(10);
  ASSERT_TRUE(exists(own_file()));
  EXPECT_EQ(read_file(own_file()), saved_bytes());
  const std::optional<RecoveryNote> note = parse_note(read_file(state("recovery-test.txt")));
  ASSERT_TRUE(note);
  EXPECT_EQ(note->project_path, project);
  EXPECT_EQ(note->wave_path, app.document()->content.wave_path);
  // A later change shows up at most 30 s after the last write.
  edit(1.6f);
  wait_ms(29'000);
  EXPECT_NE(read_file(own_file()), saved_bytes());
  wait_ms(1'000);
  EXPECT_EQ(read_file(own_file()), saved_bytes());
}

// The ticks an analysis lets run see the content before the command changes it; the tick after
// the command must see the change.
TEST_F(RecoveryTest, AChangeMadeWhileTicksRanInsideTheCommandIsKept) {
  wait_ms(100);
  int ticks_inside = 0;
  // The fake dialogs call this while the command shows its progress, so ticks run in the middle of
  // the command, before it has changed the content.
  fakes.dialogs.during_progress = [this, &ticks_inside] {
    ++ticks_inside;
    app.on_tick();
  };
  window.texts[IDC_MIN_F0] = "80";
  window.texts[IDC_MAX_F0] = "400";
  app.on_command(IDC_RECOMPUTE);
  // The callback holds a reference to the local counter and must not outlive this test's body.
  fakes.dialogs.during_progress = nullptr;
  // Without at least one tick inside the command the rest would prove nothing.
  ASSERT_GT(ticks_inside, 0);
  ASSERT_TRUE(app.modified());
  app.on_tick();
  wait_ms(30'000);
  ASSERT_TRUE(exists(own_file()));
  EXPECT_EQ(read_file(own_file()), saved_bytes());
}

TEST_F(RecoveryTest, WaitsWhileADragRuns) {
  edit();
  app.on_tick();
  // The registered syllable is the selected one: its edges can be dragged, as can the selection.
  ASSERT_GE(app.selected_syllable(), 0);
  const ui::HitZones hits = app.view().hits;
  for (const auto& [x, y] : {std::pair{300, 100}, std::pair{hits.syl_start_x + 33, 240},
                             std::pair{hits.syl_end_x + 33, 240}}) {
    app.on_mouse_move(x, y);
    app.on_button_down();
    ASSERT_TRUE(app.dragging()) << x << "," << y;
    wait_ms(31'000);
    EXPECT_FALSE(exists(own_file()));
    app.on_button_up();
  }
  wait_ms(10);
  EXPECT_TRUE(exists(own_file()));
}

TEST_F(RecoveryTest, GoesOnSaveOnNotSavingOnUndoToTheSavedStateAndOnACleanEnd) {
  // Places clear of the syllable at 1.0..1.5 s.
  std::vector<float> places = {0.05f, 0.35f, 0.65f, 1.55f, 1.75f};
  // Each call makes a new edit at the last place left in the list, starts the wait with a tick and
  // lets it run out. The places lie at least 0.2 s apart, so no lyric overlaps an earlier one.
  const auto autosaved = [this, &places] {
    edit(places.back());
    places.pop_back();
    app.on_tick();
    wait_ms(30'000);
    return exists(own_file());
  };
  ASSERT_TRUE(autosaved());
  app.on_command(IDM_SAVE);
  EXPECT_FALSE(exists(own_file())) << "saved";

  ASSERT_TRUE(autosaved());
  app.on_command(IDM_UNDO);
  // The check after an undo follows a tick, while those after saving and opening are made straight
  // after the command.
  app.on_tick();
  EXPECT_FALSE(exists(own_file())) << "back to what the file holds";

  ASSERT_TRUE(autosaved());
  // The fakes hand out queued answers, so the reply to the unsaved-changes question and the chosen
  // path must be in place before the command runs.
  fakes.dialogs.answers.push_back(Answer::discard);  // 不保存
  fakes.dialogs.chosen_paths.push_back(project);
  app.on_command(IDM_OPEN);
  EXPECT_FALSE(exists(own_file())) << "given up";

  ASSERT_TRUE(autosaved());
  fakes.dialogs.answers.push_back(Answer::cancel);  // 取消 keeps the work, and its file
  app.on_command(IDM_EXIT);
  EXPECT_TRUE(exists(own_file()));

  // own_file() asks the keeper for its path, so the name has to be copied before the keeper is
  // destroyed.
  const std::string file = own_file();
  recovery.reset();  // the end of a run that ended cleanly
  EXPECT_FALSE(exists(file));
  EXPECT_FALSE(exists(state("recovery-test.lock")));
}

TEST_F(RecoveryTest, ASignalWritesTheWorkAndLeavesItForTheNextStart) {
  edit();
  // No tick has seen the edit yet, so the schedule has not even begun its wait; the signal writes
  // regardless of it.
  app.end_by_signal();  // no need to wait for the schedule
  ASSERT_TRUE(exists(own_file()));
  EXPECT_EQ(read_file(own_file()), saved_bytes());
  const std::string file = own_file();
  // Destroying the keeper removes its file at a clean end; after a signal it must leave the file
  // behind.
  recovery.reset();
  EXPECT_TRUE(exists(file));
}

TEST_F(RecoveryTest, ASignalWithNothingModifiedLeavesNothing) {
  edit();
  wait_ms(30'000);
  // No tick runs between the undo and the signal, so the file of the undone edit is still there
  // when the signal arrives and must be dropped then.
  app.on_command(IDM_UNDO);
  app.end_by_signal();
  const std::string file = own_file();
  recovery.reset();
  EXPECT_FALSE(exists(file));
}

TEST_F(RecoveryTest, RestoreOpensTheWorkModifiedAndTiedToItsProjectAndRecording) {
  edit();
  const std::string edited = saved_bytes();
  const std::string wave = app.document()->content.wave_path;
  leave_recovery("ended", project);
  app.on_command(IDM_UNDO);
  ASSERT_FALSE(app.modified());

  fakes.dialogs.answers.push_back(Answer::restore);
  app.offer_recovery();
  ASSERT_EQ(offers().size(), 1u);
  const MessageCall offer = offers()[0];
  EXPECT_EQ(offer.caption, "Tavlenor");
  EXPECT_EQ(offer.owner, Owner::main_window);
  EXPECT_NE(offer.text.find("工作文件：" + project), std::string::npos) << offer.text;
  EXPECT_NE(offer.text.find("自动保存于 20"), std::string::npos) << offer.text;

  ASSERT_NE(app.document(), nullptr);
  EXPECT_TRUE(app.modified());
  EXPECT_EQ(app.project_path(), project);
  EXPECT_EQ(std::string(app.document()->content.wave_path), wave);
  EXPECT_EQ(window.title, "Tavlenor [" + project + "] *");
  EXPECT_EQ(saved_bytes(), edited);
  EXPECT_FALSE(app.can_undo());
  // The other run's files are gone; this run holds the work now.
  EXPECT_FALSE(exists(state("recovery-ended.tvl")));
  EXPECT_FALSE(exists(state("recovery-ended.txt")));
  EXPECT_EQ(read_file(own_file()), edited);
  // 保存 writes to the original project, byte for byte what was restored.
  app.on_command(IDM_SAVE);
  EXPECT_TRUE(fakes.dialogs.file_dialogs.empty());
  EXPECT_EQ(read_file(project), edited);
  EXPECT_FALSE(app.modified());
  EXPECT_EQ(window.title, "Tavlenor [" + project + "]");
  EXPECT_FALSE(exists(own_file()));
}

TEST_F(RecoveryTest, DiscardDeletesTheFileAndLaterKeepsItForTheNextStart) {
  edit();
  leave_recovery("ended", project);
  app.on_command(IDM_UNDO);
  const std::string before = saved_bytes();

  for (Answer later : {Answer::later, Answer::cancel}) {  // a box closed counts as later
    fakes.dialogs.answers.push_back(later);
    app.offer_recovery();
    EXPECT_TRUE(exists(state("recovery-ended.tvl")));
    EXPECT_EQ(saved_bytes(), before);
  }
  fakes.dialogs.answers.push_back(Answer::discard);
  app.offer_recovery();
  EXPECT_EQ(offers().size(), 3u);
  EXPECT_FALSE(exists(state("recovery-ended.tvl")));
  EXPECT_FALSE(exists(state("recovery-ended.txt")));
  EXPECT_FALSE(exists(state("recovery-ended.lock")));
  EXPECT_EQ(saved_bytes(), before);
  EXPECT_FALSE(app.modified());
  // No answer is queued for this call, because no question should appear.
  app.offer_recovery();
  EXPECT_EQ(offers().size(), 3u) << "nothing left to offer";
}

TEST_F(RecoveryTest, WhatEndedRunsLeftWithoutWorkIsCleanedUp) {
  // A run killed with nothing modified leaves its lock; one killed in the middle of a write, the
  // safe writer's temporary file.
  dir.write("state/recovery-idle.lock", "");
  dir.write("state/.recovery-cut.tvl.tmp123-1", "half");
  dir.write("state/.recovery-cut.txt.tmp123-2", "half");
  // This keeper stays in scope and holds its lock during the offer. That is what protects its
  // half-written temporary file, while those of the run "cut", which has no live keeper, are
  // removed.
  RecoveryKeeper alive(dir.file("state"), fakes.clock, "alive");
  dir.write("state/.recovery-alive.tvl.tmp99-1", "being written");
  app.offer_recovery();
  EXPECT_TRUE(offers().empty());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path() / "state")) {
    left.push_back(e.path().filename().string());
  }
  // Directory iteration has no fixed order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".recovery-alive.tvl.tmp99-1", "recovery-alive.lock",
                                            "recovery-test.lock"}));
}

TEST_F(RecoveryTest, ALiveRunsFileIsNeitherOfferedNorTouched) {
  edit();
  RecoveryKeeper alive(dir.file("state"), fakes.clock, "alive");
  ASSERT_TRUE(alive.write(*app.document(), project));
  fakes.dialogs.answers.push_back(Answer::discard);
  app.offer_recovery();
  EXPECT_TRUE(offers().empty());
  EXPECT_TRUE(exists(alive.own_content_path()));
  EXPECT_TRUE(exists(state("recovery-alive.lock")));
}

TEST_F(RecoveryTest, RestoringOverModifiedWorkAsksFirst) {
  edit();
  // Unlike the tests that undo first, this one leaves the edit open, so the restore has to ask
  // about it.
  leave_recovery("ended", project);
  // 恢复, then 取消 at the unsaved-changes question: the open work stays, so does the file.
  fakes.dialogs.answers = {Answer::restore, Answer::cancel};
  app.offer_recovery();
  EXPECT_EQ(fakes.dialogs.messages.back().text, kUnsavedChangesQuestion);
  EXPECT_TRUE(app.modified());
  // The undo history is still there, which shows that the open document was kept and not loaded
  // again.
  EXPECT_TRUE(app.can_undo());
  EXPECT_TRUE(exists(state("recovery-ended.tvl")));
}

TEST_F(RecoveryTest, WorkWithoutAProjectRestoresTiedToItsRecordingAndSaveAsksForAName) {
  edit();
  const std::string edited = saved_bytes();
  leave_recovery("ended", "");
  const std::string wave = app.document()->content.wave_path;
  fakes.dialogs.answers = {Answer::restore, Answer::discard};  // 恢复, then 不保存 the open edit
  app.offer_recovery();
  EXPECT_NE(offers()[0].text.find("录音：" + wave), std::string::npos) << offers()[0].text;
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(app.project_path(), "");
  EXPECT_EQ(window.title, "Tavlenor [" + wave + "] *");
  EXPECT_EQ(saved_bytes(), edited);
  const std::string named = dir.file("named.tvl");
  fakes.dialogs.chosen_paths.push_back(named);
  app.on_command(IDM_SAVE);
  ASSERT_EQ(fakes.dialogs.file_dialogs.size(), 1u);
  EXPECT_EQ(read_file(named), edited);
}

TEST_F(RecoveryTest, AnUnreadableFileIsSetAsideWithAClearMessage) {
  for (const std::string& bytes : {std::string("not a project"), std::string()}) {
    fakes.dialogs.clear();
    dir.write("state/recovery-broken.tvl", bytes);
    fakes.dialogs.answers.push_back(Answer::restore);
    app.offer_recovery();
    ASSERT_EQ(offers().size(), 1u);
    ASSERT_NE(app.document(), nullptr);  // the document open stays
    EXPECT_EQ(app.project_path(), project);
    const std::string aside = state("recovery-broken.tvl.damaged");
    EXPECT_EQ(fakes.dialogs.messages.back().text,
              "恢复文件无法读取，已改名移到一边，不会再提供：\n\n" + aside);
    EXPECT_EQ(read_file(aside), bytes);
    EXPECT_FALSE(exists(state("recovery-broken.tvl")));
    // Set aside: not offered again.
    fakes.dialogs.clear();
    app.offer_recovery();
    EXPECT_TRUE(offers().empty());
    fs::remove(aside);
    start(project);
  }
}

TEST_F(RecoveryTest, WorkWhoseRecordingIsMissingIsKeptForLater) {
  edit();
  leave_recovery("ended", project);
  app.on_command(IDM_UNDO);
  const std::string wave = app.document()->content.wave_path;
  const std::string moved = wave + ".away";
  fs::rename(wave, moved);
  fakes.dialogs.answers.push_back(Answer::restore);
  app.offer_recovery();
  ASSERT_NE(app.document(), nullptr);  // the document open stays
  EXPECT_EQ(app.project_path(), project);
  EXPECT_EQ(fakes.dialogs.messages.back().text,
            "修改未能恢复。恢复文件已保留，下次启动时会再次提供。");
  EXPECT_TRUE(exists(state("recovery-ended.tvl")));
  // Once the recording is back, the work restores.
  fs::rename(moved, wave);
  fakes.dialogs.answers.push_back(Answer::restore);
  app.offer_recovery();
  ASSERT_NE(app.document(), nullptr);
  EXPECT_TRUE(app.modified());
}

TEST_F(RecoveryTest, OnlyOneRestoreAtATimeTheRestWaitForTheNextStart) {
  edit();
  leave_recovery("first", project);
  leave_recovery("second", project);
  app.on_command(IDM_UNDO);
  fakes.dialogs.answers = {Answer::restore};
  app.offer_recovery();
  EXPECT_EQ(offers().size(), 1u);
  EXPECT_TRUE(app.modified());
  // The two booleans add up to 1 when exactly one file is left. Which of the two is offered first
  // is left open.
  EXPECT_EQ(exists(state("recovery-first.tvl")) + exists(state("recovery-second.tvl")), 1);
}

// A write of the recovery file that fails (here: past the file size limit, as on a full disk) is
// said once in the window; the work goes on, and the next failure is not said again.
TEST_F(RecoveryTest, AWriteThatFailsIsSaidOnce) {
  edit();
  app.on_tick();
  std::vector<std::string> said;
  {
    const FileSizeLimit limit(64);
    ASSERT_TRUE(limit.in_force());
    fakes.dialogs.clear();
    wait_ms(30'000);
    said = fakes.dialogs.texts();
    edit(1.6f);
    wait_ms(30'000);
    wait_ms(30'000);
  }
  EXPECT_EQ(said, std::vector<std::string>{recovery_file_unwritable(own_file(), "File too large")});
  EXPECT_EQ(fakes.dialogs.texts(), said) << "said once";
  EXPECT_EQ(fakes.dialogs.messages[0].caption, kProgramName);
  EXPECT_FALSE(exists(own_file()));
}

// A recovery folder that cannot be used (here: below a plain file, as when XDG_STATE_HOME names
// something that is no folder) is said once, when the window shows; the program runs on.
TEST(RecoveryProblemTest, AnUnusableFolderIsSaidOnceWhenTheWindowShows) {
  TempDir dir;
  dir.write("file", "");
  FakePorts fakes;
  FakeWindow window;
  FakeTextPainter text;
  RecoveryKeeper keeper(dir.file("file/state"), fakes.clock, "test");
  ui::Application app(ShellPorts{&window, &fakes.dialogs, &fakes.dialogs, &fakes.sound,
                                 &fakes.clock, &text, dir.file("config"), &keeper});
  app.start("");
  app.offer_recovery();
  EXPECT_EQ(fakes.dialogs.texts(),
            std::vector<std::string>{recovery_folder_unusable(dir.file("file/state"))});
  EXPECT_EQ(fakes.dialogs.messages[0].owner, Owner::main_window);
  for (int i = 0; i < 3; ++i) {
    fakes.clock.advance_ms(30'000);
    app.on_tick();
  }
  EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
}

TEST(RecoveryFolderTest, IsTheStateHomesFolderMadePrivate) {
  TempDir dir;
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string saved_state = old_state ? old_state : "";
  const std::string saved_home = old_home ? old_home : "";
  setenv("XDG_STATE_HOME", dir.file("state/deep").c_str(), 1);
  EXPECT_EQ(platform::user_state_folder(), dir.file("state/deep") + "/tavlenor");
  EXPECT_EQ(fs::status(dir.file("state/deep/tavlenor")).permissions(), fs::perms::owner_all);
  setenv("XDG_STATE_HOME", "relative/ignored", 1);
  setenv("HOME", dir.file("home").c_str(), 1);
  fs::create_directory(dir.file("home"));
  EXPECT_EQ(platform::user_state_folder(), dir.file("home") + "/.local/state/tavlenor");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(platform::user_state_folder(), dir.file("home") + "/.local/state/tavlenor");
  dir.write("home/file", "");
  setenv("HOME", dir.file("home/file").c_str(), 1);
  EXPECT_EQ(platform::user_state_folder(), std::nullopt) << "cannot be made";
  // The folder that could not be made is named all the same, for the window to say so.
  EXPECT_EQ(platform::intended_state_folder(), dir.file("home/file") + "/.local/state/tavlenor");
  unsetenv("HOME");
  EXPECT_EQ(platform::user_state_folder(), std::nullopt);
  EXPECT_EQ(platform::intended_state_folder(), "~/.local/state/tavlenor");
  if (old_state) setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace tavlenor::testing
