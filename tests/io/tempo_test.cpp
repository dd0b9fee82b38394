#include "io/tempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "io/export_fixture.h"
#include "io/performance.h"

namespace tavlenor {
namespace {

// A pseudo-random number in -1..1 (a fixed sequence).
double next_unit(uint32_t& state) {
  state = state * 1103515245 + 12345;
  return static_cast<double>(state >> 16 & 0x7FFF) / 0x7FFF * 2 - 1;
}

// The notes of a melody: `beats` are note lengths in beats, sung at `tempo` from `start` seconds
// for nine tenths of their length, each onset off by up to `jitter` seconds.
std::vector<Onset> sung_onsets(int32_t tempo, const std::vector<double>& beats, double start,
                               double jitter) {
  std::vector<Onset> onsets;
  double at = start;
  uint32_t state = 12345;
  for (double length : beats) {
    const double seconds = length * 60.0 / tempo;
    onsets.push_back({at + next_unit(state) * jitter, 0.9 * seconds});
    at += seconds;
  }
  return onsets;
}

std::vector<Onset> equally_weighed(const std::vector<double>& times) {
  std::vector<Onset> onsets;
  for (double t : times) onsets.push_back({t, 1});
  return onsets;
}

// Quarters, eighths, halves and a dotted rhythm: a tune with eighth notes, which a tempo at half
// speed cannot fit.
const std::vector<double> kTune = {1,   0.5, 0.5, 1, 1,   2,   0.5, 0.5, 0.5, 0.5, 1,   1,
                                   1.5, 0.5, 1,   1, 0.5, 0.5, 1,   2,   1,   0.5, 0.5, 2};

// Double the tempo fits the same onsets as well (its quarter notes are the tune's eighths), so of
// the two the one nearer 120 beats per minute is suggested: a slow tune reads at double speed.
TEST(TempoEstimate, FindsTheTempoOfASungTuneWithinABeatPerMinute) {
  const struct {
    int32_t sung;
    int32_t suggested;
  } cases[] = {{63, 126},  {76, 152},  {88, 88},   {92, 92},  {108, 108},
               {120, 120}, {135, 135}, {152, 152}, {170, 170}};
  for (const auto& c : cases) {
    for (double jitter : {0.0, 0.012}) {
      SCOPED_TRACE(::testing::Message() << c.sung << " BPM, jitter " << jitter);
      const TempoEstimate e = estimate_tempo(sung_onsets(c.sung, kTune, 0.37, jitter));
      ASSERT_TRUE(e.found);
      EXPECT_NEAR(e.tempo, c.suggested, 1);
      EXPECT_GT(e.confidence, jitter == 0 ? 0.99 : 0.8);
    }
  }
}

// A tune of even notes fits a tempo and its double alike: the suggestion is the one nearer 120.
TEST(TempoEstimate, EvenNotesGoToTheTempoNearer120) {
  const std::vector<double> even(12, 1.0);
  EXPECT_EQ(estimate_tempo(sung_onsets(120, even, 0.3, 0)).tempo, 120);
  EXPECT_EQ(estimate_tempo(sung_onsets(200, even, 0.3, 0)).tempo, 100);  // 200 is as good
}

// Notes split in two by a short stretch off the beat (a breath, a wavering of the voice) count
// for as long as they last: the tune's own onsets decide.
TEST(TempoEstimate, ShortNotesOffTheBeatWeighLittle) {
  std::vector<Onset> onsets = sung_onsets(96, kTune, 0.2, 0.01);
  uint32_t state = 99;
  const size_t tune = onsets.size();
  for (size_t i = 0; i < tune; ++i) {
    onsets.push_back({onsets[i].time + 0.25 + 0.2 * next_unit(state), 0.06});
  }
  const TempoEstimate e = estimate_tempo(onsets);
  EXPECT_NEAR(e.tempo, 96, 1);  // counted alike, the onsets would read 192
  EXPECT_GT(e.confidence, 0.7);
}

TEST(TempoEstimate, OnsetsWithoutAPulseHaveLowConfidence) {
  std::vector<Onset> onsets;
  uint32_t state = 7;
  double at = 0;
  for (int i = 0; i < 40; ++i) {
    at += 0.5 + 0.35 * next_unit(state);
    onsets.push_back({at, 0.3});
  }
  const TempoEstimate e = estimate_tempo(onsets);
  ASSERT_TRUE(e.found);
  EXPECT_LT(e.confidence, 0.3);
}

TEST(TempoEstimate, TooFewOnsetsSuggestNothing) {
  EXPECT_FALSE(estimate_tempo(equally_weighed({0.5, 1.0, 1.5})).found);
  EXPECT_TRUE(estimate_tempo(equally_weighed({0.5, 1.0, 1.5, 2.0})).found);
  EXPECT_FALSE(estimate_tempo(equally_weighed({})).found);
}

class TempoOfDocument : public testing::ExportFixture {};

// The onsets are the syllables' starts in time order, on the recording's own frames.
TEST_F(TempoOfDocument, ReadsTheSyllablesStarts) {
  make_document(500);
  for (int i = 0; i < 6; ++i) add_syllable(5 - i, 30 + 50 * i, 70 + 50 * i);  // every 0.5 s
  const std::vector<Onset> onsets = syllable_onsets(*document);
  ASSERT_EQ(onsets.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(onsets[i].time, 0.3 + 0.5 * i, 1e-9);
    EXPECT_NEAR(onsets[i].weight, 0.4, 1e-9);
  }
  const TempoEstimate e = estimate_tempo(*document);
  EXPECT_EQ(e.tempo, 120);
  EXPECT_NEAR(e.confidence, 1.0, 1e-9);
}

TEST(BeatPhase, IsTheOffsetOfTheBeatsTheOnsetsFit) {
  struct Case {
    const char* name;
    std::vector<int32_t> onsets;
    int32_t phase;
  };
  const Case cases[] = {
      {"on the beats", {0, 480, 960, 1440}, 0},
      {"late by 100 ticks", {100, 580, 1060, 1540}, 100},
      {"beats and their eighths", {100, 340, 580, 1060, 1300}, 100},
      // Onsets on every other eighth are beats, not off-beats.
      {"off the grid's beats by an eighth", {240, 720, 1200, 1680}, 240},
      {"early by 30 ticks", {450, 930, 1410}, 450},
      {"none", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(beat_phase(c.onsets), c.phase) << c.name;
}

TEST(TempoText, IsAWholeNumberInTheProjectsRange) {
  const struct {
    const char* text;
    std::optional<int32_t> tempo;
  } cases[] = {{"120", 120},           {" 96\n", 96},           {"20", 20},
               {"255", 255},           {"19", std::nullopt},    {"256", std::nullopt},
               {"12O", std::nullopt},  {"120.5", std::nullopt}, {"", std::nullopt},
               {"-120", std::nullopt}, {"1 20", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(tempo_from_text(c.text), c.tempo) << c.text;
}

TEST(SequenceTicks, FollowTheTempo) {
  const FrameClock ten_ms;
  EXPECT_EQ(frame_ticks(ten_ms, 100), 1200);      // 150: 12 ticks a frame
  EXPECT_EQ(frame_ticks(ten_ms, 100, 120), 960);  // 9.6
  EXPECT_EQ(frame_ticks(ten_ms, 1, 120), 10);     // 9.6 rounds up
  EXPECT_EQ(frame_ticks(ten_ms, 5, 125), 50);     // 10 exactly
  EXPECT_EQ(frame_ticks(ten_ms, -1, 120), -10);   // halves and more away from zero
  pitch::PitchParams params;
  const FrameClock at_22050(params, 22050);              // 220 samples a frame
  EXPECT_EQ(frame_ticks(at_22050, 22050, 120), 211200);  // 220 s at 960 ticks a second
  EXPECT_EQ(microseconds_per_quarter(150), 400000u);
  EXPECT_EQ(microseconds_per_quarter(120), 500000u);
  EXPECT_EQ(microseconds_per_quarter(70), 857143u);  // 857 142.86 to the nearest
}

}  // namespace
}  // namespace tavlenor
