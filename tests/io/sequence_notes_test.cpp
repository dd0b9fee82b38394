#include "io/sequence_notes.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "io/export_fixture.h"
#include "io/smf.h"

namespace tavlenor {
namespace {

class SequenceNotesTest : public testing::ExportFixture {
 protected:
  std::string ticks(const SequenceNotes& s) {
    std::string out;
    for (const SequenceNote& n : s.notes) {
      out += std::to_string(n.start) + "-" + std::to_string(n.end) + " ";
    }
    return out;
  }
};

// Where the notes were sung, at the document's tempo, with the keys of the Standard MIDI File.
TEST_F(SequenceNotesTest, SungNotesLieOnTheTicksOfTheirFrames) {
  make_document(400);
  add_syllable(3, 150, 200);
  set_f0(150, 200, 440.0f);
  add_syllable(1, 10, 50);
  set_f0(10, 50, 220.0f);
  add_syllable(2, 50, 60);  // unvoiced: the key of the syllable before
  EXPECT_EQ(ticks(sung_notes(*document)), "120-600 600-720 1800-2400 ");
  document->content.tempo = 120;
  const SequenceNotes at_120 = sung_notes(*document);
  EXPECT_EQ(ticks(at_120), "96-480 480-576 1440-1920 ");
  EXPECT_EQ(at_120.shift, 0);
  const Notes notes = smf_notes(*document);
  ASSERT_EQ(at_120.notes.size(), 3u);
  EXPECT_EQ(at_120.notes[0].syllable, 1);
  for (const SequenceNote& n : at_120.notes) {
    EXPECT_EQ(n.key, notes[static_cast<size_t>(n.syllable)] + 33);
  }
  EXPECT_EQ(at_120.notes[0].key, 57);
  EXPECT_EQ(at_120.notes[1].key, 57);
  EXPECT_EQ(at_120.notes[2].key, 69);
}

TEST_F(SequenceNotesTest, OnAGridTheBeatsMoveOntoTheGridsBeats) {
  make_document(1000);
  document->content.tempo = 120;  // 9.6 ticks a frame; a beat is 50 frames
  // Onsets 0.3 s after the beats: the score moves them 0.2 s later onto the next beats.
  for (int i = 0; i < 5; ++i) add_syllable(i, 30 + 50 * i, 70 + 50 * i);
  const SequenceNotes s = notes_on_grid(*document, Grid::sixteenth);
  EXPECT_EQ(s.shift, 192);
  EXPECT_EQ(ticks(s), "480-840 960-1320 1440-1800 1920-2280 2400-2760 ");
  EXPECT_EQ(ticks(notes_on_grid(*document, Grid::eighth)),
            "480-960 960-1440 1440-1920 1920-2400 2400-2880 ");
  EXPECT_EQ(ticks(notes_on_grid(*document, Grid::eighth_triplet)),
            "480-800 960-1280 1440-1760 1920-2240 2400-2720 ");
}

// A note shorter than a step keeps one, and the notes after it make room; a note before the
// first grid line starts on it.
TEST_F(SequenceNotesTest, EveryNoteKeepsAtLeastOneStep) {
  make_document(400);
  add_syllable(0, 0, 2);     // ticks 0-24: on the beat
  add_syllable(1, 2, 4);     // 24-48
  add_syllable(2, 4, 6);     // 48-72
  add_syllable(3, 40, 60);   // 480-720
  add_syllable(4, 80, 100);  // 960-1200
  const SequenceNotes s = notes_on_grid(*document, Grid::sixteenth);
  EXPECT_LT(std::abs(s.shift), 24);  // the three short notes pull the beat a little later
  EXPECT_EQ(ticks(s), "0-120 120-240 240-360 480-720 960-1200 ");
}

TEST(GridText, NamesEveryGridAndTimeSignature) {
  for (Grid grid : {Grid::eighth, Grid::sixteenth, Grid::thirty_second, Grid::eighth_triplet,
                    Grid::sixteenth_triplet}) {
    EXPECT_EQ(grid_from_text(grid_text(grid)), grid) << grid_text(grid);
  }
  EXPECT_EQ(grid_from_text("1/8t"), Grid::eighth_triplet);
  for (const char* wrong : {"", "1/4", "16", "1/16 ", "1/8T"}) {
    EXPECT_FALSE(grid_from_text(wrong)) << wrong;
  }
  EXPECT_EQ(time_signature_from_text("6/8"), (TimeSignature{6, 8}));
  EXPECT_EQ(time_signature_text({3, 4}), "3/4");
  for (const char* wrong : {"", "3", "3/", "/4", "3/4/4", "a/4", "3 /4"}) {
    EXPECT_FALSE(time_signature_from_text(wrong)) << wrong;
  }
}

}  // namespace
}  // namespace tavlenor
