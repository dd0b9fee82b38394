#pragma once
// A recording in another audio format than WAVE, for the conversion offer.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace tavlenor::testing {

// Writes a second of a 220 Hz tone at 16 kHz as FLAC to `path` and returns the path.
inline std::string write_test_flac(const std::string& path) {
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr);
  std::vector<short> samples(16000);
  for (size_t n = 0; n < samples.size(); ++n) {
    samples[n] = static_cast<short>(12000 * std::sin(2 * 3.14159265358979 * 220 * n / 16000.0));
  }
  EXPECT_EQ(sf_writef_short(f, samples.data(), 16000), 16000);
  sf_close(f);
  return path;
}

}  // namespace tavlenor::testing
