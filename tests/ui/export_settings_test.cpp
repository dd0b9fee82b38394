#include "ui/export_settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavlenor::ui {
namespace {

TEST(ExportSettings, KeepTheirValuesInTheFile) {
  ExportSettings s;
  EXPECT_EQ(s.text(), "grid=1/16\ntime=4/4\nlyrics-in-smf=0\nsequences-on-grid=0\n");
  s.score_grid = Grid::eighth_triplet;
  s.time_signature = {6, 8};
  s.lyrics_in_smf = true;
  s.sequences_on_grid = true;
  EXPECT_EQ(ExportSettings::parse(s.text()), s);

  testing::TempDir dir;
  const std::string folder = dir.file("config");
  EXPECT_EQ(load_export_settings(folder), ExportSettings{});  // no folder, no file yet
  ASSERT_TRUE(save_export_settings(folder, s));
  EXPECT_EQ(load_export_settings(folder), s);
}

// A line that does not read keeps the default; so does a grid that no bar of the time signature
// takes.
TEST(ExportSettings, ALineThatDoesNotReadKeepsItsDefault) {
  const ExportSettings s = ExportSettings::parse(
      "grid=1/7\r\ntime=3/4\nlyrics-in-smf=yes\nsequences-on-grid=on\nsomething=else\n\n");
  EXPECT_EQ(s.score_grid, kScoreGrid);
  EXPECT_EQ(s.time_signature, (TimeSignature{3, 4}));
  EXPECT_FALSE(s.lyrics_in_smf);
  EXPECT_FALSE(s.sequences_on_grid);
  const ExportSettings mismatched = ExportSettings::parse("grid=1/8t\ntime=3/8\n");
  EXPECT_EQ(mismatched, ExportSettings{});
}

// The score goes to the grid; the other sequences only when asked, to the same grid.
TEST(ExportSettings, TheOtherSequencesGoToTheScoresGridWhenAsked) {
  ExportSettings s;
  s.score_grid = Grid::eighth;
  s.time_signature = {3, 4};
  s.lyrics_in_smf = true;
  const ExportOptions score = s.options(true);
  EXPECT_EQ(score.grid, Grid::eighth);
  EXPECT_EQ(score.time_signature, (TimeSignature{3, 4}));
  EXPECT_TRUE(score.lyrics_in_smf);
  EXPECT_FALSE(s.options(false).grid);
  s.sequences_on_grid = true;
  EXPECT_EQ(s.options(false).grid, Grid::eighth);
  EXPECT_EQ(s.options(true).grid, Grid::eighth);
}

TEST(ExportSettings, TheScoreBoxTakesAGridATimeSignatureOrBoth) {
  const ExportSettings s;
  EXPECT_EQ(s.score_text(), "1/16 4/4");
  const struct {
    const char* typed;
    std::optional<std::string> result;
  } cases[] = {
      {"1/8 3/4", "1/8 3/4"},     {"  6/8\n1/16t ", "1/16t 6/8"},
      {"1/32", "1/32 4/4"},       {"2/2", "1/16 2/2"},
      {"", "1/16 4/4"},           {"1/8 3/4 x", std::nullopt},
      {"1/8t 3/8", std::nullopt},  // eighth triplets need bars of whole quarter notes
      {"4/3", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<ExportSettings> typed = s.with_score_text(c.typed);
    EXPECT_EQ(typed ? std::optional(typed->score_text()) : std::nullopt, c.result) << c.typed;
  }
}

}  // namespace
}  // namespace tavlenor::ui
