// Both exporters place frames at the recording's own frame times: bit for bit the 10 ms grid where
// the tracker's step is exact, 220 samples per frame at 22.05 kHz.

#include <gtest/gtest.h>

#include <cmath>

#include "core/numeric.h"
#include "io/export_fixture.h"
#include "io/performance.h"
#include "io/smf.h"
#include "io/vsq.h"

namespace tavlenor {
namespace {

class ExportsOnTheFrameClock : public testing::ExportFixture {
 protected:
  std::string vsq_file() {
    const std::string path = dir.file("out.vsq");
    EXPECT_TRUE(export_vsq(*document, path.c_str()));
    return testing::read_file(path);
  }
  std::string smf_file() {
    const std::string path = dir.file("out.mid");
    EXPECT_TRUE(export_smf(*document, path.c_str()));
    return testing::read_file(path);
  }
  // Seconds of a frame of a recording at `rate` whose frames are `step` samples.
  static double frame_time(int64_t frame, int step, int rate) {
    return static_cast<double>(frame) * step / rate;
  }
};

// A performance that touches every part of both files: notes in time order, touching syllables,
// glides, an unvoiced syllable, high notes, varying dynamics, and a syllable past frame 1 118 481,
// from where the VSQ's single-precision tick rule is one tick short of 12 per frame.
TEST_F(ExportsOnTheFrameClock, ExactStepRatesExportTheBytesOfTheTenMillisecondGrid) {
  constexpr int32_t kFrames = 1200000;
  make_document(kFrames);
  add_syllable(0, 100, 150);
  set_f0(100, 150, 220.0f);
  add_syllable(1, 150, 200, "\x82\xAB\x82\xE1");
  for (int f = 150; f < 200; ++f)
    document->content.analysis.f0_track[f] = 220.0f + 0.5f * static_cast<float>(f - 150);
  add_syllable(2, 200, 230, "\x82\xF1");  // unvoiced
  add_syllable(4, 230, 260);
  set_f0(230, 260, 1046.5f);  // C6
  add_syllable(3, 1150000, 1150100);
  set_f0(1150000, 1150100, 440.0f);
  for (int f = 0; f < 400; ++f)
    document->content.analysis.volume_track[f] = static_cast<int8_t>(20 + (f / 10) % 30);

  ASSERT_EQ(document->recording.signal.sample_rate, 0);  // no rate: 10 ms frames
  const std::string grid_vsq = vsq_file();
  const std::string grid_smf = smf_file();
  // The 10 ms grid itself: frame 100 at tick 7680 + 1200, the end of the list in single precision.
  const std::string text = testing::vsq_text(grid_vsq);
  EXPECT_NE(text.find("\n8880=ID#0001\n"), std::string::npos);
  const auto eos =
      round_half_away(static_cast<float>(static_cast<double>(kFrames) * static_cast<double>(0.01f) *
                                             480.0 / static_cast<double>(0.4f) +
                                         7680.0));
  EXPECT_NE(text.find("\n" + std::to_string(eos) + "=EOS\n"), std::string::npos) << eos;
  EXPECT_NE(eos, 7680 + 12 * kFrames);
  const std::vector<testing::SequenceNote> notes =
      testing::smf_notes(testing::smf_events(grid_smf));
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes[0].tick, 1200);
  EXPECT_EQ(notes[3].key, 84);  // C6
  EXPECT_EQ(notes[4].tick, 12 * 1150000);

  for (int32_t rate : {8000, 16000, 32000, 44100, 48000, 88200, 96000}) {
    document->recording.signal.sample_rate = rate;
    EXPECT_EQ(vsq_file(), grid_vsq) << rate;
    EXPECT_EQ(smf_file(), grid_smf) << rate;
  }
}

TEST_F(ExportsOnTheFrameClock, At22050HzNotesStartAndEndAtTheirFramesTimes) {
  constexpr int32_t kFrames = 24200;  // 241.5 s at 220 samples per frame
  make_document(kFrames);
  document->recording.signal.sample_rate = 22050;
  add_syllable(0, 100, 150);
  set_f0(100, 150, 220.0f);
  add_syllable(1, 24000, 24100);
  set_f0(24000, 24100, 440.0f);
  add_syllable(2, 24100, 24150);  // touches the one before
  set_f0(24100, 24150, 330.0f);
  const int32_t starts[] = {100, 24000, 24100};
  const int32_t ends[] = {150, 24100, 24150};

  const std::string text = testing::vsq_text(vsq_file());
  const std::vector<testing::SequenceNote> vsq = testing::vsq_notes(text);
  const std::vector<testing::SequenceNote> smf =
      testing::smf_notes(testing::smf_events(smf_file()));
  ASSERT_EQ(vsq.size(), 3u);
  ASSERT_EQ(smf.size(), 3u);
  for (size_t j = 0; j < 3; ++j) {
    const double start = frame_time(starts[j], 220, 22050);
    const double end = frame_time(ends[j], 220, 22050);
    // Within half a tick (0.42 ms) of the frame's time, in both files.
    EXPECT_NEAR(static_cast<double>(vsq[j].tick - 7680) / 1200, start, 0.5 / 1200) << j;
    EXPECT_NEAR(static_cast<double>(vsq[j].tick - 7680 + vsq[j].length) / 1200, end, 0.5 / 1200);
    EXPECT_NEAR(static_cast<double>(smf[j].tick) / 1200, start, 0.5 / 1200) << j;
    EXPECT_NEAR(static_cast<double>(smf[j].tick + smf[j].length) / 1200, end, 0.5 / 1200) << j;
    EXPECT_EQ(vsq[j].tick - 7680, smf[j].tick) << j;
    EXPECT_EQ(vsq[j].length, smf[j].length) << j;
  }
  // Four minutes in, a 10 ms grid would have put the note 0.54 s late.
  EXPECT_GT(frame_time(24000, 441, 44100) - frame_time(24000, 220, 22050), 0.54);
  EXPECT_EQ(vsq[1].tick, 7680 + 287347);  // 24000 x 220 x 1200 / 22050 = 287346.9
  // Touching notes neither overlap nor leave a gap.
  EXPECT_EQ(vsq[1].tick + vsq[1].length, vsq[2].tick);
  EXPECT_EQ(smf[1].tick + smf[1].length, smf[2].tick);
  EXPECT_NE(text.find("\n" + std::to_string(7680 + frame_ticks(frame_clock(*document), kFrames)) +
                      "=EOS\n"),
            std::string::npos);
  // The curves follow the same ticks: the bend list restarts at every segment's first frame.
  EXPECT_NE(text.find("\n" + std::to_string(vsq[2].tick) + "="), std::string::npos);
}

TEST(FrameTicks, AreTheFramesTimesInTicksRoundedHalfAway) {
  const pitch::PitchParams defaults;
  for (int32_t rate : {8000, 16000, 32000, 44100, 48000, 88200, 96000}) {
    const FrameClock clock(defaults, rate);
    for (int64_t f : {0LL, 1LL, 100LL, 1118482LL, 178956970LL}) {
      EXPECT_EQ(frame_ticks(clock, f), 12 * f) << rate << " frame " << f;
    }
  }
  EXPECT_EQ(frame_ticks(FrameClock{}, 1118482), 12 * 1118482);
  const FrameClock at_22050(defaults, 22050);
  EXPECT_EQ(frame_ticks(at_22050, 1), 12);      // 11.97
  EXPECT_EQ(frame_ticks(at_22050, 147), 1760);  // exactly 11 + 143 / 147 ticks a frame
  EXPECT_EQ(frame_ticks(at_22050, 24000), 287347);
  EXPECT_EQ(frame_ticks(at_22050, -24000), -287347);
  const FrameClock at_11025(defaults, 11025);
  EXPECT_EQ(frame_ticks(at_11025, 24000), 287347);
  EXPECT_EQ(frame_ticks(at_22050, INT64_MAX / 2), INT32_MAX);  // saturates
  pitch::PitchParams half;
  half.frame_period = 0.005f;
  EXPECT_EQ(frame_ticks(FrameClock(half, 16000), 3), 18);  // 6 ticks a frame, halves away
  EXPECT_EQ(frame_ticks(FrameClock(half, 1), 1), 1200);    // one sample per frame at 1 Hz
}

}  // namespace
}  // namespace tavlenor

namespace tavlenor {
namespace {

class UnwrittenNotes : public testing::ExportFixture {};

TEST_F(UnwrittenNotes, AreReportedBesideTheExport) {
  // Notes the bins cannot hold are said, in one line per format; the exports still write.
  struct Case {
    std::vector<float> f0s;  // one syllable of 20 frames each
    std::string vsq;
    std::string smf;
  };
  const std::vector<Case> cases = {
      {{220.0f, 1318.5f}, "", ""},
      // 2.6 kHz: above the VSQ's highest note, still in the SMF's bins.
      {{220.0f, 2600.0f}, "1 note above the range was written as the note before them", ""},
      // 4 kHz and 40 Hz: outside both formats' bins.
      {{220.0f, 4000.0f, 40.0f, 45.0f},
       "1 note above the range was written as the note before them; 2 notes below the range were "
       "written as the note before them",
       "1 note above the range was written as MIDI note 82; 2 notes below the range were written "
       "as MIDI note 82"},
  };
  for (const Case& c : cases) {
    make_document(200);
    for (size_t i = 0; i < c.f0s.size(); ++i) {
      const auto start = static_cast<int32_t>(20 + 30 * i);
      add_syllable(static_cast<int>(i), start, start + 20);
      set_f0(start, start + 20, c.f0s[i]);
    }
    EXPECT_EQ(vsq_range_report(*document), c.vsq);
    EXPECT_EQ(smf_range_report(*document), c.smf);
    const std::string vsq = dir.file("out.vsq");
    const std::string smf = dir.file("out.mid");
    EXPECT_TRUE(export_vsq(*document, vsq.c_str()));
    EXPECT_TRUE(export_smf(*document, smf.c_str()));
  }
}

}  // namespace
}  // namespace tavlenor
