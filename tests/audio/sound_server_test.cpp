// Playback through the real SDL backend on a PulseAudio daemon of the test's own: what comes out
// of the sink is the selected stretch of the recording, and the play cursor keeps time with it.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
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

TEST(ServerPlayback, TheSinkPlaysTheSelectedStretchWhenTheCursorSaysSo) {
  testing::TempDir dir;
  const testing::SoundServer server(dir, kRate);
  if (!server.ready()) GTEST_SKIP() << "no sound server of our own: " << server.failure();
  ASSERT_EQ(setenv("PULSE_SERVER", server.address().c_str(), 1), 0);
  ASSERT_EQ(setenv("PULSE_RUNTIME_PATH", server.runtime_folder().c_str(), 1), 0);
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "pulseaudio", 1), 0);

  const std::vector<int16_t> source = noise_recording();
  const std::string wave = dir.write(
      "take.wav",
      testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(kRate), testing::pcm16(source)));
  platform::SteadyClock clock;
  platform::SdlSoundSystem sound;
  Player player(PlayerPorts{&sound, &clock});
  ASSERT_TRUE(player.open_result()) << platform::SdlSoundSystem::last_error();

  testing::MonitorRecording recording(server, kRate, dir, &steady_now);
  ASSERT_TRUE(recording.started()) << "parec could not be started";
  ASSERT_TRUE(recording.wait_for_samples(5000)) << "the monitor gave no samples";

  const float from = 0.75f;
  const float to = 1.95f;
  ASSERT_TRUE(start_playback(player, wave.c_str(), from, to));
  // A range of 1.2 s ends at 2 s of playback (the three-short-reads rule); allow far more.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!stream_finished(player) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(stream_finished(player)) << "the stream did not end within 10 s";
  stop_playback(player);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the sink's last samples
  recording.stop();
  const std::vector<int16_t>& heard = recording.samples();

  // The stretch the engine was asked for, in samples (two bytes each).
  const int64_t first = data_byte_offset(from, 2 * kRate, 2, player.header.data_size) / 2;
  const int64_t length = data_byte_offset(to, 2 * kRate, 2, player.header.data_size) / 2 - first;
  ASSERT_GT(length, 0);

  // Where the blocks of the stretch came out: all but a few spoilt ones, in order.
  int64_t onset = 0;
  while (onset < static_cast<int64_t>(heard.size()) && std::abs(heard[onset]) < 200) ++onset;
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
  const auto& arrivals = recording.arrivals();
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
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tavlenor
