#pragma once
// A loaded recording on the fake sound system with a virtual clock, for the playback tests.

#include <memory>
#include <string>
#include <vector>

#include "audio/playback.h"
#include "core/document.h"
#include "support/fake_dialogs.h"
#include "support/fake_sound.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor::testing {

// 8-bit mono at 8000 Hz: one second is 8000 bytes and frames, the ring 16000.
constexpr uint32_t kRate = 8000;

// An unsigned 8-bit sample as the output plays it.
inline float u8_sample(uint8_t byte) { return static_cast<float>(int{byte} - 128) / 128.0f; }

// Recognisable sample bytes: byte i of the data is i mod 251.
std::vector<uint8_t> numbered_bytes(size_t count);

// Waits, without moving the virtual time, until the player's stream thread has reported its end.
void wait_for_stream_end(const Player& player);

// One playback set-up per test case: every case gets its own file, sound system and clock.
struct PlaybackRig {
  explicit PlaybackRig(bool has_counter = true,
                       ManualClock::Pace pace = ManualClock::Pace::by_stream);

  // A player for the WAVE file of `spec` and `data` (and `trailing` raw bytes after the data
  // chunk), loaded into `document` as the shell loads it.
  Player& load(const WaveSpec& spec, const std::vector<uint8_t>& data,
               const std::string& trailing = "");
  // `seconds` seconds of numbered 8-bit mono bytes.
  Player& load_seconds(double seconds);

  // Waits, without moving the virtual time, until the stream thread has reported its end.
  void wait_for_stream_end();

  // What an output of the 8-bit mono data should take in `count` samples: `limit` bytes of the
  // data from `start`, then silence.
  std::vector<float> expected_taken(size_t start, size_t limit, size_t count) const;
  // Virtual time, in ms, of the first event of `kind` for output `output`; -1 when none.
  double event_ms(SoundEvent::Kind kind, int output = 1) const;

  TempDir dir;
  std::string path;
  std::vector<uint8_t> data;
  uint32_t rate = 0;  // bytes per second of the loaded file
  FakeDialogs dialogs;
  FakeSoundSystem sound;
  ManualClock clock;
  std::unique_ptr<VoiceDocument> document;
  std::unique_ptr<Player> player;  // destroyed first: it stops its stream
};

}  // namespace tavlenor::testing
