// The command dispatcher: dialogs, prompts, the no-document reset, zoom, play and the lyric box.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <filesystem>

#include "core/syllables.h"
#include "platform/cp932.h"
#include "support/fake_sound.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;
using platform::Answer;
using platform::FileDialogSpec;
using platform::Owner;

// The specs are built by value while the table is set up, so the loop only compares fields. The
// two export rows dereference what exporter_with_id returns, so both menu ids must belong to an
// exporter before a comparison is reached.
TEST(FileDialogs, FiveVariantsWithTheirTitlesFiltersAndOptions) {
  struct Case {
    FileDialogSpec spec;
    FileDialogSpec::Kind kind;
    const char* title;
    const char* filter;
    const char* pattern;
    const char* extension;
  };
  using Kind = FileDialogSpec::Kind;
  const Case cases[] = {
      {file_dialog_spec(FileDialogUse::open_project), Kind::open, "打开文件",
       "Tavlenor files(*.tvl)", "*.tvl", "tvl"},
      {file_dialog_spec(FileDialogUse::open_wave), Kind::open, "WAVE打开", "Wave files(*.wav)",
       "*.wav", "wav"},
      {file_dialog_spec(FileDialogUse::save_project), Kind::save, "保存工作文件",
       "Tavlenor files(*.tvl)", "*.tvl", "tvl"},
      {file_dialog_spec(*exporter_with_id(IDM_EXPORT_VSQ)), Kind::save, "VSQ输出",
       "vsq files(*.vsq)", "*.vsq", "vsq"},
      {file_dialog_spec(*exporter_with_id(IDM_EXPORT_SMF)), Kind::save, "SMF输出",
       "Standered Midi files(*.mid)", "*.mid", "mid"},
  };
  for (const Case& c : cases) {
    const FileDialogSpec& spec = c.spec;
    EXPECT_EQ(spec.kind, c.kind);
    EXPECT_EQ(spec.title, c.title);
    // An assertion rather than an expectation, because filters[0] and filters[1] are indexed next
    // and a shorter list would be read past its end.
    ASSERT_EQ(spec.filters.size(), 2u);
    EXPECT_EQ(spec.filters[0].text, c.filter);
    EXPECT_EQ(spec.filters[0].pattern, c.pattern);
    EXPECT_EQ(spec.filters[1].text, "All Files(*.*)");
    EXPECT_EQ(spec.filters[1].pattern, "*.*");
    EXPECT_EQ(spec.default_extension, c.extension);
    // Both flags follow from the kind: an open dialog insists on an existing file and does not ask
    // about overwriting, a save dialog the other way round.
    EXPECT_EQ(spec.must_exist, c.kind == Kind::open);
    EXPECT_EQ(spec.prompt_overwrite, c.kind == Kind::save);
  }
}

// Checks play_range as a pure function, without a window or a player: button id, selection and
// recording length go in, and the range in seconds comes out.
TEST(PlayRanges, TheFourPlayButtons) {
  struct Case {
    int id;
    float sel_start, sel_end;
    float from, to;
  };
  // The recording is 4.25 s long in each row. Before takes the second that ends at the selection's
  // start (2.5 gives 1.5 to 2.5) and ignores its end; after takes the second that follows its end
  // (2.0 gives 2.0 to 3.0). That second is not clipped to the recording, so an end at 4.0 still
  // gives 5.0, while an empty selection played by itself stops at 4.25.
  const Case cases[] = {
      {IDC_PLAY_BEFORE, 2.5f, 3.0f, 1.5f, 2.5f},
      {IDC_PLAY_BEFORE, 0.4f, 3.0f, 0.0f, 0.4f},  // less than a second before: from 0
      {IDC_PLAY, 1.0f, 2.0f, 1.0f, 2.0f},         // exactly the selection
      {IDC_PLAY, 1.0f, 1.0f, 1.0f, 4.25f},        // empty: to the end of the recording
      {IDC_PLAY, -0.5f, 2.0f, 0.0f, 2.0f},        // a start before 0 plays from 0
      {IDC_PLAY, -0.5f, -0.5f, 0.0f, 4.25f},
      {IDC_PLAY_2, 1.0f, 2.0f, 1.0f, 2.0f},  // the second 播放 as the first
      {IDC_PLAY_2, 1.0f, 1.0f, 1.0f, 4.25f},
      {IDC_PLAY_AFTER, 1.0f, 2.0f, 2.0f, 3.0f},
      {IDC_PLAY_AFTER, 1.0f, 4.0f, 4.0f, 5.0f},  // past the end: the rest, then silence
  };
  for (const Case& c : cases) {
    // The floats are compared exactly. This holds because the bounds reached by adding or taking
    // away a second, such as 1.5 and 3.0, are exact in binary, and 0.4 is handed through without
    // arithmetic.
    const auto range = play_range(c.id, c.sel_start, c.sel_end, 4.25f);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->from, c.from) << c.id << " " << c.sel_start << ".." << c.sel_end;
    EXPECT_EQ(range->to, c.to) << c.id << " " << c.sel_start << ".." << c.sel_end;
  }
  // Stop is not a play button, so the result is an empty optional and not an empty range.
  EXPECT_FALSE(play_range(IDC_STOP, 0, 1, 4).has_value());
}

// The question the row of command `id` asks first; null for none.
const char* confirmation_text(int id) {
  // An id without a row and a row without an operation both end as null, so callers cannot tell
  // them apart from an operation that asks nothing.
  const Command* command = find_command(id);
  return command != nullptr && command->operation != nullptr ? command->operation->confirmation
                                                             : nullptr;
}

// The texts are compared by content, since they are C strings. The last check compares the pointer
// itself with null: registering runs without a question.
TEST(Confirmations, TextsOfTheFiveTrackEdits) {
  EXPECT_STREQ(confirmation_text(IDM_F0_ZERO), "選択範囲のＦ０の値を0にします\n\nよろしいですか？");
  EXPECT_STREQ(confirmation_text(IDM_VOLUME_ZERO),
               "選択範囲の音量の値を0にします\n\nよろしいですか？");
  EXPECT_STREQ(confirmation_text(IDM_F0_DOUBLE),
               "選択範囲のＦ０の値を倍にします\n(オクターブを上げる)\n\nよろしいですか？");
  EXPECT_STREQ(confirmation_text(IDM_F0_HALVE),
               "選択範囲のＦ０の値を半分にします\n(オクターブを下げる)\n\nよろしいですか？");
  EXPECT_STREQ(confirmation_text(IDM_RECOMPUTE_VOLUME),
               "重新计算音量，确定继续？\n\n应用该筛选值吗？");
  EXPECT_EQ(confirmation_text(IDC_REGISTER), nullptr);
}

// --- open, save and export ---

TEST_F(ShellTest, OpenProjectLoadsItAndEntersTheLoadedState) {
  start("");
  const std::string path = write_project();
  // The fake file dialog takes its result from chosen_paths. A path must be queued before the
  // command runs, because a dialog that finds none counts as cancelled.
  fakes.dialogs.chosen_paths.push_back(path);
  app.on_command(IDM_OPEN);
  ASSERT_EQ(fakes.dialogs.file_dialogs.size(), 1u);
  EXPECT_EQ(fakes.dialogs.file_dialogs[0].owner, Owner::main_window);
  EXPECT_EQ(fakes.dialogs.file_dialogs[0].spec.title, "打开文件");
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(app.project_path(), path);
  EXPECT_EQ(window.title, "Tavlenor [" + path + "]");
  EXPECT_TRUE(window.control_enabled(IDC_ZOOM_IN));
  // A project opens at zoom 0, so there is nothing to zoom out of, while zooming in is still
  // possible.
  EXPECT_FALSE(window.control_enabled(IDC_ZOOM_OUT));
  EXPECT_TRUE(window.control_enabled(IDC_REGISTER));
  EXPECT_TRUE(window.menu_item_enabled(IDM_SAVE));
  EXPECT_FALSE(views_current());  // the first tick draws the views
}

TEST_F(ShellTest, CancelledOpenChangesNothing) {
  const std::string path = write_project();
  start(path);
  const VoiceDocument* before = app.document();
  // Starting with a project has set a title already. Emptying the record here means that any title
  // set by the two commands below would show up in the last check.
  window.titles.clear();
  // No path is queued, so both dialogs are cancelled. The document is compared by pointer, which
  // would also catch a reload of the same project.
  app.on_command(IDM_OPEN);
  app.on_command(IDM_OPEN_WAVE);
  EXPECT_EQ(app.document(), before);
  EXPECT_EQ(app.project_path(), path);
  EXPECT_TRUE(window.titles.empty());
}

// Every way an open can fail or be given up leaves the document that was open as it was: its
// content, its history, its project path, its title and its controls.
TEST_F(ShellTest, AFailedOrCancelledOpenKeepsTheOpenDocument) {
  const std::string project = write_project({2.0, {{100, 150, "\x82\xa9"}}});
  const std::string moved = write_project({}, "moved.tvl");
  // The second project keeps its recording beside it as moved.tvl.wav. Removing it forces the open
  // to search for it, and the assertion matters because with the file still there the case would
  // be an ordinary successful open.
  ASSERT_EQ(std::remove(dir.file("moved.tvl.wav").c_str()), 0);
  const std::string wave = write_wave(3.0, "other.wav");
  // One way for an open to end without a new document. The answers are those given after the
  // unsaved change has been let go, and cancel_at_update is the progress update at which the
  // analysis is cancelled, with 0 for no cancel.
  struct Case {
    const char* what;
    int command;
    std::string chosen;
    std::vector<platform::Answer> answers;
    size_t cancel_at_update = 0;
  };
  const Case cases[] = {
      {"another version", IDM_OPEN, dir.write("version.tvl", "tvl01.00 and more"), {}},
      {"not a project", IDM_OPEN, dir.write("random.tvl", std::string(300, '\x5a')), {}},
      {"a truncated project",
       IDM_OPEN,
       dir.write("cut.tvl", read_file(project).substr(0, 600)),
       {}},
      {"no recording", IDM_OPEN_WAVE, dir.write("noise.wav", "RIFF but not really"), {}},
      {"a missing recording", IDM_OPEN_WAVE, dir.file("missing.wav"), {}},
      {"the search for a moved recording given up", IDM_OPEN, moved, {platform::Answer::cancel}},
      {"the analysis cancelled", IDM_OPEN_WAVE, wave, {}, 2},
  };
  start(project);
  // The registration gives the document an unsaved change and a history step. Without it, the
  // checks on can_undo and modified could not tell a kept document from one loaded afresh.
  register_lyric(0.3f, 0.6f);
  const Content edited = app.document()->content;
  const std::string title = window.title;
  for (const Case& c : cases) {
    // The unsaved change is let go first, as the user agreed.
    fakes.dialogs.answers = {platform::Answer::discard};
    // The order counts: the question about the unsaved change comes first, then whatever the open
    // itself asks. For the moved recording the queue is discard, then cancel.
    fakes.dialogs.answers.insert(fakes.dialogs.answers.end(), c.answers.begin(), c.answers.end());
    fakes.dialogs.chosen_paths = {c.chosen};
    fakes.dialogs.cancel_at_update = c.cancel_at_update;
    fakes.dialogs.progress_fractions.clear();
    app.on_command(c.command);
    // Stops the test if the document is gone, since the next line reads through the pointer.
    ASSERT_NE(app.document(), nullptr) << c.what;
    EXPECT_TRUE(app.document()->content == edited) << c.what;
    EXPECT_TRUE(app.can_undo()) << c.what;
    EXPECT_TRUE(app.modified()) << c.what;
    EXPECT_EQ(app.project_path(), project) << c.what;
    EXPECT_EQ(window.title, title) << c.what;
    EXPECT_TRUE(window.control_enabled(IDC_PLAY)) << c.what;
    EXPECT_TRUE(window.menu_item_enabled(IDM_SAVE)) << c.what;
  }
}

TEST_F(ShellTest, AFailedOpenWithoutADocumentLeavesNone) {
  start("");
  const std::string bad = dir.write("bad.tvl", "tvl01.00 and more");
  fakes.dialogs.chosen_paths.push_back(bad);
  // Clears the repaints left over from starting, so that the checks at the end see what the failed
  // open did.
  window.clear_invalidated();
  app.on_command(IDM_OPEN);
  EXPECT_EQ(app.document(), nullptr);
  // The loader's message is followed by the chosen path on its own line. The file is refused for
  // its version although nothing useful follows the version text.
  EXPECT_EQ(fakes.dialogs.texts().back(), "tvlファイルのバージョンが違います\n" + bad);
  EXPECT_TRUE(app.project_path().empty());
  expect_no_document_ui();
}

// A save or an export onto the open recording (or an export onto the open project file) would
// lose it: refused with a message naming both, the files and the work as they were.
TEST_F(ShellTest, ASaveOntoTheOpenRecordingOrProjectIsRefused) {
  const VoiceDocument& d = start_loaded();
  // The paths and the file bytes are copied before the loop, so that they can be compared after
  // each command whatever the command did.
  const std::string recording = d.content.wave_path;
  const std::string project = app.project_path();
  const std::string link = dir.file("link.wav");
  // A hard link is a second name for the same file. Comparing path texts would not notice it, so
  // this row passes only if the check looks at which file a path leads to.
  ASSERT_EQ(::link(recording.c_str(), link.c_str()), 0);
  const std::string recording_bytes = read_file(recording);
  const std::string project_bytes = read_file(project);
  // Builds the expected text: the kind of the open file, the path that was chosen, then the path
  // that is open. For the hard link the two paths differ; in the other rows they are the same.
  const auto refusal = [](const std::string& path, const char* kind, const std::string& open) {
    return "保存先が開いている" + std::string(kind) + "と同じファイルです:\n" + path + "\n" + open +
           "\n\n上書きすると失われるため保存しません";
  };
  struct Case {
    int command;
    std::string path;
    std::string message;
  };
  for (const Case& c :
       {Case{IDM_SAVE_AS, recording, refusal(recording, "WAVEファイル", recording)},
        Case{IDM_SAVE_AS, link, refusal(link, "WAVEファイル", recording)},
        Case{IDM_EXPORT_VSQ, recording, refusal(recording, "WAVEファイル", recording)},
        Case{IDM_EXPORT_SMF, project, refusal(project, "tvlファイル", project)}}) {
    fakes.dialogs.clear();
    fakes.dialogs.chosen_paths.push_back(c.path);
    app.on_command(c.command);
    // Comparing the whole list shows that the refusal is the single message and that no second
    // error follows it.
    EXPECT_EQ(fakes.dialogs.texts(), std::vector<std::string>{c.message}) << c.path;
    EXPECT_EQ(read_file(recording), recording_bytes);
    EXPECT_EQ(read_file(project), project_bytes);
    EXPECT_EQ(app.project_path(), project);
  }
  // Saving the project to itself stays what it always was.
  fakes.dialogs.clear();
  app.on_command(IDM_SAVE);
  EXPECT_TRUE(fakes.dialogs.texts().empty());
}

// A pipe or a folder chosen as a recording or a project is refused at once, never waited on; the
// open work stays.
TEST_F(ShellTest, APipeOrAFolderIsRefusedAndTheWorkStays) {
  const std::string project = write_project();
  start(project);
  const VoiceDocument* before = app.document();
  const std::string pipe = dir.file("pipe.wav");
  // Opening a pipe for reading normally blocks until something opens it for writing. Nothing does
  // so here, so code that simply opened the path would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    int command;
    std::string path;
    std::string message;
  };
  for (const Case& c :
       {Case{IDM_OPEN_WAVE, pipe,
             "通常のファイルではないため開けません(フォルダ、パイプ、デバイスなど)"},
        Case{IDM_OPEN_WAVE, dir.path().string(),
             "通常のファイルではないため開けません(フォルダ、パイプ、デバイスなど)"},
        Case{
            IDM_OPEN, pipe,
            "通常のファイルではないため読み込めません(フォルダ、パイプ、デバイスなど)\n" + pipe}}) {
    fakes.dialogs.clear();
    fakes.dialogs.chosen_paths.push_back(c.path);
    app.on_command(c.command);
    EXPECT_EQ(fakes.dialogs.texts(), std::vector<std::string>{c.message}) << c.path;
    if (c.command == IDM_OPEN_WAVE) {
      EXPECT_EQ(app.document(), before);
    }
  }
}

TEST_F(ShellTest, OpenWaveAnalysesTheRecordingAndForgetsTheProjectPath) {
  const std::string project = write_project();
  // Kept so that the project on disk can be compared after each of the two saves below.
  const std::string project_bytes = read_file(project);
  start(project);
  const std::string wave = write_wave(1.5, "fresh.wav");
  fakes.dialogs.chosen_paths.push_back(wave);
  app.on_command(IDM_OPEN_WAVE);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(std::string(app.document()->content.wave_path), wave);
  EXPECT_EQ(window.title, "Tavlenor [" + wave + "]");
  EXPECT_EQ(app.project_path(), "");
  EXPECT_FALSE(window.control_enabled(IDC_ZOOM_OUT));
  EXPECT_TRUE(window.control_enabled(IDC_ZOOM_IN));
  EXPECT_FALSE(views_current());  // the first tick draws the views
  // A fresh analysis puts its pitch limits into the boxes, which are the ones a later recompute
  // reads.
  EXPECT_EQ(window.texts[IDC_MIN_F0], "100");
  EXPECT_EQ(window.texts[IDC_MAX_F0], "800");
  // Save asks for a name; the project opened before is never overwritten with this analysis.
  app.on_command(IDM_SAVE);
  // The first dialog chose the recording, the second asks for the project's name. No path is
  // queued for the second, so this save is cancelled and writes nothing.
  ASSERT_EQ(fakes.dialogs.file_dialogs.size(), 2u);
  EXPECT_EQ(fakes.dialogs.file_dialogs.back().spec.title, "保存工作文件");
  EXPECT_EQ(read_file(project), project_bytes);
  const std::string fresh = dir.file("fresh.tvl");
  fakes.dialogs.chosen_paths.push_back(fresh);
  app.on_command(IDM_SAVE);
  EXPECT_EQ(app.project_path(), fresh);
  EXPECT_EQ(window.title, "Tavlenor [" + fresh + "]");
  EXPECT_EQ(read_file(project), project_bytes);
  fakes.dialogs.clear();
  // Starts again from the saved file, which shows that the recording's path was written to the
  // project and read back from it.
  start(fresh);
  ASSERT_NE(app.document(), nullptr);
  EXPECT_EQ(std::string(app.document()->content.wave_path), wave);
}

TEST_F(ShellTest, OpenWaveWithAMissingFileShowsTheLoadersMessage) {
  start("");
  fakes.dialogs.chosen_paths.push_back(dir.file("missing.wav"));
  app.on_command(IDM_OPEN_WAVE);
  EXPECT_EQ(app.document(), nullptr);
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text,
            "WAVEファイルが見つかりません\n" + dir.file("missing.wav"));
}

TEST_F(ShellTest, OpenWithAPathLongerThan255BytesIsRefused) {
  const std::string path = write_project();
  start(path);
  // The slash and 255 letters make 256 bytes, one more than the limit named in the message. The
  // path need not exist, since the length alone decides.
  fakes.dialogs.chosen_paths.push_back("/" + std::string(255, 'x'));
  app.on_command(IDM_OPEN);
  ASSERT_NE(app.document(), nullptr);  // the open document stays
  EXPECT_EQ(app.project_path(), path);
  EXPECT_EQ(fakes.dialogs.texts().back(), "ファイルのパスが長すぎます(255バイトまで)");
}

TEST_F(ShellTest, SaveWithAProjectPathWritesThereWithoutADialog) {
  const std::string path = write_project();
  start(path);
  // With the project file deleted, its existence after the command proves that the save wrote it.
  // The document is already in memory and does not need the file.
  std::filesystem::remove(path);
  window.titles.clear();
  app.on_command(IDM_SAVE);
  EXPECT_TRUE(fakes.dialogs.file_dialogs.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
  // Comparing the whole record shows that the title is set exactly once by a save.
  EXPECT_EQ(window.titles, (std::vector<std::string>{"Tavlenor [" + path + "]"}));
}

TEST_F(ShellTest, SaveWithoutAProjectPathAsksForOne) {
  // A recording opened by itself has no project yet.
  start("");
  fakes.dialogs.chosen_paths.push_back(write_wave(2.0));
  app.on_command(IDM_OPEN_WAVE);
  ASSERT_NE(app.document(), nullptr);
  // Forgets the dialog that chose the recording, so that the count of one below is the save dialog
  // alone.
  fakes.dialogs.clear();
  app.on_command(IDM_SAVE);  // cancelled
  ASSERT_EQ(fakes.dialogs.file_dialogs.size(), 1u);
  EXPECT_EQ(fakes.dialogs.file_dialogs[0].spec.title, "保存工作文件");
  EXPECT_TRUE(app.project_path().empty());
  const std::string target = dir.file("saved.tvl");
  fakes.dialogs.chosen_paths.push_back(target);
  app.on_command(IDM_SAVE);
  EXPECT_EQ(app.project_path(), target);
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(window.title, "Tavlenor [" + target + "]");
}

TEST_F(ShellTest, SaveAsAlwaysAsksAndRemembersThePath) {
  const std::string path = write_project();
  start(path);
  const std::string target = dir.file("copy.tvl");
  fakes.dialogs.chosen_paths.push_back(target);
  app.on_command(IDM_SAVE_AS);
  EXPECT_EQ(fakes.dialogs.file_dialogs.size(), 1u);
  EXPECT_EQ(app.project_path(), target);
  // Saving an unchanged document gives the same bytes as the file it was loaded from, so the two
  // files can be compared whole.
  EXPECT_EQ(read_file(target), read_file(path));
}

TEST_F(ShellTest, FailedSaveKeepsTheTitleAndTheProjectPath) {
  const std::string project = write_project();
  start(project);
  window.titles.clear();
  // The folder does not exist, so the path can be chosen but not written. The new path may be
  // remembered only after a successful write.
  fakes.dialogs.chosen_paths.push_back(dir.file("no/such/dir/x.tvl"));
  app.on_command(IDM_SAVE_AS);
  EXPECT_TRUE(window.titles.empty());
  EXPECT_EQ(app.project_path(), project);
  ASSERT_FALSE(fakes.dialogs.messages.empty());
  EXPECT_EQ(fakes.dialogs.messages.back().caption, "ファイル保存");
  // 保存 still writes the project that is open, without a dialog.
  app.on_command(IDM_SAVE);
  // The count is still the one dialog of the failed save under a new name; a second would mean
  // that the project's path had been lost.
  EXPECT_EQ(fakes.dialogs.file_dialogs.size(), 1u);
}

TEST_F(ShellTest, ExportsWriteTheChosenFiles) {
  // Two occupied syllables, so that both exports report two notes in the status line.
  start_loaded({2.0, {{20, 60, "\x82\xa9"}, {60, 120, "\x82\xab"}}});
  const std::string vsq = dir.file("out.vsq");
  const std::string mid = dir.file("out.mid");
  // The paths are used up in this order: the first export takes out.vsq, the second out.mid, and
  // the third finds none and is cancelled.
  fakes.dialogs.chosen_paths = {vsq, mid};
  const auto last_operation = [this] {
    return app.status().lines(ui::StatusField::last_operation);
  };
  app.on_command(IDM_EXPORT_VSQ);
  // The status line confirms what was written, where.
  EXPECT_EQ(last_operation(), (std::vector<std::string>{"VSQを書き出しました(2音符)", "out.vsq"}));
  app.on_command(IDM_EXPORT_SMF);
  EXPECT_EQ(last_operation(), (std::vector<std::string>{"SMFを書き出しました(2音符)", "out.mid"}));
  ASSERT_EQ(fakes.dialogs.file_dialogs.size(), 2u);
  EXPECT_EQ(fakes.dialogs.file_dialogs[0].spec.title, "VSQ输出");
  EXPECT_EQ(fakes.dialogs.file_dialogs[1].spec.title, "SMF输出");
  // MThd is the tag that opens a Standard MIDI File. A VSQ file is a MIDI file as well, so both
  // exports begin with it.
  EXPECT_EQ(read_file(vsq).substr(0, 4), "MThd");
  EXPECT_EQ(read_file(mid).substr(0, 4), "MThd");
  app.on_command(IDM_EXPORT_VSQ);  // cancelled: nothing
  EXPECT_EQ(fakes.dialogs.file_dialogs.size(), 3u);
  EXPECT_EQ(last_operation().back(), "out.mid");
  // A failed export confirms nothing.
  fakes.dialogs.chosen_paths = {dir.file("no/such/dir/x.vsq")};
  app.on_command(IDM_EXPORT_VSQ);
  EXPECT_EQ(last_operation().back(), "out.mid");
}

// --- track edits ---

TEST_F(ShellTest, DeclinedPromptChangesNothingAndDrawsNothing) {
  const VoiceDocument& d = start_loaded();
  app.select(0.5f, 1.0f);
  // The tracks are copied, because d refers to the live document and would show an edit on both
  // sides of the comparison.
  const std::vector<float> f0 = d.content.analysis.f0_track;
  const std::vector<int8_t> volume = d.content.analysis.volume_track;
  fakes.dialogs.default_answer = Answer::cancel;
  // Done after the selection is made, since selecting may itself ask for a repaint and the last
  // check expects none.
  window.clear_invalidated();
  for (int id : {IDM_F0_ZERO, IDM_VOLUME_ZERO, IDM_F0_DOUBLE, IDM_F0_HALVE, IDM_RECOMPUTE_VOLUME}) {
    app.on_command(id);
    ASSERT_FALSE(fakes.dialogs.messages.empty());
    EXPECT_EQ(fakes.dialogs.messages.back().text, confirmation_text(id));
    EXPECT_EQ(fakes.dialogs.messages.back().caption, "Tavlenor");
    EXPECT_EQ(fakes.dialogs.messages.back().buttons, platform::Buttons::ok_cancel);
  }
  EXPECT_EQ(d.content.analysis.f0_track, f0);
  EXPECT_EQ(d.content.analysis.volume_track, volume);
  EXPECT_TRUE(window.invalidated.empty());
}

TEST_F(ShellTest, AcceptedEditsChangeTheSelectionAndRedraw) {
  const VoiceDocument& d = start_loaded();
  app.select(0.5f, 1.0f);
  // There are 100 frames to the second, so the selection covers frames 50 to 100. Frame 70 lies
  // inside it; frames 120 and 150 lie outside and must keep their values.
  const float before = d.content.analysis.f0_track[70];
  const float outside = d.content.analysis.f0_track[150];
  window.clear_invalidated();
  app.on_command(IDM_F0_DOUBLE);
  EXPECT_EQ(d.content.analysis.f0_track[70], 2 * before);
  EXPECT_EQ(d.content.analysis.f0_track[150], outside);
  EXPECT_TRUE(repainted_within({33, 312, 789, 415}));
  app.on_command(IDM_F0_HALVE);
  // Doubling and halving a float change only its exponent here, so the original value comes back
  // exactly and needs no tolerance.
  EXPECT_EQ(d.content.analysis.f0_track[70], before);
  app.on_command(IDM_VOLUME_ZERO);
  EXPECT_EQ(d.content.analysis.volume_track[70], 0);
  app.on_command(IDM_RECOMPUTE_VOLUME);
  // The volume was set to 0 just before, so a value other than 0 shows that it was worked out anew
  // from the recording.
  EXPECT_NE(d.content.analysis.volume_track[70], 0);
  app.on_command(IDM_F0_ZERO);
  EXPECT_EQ(d.content.analysis.f0_track[70], 0.0f);
  EXPECT_NE(d.content.analysis.f0_track[120], 0.0f);
}

// --- zoom ---

TEST_F(ShellTest, ZoomButtonsDisableEachOtherAtTheLimits) {
  const VoiceDocument& d = start_loaded({4.0, {}});
  // With fewer than two zoom steps the loops below would not pass through a level at which both
  // buttons are enabled.
  ASSERT_GE(d.recording.max_zoom, 2);
  for (int z = 1; z <= d.recording.max_zoom; ++z) {
    app.on_command(IDC_ZOOM_IN);
    EXPECT_EQ(app.view().cache.zoom(), z);
    // Each step doubles the width of the whole view: 755 columns at zoom 0, 1510 at zoom 1, 3020
    // at zoom 2.
    EXPECT_EQ(app.view().cache.view_columns(), 755 << z);
    EXPECT_TRUE(window.control_enabled(IDC_ZOOM_OUT));
    EXPECT_EQ(window.control_enabled(IDC_ZOOM_IN), z < d.recording.max_zoom);
    EXPECT_FALSE(views_current());  // redrawn by the next tick, even without a scroll change
    // The tick draws the views and makes them current again; without it the next round could not
    // tell whether its own zoom had made them stale.
    app.on_tick();
  }
  // The command is sent although its button is disabled, so the handler has to keep the limit
  // itself.
  app.on_command(IDC_ZOOM_IN);
  EXPECT_EQ(app.view().cache.zoom(), d.recording.max_zoom);
  for (int z = d.recording.max_zoom - 1; z >= 0; --z) {
    app.on_command(IDC_ZOOM_OUT);
    EXPECT_EQ(app.view().cache.zoom(), z);
    EXPECT_TRUE(window.control_enabled(IDC_ZOOM_IN));
    EXPECT_EQ(window.control_enabled(IDC_ZOOM_OUT), z > 0);
  }
  app.on_command(IDC_ZOOM_OUT);
  EXPECT_EQ(app.view().cache.zoom(), 0);
}

TEST_F(ShellTest, ZoomCentresTheSelection) {
  start_loaded({4.0, {}});
  // The middle of this selection is 2.0 s, the middle of the four-second recording, so the view
  // can be centred on it without running into either end.
  app.select(1.75f, 2.25f);
  app.on_command(IDC_ZOOM_IN);
  app.on_tick();
  // Half of the 755 columns is 377 in whole pixels. The selection's middle is its start plus half
  // its width, and the tolerance allows for a position rounded to blocks, which covers fewer
  // pixels as more blocks share one.
  EXPECT_NEAR(
      app.view().hits.sel_start_x + (app.view().hits.sel_end_x - app.view().hits.sel_start_x) / 2,
      377, 64 / app.view().cache.blocks_per_pixel() + 1);
}

TEST_F(ShellTest, ZoomInOnAVeryShortRecordingChangesNothing) {
  const VoiceDocument& d = start_loaded({0.3, {}});
  ASSERT_EQ(d.recording.max_zoom, 0);
  // Emptied so that the record holds only what the zoom command does to the controls.
  window.controls_enabled.clear();
  app.on_command(IDC_ZOOM_IN);
  EXPECT_EQ(app.view().cache.zoom(), 0);
  EXPECT_TRUE(window.controls_enabled.empty());  // "+" stays enabled
  EXPECT_TRUE(views_current());
}

// --- play and stop ---

TEST_F(ShellTest, PlayStartsTheStreamAndStopEndsIt) {
  start_loaded();
  app.select(0.5f, 1.25f);
  app.on_command(IDC_PLAY);
  EXPECT_TRUE(app.playing());
  EXPECT_EQ(app.player()->timing.play_from, 0.5);
  EXPECT_EQ(app.player()->timing.play_to, 1.25);
  // Sent while the first range is still playing. The new range is the second after the selection's
  // end, from 1.25 to 2.25.
  app.on_command(IDC_PLAY_AFTER);  // restarts with the new range
  EXPECT_EQ(app.player()->timing.play_from, 1.25);
  EXPECT_EQ(app.player()->timing.play_to, 2.25);
  app.on_command(IDC_STOP);
  EXPECT_FALSE(app.playing());
  // Stopping waits for the play thread and joins it, so none is left running once the command
  // returns.
  EXPECT_FALSE(app.player()->play_thread.joinable());
}

TEST_F(ShellTest, PlayThatCannotStartLeavesThePlayingStateAlone) {
  start_loaded();
  fakes.sound.open_output_fails = true;
  app.on_command(IDC_PLAY_BEFORE);
  EXPECT_FALSE(app.playing());
}

// Playback reads the recording's file again: one deleted or moved since it was opened cannot play,
// and the message says so and names it.
TEST_F(ShellTest, PlayOfARecordingThatIsGoneSaysSoNamingTheFile) {
  const VoiceDocument& d = start_loaded();
  const std::string wave = d.content.wave_path;
  ASSERT_TRUE(std::filesystem::exists(wave));
  // The document stays open and keeps the old path; only the file behind it is gone.
  std::filesystem::rename(wave, wave + ".moved");
  for (int id : {IDC_PLAY, IDC_PLAY_BEFORE}) {
    fakes.dialogs.clear();
    app.select(0.5f, 0.8f);
    app.on_command(id);
    EXPECT_FALSE(app.playing());
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u) << id;
    EXPECT_EQ(fakes.dialogs.messages[0].text,
              "WAVEファイルが見つかりません\n" + wave +
                  "\n\n開いた後に移動されたか削除されたため、再生できません");
    EXPECT_EQ(fakes.dialogs.messages[0].caption, "播放");
  }
  // Back in its place, it plays again.
  std::filesystem::rename(wave + ".moved", wave);
  fakes.dialogs.clear();
  app.on_command(IDC_PLAY);
  EXPECT_TRUE(app.playing());
  EXPECT_TRUE(fakes.dialogs.messages.empty());
}

TEST_F(ShellTest, PlayCommandsNeedADocument) {
  start("");
  // With no document there is nothing for these commands to work on, so each must return before it
  // reaches one, without a message or a dialog.
  for (int id : {IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_PLAY_BEFORE, IDC_PLAY, IDC_PLAY_AFTER, IDC_PLAY_2,
                 IDC_STOP, IDM_SAVE, IDC_REGISTER}) {
    app.on_command(id);
  }
  EXPECT_FALSE(app.playing());
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_TRUE(fakes.dialogs.file_dialogs.empty());
}

// --- syllables ---

TEST_F(ShellTest, RegisterTakesTheLyricBoxAsShiftJis) {
  const VoiceDocument& d = start_loaded();
  app.select(0.5f, 0.8f);
  window.texts[IDC_LYRIC] = "きゃ";
  window.clear_invalidated();
  app.on_command(IDC_REGISTER);
  ASSERT_TRUE(d.content.syllables[0].occupied());
  // At 100 frames to the second the selection from 0.5 to 0.8 becomes frames 50 to 80.
  EXPECT_EQ(d.content.syllables[0].start_frame, 50);
  EXPECT_EQ(d.content.syllables[0].end_frame, 80);
  // The box holds UTF-8, the syllable Shift-JIS: き is 82 AB and ゃ is 82 E1, four bytes in all.
  EXPECT_EQ(std::string(d.content.syllables[0].lyric), "\x82\xab\x82\xe1");
  EXPECT_TRUE(repainted_within({33, 227, 789, 257}));
  // The lyric is drawn (the readout's texts are drawn too).
  EXPECT_TRUE(std::any_of(text.calls.begin(), text.calls.end(),
                          [](const TextCall& call) { return call.text == "きゃ"; }));
}

TEST_F(ShellTest, LyricWithoutAShiftJisFormIsRefused) {
  const VoiceDocument& d = start_loaded();
  app.select(0.5f, 0.8f);
  window.texts[IDC_LYRIC] = "ゔ";
  app.on_command(IDC_REGISTER);
  EXPECT_FALSE(d.content.syllables[0].occupied());
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text, message_text(MessageId::lyric_box_not_shift_jis).text);
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "Tavlenor");
  EXPECT_EQ(fakes.dialogs.messages[0].owner, Owner::main_window);

  // With an empty selection there is nothing to register, so the box is not even read.
  fakes.dialogs.clear();
  // The box still holds ゔ, which would bring the message up again if it were read.
  app.select(app.selection().start, app.selection().start);
  app.on_command(IDC_REGISTER);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
}

// A lyric the kana table does not know would be exported as a bare vowel: 注册 refuses it, and
// its message names the text as it was typed (katakana stays katakana, never the ゔ looked up).
TEST_F(ShellTest, LyricTheKanaTableDoesNotKnowIsRefusedNamingTheTextTyped) {
  const VoiceDocument& d = start_loaded();
  app.select(0.5f, 0.8f);
  // (A blank inside the text is no blank around it: that one is refused too.)
  for (const char* typed : {"abc", "漢", "ヴぁ", "ヴ", "かな", "か か"}) {
    fakes.dialogs.clear();
    window.texts[IDC_LYRIC] = typed;
    app.on_command(IDC_REGISTER);
    EXPECT_FALSE(d.content.syllables[0].occupied()) << typed;
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u) << typed;
    EXPECT_EQ(
        fakes.dialogs.messages[0].text,
        std::string("「") + typed +
            "」は歌詞にできません\n\n"
            "歌詞にできるのは、かな1音(か、きゃ、ん など)をひらがなかカタカナで書いたものです");
    EXPECT_EQ(fakes.dialogs.messages[0].caption, "Tavlenor");
    EXPECT_EQ(fakes.dialogs.messages[0].owner, Owner::main_window);
  }
  // Six refusals in a row have left no step in the history, so a refused lyric is not counted as
  // an edit.
  EXPECT_FALSE(app.can_undo());
  // Katakana the table has as hiragana is taken as that hiragana.
  fakes.dialogs.clear();
  window.texts[IDC_LYRIC] = "キャ";
  app.on_command(IDC_REGISTER);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_STREQ(d.content.syllables[0].lyric, "\x82\xab\x82\xe1");
}

TEST_F(ShellTest, LyricLongerThanNineBytesIsRefusedByRegistration) {
  const VoiceDocument& d = start_loaded();
  app.select(0.5f, 0.8f);
  // Two limits meet here. The box is cut without a message, and then registration refuses the 18
  // bytes that are left because a lyric may have 9, which is four kana of two bytes each.
  window.texts[IDC_LYRIC] = "かきくけこさしすせそたちつ";  // 26 bytes: cut to 18, still too long
  app.on_command(IDC_REGISTER);
  EXPECT_FALSE(d.content.syllables[0].occupied());
  EXPECT_EQ(
      fakes.dialogs.texts(),
      (std::vector<std::string>{"歌詞が長すぎます\n\n歌詞は9バイト(かな4文字)までにして下さい"}));
}

// A double quote, a comma or a control character typed into the box would break the VSQ line
// the lyric is written on: registration refuses it with its message, and the table stays as it was.
TEST_F(ShellTest, LyricWithACharacterTheExportsCannotTakeIsRefused) {
  const VoiceDocument& d = start_loaded();
  app.select(0.5f, 0.8f);
  // The forbidden character stands at the end, in the middle and at the start. The tab before か is
  // refused and not trimmed away as a blank.
  for (const char* typed : {"か\"", "か,き", "か\nき", "\tか"}) {
    fakes.dialogs.clear();
    window.texts[IDC_LYRIC] = typed;
    app.on_command(IDC_REGISTER);
    EXPECT_FALSE(d.content.syllables[0].occupied()) << typed;
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u) << typed;
    EXPECT_EQ(fakes.dialogs.messages[0].text, kLyricForbiddenCharacter) << typed;
    EXPECT_EQ(fakes.dialogs.messages[0].caption, "Tavlenor");
    EXPECT_EQ(fakes.dialogs.messages[0].owner, Owner::main_window);
  }
}

TEST(LyricBox, ConvertsToShiftJisAndCutsAtACharacterBoundary) {
  EXPECT_EQ(lyric_box_bytes("きゃ"), std::string("\x82\xab\x82\xe1"));
  // An empty box gives an empty string. That differs from the missing value of the next line,
  // which says that the text has no Shift-JIS form.
  EXPECT_EQ(lyric_box_bytes(""), std::string());
  EXPECT_EQ(lyric_box_bytes("ゔ"), std::nullopt);
  // Ten kana are 20 bytes: the cut keeps nine of them, not half of the tenth.
  EXPECT_EQ(lyric_box_bytes("かかかかかかかかかか")->size(), 18u);
  // The limit is 19 bytes. One letter and nine kana are 1 + 18 = 19 and fit exactly; the tenth
  // kana would make 21 and is dropped whole.
  EXPECT_EQ(lyric_box_bytes("aかかかかかかかかかか")->size(), 19u);
  EXPECT_EQ(lyric_box_bytes("abcdefghijklmnopqrstuvwxyz"), std::string("abcdefghijklmnopqrs"));
}

TEST_F(ShellTest, DeleteRemovesTheSelectedSyllable) {
  const VoiceDocument& d = start_loaded({2.0, {{20, 60, "\x82\xa9"}}});
  app.select_syllable(0);
  app.on_command(IDC_DELETE);
  EXPECT_FALSE(d.content.syllables[0].occupied());
  // The first delete has also cleared the selection, so this one finds index -1 and must not use
  // it on the table.
  app.on_command(IDC_DELETE);  // nothing selected any more
  EXPECT_EQ(app.selected_syllable(), -1);
}

TEST_F(ShellTest, RecomputeRunsTheTrackerWithTheBoxesLimits) {
  const VoiceDocument& d = start_loaded();
  // The limits are read from the boxes as text when the command runs, so they have to be set
  // before it.
  window.texts[IDC_MIN_F0] = "80";
  window.texts[IDC_MAX_F0] = "400";
  window.clear_invalidated();
  app.on_command(IDC_RECOMPUTE);
  EXPECT_EQ(d.content.analysis.f0_floor, 80.0f);
  EXPECT_EQ(d.content.analysis.f0_ceiling, 400.0f);
  EXPECT_TRUE(repainted_within({33, 312, 789, 415}));
}

TEST_F(ShellTest, EditBoxesAndTheFollowToggleDoNothing) {
  const VoiceDocument& d = start_loaded();
  const std::vector<float> f0 = d.content.analysis.f0_track;
  window.clear_invalidated();
  // These ids start no action. Sending them must leave the pitch track, playback, the repaints and
  // the messages as they were, and an id that belongs to nothing must be ignored in the same way.
  for (int id : {IDC_SCROLL, IDC_LYRIC, 210, IDC_MIN_F0, IDC_MAX_F0, 213, IDC_FOLLOW, 999}) {
    app.on_command(id);
  }
  EXPECT_EQ(d.content.analysis.f0_track, f0);
  EXPECT_FALSE(app.playing());
  EXPECT_TRUE(window.invalidated.empty());
  EXPECT_TRUE(fakes.dialogs.messages.empty());
}

}  // namespace
}  // namespace tavlenor::testing
