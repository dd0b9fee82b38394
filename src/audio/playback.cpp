#include "audio/playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "audio/stream_thread.h"
#include "platform/files.h"

namespace tavlenor {
namespace {

// The file was checked when it was loaded, but it may have been replaced since: refuse what would
// make the buffer arithmetic divide by zero or overflow.
bool playable(const WaveChunk& header) {
  const WaveFormat& f = header.wave_format;
  return f.nAvgBytesPerSec > 0 && f.nBlockAlign > 0 &&
         f.nAvgBytesPerSec <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max() / 2) &&
         header.data_size >= 0;
}

Result open_device(Player& player, const PlayerPorts& ports) {
  player.sound_device = ports.sound ? ports.sound->open_default_device() : nullptr;
  Result result;
  if (!player.sound_device) result = Result::failed(MessageId::sound_device_unavailable);
  return result;
}

// Asks a running stream thread to stop, waits until it has released its buffer, and joins it.
// The request is a compare-and-swap so that a thread finishing on its own at the same moment
// (writing 2) is never overwritten with a request that nobody would answer.
void finish_stream_thread(Player& player) {
  if (!player.play_thread.joinable()) return;
  std::atomic<int32_t>& stop_state = player.stream->stop_state;
  int32_t expected = kStreaming;
  stop_state.compare_exchange_strong(expected, kStopRequested, std::memory_order_acq_rel,
                                     std::memory_order_acquire);
  platform::Clock* clock = player.timing.clock;
  if (expected == kStreaming && clock != nullptr) clock->wake(stop_state);
  if (expected != kStreamFinished) {
    while (stop_state.load(std::memory_order_acquire) != kStreamFinished) {
      if (clock != nullptr) {
        clock->sleep_ms(1);
      } else {
        std::this_thread::yield();
      }
    }
    if (clock != nullptr) clock->yield();
  }
  player.play_thread.join();
}

}  // namespace

void PlayMix::next_block(std::span<float> samples) {
  ring_.next_block(samples);
  if (voice_gain_ != 1) {
    for (float& sample : samples) sample *= voice_gain_;
  }
  if (tone_) tone_->add_to(samples, channels_, tone_gain_);
}

int64_t play_clock_now(const PlayClock& timing) {
  const platform::Clock* clock = timing.clock;
  if (clock == nullptr) return 0;
  if (timing.has_perf_counter) return clock->performance_counter();
  return static_cast<int64_t>(clock->milliseconds());
}

HeardTime heard_time(const PlayClock& timing) {
  const int64_t elapsed = play_clock_now(timing) - timing.play_start_count;
  HeardTime heard;
  if (timing.loop_seconds > 0 && elapsed > 0) {
    const double played = static_cast<double>(elapsed) * timing.seconds_per_count;
    heard.seconds = static_cast<float>(timing.play_from + std::fmod(played, timing.loop_seconds));
    return heard;
  }
  heard.seconds =
      static_cast<float>(timing.play_from) + static_cast<float>(elapsed) * timing.seconds_per_count;
  // Until the device's delay has passed, nothing is heard yet.
  const auto from = static_cast<float>(timing.play_from);
  if (heard.seconds < from) heard.seconds = from;
  const float end = static_cast<float>(timing.play_to);
  if (end < heard.seconds) {
    heard.seconds = end;
    heard.ended = true;
  }
  return heard;
}

Player::Player(const PlayerPorts& ports) {
  open_result_ = open_device(*this, ports);
  timing.clock = ports.clock;
  if (ports.clock != nullptr && ports.clock->has_performance_counter()) {
    timing.has_perf_counter = true;
    timing.seconds_per_count = 1.0f / static_cast<float>(ports.clock->performance_frequency());
  } else {
    timing.has_perf_counter = false;
    timing.seconds_per_count = 0.001f;
  }
}

Player::~Player() { stop_playback(*this); }

void stop_playback(Player& player) {
  finish_stream_thread(player);
  // Only now, with the thread gone (state 2 read with acquire), are the stream's buffer and file
  // the main thread's to release.
  if (player.stream) {
    player.stream->output.reset();
    player.stream->mix.reset();
    player.stream->ring.reset();
    player.stream->reader.stream_handle.close();
  }
}

bool stream_finished(const Player& player) {
  return player.stream &&
         player.stream->stop_state.load(std::memory_order_acquire) == kStreamFinished;
}

bool prepare_stream(Player& player, const char* wave_path) {
  player.stream = std::make_unique<StreamJob>();
  StreamJob& stream = *player.stream;
  stream.clock = player.timing.clock;
  CFile wave_file(platform::open_regular_file(wave_path));
  if (!wave_file) return false;
  // The header is read again as the loader reads it: the file may have changed since.
  WaveChunk& header = player.header;
  const WaveHeaderResult read = read_wave_header(wave_file.get());
  if (!read.ok || !take_wave_header(header, read.header) || !playable(header)) return false;
  stream.second_bytes = header.wave_format.nAvgBytesPerSec;
  stream.sound_buffer_bytes = 2 * header.wave_format.nAvgBytesPerSec;
  stream.reader.silence = silence_byte(header.wave_format);
  const bool opened = stream.reader.stream_handle.open(wave_path) &&
                      stream.reader.stream_handle.seek(header.data_offset);
  wave_file.reset();
  const std::optional<SampleFrameLayout> layout = sample_frame_layout(header.wave_format);
  if (!opened || !player.sound_device || !layout ||
      stream.sound_buffer_bytes % layout->frame_bytes() != 0) {
    return false;
  }
  stream.ring =
      std::make_unique<SoundRing>(*layout, stream.sound_buffer_bytes, stream.reader.silence);
  stream.mix = std::make_unique<PlayMix>(*stream.ring, header.wave_format.nChannels);
  stream.output = player.sound_device->open_output(
      {header.wave_format.nSamplesPerSec, header.wave_format.nChannels}, *stream.mix);
  return stream.output != nullptr;
}

namespace {

// Fills `bytes` bytes at `data` with the recording's silence; false, a short read.
bool fill_silence(const SampleReader& reader, uint8_t* data, uint32_t bytes) {
  std::memset(data, reader.silence, bytes);
  return false;
}

// The next `bytes` of the range: once, or round and round for a looped one.
bool read_range(StreamJob& stream, uint8_t* data, uint32_t bytes) {
  SampleReader& reader = stream.reader;
  if (!stream.loop || reader.stream_limit <= 0) {
    return read_samples(reader, data, static_cast<int32_t>(bytes));
  }
  while (bytes > 0) {
    if (reader.data_read >= reader.stream_limit) {
      if (!reader.stream_handle.seek(stream.loop_start)) break;
      reader.data_read = 0;
    }
    const auto part =
        std::min<uint32_t>(bytes, static_cast<uint32_t>(reader.stream_limit - reader.data_read));
    // A file that has become shorter does not come round again: the rest is silence.
    if (!read_samples(reader, data, static_cast<int32_t>(part))) {
      return fill_silence(reader, data + part, bytes - part);
    }
    data += part;
    bytes -= part;
  }
  if (bytes == 0) return true;
  return fill_silence(reader, data, bytes);
}

}  // namespace

bool refill(StreamJob& stream, const RingSpan& first, const RingSpan& second) {
  bool complete = read_range(stream, first.data, first.bytes);
  if (second.bytes > 0) {
    if (complete) {
      complete = read_range(stream, second.data, second.bytes);
    } else {
      // The range has run out: the second part must not keep what it held a second ago.
      std::memset(second.data, stream.reader.silence, second.bytes);
    }
  }
  if (complete) return true;
  ++stream.short_reads;
  return false;
}

int32_t data_byte_offset(float seconds, uint32_t bytes_per_second, uint16_t block_align,
                         int32_t limit) {
  if (block_align == 0 || limit <= 0) return 0;
  const int32_t frames_limit = limit - limit % block_align;
  // The product is a float, as the seconds are; NaN and negative values fail the test.
  const float bytes = seconds * static_cast<float>(bytes_per_second);
  if (!(bytes > 0.0f)) return 0;
  if (static_cast<double>(bytes) >= frames_limit) return frames_limit;
  const auto offset = static_cast<int32_t>(bytes);
  return offset - offset % block_align;
}

bool start_playback(Player& player, const char* wave_path, float from, float to,
                    const PlayOptions& options) {
  stop_playback(player);
  if (player.timing.clock == nullptr || !prepare_stream(player, wave_path)) {
    stop_playback(player);  // closes whatever the failed preparation left open
    return false;
  }
  StreamJob& stream = *player.stream;
  const WaveChunk& header = player.header;
  const uint32_t rate = header.wave_format.nAvgBytesPerSec;
  const uint16_t align = header.wave_format.nBlockAlign;
  // Both ends stay inside the data chunk: past its end the file may hold other chunks, which
  // must not be played as sound.
  const int32_t start = data_byte_offset(from, rate, align, header.data_size);
  const int32_t end = data_byte_offset(to, rate, align, header.data_size);
  if (!stream.reader.stream_handle.seek(int64_t{header.data_offset} + start)) {
    stop_playback(player);
    return false;
  }
  stream.reader.stream_limit = end - start;
  stream.loop = options.loop && end > start;
  stream.loop_start = int64_t{header.data_offset} + start;
  const uint32_t sample_rate = header.wave_format.nSamplesPerSec;
  const uint64_t range_frames = static_cast<uint64_t>(end - start) / align;
  stream.mix->set_voice_gain(options.voice_gain);
  if (options.tone) {
    stream.mix->set_tone(
        std::make_unique<ToneSynth>(*options.tone, sample_rate, range_frames, stream.loop),
        options.tone_gain);
  }
  // The cursor starts when the first sample is heard, not when the device takes it.
  const double delay = stream.output->output_delay_seconds();
  const auto delay_counts =
      delay > 0 && delay < 1 ? static_cast<int64_t>(delay / player.timing.seconds_per_count) : 0;
  player.timing.play_start_count = play_clock_now(player.timing) + delay_counts;
  player.timing.play_from = from;
  player.timing.play_to = to;
  player.timing.loop_seconds =
      stream.loop ? static_cast<double>(range_frames) / std::max<uint32_t>(sample_rate, 1) : 0;
  try {
    player.play_thread = std::thread([&stream] { run_stream(stream); });
  } catch (const std::system_error&) {
    stop_playback(player);
    return false;
  }
  return true;
}

}  // namespace tavlenor
