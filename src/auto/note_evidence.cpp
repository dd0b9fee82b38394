#include "auto/note_evidence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavlenor {
namespace {

constexpr int kSize = 256;  // spectrum points: about 23 ms at the reduced rate
constexpr int kHalf = kSize / 2;
constexpr int kBands = 16;
constexpr int32_t kChunkFrames = 256;  // frames measured from one read of the signal

// Eight frames' values side by side: the spectra are taken eight frames at a time, each frame in
// a lane of its own, so that every step of the transform works on eight values at once without
// moving any across lanes (on x86-64 with AVX2 one instruction each, else two or four).
typedef float Lanes __attribute__((vector_size(32)));
typedef int32_t IntLanes __attribute__((vector_size(32)));
constexpr int kLanes = 8;

[[gnu::always_inline]] inline Lanes broadcast(float x) { return Lanes{} + x; }

// log2 of positive normal floats to about 2e-5: the exponent, and the mantissa m in [1, 2)
// through the series of atanh, 2 (s + s^3/3 + s^5/5 + s^7/7) / ln 2 with s = (m - 1) / (m + 1).
// Many times cheaper than the library's logarithm, and exact enough for levels in dB.
template <typename Value, typename Bits>
[[gnu::always_inline]] inline Value quick_log2(Value x) {
  Bits bits;
  static_assert(sizeof bits == sizeof x);
  std::memcpy(&bits, &x, sizeof bits);
  Value exponent;
  if constexpr (std::is_same_v<Value, float>) {
    exponent = static_cast<float>((bits >> 23) - 127);
  } else {
    exponent = __builtin_convertvector((bits >> 23) - 127, Value);
  }
  bits = (bits & 0x007FFFFF) | 0x3F800000;
  Value m;
  std::memcpy(&m, &bits, sizeof m);
  const Value s = (m - 1) / (m + 1);
  const Value s2 = s * s;
  const Value series = s * (1 + s2 * (1.0f / 3 + s2 * (1.0f / 5 + s2 * (1.0f / 7))));
  return exponent + series * (2 / std::numbers::ln2_v<float>);
}

// 10 log10(x) for x > 0.
constexpr float kDecibelsPerOctave = 10 * std::numbers::ln2_v<float> / std::numbers::ln10_v<float>;
[[gnu::always_inline]] inline float decibels(float x) {
  return kDecibelsPerOctave * quick_log2<float, int32_t>(x);
}
[[gnu::always_inline]] inline Lanes decibels(Lanes x) {
  return kDecibelsPerOctave * quick_log2<Lanes, IntLanes>(x);
}

// The power spectra of kSize real samples of eight frames: a transform of kHalf complex points
// (the even samples as real parts, the odd ones as imaginary parts; radix 4 first, then radix 2)
// and the pass that parts the two again. (A library transform would be one more dependency of
// every build, the Windows one included, for 256 points per frame.)
class SmallFourier {
 public:
  SmallFourier() {
    for (int i = 0; i <= kHalf; ++i) {
      const double angle = -2 * std::numbers::pi * i / kSize;
      cos_[static_cast<size_t>(i)] = static_cast<float>(std::cos(angle));
      sin_[static_cast<size_t>(i)] = static_cast<float>(std::sin(angle));
    }
    for (int i = 0, j = 0; i < kHalf; ++i) {
      reversed_[static_cast<size_t>(i)] = j;
      int bit = kHalf >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j |= bit;
    }
  }

  // |X[k]|^2 for k = 0 .. kHalf of the samples x, lane by lane.
  [[gnu::always_inline]] void power(const std::array<Lanes, kSize>& x,
                                    std::array<Lanes, kHalf + 1>& out) const {
    std::array<Lanes, kHalf> re, im;  // every point is written by the reordering
    for (size_t i = 0; i < kHalf; ++i) {
      const auto j = static_cast<size_t>(reversed_[i]);
      re[j] = x[2 * i];
      im[j] = x[2 * i + 1];
    }
    // The first two stages at once: four points, twiddles 1 and -i.
    for (size_t s = 0; s < kHalf; s += 4) {
      const Lanes r0 = re[s] + re[s + 1], i0 = im[s] + im[s + 1];
      const Lanes r1 = re[s] - re[s + 1], i1 = im[s] - im[s + 1];
      const Lanes r2 = re[s + 2] + re[s + 3], i2 = im[s + 2] + im[s + 3];
      const Lanes r3 = re[s + 2] - re[s + 3], i3 = im[s + 2] - im[s + 3];
      re[s] = r0 + r2, im[s] = i0 + i2;
      re[s + 2] = r0 - r2, im[s + 2] = i0 - i2;
      re[s + 1] = r1 + i3, im[s + 1] = i1 - r3;
      re[s + 3] = r1 - i3, im[s + 3] = i1 + r3;
    }
    for (size_t half = 4; half < kHalf; half <<= 1) {
      // The stage's twiddles exp(-i pi k / half) are every (kHalf / half)-th of the table's.
      const size_t stride = kHalf / half;
      for (size_t start = 0; start < kHalf; start += 2 * half) {
        for (size_t k = 0; k < half; ++k) {
          const size_t a = start + k, b = a + half;
          const Lanes c = broadcast(cos_[k * stride]), d = broadcast(sin_[k * stride]);
          const Lanes tr = c * re[b] - d * im[b];
          const Lanes ti = c * im[b] + d * re[b];
          re[b] = re[a] - tr;
          im[b] = im[a] - ti;
          re[a] += tr;
          im[a] += ti;
        }
      }
    }
    // Bins 0 and kHalf from Z[0] alone; the others from Z[k] and Z[kHalf - k].
    out[0] = (re[0] + im[0]) * (re[0] + im[0]);
    out[kHalf] = (re[0] - im[0]) * (re[0] - im[0]);
    for (size_t k = 1; k < kHalf; ++k) {
      const size_t b = kHalf - k;
      // The even samples' spectrum E and the odd ones' O at bin k; X = E + W^k O.
      const Lanes er = 0.5f * (re[k] + re[b]), ei = 0.5f * (im[k] - im[b]);
      const Lanes orr = 0.5f * (im[k] + im[b]), oi = -0.5f * (re[k] - re[b]);
      const Lanes c = broadcast(cos_[k]), d = broadcast(sin_[k]);
      const Lanes xr = er + c * orr - d * oi;
      const Lanes xi = ei + c * oi + d * orr;
      out[k] = xr * xr + xi * xi;
    }
  }

 private:
  std::array<float, kHalf + 1> cos_{};  // of -2 pi k / kSize
  std::array<float, kHalf + 1> sin_{};
  std::array<int, kHalf> reversed_{};
};

// What one frame's spectrum says: the share of its energy above 2 kHz and the shape of its
// bands (each band's level against the frame's).
struct Spectral {
  float high_share = 0;
  std::array<float, kBands> shape{};
};

// The measurement of a frame: its level, and the spectra of frames eight at a time.
class Meter {
 public:
  explicit Meter(double rate) {
    // Band edges spaced evenly in log frequency from 100 Hz to the reduced Nyquist frequency.
    for (int b = 0; b <= kBands; ++b) {
      const double hz = 100.0 * std::pow(rate / 2 / 100.0, static_cast<double>(b) / kBands);
      edge_[static_cast<size_t>(b)] =
          std::clamp(static_cast<int>(hz / rate * kSize), 1 + b, kSize / 2);
    }
    high_from_ = std::clamp(static_cast<int>(2000.0 / rate * kSize), 1, kSize / 2);
    for (int i = 0; i < kSize; ++i)
      window_[static_cast<size_t>(i)] =
          0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * (i + 0.5f) / kSize);
  }

  // The level of the frame whose kSize reduced samples start at `x`, in dB, from the windowed
  // samples (the window's own power is 3/8).
  [[gnu::always_inline]] float level(const float* x) const {
    // Eight partial sums: one running sum would wait on every addition.
    std::array<float, 8> squares{};
    for (size_t i = 0; i < kSize; i += 8) {
      for (size_t j = 0; j < 8; ++j) {
        const float w = x[i + j] * window_[i + j];
        squares[j] += w * w;
      }
    }
    float square = 0;
    for (float v : squares) square += v;
    return decibels(square / (kSize * 0.375f) + 1e-3f);
  }

  // The spectra of the `count` (at most eight) frames whose samples start at x[0 .. count).
  [[gnu::always_inline]] void spectra(const float* const* x, int count, Spectral* out) const {
    std::array<Lanes, kSize> w;
    for (size_t i = 0; i < kSize; ++i) w[i] = Lanes{};
    for (int l = 0; l < count; ++l)
      for (size_t i = 0; i < kSize; ++i) w[i][l] = x[l][i] * window_[i];
    std::array<Lanes, kHalf + 1> power;
    fourier_.power(w, power);
    std::array<Lanes, kBands> band;
    Lanes total{};
    for (size_t b = 0; b < kBands; ++b) {
      band[b] = Lanes{};
      for (int k = edge_[b]; k < edge_[b + 1]; ++k) band[b] += power[static_cast<size_t>(k)];
      total += band[b];
    }
    Lanes high{};
    for (int k = std::max(high_from_, edge_[0]); k < edge_[kBands]; ++k)
      high += power[static_cast<size_t>(k)];
    // The shape, with a floor 20 dB under the mean band so that near-empty bands do not swing.
    const Lanes floor = total / kBands * 0.01f + 1e-6f;
    const Lanes mean_db = decibels(total / kBands + floor);
    std::array<Lanes, kBands> shape;
    for (size_t b = 0; b < kBands; ++b) shape[b] = decibels(band[b] + floor) - mean_db;
    for (int l = 0; l < count; ++l) {
      out[l].high_share = total[l] > 0 ? high[l] / total[l] : 0.0f;
      for (size_t b = 0; b < kBands; ++b) out[l].shape[b] = shape[b][l];
    }
  }

 private:
  SmallFourier fourier_;
  std::array<float, kSize> window_{};
  std::array<int, kBands + 1> edge_{};  // the bands' first bins, and the last band's end
  int high_from_ = 1;
};

// The mean change of the shape from one spectrum to another, dB per band.
[[gnu::always_inline]] inline float shape_change(const Spectral& a, const Spectral& b) {
  float sum = 0;
  for (size_t i = 0; i < kBands; ++i) sum += std::fabs(a.shape[i] - b.shape[i]);
  return sum / kBands;
}

// Frames from .. to - 1 measured from the reduced samples that start at block `first_block`; those
// outside keep_from .. keep_to - 1 only for what the frames inside take from them.
struct FrameSpan {
  int64_t from = 0;
  int64_t to = 0;
  int64_t keep_from = 0;
  int64_t keep_to = 0;
  int64_t first_block = 0;
  int32_t step = 1;
  int reduce = 1;
  int64_t samples = 0;  // the signal's
};

// The first reduced block of frame f's spectrum.
int64_t spectrum_start(int64_t f, int32_t step, int reduce) {
  return (f * step + step / 2) / reduce - kHalf;
}

// On x86-64 an AVX2 version and a default (SSE2) one, chosen while the program loads (as the
// tracker's kernels are; not under the thread sanitizer, nor on Windows, which have no resolver
// for it then): the spectra are most of the measurement.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
#define TAVLENOR_EVIDENCE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVLENOR_EVIDENCE_CLONES
#endif

// Frames whose spectra are taken together, and where their samples start.
struct Batch {
  std::array<const float*, kLanes> x{};
  std::array<int64_t, kLanes> frame{};
  int count = 0;
};

// The spectral measures of a frame outside the frames kept: the last even frame before them and the
// even frame after them, which the odd frames at their ends take half of.
struct Outside {
  int64_t frame = -1;
  float high_share = 0;
  float change = 0;
};

// The spectra of the batch's frames, in time order: each frame's share of high energy and the
// change of its shape from the spectrum before (`last`, which becomes the batch's last).
[[gnu::always_inline]] inline void measure_batch(const Meter& meter, Batch& batch,
                                                 const FrameSpan& span,
                                                 std::optional<Spectral>& last,
                                                 std::array<Outside, 2>& outside, NoteEvidence& e) {
  std::array<Spectral, kLanes> spectral;
  meter.spectra(batch.x.data(), batch.count, spectral.data());
  for (size_t l = 0; l < static_cast<size_t>(batch.count); ++l) {
    const Spectral& s = spectral[l];
    const int64_t f = batch.frame[l];
    const float change = last ? shape_change(s, *last) : 0.0f;
    if (f >= span.keep_from && f < span.keep_to) {
      e.high_share[static_cast<size_t>(f)] = s.high_share;
      e.change[static_cast<size_t>(f)] = change;
    } else {
      outside[f < span.keep_from ? 0 : 1] = {f, s.high_share, change};
    }
    last = s;
  }
  batch.count = 0;
}

// The level of every frame of `span`; the spectrum of every second one (the even frames) and the
// change of its shape from the one before (two frames, 20 ms, as measured on every frame; a
// quarter of the spectrum is new from one frame to the next, so the frame between adds little).
// `last` is the spectrum before the span's first, when there is one; it is left at the span's
// last.
TAVLENOR_EVIDENCE_CLONES
void measure_frames(const Meter& meter, const float* reduced, const FrameSpan& span,
                    std::optional<Spectral>& last, std::array<Outside, 2>& outside,
                    NoteEvidence& e) {
  Batch batch;
  for (int64_t f = span.from; f < span.to; ++f) {
    const int64_t block = spectrum_start(f, span.step, span.reduce);
    // A frame whose spectrum starts past the signal's end stays silent.
    if (block * span.reduce >= span.samples) break;
    const float* at = reduced + (block - span.first_block);
    if (f >= span.keep_from && f < span.keep_to) e.level[static_cast<size_t>(f)] = meter.level(at);
    if (f % 2 != 0) continue;
    batch.x[static_cast<size_t>(batch.count)] = at;
    batch.frame[static_cast<size_t>(batch.count)] = f;
    if (++batch.count == kLanes) measure_batch(meter, batch, span, last, outside, e);
  }
  if (batch.count > 0) measure_batch(meter, batch, span, last, outside, e);
}

// The means of blocks of `reduce` samples (the usual sizes as constants, so that the sums run
// several blocks at a time).
template <int reduce>
void reduce_by(const float* raw, std::vector<float>& out) {
  constexpr float scale = 1.0f / reduce;
  for (size_t b = 0; b < out.size(); ++b) {
    float sum = 0;
    for (int r = 0; r < reduce; ++r) sum += raw[b * reduce + static_cast<size_t>(r)];
    out[b] = sum * scale;
  }
}

void reduce_blocks(const float* raw, int reduce, std::vector<float>& out) {
  switch (reduce) {
    case 1:
      return reduce_by<1>(raw, out);
    case 2:
      return reduce_by<2>(raw, out);
    case 3:
      return reduce_by<3>(raw, out);
    case 4:
      return reduce_by<4>(raw, out);
    default:
      break;
  }
  const float scale = 1.0f / static_cast<float>(reduce);
  for (size_t b = 0; b < out.size(); ++b) {
    float sum = 0;
    for (int r = 0; r < reduce; ++r)
      sum += raw[b * static_cast<size_t>(reduce) + static_cast<size_t>(r)];
    out[b] = sum * scale;
  }
}

std::vector<FrameRange> joined(std::vector<FrameRange> ranges, int32_t frames) {
  std::sort(ranges.begin(), ranges.end(),
            [](const FrameRange& a, const FrameRange& b) { return a.start < b.start; });
  std::vector<FrameRange> out;
  for (const FrameRange& r : ranges) {
    const FrameRange c{std::max(r.start, 0), std::min(r.end, frames)};
    if (c.start >= c.end) continue;
    if (!out.empty() && c.start <= out.back().end)
      out.back().end = std::max(out.back().end, c.end);
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace

bool NoteEvidence::covers(std::span<const FrameRange> frames) const {
  for (const FrameRange& f : frames) {
    if (f.start >= f.end) continue;
    const bool inside = std::any_of(measured.begin(), measured.end(), [&f](const FrameRange& m) {
      return m.start <= f.start && f.end <= m.end;
    });
    if (!inside) return false;
  }
  return true;
}

SignalSource source_of(const pitch::SignalBuffer& signal) {
  SignalSource source;
  source.sample_rate = signal.sample_rate;
  source.samples = signal.held();
  source.read = [&signal](int64_t first, int32_t count, float* out) {
    const int16_t* whole = signal.whole_data();
    if (whole != nullptr) {
      for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(whole[first + i]);
    } else {
      std::copy_n(signal.samples.data() + first, count, out);
    }
    return true;
  };
  return source;
}

std::optional<NoteEvidence> measure_note_evidence(const SignalSource& source, int32_t step,
                                                  int32_t frames,
                                                  std::span<const FrameRange> where) {
  NoteEvidence e;
  const auto count = static_cast<size_t>(std::max(frames, 0));
  e.level.assign(count, -100.0f);
  e.change.assign(count, 0.0f);
  e.high_share.assign(count, 0.0f);
  e.step = step;
  if (count == 0 || source.samples <= 0 || source.sample_rate <= 0 || step <= 0) return e;
  e.measured = where.empty() ? std::vector<FrameRange>{{0, frames}}
                             : joined({where.begin(), where.end()}, frames);

  // Blocks of `reduce` samples averaged: about 11 kHz, enough for the formants and the hiss of a
  // consonant (the average is a gentle low-pass; what folds back above it is weak). The blocks lie
  // on one grid from the first sample; each frame's spectrum starts at the block that holds its
  // centre, less half the spectrum.
  const int reduce = std::max(1, static_cast<int>(std::lround(source.sample_rate / 11025.0)));
  const Meter meter(static_cast<double>(source.sample_rate) / reduce);
  const auto first_block = [step, reduce](int64_t f) { return spectrum_start(f, step, reduce); };
  std::vector<float> raw, reduced;
  for (const FrameRange& range : e.measured) {
    // From the even frame two before the range's first even one or its first odd one (for the
    // change there), to the even frame after its last odd one.
    std::optional<Spectral> last;
    std::array<Outside, 2> outside{};
    const int32_t begin = std::max(0, (range.start & ~1) - 2);
    const int32_t stop = std::min(frames, range.end + (range.end % 2 == 0 ? 1 : 0));
    for (int64_t from = begin; from < stop; from += kChunkFrames) {
      const int64_t to = std::min<int64_t>(stop, from + kChunkFrames);
      const int64_t block_from = first_block(from);
      const int64_t blocks = first_block(to - 1) + kSize - block_from;
      const int64_t sample_from = block_from * reduce;
      const int64_t sample_to = sample_from + blocks * reduce;
      raw.assign(static_cast<size_t>(blocks * reduce), 0.0f);
      const int64_t read_from = std::clamp<int64_t>(sample_from, 0, source.samples);
      const int64_t read_to = std::clamp<int64_t>(sample_to, 0, source.samples);
      if (read_to > read_from && !source.read(read_from, static_cast<int32_t>(read_to - read_from),
                                              raw.data() + (read_from - sample_from))) {
        return std::nullopt;
      }
      reduced.resize(static_cast<size_t>(blocks));
      reduce_blocks(raw.data(), reduce, reduced);
      measure_frames(meter, reduced.data(),
                     {from, to, range.start, range.end, block_from, step, reduce, source.samples},
                     last, outside, e);
    }
    // An odd frame takes the mean of the spectral measures of the even frames either side.
    const auto high_at = [&](int32_t f) {
      for (const Outside& o : outside)
        if (o.frame == f) return o.high_share;
      return e.high_share[static_cast<size_t>(f)];
    };
    const auto change_at = [&](int32_t f) {
      for (const Outside& o : outside)
        if (o.frame == f) return o.change;
      return e.change[static_cast<size_t>(f)];
    };
    for (int32_t f = range.start | 1; f < range.end; f += 2) {
      const auto at = static_cast<size_t>(f);
      // The last frame of a recording whose frame count is even has no frame after it.
      const int32_t after = f + 1 < frames ? f + 1 : f - 1;
      e.high_share[at] = 0.5f * (high_at(f - 1) + high_at(after));
      e.change[at] = 0.5f * (change_at(f - 1) + change_at(after));
    }
  }
  return e;
}

NoteEvidence measure_note_evidence(const pitch::SignalBuffer& signal, int32_t step,
                                   int32_t frames) {
  // Reading memory does not fail.
  return *measure_note_evidence(source_of(signal), step, frames);
}

std::vector<FrameRange> widened(std::span<const FrameRange> ranges, int32_t margin,
                                int32_t frames) {
  std::vector<FrameRange> wide;
  for (const FrameRange& r : ranges) wide.push_back({r.start - margin, r.end + margin});
  return joined(std::move(wide), frames);
}

}  // namespace tavlenor
