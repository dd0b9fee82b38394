#pragma once
// Sources whose channels each carry a pure tone of their own, and the tones found again in each
// channel of a 16-bit copy, to tell where every channel went.

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tavlenor::testing {

// Each channel of a source its own pure tone, 0.5 s at 48 kHz: channel c at base + step c Hz. The
// tones stay low where a channel may be the low-frequency one, which Vorbis keeps below a few
// hundred hertz.
struct Tones {
  double base = 60;
  double step = 20;
  double of(int channel) const { return base + step * channel; }
};

inline bool write_channel_tones(const std::string& path, int format, int channels,
                                std::span<const int> speakers = {}, Tones tones = {}) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  if (!speakers.empty()) {
    std::vector<int> map(speakers.begin(), speakers.end());
    sf_command(f, SFC_SET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int)));
  }
  std::vector<float> frames;
  for (int n = 0; n < 24000; ++n) {
    for (int c = 0; c < channels; ++c) {
      frames.push_back(
          static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * tones.of(c) * n / 48000)));
    }
  }
  const sf_count_t written = sf_writef_float(f, frames.data(), 24000);
  sf_close(f);
  return written == 24000;
}

// The frequency of each channel of a converted 16-bit copy, by its zero crossings.
inline std::vector<double> channel_frequencies(const std::string& wave, int channels) {
  const std::string bytes = read_file(wave);
  const size_t data = bytes.find("data") + 8;
  const size_t frames = (bytes.size() - data) / (2 * static_cast<size_t>(channels));
  std::vector<double> found;
  for (int c = 0; c < channels; ++c) {
    int crossings = 0;
    int16_t previous = 0;
    for (size_t i = 0; i < frames; ++i) {
      const size_t at = data + 2 * (i * static_cast<size_t>(channels) + static_cast<size_t>(c));
      const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                          (static_cast<uint8_t>(bytes[at + 1]) << 8));
      if (i > 0 && (v < 0) != (previous < 0)) ++crossings;
      previous = v;
    }
    found.push_back(crossings / 2.0 * 48000.0 / static_cast<double>(frames));
  }
  return found;
}

inline uint32_t le32_at(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace tavlenor::testing
