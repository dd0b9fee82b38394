// Playback through the real SDL backend on a PulseAudio daemon of the test's own: what comes out
// of the sink is the selected stretch of the recording, and the play cursor keeps time with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "audio/playback.h"
#include "core/wave.h"
#include "platform/clock.h"
#include "platform/sdl/sdl_sound.h"
#include "sound_server.h"
#include "support/fake_dialogs.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"
#include "tone_measure.h"

// libpulse keeps a few allocations of its own until the process ends; they are not the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpulse.so\n"; }

namespace tavlenor {
namespace {

constexpr uint32_t kRate = 22050;

int64_t steady_now() { return platform::SteadyClock().performance_counter(); }

// Three seconds of noise: every stretch of it looks like no other, so the cross-correlation has a
// single sharp peak at the right place.
std::vector<int16_t> noise_recording() {
  std::vector<int16_t> samples(3 * kRate);
  uint32_t state = 12345;
  for (int16_t& s : samples) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    s = static_cast<int16_t>(static_cast<int32_t>(state % 16001) - 8000);
  }
  return samples;
}

// The normalised cross-correlation of `count` samples of `a` from `a_at` with `b` from `b_at`.
double correlation(const std::vector<int16_t>& a, int64_t a_at, const std::vector<int16_t>& b,
                   int64_t b_at, int64_t count) {
  double ab = 0, aa = 0, bb = 0;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t ia = a_at + i;
    const int64_t ib = b_at + i;
    const double x = ia >= 0 && ia < static_cast<int64_t>(a.size()) ? a[ia] : 0.0;
    const double y = ib >= 0 && ib < static_cast<int64_t>(b.size()) ? b[ib] : 0.0;
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

constexpr int64_t kBlock = kRate / 100;  // 10 ms
// The blocks a sound server may spoil when a new stream starts (a dropout, or samples skipped
// when it catches up): seen up to 3 here on a busy machine.
constexpr size_t kSpoiltBlocks = 5;

// Where each 10 ms block of the stretch source[first, first + length) came out in the recording,
// found by normalised cross-correlation: the lag at the expected place (just after the previous
// block) when it matches, otherwise the best within 70 ms of it; -1 for a block that matches
// nowhere (one spoilt by a dropout of the sound server).
std::vector<int64_t> block_positions(const std::vector<int16_t>& heard, int64_t onset,
                                     const std::vector<int16_t>& source, int64_t first,
                                     int64_t length) {
  std::vector<int64_t> positions;
  int64_t expected = onset;
  for (int64_t b = 0; (b + 1) * kBlock <= length; ++b) {
    const int64_t from = first + b * kBlock;
    int64_t found = -1;
    if (correlation(heard, expected, source, from, kBlock) > 0.9) {
      found = expected;
    } else {
      double best = 0.9;
      for (int64_t lag = expected - 1500; lag <= expected + 1500; ++lag) {
        const double c = correlation(heard, lag, source, from, kBlock);
        if (c > best) {
          best = c;
          found = lag;
        }
      }
    }
    positions.push_back(found);
    expected = (found >= 0 ? found : expected) + kBlock;
  }
  return positions;
}

// The loudest sample outside [from, to) of the recording.
int loudest_outside(const std::vector<int16_t>& r, int64_t from, int64_t to) {
  int loudest = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(r.size()); ++i) {
    if (i < from || i >= to) loudest = std::max(loudest, std::abs(static_cast<int>(r[i])));
  }
  return loudest;
}

// A sound server of the test's own with a recording of the sink's monitor running, and a player
// on SDL's PulseAudio driver that plays to it.
class ServerPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.ready()) GTEST_SKIP() << "no sound server of our own: " << server_.failure();
    ASSERT_EQ(setenv("PULSE_SERVER", server_.address().c_str(), 1), 0);
    ASSERT_EQ(setenv("PULSE_RUNTIME_PATH", server_.runtime_folder().c_str(), 1), 0);
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "pulseaudio", 1), 0);
    sound_ = std::make_unique<platform::SdlSoundSystem>();
    player_ = std::make_unique<Player>(PlayerPorts{sound_.get(), &clock_});
    ASSERT_TRUE(player_->open_result()) << platform::SdlSoundSystem::last_error();
    recording_ = std::make_unique<testing::MonitorRecording>(server_, kRate, dir_, &steady_now);
    ASSERT_TRUE(recording_->started()) << "parec could not be started";
    ASSERT_TRUE(recording_->wait_for_samples(5000)) << "the monitor gave no samples";
  }
  void TearDown() override {
    player_.reset();
    recording_.reset();
    sound_.reset();
    unsetenv("SDL_AUDIODRIVER");
  }

  // Plays `wave` from..to as `options` say: until it ends by itself, or for `seconds` of real
  // time (a looped range); then the sink's last samples come in and the recording stops.
  void play(const std::string& wave, float from, float to, const PlayOptions& options,
            double seconds = 10) {
    ASSERT_TRUE(start_playback(*player_, wave.c_str(), from, to, options));
    const auto give_up = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    while (!stream_finished(*player_) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!options.loop) {
      EXPECT_TRUE(stream_finished(*player_)) << "the stream did not end in time";
    }
    stop_playback(*player_);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the sink's last samples
    recording_->stop();
  }

  testing::TempDir dir_;
  const testing::SoundServer server_{dir_, kRate};
  platform::SteadyClock clock_;
  std::unique_ptr<platform::SdlSoundSystem> sound_;
  std::unique_ptr<Player> player_;
  std::unique_ptr<testing::MonitorRecording> recording_;
};

// The first sample of `heard` that is not silence; its size when there is none.
int64_t onset_of(const std::vector<int16_t>& heard) {
  int64_t onset = 0;
  while (onset < static_cast<int64_t>(heard.size()) && std::abs(heard[onset]) < 200) ++onset;
  return onset;
}

TEST_F(ServerPlayback, TheSinkPlaysTheSelectedStretchWhenTheCursorSaysSo) {
  Player& player = *player_;
  const std::vector<int16_t> source = noise_recording();
  const std::string wave = dir_.write(
      "take.wav",
      testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(kRate), testing::pcm16(source)));
  const float from = 0.75f;
  const float to = 1.95f;
  // A range of 1.2 s ends at 2 s of playback (the three-short-reads rule); allow far more.
  play(wave, from, to, {});
  const std::vector<int16_t>& heard = recording_->samples();

  // The stretch the engine was asked for, in samples (two bytes each).
  const int64_t first = data_byte_offset(from, 2 * kRate, 2, player.header.data_size) / 2;
  const int64_t length = data_byte_offset(to, 2 * kRate, 2, player.header.data_size) / 2 - first;
  ASSERT_GT(length, 0);

  // Where the blocks of the stretch came out: all but a few spoilt ones, in order.
  const int64_t onset = onset_of(heard);
  ASSERT_LT(onset, static_cast<int64_t>(heard.size())) << "nothing came out of the sink";
  const std::vector<int64_t> positions = block_positions(heard, onset, source, first, length);
  std::vector<int64_t> heard_blocks;
  for (size_t b = 0; b < positions.size(); ++b) {
    if (positions[b] >= 0) heard_blocks.push_back(static_cast<int64_t>(b));
  }
  ASSERT_FALSE(heard_blocks.empty()) << "the stretch is not in the recording";
  EXPECT_GE(heard_blocks.size() + kSpoiltBlocks, positions.size()) << "too much of it missing";
  const int64_t b0 = heard_blocks.front();
  const int64_t b1 = heard_blocks.back();
  EXPECT_LE(b0, static_cast<int64_t>(kSpoiltBlocks)) << "the beginning did not come out";
  EXPECT_EQ(b1 + 1, static_cast<int64_t>(positions.size())) << "the end did not come out";
  for (size_t k = 1; k < heard_blocks.size(); ++k) {
    EXPECT_GT(positions[heard_blocks[k]], positions[heard_blocks[k - 1]]) << "block out of order";
  }
  // The stretch itself and no neighbour: 10 ms earlier or later does not match.
  const int64_t at = positions[b0];
  EXPECT_LT(std::abs(correlation(heard, at, source, first + b0 * kBlock + kBlock, kBlock)), 0.3);
  EXPECT_LT(std::abs(correlation(heard, at, source, first + b0 * kBlock - kBlock, kBlock)), 0.3);
  // Nothing else came out: silence before the stretch and after it.
  const int64_t start = at - b0 * kBlock;  // where its first sample was, or would have been
  const int64_t end = positions[b1] + kBlock + (length - (b1 + 1) * kBlock);
  EXPECT_LT(loudest_outside(heard, std::min(start, onset) - 8, end + 8), 200);
  std::printf("%zu of %zu blocks of 10 ms heard whole; %+.1f ms between the first and the last\n",
              heard_blocks.size(), positions.size(),
              1000.0 * static_cast<double>(positions[b1] - at - (b1 - b0) * kBlock) / kRate);

  // When the sink played the recording's first sample: each piece of the monitor arrived some
  // time after it was played, so the earliest arrival, less the samples before it, bounds the
  // start of the recording best.
  const auto& arrivals = recording_->arrivals();
  ASSERT_FALSE(arrivals.empty());
  double recording_start = 1e300;
  for (const auto& a : arrivals) {
    recording_start = std::min(recording_start, static_cast<double>(a.time) -
                                                    static_cast<double>(a.samples) * 1e9 / kRate);
  }
  const double heard_at = recording_start + static_cast<double>(start) * 1e9 / kRate;
  // The cursor's time at that moment, as the tick computes it from the playback clock.
  const double cursor =
      static_cast<double>(from) + (heard_at - static_cast<double>(player.timing.play_start_count)) *
                                      static_cast<double>(player.timing.seconds_per_count);
  std::printf("stretch at sample %lld of the monitor; cursor at %.4f s when %.4f s was heard\n",
              static_cast<long long>(start), cursor, static_cast<double>(from));
  EXPECT_NEAR(cursor, from, 0.05);
}

// A looped stretch comes out of the sink again and again, each time whole and in order.
TEST_F(ServerPlayback, ALoopedStretchComesRoundInTheSink) {
  const std::vector<int16_t> source = noise_recording();
  const std::string wave = dir_.write(
      "take.wav",
      testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(kRate), testing::pcm16(source)));
  PlayOptions options;
  options.loop = true;
  const float from = 1.0f;
  const float to = 1.5f;
  play(wave, from, to, options, 1.9);
  const std::vector<int16_t>& heard = recording_->samples();
  const int64_t first = data_byte_offset(from, 2 * kRate, 2, player_->header.data_size) / 2;
  const int64_t length = data_byte_offset(to, 2 * kRate, 2, player_->header.data_size) / 2 - first;
  // What should have come out: the stretch three times over (and the start of a fourth).
  std::vector<int16_t> rounds;
  for (int k = 0; k < 3; ++k) {
    rounds.insert(rounds.end(), source.begin() + first, source.begin() + first + length);
  }
  const int64_t onset = onset_of(heard);
  ASSERT_LT(onset, static_cast<int64_t>(heard.size())) << "nothing came out of the sink";
  const std::vector<int64_t> positions =
      block_positions(heard, onset, rounds, 0, static_cast<int64_t>(rounds.size()));
  size_t heard_blocks = 0;
  int64_t last = -1;
  for (const int64_t at : positions) {
    if (at < 0) continue;
    ++heard_blocks;
    EXPECT_GT(at, last) << "block out of order";
    last = at;
  }
  EXPECT_GE(heard_blocks + kSpoiltBlocks, positions.size()) << "a round is missing";
  // The first block of each round is a stretch's length after the one before.
  for (int k = 1; k < 3; ++k) {
    const auto b = static_cast<size_t>(k * length / kBlock);
    if (positions[b] < 0 || positions[0] < 0) continue;  // spoilt by a dropout
    EXPECT_NEAR(positions[b] - positions[0], b * kBlock, 2 * kBlock) << "round " << k;
  }
}

// The F0 curve played alone as a tone: the sink sounds its pitches, each in its part of the range.
TEST_F(ServerPlayback, TheToneOfTheF0CurveSoundsItsPitch) {
  const std::string wave =
      dir_.write("take.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(kRate),
                                                 testing::pcm16(noise_recording())));
  // 0.5 s at 220 Hz, 0.2 s unvoiced, 0.5 s at 330 Hz, played from 0.25 s to 1.45 s.
  std::vector<float> f0(300, 0.0f);
  std::fill(f0.begin(), f0.begin() + 75, 220.0f);
  std::fill(f0.begin() + 95, f0.begin() + 145, 330.0f);
  const std::vector<int8_t> volume(300, 60);
  PlayOptions options;
  options.voice_gain = 0;
  options.tone = tone_curve(f0, volume, 0.01, 0.25, 1.45);
  play(wave, 0.25f, 1.45f, options);
  const std::vector<int16_t>& heard = recording_->samples();
  const int64_t onset = onset_of(heard);
  ASSERT_LT(onset, static_cast<int64_t>(heard.size())) << "nothing came out of the sink";
  // The median of 50 ms windows, so that a dropout spoils one of them at most.
  const auto hz_over = [&](double from, double to) {
    std::vector<double> windows;
    for (double t = from; t + 0.05 <= to; t += 0.05) {
      const auto at = static_cast<size_t>(onset + static_cast<int64_t>(t * kRate));
      windows.push_back(testing::measured_hz(heard, kRate, at, at + kRate / 20));
    }
    std::sort(windows.begin(), windows.end());
    return windows.empty() ? 0.0 : windows[windows.size() / 2];
  };
  EXPECT_NEAR(hz_over(0.05, 0.45), 220, 2);
  EXPECT_NEAR(hz_over(0.75, 1.15), 330, 3);
  // Between them, where the curve is unvoiced, the sink is silent.
  const auto gap = static_cast<size_t>(onset + static_cast<int64_t>(0.55 * kRate));
  EXPECT_LT(testing::peak(heard, gap, gap + kRate / 10), 200) << "the unvoiced gap sounded";
  std::printf("tone heard at %.2f Hz and %.2f Hz\n", hz_over(0.05, 0.45), hz_over(0.75, 1.15));
}

}  // namespace
}  // namespace tavlenor
