#include "audio/playback.h"

#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

#include "audio/play_position.h"
#include "audio/stream_thread.h"
#include "core/wave.h"
#include "platform/files.h"

namespace tavlenor {
namespace {

platform::PcmFormat pcm_format(const WaveFormat& w) {
  platform::PcmFormat format;
  format.kind = w.wFormatTag == 3   ? platform::SampleKind::ieee_float
                : w.wFormatTag == 6 ? platform::SampleKind::alaw
                : w.wFormatTag == 7 ? platform::SampleKind::mulaw
                                    : platform::SampleKind::integer;
  format.channels = w.nChannels;
  format.samples_per_second = w.nSamplesPerSec;
  format.bytes_per_second = w.nAvgBytesPerSec;
  format.block_align = w.nBlockAlign;
  format.bits_per_sample = w.wBitsPerSample;
  return format;
}

// The file was checked when it was loaded, but it may have been replaced since: refuse what would
// make the buffer arithmetic divide by zero or overflow.
bool playable(const VoiceDocument& document) {
  const WaveFormat& f = document.wave_format;
  return f.nAvgBytesPerSec > 0 && f.nBlockAlign > 0 &&
         f.nAvgBytesPerSec <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max() / 2) &&
         document.data_size >= 0;
}

}  // namespace

bool prepare_stream(VoiceDocument& document) {
  if (document.wave_file) stop_playback(document);
  document.wave_file.reset(platform::open_file(document.wave_path, "rb"));
  if (!document.wave_file) return false;
  // The header is read again as the loader reads it: the file may have changed since.
  const WaveHeaderResult header = read_wave_header(document.wave_file.get());
  if (!header.ok || !take_wave_header(document, header.header) || !playable(document)) {
    document.wave_file.reset();
    return false;
  }
  document.sound_buffer_bytes = static_cast<int32_t>(2 * document.wave_format.nAvgBytesPerSec);
  const bool opened = document.stream_handle.open(document.wave_path) &&
                      document.stream_handle.seek(document.data_offset);
  document.wave_file.reset();
  if (!opened || !document.sound_device) return false;
  document.sound_buffer = document.sound_device->create_buffer(
      pcm_format(document.wave_format), static_cast<uint32_t>(document.sound_buffer_bytes));
  return document.sound_buffer != nullptr;
}

bool refill(VoiceDocument& document, const platform::BufferSpan& first,
            const platform::BufferSpan& second) {
  bool complete = read_samples(document, first.data, static_cast<int32_t>(first.bytes));
  if (second.bytes > 0) {
    if (complete) {
      complete = read_samples(document, second.data, static_cast<int32_t>(second.bytes));
    } else {
      // The range has run out: the second part must not keep what it held a second ago.
      std::memset(second.data, silence_byte(document.wave_format), second.bytes);
    }
  }
  if (complete) return true;
  ++document.short_reads;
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

bool start_playback(VoiceDocument& document, float from, float to) {
  stop_playback(document);
  platform::Clock* clock = document.ports.clock;
  if (clock == nullptr || !prepare_stream(document)) {
    stop_playback(document);  // closes whatever the failed preparation left open
    return false;
  }

  document.stop_state.store(kStreaming, std::memory_order_relaxed);
  document.short_reads = 0;
  const uint32_t rate = document.wave_format.nAvgBytesPerSec;
  const uint16_t align = document.wave_format.nBlockAlign;
  // Both ends stay inside the data chunk: past its end the file may hold other chunks, which
  // must not be played as sound.
  const int32_t start = data_byte_offset(from, rate, align, document.data_size);
  const int32_t end = data_byte_offset(to, rate, align, document.data_size);
  if (!document.stream_handle.seek(int64_t{document.data_offset} + start)) {
    stop_playback(document);
    return false;
  }
  document.stream_limit = end - start;

  document.play_start_count = play_clock_now(document);
  document.play_from = from;
  document.play_to = to;
  try {
    document.play_thread = std::thread([&document] { run_stream(document); });
  } catch (const std::system_error&) {
    stop_playback(document);
    return false;
  }
  return true;
}

}  // namespace tavlenor
