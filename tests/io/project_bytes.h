#pragma once
// Project files built field by field, for tests that need valid or damaged ones.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tavlenor::testing {

struct SyllableRecord {
  int32_t start_frame = 0;
  int32_t end_frame = 0;
  std::string lyric;       // Shift-JIS bytes, padded with zeros to 10 bytes
  bool terminated = true;  // false: all 10 bytes non-zero
};

// The recording's path a project's bytes hold (Shift-JIS, up to its terminating zero).
inline std::string wave_path_of(const std::string& project_bytes) {
  const std::string field = project_bytes.substr(std::min<size_t>(10, project_bytes.size()), 256);
  return field.substr(0, field.find('\0'));
}

struct ProjectImage {
  // The explicit length keeps the two zero bytes; without it the string would end after eight
  // characters and shift every later field.
  std::string identification = std::string("tvl00.01\0\0", 10);
  std::string wave_path;
  bool path_terminated = true;
  uint32_t data_size = 0;
  float f0_floor = 100.0f;
  float f0_ceiling = 800.0f;
  float frame_period = 0.01f;
  std::vector<float> f0;
  std::vector<int8_t> volume;          // as many as f0
  // When set, this is written instead of the real count while the records stay as they are.
  std::optional<int32_t> frame_count;  // default: f0.size()
  std::vector<SyllableRecord> syllables;
  std::optional<int32_t> syllable_count;  // default: syllables.size()
  std::string trailing;                   // bytes after the last syllable record

  std::string bytes() const {
    std::string out = identification;
    std::string path(256, '\0');
    std::memcpy(path.data(), wave_path.data(), std::min<size_t>(wave_path.size(), 256));
    // Replaces the whole path, so wave_path is lost.
    if (!path_terminated) path.assign(256, 'x');
    out += path;
    put(out, data_size);
    put_float(out, f0_floor);
    put_float(out, f0_ceiling);
    put_float(out, frame_period);
    put(out, static_cast<uint32_t>(frame_count.value_or(static_cast<int32_t>(f0.size()))));
    for (size_t f = 0; f < f0.size(); ++f) {
      put_float(out, f0[f]);
      // Each record repeats the volumes of the next three frames: with 100 frames, record 97 holds
      // volumes 97, 98, 99 and 0.
      for (size_t k = 0; k < 4; ++k) {
        out += static_cast<char>(f + k < volume.size() ? volume[f + k] : 0);
      }
    }
    put(out,
        static_cast<uint32_t>(syllable_count.value_or(static_cast<int32_t>(syllables.size()))));
    for (const SyllableRecord& s : syllables) {
      put(out, static_cast<uint32_t>(s.start_frame));
      put(out, static_cast<uint32_t>(s.end_frame));
      std::string lyric(10, '\0');
      std::memcpy(lyric.data(), s.lyric.data(), std::min<size_t>(s.lyric.size(), 10));
      if (!s.terminated) lyric.assign(10, 'a');
      out += lyric;
    }
    return out + trailing;
  }

  static void put(std::string& out, uint32_t value) {
    // Lowest byte first: 16000 (0x3E80) becomes 80 3E 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  }
  static void put_float(std::string& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put(out, bits);
  }
};

}  // namespace tavlenor::testing
