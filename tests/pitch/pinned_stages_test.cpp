// The exact values of the tracker's stages on a fixed sung melody, pinned bit for bit: the
// decimated signal, the stationarity measure and the candidates of every frame, each fed the
// driver's buffers. Faster code has to give the same numbers at every stage, including those
// that rarely change the final F0.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "pitch/candidates.h"
#include "pitch/decimation.h"
#include "pitch/records.h"
#include "pitch/signal_primitives.h"
#include "pitch/stationarity.h"
#include "support/fake_dialogs.h"
#include "synthetic_signals.h"

namespace tavlenor::pitch {
namespace {

// FNV-1a over 32-bit patterns. The result depends on the order of the add calls as well as on the
// values, so reordering the calls in measure changes the pins.
class Fingerprint {
 public:
  void add(float v) { add(std::bit_cast<uint32_t>(v)); }
  void add(uint32_t bits) {
    // Shifting takes the low byte first whatever the machine's byte order, so the pins don't
    // depend on it.
    for (int b = 0; b < 4; ++b) {
      h_ ^= (bits >> (8 * b)) & 0xff;
      h_ *= 1099511628211ull;
    }
  }
  // Without this overload an int argument such as a lag would be ambiguous between the float and
  // uint32_t forms.
  void add(int v) { add(static_cast<uint32_t>(v)); }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

struct StagePins {
  int rate;
  uint64_t decimated;
  uint64_t stationarity;
  uint64_t candidates;
};

// Walks the melody in the driver's buffers, feeding every stage as track_buffer does.
StagePins measure(int rate) {
  const std::vector<float> x = testing::melody(rate, 2.5);
  const PitchParams params;
  const AnalysisConstants k = derive_constants(params, rate);
  testing::FakeDialogs dialogs;
  SignalPrimitives primitives(dialogs);
  // The decimator and the meter are created once, outside the buffer loop, because filtering and
  // measuring carry on from one buffer to the next.
  Decimator decimator(dialogs);
  Correlator correlator(dialogs);
  StationarityMeter meter(primitives, dialogs, k.memory_depth);
  const CandidateGeometry g{k.step,    k.corr_len,  decimation_factor(rate),
                            k.min_lag, k.lag_count, k.peak_capacity};
  // Shared by all frames: an entry that a frame leaves unwritten keeps its earlier value and still
  // enters the fingerprint.
  FrameCorrelation rec;
  rec.correlation.assign(k.lag_count, 0.0f);
  std::vector<float> values(k.peak_capacity);
  std::vector<int32_t> lags(k.peak_capacity);
  Fingerprint decimated, stationarity, candidates;

  const int total = static_cast<int>(x.size());
  for (int start = 0;; start += k.advance) {
    const int R = std::min(k.buffer_size, total - start);
    // The second condition catches a signal that ends exactly with a full buffer. Without it that
    // buffer would not be passed on as the last one.
    const bool last = R < k.buffer_size || total - start == k.buffer_size;
    const bool first = start == 0;
    // Counts the frames that fit before the overlap: 3320 samples with an overlap of 440 and a
    // step of 160 give 2880 / 160 = 18. The guard keeps a short remainder from giving a negative
    // count.
    const int B = R < k.overlap ? 0 : (R - k.overlap) / k.step;
    const float* buffer = x.data() + start;
    const float* y = buffer;
    if (g.decimation > 1 && B > 0) {
      // Asks for enough outputs to cover the last frame, which starts at (B - 1) * step. On the
      // last buffer downsample raises count by its run-out, and those extra outputs are hashed
      // too.
      int count = ((B - 1) * k.step + k.frame_span) / g.decimation;
      y = decimator.downsample(buffer, R, k.advance, rate, &count, g.decimation, first, last);
      for (int i = 0; i < count; ++i) decimated.add(y[i]);
    }
    const StationarityTrack& t = meter.measure_stationarity(buffer, rate, R, B, k.step, first);
    for (int j = 0; j < B; ++j) {
      stationarity.add(t.steadiness[j]);
      stationarity.add(t.frame_rms[j]);
      stationarity.add(t.level_ratio[j]);
      const FrameCandidateResult found =
          find_candidates(correlator, buffer, y, j, g, rec, values.data(), lags.data(), params);
      candidates.add(found.count);
      candidates.add(found.best_value);
      // Only the first found.count entries belong to this frame; what lies beyond may be left from
      // an earlier one.
      for (int c = 0; c < found.count; ++c) {
        candidates.add(lags[c]);
        candidates.add(values[c]);
      }
      // Hashing the whole correlation exposes differences that leave the chosen candidates
      // unchanged.
      for (float v : rec.correlation) candidates.add(v);
    }
    if (last) break;
  }
  // An ASSERT would not compile here, because it returns without a value and this function returns
  // StagePins.
  EXPECT_TRUE(dialogs.messages.empty());
  return {rate, decimated.value(), stationarity.value(), candidates.value()};
}

void PrintTo(const StagePins& pins, std::ostream* out) { *out << pins.rate << " Hz"; }

class PinnedStages : public ::testing::TestWithParam<StagePins> {};

TEST_P(PinnedStages, MelodyGivesTheRecordedValues) {
  const StagePins& pin = GetParam();
  const StagePins got = measure(pin.rate);
  // The candidates are computed from the decimated signal, so a mismatch here usually brings one
  // there as well; look at this one first. The stationarity is measured on the undecimated buffer
  // and stands apart.
  EXPECT_EQ(got.decimated, pin.decimated) << std::hex << got.decimated;
  EXPECT_EQ(got.stationarity, pin.stationarity) << std::hex << got.stationarity;
  EXPECT_EQ(got.candidates, pin.candidates) << std::hex << got.candidates;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PinnedStages,
    ::testing::Values(
        StagePins{8000, 0x1d7e7deccc7072f1ull, 0x4f19f2754a0cde1eull, 0xa7bb373472cce70aull},
        StagePins{16000, 0xcd188788211e5063ull, 0x8f90282dd1da2760ull, 0xd52a5b5c70bc3b15ull},
        StagePins{22050, 0xf87168fcb8290d08ull, 0xa2aee074093a5c8full, 0x6dfd2758de21282full},
        StagePins{44100, 0xdc66ad90137248fcull, 0x24bdf4b8c72d55d6ull, 0xc9ffdf2c6865de4bull},
        StagePins{48000, 0xda82c7ed85960b89ull, 0xacbbfe6dbed7273cull, 0xac32300c462564c4ull}));

}  // namespace
}  // namespace tavlenor::pitch
