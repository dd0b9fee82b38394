#include "core/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "core/track_edits.h"
#include "core/wave.h"
#include "support/built_document.h"
#include "support/result_texts.h"
#include "support/takes.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using testing::FakePorts;
using testing::TempDir;
using testing::wave_bytes;
using testing::WaveSpec;

constexpr float kBlockSeconds10s = 36.0f / 88200.0f;  // the 10 s, 44.1 kHz, 16-bit mono file

// Loads a WAVE file without analysing it and gives the document `frames` frames.
class LoadedEnvelopes : public ::testing::Test {
 protected:
  void load(const std::vector<uint8_t>& data, int frames, const WaveSpec& spec = {}) {
    d = fakes.started_document();
    ASSERT_TRUE(load_wave(*d, dir.write("in.wav", wave_bytes(spec, data)).c_str()));
    d->content.analysis.frame_count = frames;
    testing::default_limits(d->content.analysis);
    d->content.analysis.f0_track.assign(static_cast<size_t>(frames), 0.0f);
    d->content.analysis.volume_track.assign(static_cast<size_t>(frames), -1);
  }

  TempDir dir;
  FakePorts fakes;
  std::unique_ptr<VoiceDocument> d;
};

std::vector<uint8_t> square_wave(int frames) {
  return testing::pcm16_frames(frames, 1, [](int frame, int) -> int16_t {
    return (frame / 50) % 2 == 0 ? int16_t{32767} : int16_t{-32768};
  });
}

TEST_F(LoadedEnvelopes, TenSecondFileAveragesNinetySixBlocksPerFrame) {
  load(std::vector<uint8_t>(882000, 0), 1000);
  EXPECT_EQ(d->recording.block_seconds, kBlockSeconds10s);
  EXPECT_EQ(volume_half_window(d->recording.block_seconds), 48);  // 4 x trunc(12.25)
}

TEST_F(LoadedEnvelopes, FullScaleSquareWaveGivesSeventyTwo) {
  load(square_wave(441000), 1000);
  derive_volume(*d);
  // Away from the first and last 48 blocks every block contributes 65.
  for (int m = 2; m < 997; ++m)
    ASSERT_EQ(d->content.analysis.volume_track[static_cast<size_t>(m)], 72) << m;
  // Frame 0's window starts before block 1: only 71 of the 96 blocks count.
  EXPECT_EQ(d->content.analysis.volume_track[0],
            static_cast<int>(40 * static_cast<float>(std::log10(71.0f * 65 / 48.0f * 0.5f))));
}

TEST_F(LoadedEnvelopes, SilenceGivesZero) {
  load(std::vector<uint8_t>(882000, 0), 1000);
  derive_volume(*d);
  for (int m = 0; m < 1000; ++m)
    ASSERT_EQ(d->content.analysis.volume_track[static_cast<size_t>(m)], 0) << m;
}

TEST_F(LoadedEnvelopes, ZeroingThenRecomputingRestoresTheLoadTimeVolume) {
  // A tone whose amplitude swells and fades over two seconds.
  load(testing::pcm16_frames(88200, 1,
                             [](int frame, int) {
                               const double t = frame / 44100.0;
                               const double amp = 30000 * std::sin(3.14159 * t / 2);
                               return static_cast<int16_t>(amp * std::sin(2 * 3.14159 * 220 * t));
                             }),
       200);
  derive_volume(*d);
  const std::vector<int8_t> at_load = d->content.analysis.volume_track;
  EXPECT_GT(at_load[100], at_load[5]);
  EXPECT_TRUE(zero_volume(*d, 0.5f, 1.5f));
  EXPECT_EQ(d->content.analysis.volume_track[120], 0);
  recompute_volume(*d);
  EXPECT_EQ(d->content.analysis.volume_track, at_load);
}

// Envelopes of silence with a few loud blocks, on the block size of the 10 s file.
std::unique_ptr<VoiceDocument> blocks_loud(FakePorts& fakes, int first, int last) {
  auto d = testing::document_with_tracks(fakes, 1000, 24501, kBlockSeconds10s);
  for (int j = first; j <= last; ++j) {
    d->recording.envelope_high[static_cast<size_t>(j)] = 1;
    d->recording.envelope_low[static_cast<size_t>(j)] = 130;
  }
  return d;
}

// At 22.05 kHz the window of frame m is centred on the time of frame m + 1 in 220-sample frames;
// where the step is exact, on the same blocks as on the 10 ms grid.
TEST(DeriveVolume, TheWindowFollowsTheFrameClock) {
  FakePorts fakes;
  // 240 s of 0.5 ms blocks, loud around 200 s.
  auto grid = testing::document_with_tracks(fakes, 24100, 480000, 0.0005f);
  for (int j = 399980; j < 400020; ++j) grid->recording.envelope_high[static_cast<size_t>(j)] = 1;
  derive_volume(*grid);
  auto at_22050 = testing::document_with_tracks(fakes, 24100, 480000, 0.0005f);
  at_22050->recording.envelope_high = grid->recording.envelope_high;
  at_22050->recording.signal.sample_rate = 22050;
  derive_volume(*at_22050);
  const auto loudest = [](const VoiceDocument& d) {
    return static_cast<int>(std::max_element(d.content.analysis.volume_track.begin(),
                                             d.content.analysis.volume_track.end()) -
                            d.content.analysis.volume_track.begin());
  };
  EXPECT_EQ(loudest(*grid), 19999);      // (m + 1) x 10 ms = 200 s
  EXPECT_EQ(loudest(*at_22050), 20044);  // (m + 1) x 220 / 22050 s = 200.0 s
  for (int32_t rate : {8000, 16000, 44100, 48000}) {
    auto exact = testing::document_with_tracks(fakes, 24100, 480000, 0.0005f);
    exact->recording.envelope_high = grid->recording.envelope_high;
    exact->recording.signal.sample_rate = rate;
    derive_volume(*exact);
    EXPECT_EQ(exact->content.analysis.volume_track, grid->content.analysis.volume_track) << rate;
  }
}

TEST(DeriveVolume, WindowIsCentredOneFrameLate) {
  FakePorts fakes;
  auto d = blocks_loud(fakes, 2402, 2497);  // exactly frame 99's window
  derive_volume(*d);
  EXPECT_EQ(d->content.analysis.volume_track[99], 72);
  EXPECT_LT(d->content.analysis.volume_track[98], 72);
  EXPECT_LT(d->content.analysis.volume_track[100], 72);

  for (int outside : {2401, 2498}) {
    auto lone = blocks_loud(fakes, outside, outside);
    derive_volume(*lone);
    EXPECT_EQ(lone->content.analysis.volume_track[99], 0) << outside;
  }
  auto edge = blocks_loud(fakes, 2497, 2497);  // one block of 65: level 65 / 96 < 1
  derive_volume(*edge);
  EXPECT_EQ(edge->content.analysis.volume_track[99], 0);
}

TEST(DeriveVolume, QuietLevelsNeverGoNegative) {
  struct Case {
    int blocks_at_full_scale;  // in frame 99's window, the rest silent
    int volume;
  };
  // Levels 65 k / 96: 1 block 0.68, 2 blocks 1.35 (40 log10 = 5.2), 96 blocks 65.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 5}, Case{20, 45}, Case{96, 72}}) {
    FakePorts fakes;
    auto d = testing::document_with_tracks(fakes, 1000, 24501, kBlockSeconds10s);
    for (int j = 2402; j < 2402 + c.blocks_at_full_scale; ++j) {
      d->recording.envelope_low[static_cast<size_t>(j)] = 130;
    }
    derive_volume(*d);
    EXPECT_EQ(d->content.analysis.volume_track[99], c.volume) << c.blocks_at_full_scale;
  }
  FakePorts fakes;
  auto d = testing::document_with_tracks(fakes, 1000, 24501, kBlockSeconds10s);
  d->recording.envelope_low.assign(24501, 66);  // one unit below the zero line everywhere: level 1
  derive_volume(*d);
  EXPECT_EQ(d->content.analysis.volume_track[500], 0);
}

TEST(DeriveVolume, WindowsAreCutAtTheLastBlock) {
  FakePorts fakes;
  // 1000 frames of blocks but the frame count reaches past them.
  auto d = testing::document_with_tracks(fakes, 1100, 24501, kBlockSeconds10s);
  d->recording.envelope_high.assign(24501, 1);
  derive_volume(*d);
  EXPECT_EQ(d->content.analysis.volume_track[500], 72);
  EXPECT_EQ(d->content.analysis.volume_track[1050], 0);  // its window lies beyond the envelope
}

TEST(F0LimitFormat, ThreeWideNoDecimals) {
  EXPECT_EQ(format_f0_limit(100.0f), "100");
  EXPECT_EQ(format_f0_limit(800.0f), "800");
  EXPECT_EQ(format_f0_limit(80.0f), " 80");
  EXPECT_EQ(format_f0_limit(5.4f), "  5");
  EXPECT_EQ(format_f0_limit(1200.6f), "1201");
}

// Two seconds of a 220 Hz tone at 44.1 kHz.
std::string tone_file(const TempDir& dir) {
  return dir.write("tone.wav",
                   wave_bytes({}, testing::pcm16_frames(88200, 1, [](int frame, int) {
                                return static_cast<int16_t>(
                                    12000 * std::sin(2 * 3.14159265 * 220 * frame / 44100.0));
                              })));
}

TEST(OpenWave, AnalysesTheRecordingAndShowsTheDefaultLimits) {
  TempDir dir;
  FakePorts fakes;
  testing::ListenerSpy spy;
  auto d = fakes.started_document(&spy);
  ASSERT_TRUE(open_wave(*d, tone_file(dir).c_str()))
      << ::testing::PrintToString(fakes.dialogs.texts());
  EXPECT_EQ(spy.limits, std::vector<std::string>{"100|800"});
  const int32_t frames = frame_count(*d);
  EXPECT_GT(frames, 190);
  EXPECT_LE(frames, 200);
  EXPECT_EQ(d->content.analysis.f0_track.size(), static_cast<size_t>(frames));
  EXPECT_EQ(d->content.analysis.volume_track.size(), static_cast<size_t>(frames));
  EXPECT_EQ(d->content.analysis.frame_count, frames);
  EXPECT_EQ(d->content.analysis.f0_floor, 100.0f);
  EXPECT_EQ(d->content.analysis.f0_ceiling, 800.0f);
  EXPECT_NEAR(d->content.analysis.f0_track[100], 220.0f, 3.0f);
  // Peaks of 12000 of 32768 are 24 envelope units; the blocks' mean is below that (40 log10 24 =
  // 55).
  EXPECT_GT(d->content.analysis.volume_track[100], 40);
  EXPECT_LE(d->content.analysis.volume_track[100], 55);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(fakes.dialogs.progress_shown, 1);
  EXPECT_FALSE(fakes.dialogs.progress_open);
}

TEST(OpenWave, TheVolumeReadsTheAnalysedChannelAloneWhileTheWaveformShowsBoth) {
  // A backing drone on one channel and the voice on another: the volume in the voice's silences
  // is the voice's (0) when the voice is analysed, the drone's when the drone is.
  using testing::Part;
  struct Case {
    const char* name;
    std::vector<Part> channels;
    int32_t requested;
    bool silent_between_notes;  // volume 0 between the notes (else the drone's level)
  };
  const Case cases[] = {
      {"drone left, voice right", {Part::drone, Part::voice}, kDefaultChannel, true},
      {"drone left, voice right, voice chosen", {Part::drone, Part::voice}, 1, true},
      {"drone left, voice right, drone chosen", {Part::drone, Part::voice}, 0, false},
      {"drone left, voice right, mixed", {Part::drone, Part::voice}, kMixedChannels, false},
      {"voice left, drone right, voice chosen", {Part::voice, Part::drone}, 0, true},
      {"four channels, voice on the fourth",
       {Part::drone, Part::silence, Part::drone, Part::voice},
       3,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakePorts fakes;
    auto d = fakes.started_document();
    d->requested_channel = c.requested;
    ASSERT_TRUE(open_wave(*d, dir.write("take.wav", testing::take_wave(c.channels)).c_str()));
    const std::vector<int8_t>& volume = d->content.analysis.volume_track;
    for (int m = 30; m < 60; ++m) EXPECT_GT(volume[static_cast<size_t>(m)], 40) << m;
    for (int m = 75; m < 105; ++m) {
      if (c.silent_between_notes) {
        EXPECT_EQ(volume[static_cast<size_t>(m)], 0) << m;
      } else {
        EXPECT_GT(volume[static_cast<size_t>(m)], 20) << m;
      }
    }
    // The waveform still shows the first channel's drone between the notes.
    const Recording& r = d->recording;
    const auto between = r.envelope_high.begin() + static_cast<ptrdiff_t>(0.9f / r.block_seconds);
    const ptrdiff_t period = static_cast<ptrdiff_t>(0.01f / r.block_seconds);
    if (c.channels[0] == Part::drone) {
      EXPECT_LT(*std::min_element(between, between + period), 60);
      const auto low = r.envelope_low.begin() + (between - r.envelope_high.begin());
      EXPECT_GT(*std::max_element(low, low + period), 70);
    }
    // Recomputing the volume gives it again.
    const std::vector<int8_t> loaded = volume;
    derive_volume(*d);
    EXPECT_EQ(volume, loaded);
  }
}

TEST(OpenWave, FramesReachTheEndOfTheRecordingAtEveryRate) {
  // The silence after the data lasts as long above 48 kHz as at 44.1 kHz: a 4 s recording has
  // frames to 3.99 s at every rate, and a 754-sample one at 96 kHz (once too short for the
  // tracker) opens with frames over it.
  for (const uint32_t rate : {44100u, 48000u, 88200u, 96000u, 192000u}) {
    TempDir dir;
    FakePorts fakes;
    auto d = fakes.started_document();
    const std::string path = dir.write(
        "four.wav", wave_bytes(WaveSpec{}.with_sample_rate(rate),
                               testing::pcm16_frames(static_cast<int>(4 * rate), 1,
                                                     [](int frame, int) -> int16_t {
                                                       return static_cast<int16_t>(frame % 7);
                                                     })));
    ASSERT_TRUE(open_wave(*d, path.c_str())) << rate;
    EXPECT_EQ(d->content.analysis.frame_count, 400) << rate;
  }
  TempDir dir;
  FakePorts fakes;
  auto d = fakes.started_document();
  const std::string path = dir.write(
      "short.wav", wave_bytes(WaveSpec{}.with_sample_rate(96000), std::vector<uint8_t>(1508, 0)));
  ASSERT_TRUE(open_wave(*d, path.c_str()));
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_GE(d->content.analysis.frame_count, 1);
}

TEST(OpenWave, CancelledAnalysisFailsTheOpenWithoutAMessage) {
  TempDir dir;
  FakePorts fakes;
  testing::ListenerSpy spy;
  auto d = fakes.started_document(&spy);
  fakes.dialogs.cancel_at_update = 1;
  const Result opened = open_wave(*d, tone_file(dir).c_str());
  EXPECT_FALSE(opened);
  EXPECT_TRUE(opened.cancelled());
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_FALSE(fakes.dialogs.progress_open);
  EXPECT_TRUE(spy.limits.empty());
  EXPECT_EQ(d->content.analysis, Analysis{});
}

TEST(OpenWave, LoaderFailureStopsBeforeTheTracker) {
  TempDir dir;
  FakePorts fakes;
  testing::ListenerSpy spy;
  auto d = fakes.started_document(&spy);
  const std::string bad = dir.write("bad.wav", "RIFX");
  const Result opened = open_wave(*d, bad.c_str());
  EXPECT_FALSE(opened);
  EXPECT_EQ(testing::texts(opened),
            std::vector<std::string>{"WAVE(PCM)ファイルではありません\n" + bad});
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(d->content.analysis, Analysis{});
  EXPECT_TRUE(spy.limits.empty());
}

}  // namespace
}  // namespace tavlenor
