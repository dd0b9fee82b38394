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

// The frames move with the notes: each note's and each gap's frames spread over their new span,
// the frames before the first note from 0 on, those after the last one at their distance from
// its end. Where sung the frames keep their own ticks.
TEST_F(SequenceNotesTest, TheFramesMoveWithTheNotesToTheGrid) {
  make_document(1000);
  document->content.tempo = 120;
  for (int i = 0; i < 5; ++i) add_syllable(i, 30 + 50 * i, 70 + 50 * i);
  // The notes on the grid: 480-840 960-1320 ... 2400-2760 (ticks 288-672 768-1152 ... sung).
  const FrameTicks on_grid(*document, Grid::sixteenth);
  const FrameTicks sung(*document, std::nullopt);
  EXPECT_TRUE(on_grid.on_grid());
  EXPECT_FALSE(sung.on_grid());
  const struct {
    int64_t frame;
    int32_t tick;
  } cases[] = {
      // Before the first note: frames 0..30 onto ticks 0..480.
      {0, 0},
      {15, 240},
      // A note: frames 30..70 onto ticks 480..840, 9 a frame.
      {30, 480},
      {31, 489},
      {50, 660},
      {70, 840},
      // A gap: frames 70..80 onto ticks 840..960.
      {75, 900},
      {80, 960},
      // After the last note (frame 270, tick 2760): 9.6 ticks a frame on.
      {270, 2760},
      {300, 3048},
      {1000, 9768},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(on_grid.at(c.frame), c.tick) << c.frame;
    EXPECT_EQ(sung.at(c.frame), frame_ticks(frame_clock(*document), c.frame, 120)) << c.frame;
  }
  int32_t previous = 0;
  for (int64_t f = 0; f <= 1000; ++f) {
    EXPECT_GE(on_grid.at(f), previous) << f;  // in time order
    previous = on_grid.at(f);
    EXPECT_FALSE(on_grid.gives_way(static_cast<int32_t>(f), 1000)) << f;  // 9 ticks a frame
  }
}

// Where a gap closes on the grid its frames fall on one tick: a curve writes the last one.
TEST_F(SequenceNotesTest, FramesOfAGapThatClosesShareOneTick) {
  make_document(400);
  add_syllable(0, 0, 40);    // ticks 0-480: a beat
  add_syllable(1, 42, 80);   // 504-960: a gap of two frames, on the same eighth as the end
  add_syllable(2, 80, 120);  // 960-1440
  const FrameTicks on_grid(*document, Grid::eighth);
  EXPECT_EQ(on_grid.at(40), 480);
  EXPECT_EQ(on_grid.at(41), 480);
  EXPECT_EQ(on_grid.at(42), 480);
  EXPECT_TRUE(on_grid.gives_way(40, 120));
  EXPECT_TRUE(on_grid.gives_way(41, 120));
  EXPECT_FALSE(on_grid.gives_way(42, 120));
  EXPECT_FALSE(on_grid.gives_way(41, 42));  // frame 42 is not written
  const FrameTicks sung(*document, std::nullopt);
  EXPECT_FALSE(sung.gives_way(40, 120));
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
