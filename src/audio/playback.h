#pragma once
// Playing a time range of the recording from its WAVE file through the looping two-second sound
// ring, refilled on a stream thread of its own while a sound output plays it. The Player is the
// audio layer's state: the sound device, the play clock and the one stream that may run. Its owner
// (the shell) keeps it beside the document; the stream never touches the document.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "audio/sound_ring.h"
#include "audio/tone.h"
#include "core/recording.h"
#include "core/result.h"
#include "core/wave.h"
#include "platform/clock.h"
#include "platform/sound.h"

namespace tavlenor {

// Playback handshake between the main thread and the stream thread.
enum StopState : int32_t { kStreaming = 0, kStopRequested = 1, kStreamFinished = 2 };

// What the output plays: the ring's recording at `voice_gain`, and the F0 curve as a tone at
// `tone_gain` when there is one. Both are set before the output starts.
class PlayMix final : public platform::SoundCallback {
 public:
  PlayMix(SoundRing& ring, uint16_t channels) : ring_(ring), channels_(channels) {}
  void set_voice_gain(float gain) { voice_gain_ = gain; }
  void set_tone(std::unique_ptr<ToneSynth> tone, float gain) {
    tone_ = std::move(tone);
    tone_gain_ = gain;
  }
  void next_block(std::span<float> samples) override;

  float voice_gain() const { return voice_gain_; }
  float tone_gain() const { return tone_gain_; }
  bool has_tone() const { return tone_ != nullptr; }

 private:
  SoundRing& ring_;
  uint16_t channels_;
  float voice_gain_ = 1;
  std::unique_ptr<ToneSynth> tone_;
  float tone_gain_ = 0;
};

// How a range plays: once, or (`loop`) again and again until it is stopped; the recording at
// `voice_gain` (0: not heard), and with `tone` the F0 curve as a tone at `tone_gain`.
struct PlayOptions {
  bool loop = false;
  float voice_gain = 1;
  std::optional<ToneCurve> tone;
  float tone_gain = 1;
};

// Everything the stream thread reads and writes. The main thread fills it before the thread
// starts and afterwards touches only `stop_state` (the stop request, 0 -> 1) until it reads 2
// with acquire ordering; the thread's last write is that 2 (release), after it has released the
// sound output. Then the main thread may close the reader.
struct StreamJob {
  platform::Clock* clock = nullptr;
  std::unique_ptr<SoundRing> ring;
  // Mixes `ring` (and a tone), which outlive it; `output` plays it.
  std::unique_ptr<PlayMix> mix;
  std::unique_ptr<platform::SoundOutput> output;
  SampleReader reader;              // the data chunk's bytes from the range start on
  uint32_t second_bytes = 0;        // bytes of one second (nAvgBytesPerSec)
  uint32_t sound_buffer_bytes = 0;  // two seconds, the ring
  int32_t short_reads = 0;          // refills that ran out of range
  // A looped range starts again at file offset `loop_start` once `stream_limit` bytes are read.
  bool loop = false;
  int64_t loop_start = 0;
  std::atomic<int32_t> stop_state{kStreaming};
};

// When the playback started and what it plays, for the play cursor.
struct PlayClock {
  platform::Clock* clock = nullptr;
  bool has_perf_counter = false;
  float seconds_per_count = 0;
  int64_t play_start_count = 0;
  double play_from = 0;
  double play_to = 0;
  // A looped range lasts this long before it starts again (its whole sample frames); 0: it plays
  // once.
  double loop_seconds = 0;
};

// The playback clock now: the performance counter, or the millisecond clock widened with an upper
// half of 0 when there is no counter. 0 without a clock.
int64_t play_clock_now(const PlayClock& timing);

// The time of the recording being heard now, in single precision: from the start of the range
// while the device's delay lasts, its end once it has been reached (ended); a looped range
// starts again instead and never ends.
struct HeardTime {
  float seconds = 0;
  bool ended = false;
};
HeardTime heard_time(const PlayClock& timing);

struct PlayerPorts {
  platform::SoundSystem* sound = nullptr;
  platform::Clock* clock = nullptr;
};

class Player {
 public:
  // Opens the default sound device and takes the clock's base; `result` tells whether there is
  // one (with the failure's message for the caller to show).
  explicit Player(const PlayerPorts& ports);
  // Stops a running stream first.
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  const Result& open_result() const { return open_result_; }

  // The WAVE header as re-read for the latest playback (the file may have changed since it was
  // loaded; the recording keeps what was loaded).
  WaveChunk header;

  PlayClock timing;
  std::unique_ptr<platform::SoundDevice> sound_device;
  std::unique_ptr<StreamJob> stream;  // of the latest playback; null before the first
  std::thread play_thread;

 private:
  Result open_result_;
};

// Stops any running stream, re-reads the header of `wave_path` and starts streaming from..to
// (seconds) as `options` say. False when no sound output could be opened.
bool start_playback(Player& player, const char* wave_path, float from, float to,
                    const PlayOptions& options = {});

// Stops the stream thread if one runs: requests the stop (stop_state 0 -> 1), waits in 1 ms sleeps
// until the thread reports 2 (its buffer released), joins it, then closes the stream's file.
// Safe to call at any time, also without playback or after the stream ended by itself.
void stop_playback(Player& player);

// Whether the latest stream has reported its end (stop_state 2).
bool stream_finished(const Player& player);

// Re-reads the WAVE header and the data chunk of `wave_path`, opens a new stream's reader at the
// first sample byte, makes the two-second ring of the file's own bytes and opens a sound output
// at the file's rate and channel count that plays it. False when the file cannot be read again,
// its samples cannot be decoded or no output could be opened.
bool prepare_stream(Player& player, const char* wave_path);

// Fills the locked parts of the ring with the next sample bytes: the second part only when the
// first came out complete, silence otherwise; a looped range reads on from its start. A short
// read counts once in `short_reads` and gives false.
bool refill(StreamJob& stream, const RingSpan& first, const RingSpan& second);

// The byte offset into the data chunk for a time in seconds: trunc(seconds x bytes per second),
// lowered to whole sample frames and kept within 0..`limit` (itself lowered to whole frames).
// NaN counts as 0.
int32_t data_byte_offset(float seconds, uint32_t bytes_per_second, uint16_t block_align,
                         int32_t limit);

}  // namespace tavlenor
