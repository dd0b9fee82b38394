#include "core/wave.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/files.h"

namespace tavlenor {

using platform::Answer;
using platform::Buttons;
using platform::Owner;

namespace {

constexpr const char* kNotFound = "WAVEファイルが見つかりません";
constexpr const char* kNotPcm = "WAVE(PCM)ファイルではありません";
constexpr const char* kBadFormat = "WAVEファイルの形式が正しくありません";
constexpr const char* kTooLarge = "WAVEファイルのデータが大きすぎます";
constexpr const char* kTooShort = "WAVEファイルのデータが短すぎます";
constexpr const char* kPathTooLong = "WAVEファイルのパスが長すぎます";
constexpr const char* kOutOfMemory = "WAVEファイルを読み込むメモリが足りません";

uint32_t read_le(std::FILE* f, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const int c = std::fgetc(f);
    if (c == EOF) return 0;
    value |= static_cast<uint32_t>(c) << (8 * i);
  }
  return value;
}

bool copy_path(char (&target)[256], const char* path) {
  const size_t length = std::strlen(path);
  if (length > 255) return false;
  std::memcpy(target, path, length + 1);
  return true;
}

void refuse(const VoiceDocument& document, const char* text) {
  show_message(document, Owner::none, text, "WAVE");
}

// Steps 5 to 8 of reading the header, on the already opened `wave_file`.
bool read_header_fields(VoiceDocument& document) {
  std::FILE* f = document.wave_file.get();
  char riff[4] = {};
  if (std::fread(riff, 1, 4, f) != 4 || std::memcmp(riff, "RIFF", 4) != 0) {
    refuse(document, kNotPcm);
    return false;
  }
  unsigned char tag[2] = {};
  if (std::fseek(f, 16, SEEK_CUR) != 0 || std::fread(tag, 1, 2, f) != 2 || tag[0] != 1 ||
      tag[1] != 0) {
    refuse(document, kNotPcm);
    return false;
  }
  read_format_fields(f, document.wave_format);
  if (!find_data_chunk(document)) {
    refuse(document, kNotPcm);
    return false;
  }
  return true;
}

// Bytes of each sample frame that the sample modes read: the offsets of the one or two values
// and whether they are 8-bit.
struct SampleLayout {
  bool eight_bit = false;
  bool two_channels = false;
  int first = 0;   // byte offset of the mono value or the first channel's value
  int second = 0;  // byte offset of the second channel's value
  int shift = 15;  // envelope scale: 2^shift is full scale
  int bytes_needed = 0;
};

SampleLayout sample_layout(const WaveFormat& format) {
  SampleLayout layout;
  layout.two_channels = format.nChannels >= 2;
  if (format.wBitsPerSample > 16) {
    // Wide integer samples: the most significant 16 bits of each channel's slot.
    const int width = (format.wBitsPerSample + 7) / 8;
    layout.first = width - 2;
    layout.second = 2 * width - 2;
    layout.bytes_needed = (layout.two_channels ? 2 : 1) * width;
    return layout;
  }
  const bool one_byte_frames = layout.two_channels ? format.nBlockAlign == 2
                                                   : format.nBlockAlign == 1;
  if (one_byte_frames) {
    layout.eight_bit = true;
    layout.shift = 7;
    layout.second = 1;
    layout.bytes_needed = layout.two_channels ? 2 : 1;
  } else {
    layout.second = 2;
    layout.bytes_needed = layout.two_channels ? 4 : 2;
  }
  return layout;
}

// Refusals made before any of the divisions of the geometry.
bool format_is_usable(const VoiceDocument& document) {
  const WaveFormat& f = document.wave_format;
  if (f.nChannels == 0 || f.nSamplesPerSec == 0 || f.nAvgBytesPerSec == 0 || f.nBlockAlign == 0 ||
      f.nAvgBytesPerSec > static_cast<uint32_t>(std::numeric_limits<int32_t>::max() / 2) ||
      f.nBlockAlign < sample_layout(f).bytes_needed) {
    refuse(document, kBadFormat);
    return false;
  }
  if (document.data_size < 0) {
    refuse(document, kTooLarge);
    return false;
  }
  return true;
}

template <bool EightBit, bool TwoChannels>
void scan_block(const uint8_t* block, int32_t bytes, int align, const SampleLayout& layout,
                int& max, int& min, float*& out) {
  const auto value_at = [](const uint8_t* p) -> int {
    if constexpr (EightBit) {
      return static_cast<int>(p[0]) - 128;
    } else {
      return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
  };
  for (int32_t offset = 0; offset < bytes; offset += align) {
    const uint8_t* frame = block + offset;
    const int a = value_at(frame + layout.first);
    if constexpr (TwoChannels) {
      const int b = value_at(frame + layout.second);
      max = std::max({max, a, b});
      min = std::min({min, a, b});
      *out++ = static_cast<float>(b);
    } else {
      max = std::max(max, a);
      min = std::min(min, a);
      *out++ = static_cast<float>(a);
    }
  }
}

// One pass over the data: both envelopes and the signal, block by block.
void build_envelope(VoiceDocument& document, int32_t block_bytes) {
  const WaveFormat& format = document.wave_format;
  const SampleLayout layout = sample_layout(format);
  const int align = format.nBlockAlign;
  std::vector<uint8_t> scratch(static_cast<size_t>(block_bytes), 0);
  float* out = document.signal.samples.data();
  for (int32_t i = 0; i < document.block_count; ++i) {
    const bool complete = read_samples(document, scratch.data(), block_bytes);
    if (!complete) ++document.short_reads;
    int max = 0;
    int min = 0;
    if (layout.eight_bit) {
      if (layout.two_channels) {
        scan_block<true, true>(scratch.data(), block_bytes, align, layout, max, min, out);
      } else {
        scan_block<true, false>(scratch.data(), block_bytes, align, layout, max, min, out);
      }
    } else if (layout.two_channels) {
      scan_block<false, true>(scratch.data(), block_bytes, align, layout, max, min, out);
    } else {
      scan_block<false, false>(scratch.data(), block_bytes, align, layout, max, min, out);
    }
    document.envelope_high[i] = static_cast<uint8_t>(65 - ((max * 65) >> layout.shift));
    document.envelope_low[i] = static_cast<uint8_t>(65 - ((min * 65) >> layout.shift));
    if (!complete) {
      // The data ends early: the blocks never read are silence, which is the zero line (65) in
      // the envelopes; a zero there would draw as full scale and derive the loudest volume.
      std::fill(document.envelope_high.begin() + i + 1, document.envelope_high.end(), 65);
      std::fill(document.envelope_low.begin() + i + 1, document.envelope_low.end(), 65);
      break;
    }
  }
}

// Steps 9 to 12 of reading the header, the envelope geometry and the block loop.
bool attach_and_scan(VoiceDocument& document) {
  const WaveFormat& format = document.wave_format;
  document.sound_buffer_bytes = static_cast<int32_t>(2 * format.nAvgBytesPerSec);
  const bool opened = document.stream_handle.open(document.wave_path) &&
                      document.stream_handle.seek(document.data_offset);
  document.wave_file.reset();
  if (!opened) return false;

  const EnvelopeGeometry g =
      envelope_geometry(document.data_size, format.nAvgBytesPerSec, format.nBlockAlign);
  if (g.block_bytes == 0) {
    refuse(document, kTooShort);
    return false;
  }
  if (g.sample_capacity > std::numeric_limits<int32_t>::max()) {
    refuse(document, kTooLarge);
    return false;
  }
  document.duration = g.duration;
  document.max_zoom = g.max_zoom;
  document.block_count = g.block_count;
  document.block_seconds = g.block_seconds;
  document.stream_limit = document.data_size;
  try {
    document.envelope_high.assign(static_cast<size_t>(g.block_count), 0);
    document.envelope_low.assign(static_cast<size_t>(g.block_count), 0);
    pitch::SignalBuffer& signal = document.signal;
    signal.sample_rate = static_cast<int32_t>(format.nSamplesPerSec);
    signal.first_sample = 0;
    signal.last_sample = signal.sample_count = static_cast<int32_t>(g.sample_capacity);
    signal.samples.assign(static_cast<size_t>(g.sample_capacity), 0.0f);
    build_envelope(document, g.block_bytes);
  } catch (const std::bad_alloc&) {
    refuse(document, kOutOfMemory);
    return false;
  }
  return true;
}

bool open_wave_file(VoiceDocument& document, const char* path) {
  document.wave_file.reset(platform::open_file(path, "rb"));
  return document.wave_file != nullptr;
}

void begin_header(VoiceDocument& document) {
  if (document.wave_file) stop_playback(document);
  document.wave_format = WaveFormat{};
}

}  // namespace

void read_format_fields(std::FILE* f, WaveFormat& format) {
  format = WaveFormat{};
  format.wFormatTag = 1;
  format.cbSize = 18;
  if (std::fseek(f, 22, SEEK_SET) != 0) return;
  format.nChannels = static_cast<uint16_t>(read_le(f, 2));
  format.nSamplesPerSec = read_le(f, 4);
  format.nAvgBytesPerSec = read_le(f, 4);
  format.nBlockAlign = static_cast<uint16_t>(read_le(f, 2));
  format.wBitsPerSample = static_cast<uint16_t>(read_le(f, 2));
}

bool find_data_chunk(VoiceDocument& document) {
  std::FILE* f = document.wave_file.get();
  if (f == nullptr || std::fseek(f, 36, SEEK_SET) != 0) return false;
  uint32_t window = 0;  // the last four bytes read, the newest in the top byte
  constexpr uint32_t kDataTag = 'd' | ('a' << 8) | ('t' << 16) | (uint32_t{'a'} << 24);
  int seen = 0;
  for (;;) {
    const int c = std::fgetc(f);
    if (c == EOF) return false;
    window = (window >> 8) | (static_cast<uint32_t>(c) << 24);
    if (++seen >= 4 && window == kDataTag) break;
  }
  unsigned char size[4];
  if (std::fread(size, 1, 4, f) != 4) return false;
  const uint32_t value = size[0] | (size[1] << 8) | (size[2] << 16) | (uint32_t{size[3]} << 24);
  document.data_size = static_cast<int32_t>(value);
  document.data_read = 0;
  document.data_offset = static_cast<int32_t>(std::ftell(f));
  return true;
}

EnvelopeGeometry envelope_geometry(int32_t data_size, uint32_t bytes_per_second,
                                   uint16_t block_align) {
  EnvelopeGeometry g;
  if (bytes_per_second == 0 || block_align == 0 || data_size < 0) return g;
  g.duration = static_cast<float>(data_size) / static_cast<float>(bytes_per_second);
  float x = g.duration / 754.0f;
  while (x > 0.0005f) {
    x = x * 0.5f;
    ++g.max_zoom;
  }
  const int64_t blocks = int64_t{754} << g.max_zoom;
  g.block_bytes = static_cast<int32_t>(block_align * ((data_size / blocks) / block_align));
  if (g.block_bytes == 0) return g;
  g.block_count = data_size / g.block_bytes + 1;
  g.block_seconds = static_cast<float>(g.block_bytes) / static_cast<float>(bytes_per_second);
  g.sample_capacity = int64_t{g.block_count} * g.block_bytes / block_align + 1500;
  return g;
}

bool load_wave(VoiceDocument& document, const char* path) {
  begin_header(document);
  if (!copy_path(document.wave_path, path)) {
    show_message(document, Owner::none, kPathTooLong, "WAVE打开");
    return false;
  }
  if (!open_wave_file(document, path)) {
    show_message(document, Owner::none, kNotFound, "WAVE打开");
    return false;
  }
  if (!read_header_fields(document) || !format_is_usable(document)) {
    document.wave_file.reset();
    return false;
  }
  return attach_and_scan(document);
}

bool reattach_wave(VoiceDocument& document, int32_t expected_data_size) {
  begin_header(document);
  if (!open_wave_file(document, document.wave_path)) {
    if (show_message(document, Owner::main_window, "WAVEファイルが見つかりません\n\n探しますか？",
                     "Tavlenor", Buttons::ok_cancel) != Answer::ok) {
      return false;
    }
    platform::FileDialogSpec spec;
    spec.kind = platform::FileDialogSpec::Kind::open;
    spec.title = "WAVEファイルを開く";
    spec.filters = {{"Wave files(*.wav)", "*.wav"}, {"All Files(*.*)", "*.*"}};
    spec.default_extension = "wav";
    spec.must_exist = true;
    const auto chosen = document.ports.dialogs
                            ? document.ports.dialogs->file_dialog(Owner::main_window, spec)
                            : std::nullopt;
    if (!chosen) return false;
    if (chosen->size() > 255 || !open_wave_file(document, chosen->c_str())) {
      show_message(document, Owner::main_window, "WAVEファイルを開けません", "Tavlenor");
      return false;
    }
    copy_path(document.wave_path, chosen->c_str());
  }
  const auto fail = [&document] {
    document.wave_file.reset();
    return false;
  };
  if (!read_header_fields(document)) return fail();
  if (document.data_size != expected_data_size) {
    show_message(document, Owner::main_window, "Waveファイルがtvlファイルの.wavと異なります",
                 "Tavlenor");
    return fail();
  }
  if (!format_is_usable(document)) return fail();
  return attach_and_scan(document);
}

bool read_samples(VoiceDocument& document, void* destination, int32_t length) {
  if (length <= 0) return true;
  const int64_t remaining = int64_t{document.stream_limit} - document.data_read;
  const int64_t wanted = std::max<int64_t>(0, std::min<int64_t>(length, remaining));
  const size_t delivered =
      wanted > 0 ? document.stream_handle.read(destination, static_cast<size_t>(wanted)) : 0;
  document.data_read += static_cast<int32_t>(delivered);
  if (delivered < static_cast<size_t>(length)) {
    // Silence: the unsigned midpoint for 8-bit data, zero bytes for every wider sample.
    const int silence = document.wave_format.wBitsPerSample == 8 ? 128 : 0;
    std::memset(static_cast<uint8_t*>(destination) + delivered, silence,
                static_cast<size_t>(length) - delivered);
    return false;
  }
  return true;
}

}  // namespace tavlenor
