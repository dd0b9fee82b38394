// The volume the program saves and exports, pinned on a recording whose envelope blocks matter:
// a tone with a fast tremolo, where blocks of another size put other peaks into each frame's
// window. The blocks come from the analysis constants alone; a change of a panel's size must
// leave every value here as it is.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "core/analysis.h"
#include "core/wave.h"
#include "io/smf.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor::testing {
namespace {

constexpr int kRate = 44100;
// About 3.01 s: the shortest recording whose blocks hold 22 frames. One frame less, or one
// envelope unit more, makes them 21.
constexpr int kFrames = 132704;

// 330 Hz under a 23 Hz tremolo that swings the level from 10 % to 90 %, with a 200 ms fade-in.
int16_t tremolo_tone(int frame, int) {
  const double t = static_cast<double>(frame) / kRate;
  const double level = 0.5 + 0.4 * std::sin(2 * std::numbers::pi * 23 * t);
  const double fade = std::min(1.0, t / 0.2);
  return static_cast<int16_t>(
      std::lround(30000 * fade * level * std::sin(2 * std::numbers::pi * 330 * t)));
}

uint64_t fnv1a(const uint8_t* bytes, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

TEST(ExportedVolume, StaysAsTheEnvelopeBlocksMakeIt) {
  TempDir dir;
  FakePorts fakes;
  const std::string wave =
      dir.write("tremolo.wav", wave_bytes(WaveSpec{}, pcm16_frames(kFrames, 1, tremolo_tone)));
  auto d = fakes.started_document();
  ASSERT_TRUE(load_wave(*d, wave.c_str()));
  // 754 << 3 blocks of 22 frames, and the rest.
  EXPECT_EQ(d->recording.max_zoom, 3);
  EXPECT_EQ(d->recording.block_seconds, 44.0f / (2 * kRate));
  EXPECT_EQ(d->recording.block_count, 6033);

  // An analysis of a steady 220 Hz, so that the export shows the volume alone.
  Analysis& a = d->content.analysis;
  default_limits(a);
  a.frame_count = 300;
  a.f0_track.assign(300, 220.0f);
  a.volume_track.assign(300, 0);
  derive_volume(*d);
  EXPECT_EQ(a.volume_track[100], 57);
  EXPECT_EQ(fnv1a(reinterpret_cast<const uint8_t*>(a.volume_track.data()), a.volume_track.size()),
            16432933843083548064ull);

  put_syllable(*d, 0, 10, 290, "\x82\xA0");
  const std::string mid = dir.file("tremolo.mid");
  ASSERT_TRUE(export_smf(*d, mid.c_str()));
  const std::string smf = read_file(mid);
  EXPECT_EQ(fnv1a(reinterpret_cast<const uint8_t*>(smf.data()), smf.size()),
            12055302117655068731ull);
}

}  // namespace
}  // namespace tavlenor::testing
