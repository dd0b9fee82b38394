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

// 8-bit mono at 8000 Hz: one second is 8000 bytes, the sound buffer 16000.
constexpr uint32_t kRate = 8000;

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

  // Second `index` of what the stream should deliver: `limit` bytes of the data from `start`,
  // then silence.
  std::vector<uint8_t> expected_second(size_t index, size_t start, size_t limit,
                                       uint8_t silence = 128) const;
  // Everything buffer `buffer` received, one entry per refill.
  std::vector<std::vector<uint8_t>> refills(int buffer = 1) const;
  // Virtual time, in ms, of the first event of `kind` for buffer `buffer`; -1 when none.
  double event_ms(SoundEvent::Kind kind, int buffer = 1) const;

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
