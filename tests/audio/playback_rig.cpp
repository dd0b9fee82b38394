#include "playback_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/wave.h"

namespace tavlenor::testing {

std::vector<uint8_t> numbered_bytes(size_t count) {
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(i % 251);
  return out;
}

PlaybackRig::PlaybackRig(bool has_counter, ManualClock::Pace pace) : clock(has_counter, pace) {
  sound.clock = &clock;
}

Player& PlaybackRig::load(const WaveSpec& spec, const std::vector<uint8_t>& bytes,
                          const std::string& trailing) {
  data = bytes;
  path = dir.write("take.wav", wave_bytes(spec, bytes) + trailing);
  player.reset();
  player = std::make_unique<Player>(PlayerPorts{&sound, &clock});
  EXPECT_TRUE(player->open_result());
  document = std::make_unique<VoiceDocument>(DocumentPorts{&dialogs, &dialogs, nullptr});
  EXPECT_TRUE(load_wave(*document, path.c_str()));
  rate = document->recording.wave_format.nAvgBytesPerSec;
  return *player;
}

Player& PlaybackRig::load_seconds(double seconds) {
  const WaveSpec spec = WaveSpec().with_bits(8).with_sample_rate(kRate);
  return load(spec, numbered_bytes(static_cast<size_t>(seconds * kRate)));
}

void wait_for_stream_end(const Player& player) {
  // A bound on real time only so that a broken stream fails the test instead of hanging it.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!stream_finished(player)) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the stream thread never finished";
    std::this_thread::yield();
  }
}

void PlaybackRig::wait_for_stream_end() { testing::wait_for_stream_end(*player); }

std::vector<float> PlaybackRig::expected_taken(size_t start, size_t limit, size_t count) const {
  std::vector<float> out(count, 0.0f);
  for (size_t k = 0; k < count && k < limit; ++k) out[k] = u8_sample(data[start + k]);
  return out;
}

double PlaybackRig::event_ms(SoundEvent::Kind kind, int output) const {
  const auto events = sound.events(kind, output);
  return events.empty() ? -1.0 : static_cast<double>(events.front().time_us) / 1000.0;
}

}  // namespace tavlenor::testing
