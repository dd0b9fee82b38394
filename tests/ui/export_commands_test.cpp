// The window's tempo, the export settings and the score and UTAU exports.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "edit/exporters.h"
#include "support/document_fixture.h"
#include "ui/export_settings.h"
#include "ui/ids.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using platform::FileDialogSpec;

// か and え a quarter note each at 150 beats per minute (40 frames), on the beats.
const ProjectSpec kTwoNotes = {2.0, {{40, 80, "\x82\xa9"}, {80, 120, "\x82\xa6"}}};

// The typed tempo passes through the box, the document, the modified flag and the undo menu, and a
// single undo must bring all of it back.
TEST_F(ShellTest, TheTempoIsSetFromTheBoxAsOneStepOfUndo) {
  // A reference, not a copy, so the checks below see what each command does to the open document.
  const VoiceDocument& d = start_loaded(kTwoNotes);
  // Blanks around the number are accepted, so " 96 " reads as 96.
  fakes.dialogs.typed_texts = {" 96 "};
  app.on_command(ui::IDM_SET_TEMPO);
  ASSERT_EQ(fakes.dialogs.text_inputs.size(), 1u);
  const TextInputCall& box = fakes.dialogs.text_inputs[0];
  EXPECT_EQ(box.caption, "设置速度");
  EXPECT_EQ(box.initial, "150");
  // Two syllables are too few to suggest a tempo.
  EXPECT_NE(box.label.find("推定できません"), std::string::npos) << box.label;
  EXPECT_EQ(d.content.tempo, 96);
  EXPECT_TRUE(app.modified());
  EXPECT_EQ(window.menu_texts[ui::IDM_UNDO], "撤销 设置速度(&U)");
  app.on_command(ui::IDM_UNDO);
  EXPECT_EQ(d.content.tempo, kDefaultTempo);
  EXPECT_FALSE(app.modified());
}

// A refused entry gives one message, leaves the tempo alone and adds no step to undo.
TEST_F(ShellTest, ATempoThatDoesNotReadChangesNothing) {
  const VoiceDocument& d = start_loaded(kTwoNotes);
  // A number that is too large, a word and a fraction: three different ways for the text to be
  // refused.
  for (const char* typed : {"300", "ninety", "96.5"}) {
    // Emptying the record each round keeps the count of one message about this entry alone.
    fakes.dialogs.clear();
    fakes.dialogs.typed_texts = {typed};
    app.on_command(ui::IDM_SET_TEMPO);
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u) << typed;
    EXPECT_EQ(fakes.dialogs.messages[0].caption, "设置速度");
    EXPECT_EQ(d.content.tempo, kDefaultTempo);
    EXPECT_FALSE(app.can_undo());
  }
  fakes.dialogs.clear();
  app.on_command(ui::IDM_SET_TEMPO);  // cancelled
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_FALSE(app.modified());
}

// The suggestion follows the distance between syllable starts, not their lengths: starts 50 frames
// apart are 0.5 s, which makes 120 beats per minute, while the 40-frame lengths would give 150.
TEST_F(ShellTest, TheTempoBoxSuggestsTheTempoOfTheSyllables) {
  ProjectSpec spec = {4.0, {}};
  // Starts at 30, 80, 130, 180, 230 and 280; the last syllable ends at frame 320, inside the 4 s
  // recording.
  for (int i = 0; i < 6; ++i) spec.syllables.push_back({30 + 50 * i, 70 + 50 * i, "\x82\xa0"});
  start_loaded(spec);
  app.on_command(ui::IDM_SET_TEMPO);  // cancelled
  ASSERT_EQ(fakes.dialogs.text_inputs.size(), 1u);
  // The label is matched only up to the confidence, so whatever follows it may change freely.
  EXPECT_NE(fakes.dialogs.text_inputs[0].label.find("推定した速度: 120 (確かさ 1.00"),
            std::string::npos)
      << fakes.dialogs.text_inputs[0].label;
}

TEST_F(ShellTest, ScoresAndUtauSequencesAreExportedFromTheMenu) {
  start_loaded(kTwoNotes);
  const std::string score = dir.file("song.mxl");
  const std::string ust = dir.file("song.ust");
  // The paths are handed out in order, one to each file dialog, so they must match the order of
  // the two commands below.
  fakes.dialogs.chosen_paths = {score, ust};
  app.on_command(ui::IDM_EXPORT_MUSICXML);
  app.on_command(ui::IDM_EXPORT_UST);
  ASSERT_EQ(fakes.dialogs.file_dialogs.size(), 2u);
  const FileDialogSpec& score_dialog = fakes.dialogs.file_dialogs[0].spec;
  EXPECT_EQ(score_dialog.title, "MusicXML输出");
  EXPECT_EQ(score_dialog.filters[0].text, "MusicXML files(*.musicxml *.mxl)");
  EXPECT_EQ(score_dialog.filters[0].pattern, "*.musicxml *.mxl");
  EXPECT_EQ(score_dialog.default_extension, "musicxml");
  EXPECT_EQ(fakes.dialogs.file_dialogs[1].spec.title, "UST输出");
  EXPECT_EQ(fakes.dialogs.file_dialogs[1].spec.filters[0].pattern, "*.ust");
  // The dialog's default extension is musicxml, but the chosen name ends in .mxl, so the file must
  // be the compressed form, which starts with a ZIP signature.
  EXPECT_EQ(read_file(score).substr(0, 4), "PK\x03\x04");
  // か lasts 40 frames, a quarter note at 150 beats per minute, hence 480 ticks. The lyric is
  // Shift-JIS and the lines end in CR LF.
  EXPECT_NE(read_file(ust).find("[#0001]\r\nLength=480\r\nLyric=\x82\xa9\r\n"), std::string::npos);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
}

// The score settings and the SMF's lyrics last in the config folder and shape the exports.
TEST_F(ShellTest, ExportSettingsShapeTheExportsAndLast) {
  start_loaded(kTwoNotes);
  EXPECT_EQ(window.menu_texts[ui::IDM_LYRICS_IN_SMF], "输出SMF时写入歌词(&L)");
  app.on_command(ui::IDM_LYRICS_IN_SMF);
  EXPECT_EQ(window.menu_texts[ui::IDM_LYRICS_IN_SMF], "✓ 输出SMF时写入歌词(&L)");

  // The time signature may come before the grid; the box itself shows the grid first.
  fakes.dialogs.typed_texts = {"3/4 1/8"};
  app.on_command(ui::IDM_SCORE_SETTINGS);
  ASSERT_EQ(fakes.dialogs.text_inputs.size(), 1u);
  EXPECT_EQ(fakes.dialogs.text_inputs[0].caption, "乐谱设置");
  EXPECT_EQ(fakes.dialogs.text_inputs[0].initial, "1/16 4/4");

  const std::string mid = dir.file("song.mid");
  const std::string score = dir.file("song.musicxml");
  fakes.dialogs.chosen_paths = {mid, score};
  app.on_command(ui::IDM_EXPORT_SMF);
  app.on_command(ui::IDM_EXPORT_MUSICXML);
  // FF 05 is the MIDI lyric event and 02 its length, the two Shift-JIS bytes that follow.
  EXPECT_NE(read_file(mid).find("\xFF\x05\x02\x82\xa9"), std::string::npos);  // the lyric か
  EXPECT_NE(read_file(score).find("<beats>3</beats>"), std::string::npos);

  // Read back from the folder while the window is still open, so the settings must be written when
  // they change, not at exit.
  const ui::ExportSettings kept = ui::load_export_settings(dir.file("config"));
  EXPECT_TRUE(kept.lyrics_in_smf);
  EXPECT_EQ(kept.score_grid, Grid::eighth);
  EXPECT_EQ(kept.time_signature, (TimeSignature{3, 4}));
}

// 输出VSQ/SMF/UST时对齐网格 puts the VSQ, the SMF and the UTAU sequence on the score's grid as the
// exports with that grid write them; off, the default, they are written at the sung times.
TEST_F(ShellTest, TheSequencesGoToTheScoresGridWhenAsked) {
  // か and え off the beats: ticks 516-960 and 960-1404 at 150 beats per minute.
  const VoiceDocument& d = start_loaded({2.0, {{43, 80, "\x82\xa9"}, {80, 117, "\x82\xa6"}}});
  EXPECT_EQ(window.menu_texts[ui::IDM_SEQUENCES_ON_GRID], "输出VSQ/SMF/UST时对齐网格(&Q)");
  fakes.dialogs.typed_texts = {"1/8"};
  app.on_command(ui::IDM_SCORE_SETTINGS);
  // What the window writes and what the format's writer makes with `options`, for each sequence.
  const auto exported = [&](const std::string& name, const ExportOptions& options) {
    // Each pair holds the window's file first and the directly written one second, in the order of
    // the ids below.
    std::vector<std::pair<std::string, std::string>> files;
    for (int id : {ui::IDM_EXPORT_VSQ, ui::IDM_EXPORT_SMF, ui::IDM_EXPORT_UST}) {
      const Exporter* exporter = exporter_with_id(id);
      const std::string path = dir.file(name + "." + exporter->extensions.front());
      const std::string expected = dir.file(name + "-expected." + exporter->extensions.front());
      fakes.dialogs.chosen_paths = {path};
      app.on_command(id);
      // Nothing edits the document between the two writes, so any difference comes from the
      // options the window passed.
      EXPECT_TRUE(exporter->write(d, expected.c_str(), options));
      files.emplace_back(read_file(path), read_file(expected));
    }
    return files;
  };
  // Only the grid is set: the box was given just "1/8" and lyrics were not switched on, so the
  // other options stay at their defaults on both sides.
  ExportOptions on_grid;
  on_grid.grid = Grid::eighth;
  // The score grid is already 1/8 here, yet the files must match those written with no grid: the
  // score setting alone does not move the sequences. This has to run before the menu item is
  // switched on.
  const auto sung = exported("sung", {});
  app.on_command(ui::IDM_SEQUENCES_ON_GRID);
  EXPECT_EQ(window.menu_texts[ui::IDM_SEQUENCES_ON_GRID], "✓ 输出VSQ/SMF/UST时对齐网格(&Q)");
  const auto moved = exported("moved", on_grid);
  for (size_t i = 0; i < sung.size(); ++i) {
    EXPECT_EQ(sung[i].first, sung[i].second) << i;
    EXPECT_EQ(moved[i].first, moved[i].second) << i;
    // Without this check the test would also pass if the grid had no effect at all. An eighth is
    // 240 ticks, so the start at 516 and the end at 1404 both lie 36 ticks off the nearest grid
    // lines, 480 and 1440.
    EXPECT_NE(moved[i].first, sung[i].first) << i;
  }
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_TRUE(ui::load_export_settings(dir.file("config")).sequences_on_grid);
  app.on_command(ui::IDM_SEQUENCES_ON_GRID);
  EXPECT_EQ(window.menu_texts[ui::IDM_SEQUENCES_ON_GRID], "输出VSQ/SMF/UST时对齐网格(&Q)");
  EXPECT_FALSE(ui::load_export_settings(dir.file("config")).sequences_on_grid);
}

// Each opening of the box shows the settings in force, so its initial text tells whether the entry
// before it was taken.
TEST_F(ShellTest, ScoreSettingsThatDoNotReadChangeNothing) {
  start("");
  // Both parts read on their own but do not fit together: a 3/8 bar is one and a half quarter
  // notes, and eighth triplets need whole ones.
  fakes.dialogs.typed_texts = {"1/8t 3/8"};
  app.on_command(ui::IDM_SCORE_SETTINGS);  // without a document too
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "乐谱设置");
  fakes.dialogs.typed_texts = {"1/32"};
  app.on_command(ui::IDM_SCORE_SETTINGS);
  // This box opened before "1/32" was applied, so it still shows the defaults and proves that the
  // refused entry left neither of its parts behind.
  EXPECT_EQ(fakes.dialogs.text_inputs.back().initial, "1/16 4/4");
  app.on_command(ui::IDM_SCORE_SETTINGS);  // cancelled
  // A grid typed alone keeps the time signature, here 4/4.
  EXPECT_EQ(fakes.dialogs.text_inputs.back().initial, "1/32 4/4");
  EXPECT_EQ(ui::load_export_settings(dir.file("config")).score_grid, Grid::thirty_second);
}

}  // namespace
}  // namespace tavlenor::testing
