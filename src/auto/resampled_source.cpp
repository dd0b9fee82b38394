#include "auto/resampled_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#ifdef TAVLENOR_HAVE_SOXR
#include <soxr.h>
#endif

namespace tavlenor::automatic {

// Makes the output samples of a signal at a new rate, in order, a block at a time.
class ResampledSource::Converter {
 public:
  virtual ~Converter() = default;
  // Up to `n` next output samples into `out`; how many were made (0: the signal is used up).
  virtual int64_t convert(float* out, int64_t n) = 0;
};

namespace {

int64_t scaled(int64_t n, double ratio) { return std::llround(static_cast<double>(n) / ratio); }

// The samples as they are.
class Unchanged final : public ResampledSource::Converter {
 public:
  explicit Unchanged(const pitch::SignalBuffer& signal) : signal_(signal) {}
  int64_t convert(float* out, int64_t n) override {
    const int32_t count = pitch::read_signal(signal_, next_, out,
                                             static_cast<int32_t>(std::min<int64_t>(n, 1 << 30)));
    next_ += count;
    return count;
  }

 private:
  const pitch::SignalBuffer& signal_;
  int64_t next_ = 0;
};

#ifdef TAVLENOR_HAVE_SOXR
// libsoxr fed straight from the loader's 16-bit samples (or a computed signal's floats).
class Soxr final : public ResampledSource::Converter {
 public:
  Soxr(const pitch::SignalBuffer& signal, int32_t rate) : signal_(signal) {
    const bool whole = signal.whole_data() != nullptr;
    soxr_io_spec_t io = soxr_io_spec(whole ? SOXR_INT16_I : SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // 16-bit samples come out on the floats' scale of -1 to 1 unless scaled back.
    if (whole) io.scale = 32768;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(signal.sample_rate, rate, 1, &error, &io, &quality, &runtime);
    if (error != nullptr) soxr_ = nullptr;
  }
  ~Soxr() override {
    if (soxr_ != nullptr) soxr_delete(soxr_);
  }
  Soxr(const Soxr&) = delete;
  Soxr& operator=(const Soxr&) = delete;

  int64_t convert(float* out, int64_t n) override {
    if (soxr_ == nullptr || finished_) return 0;
    const int64_t held = signal_.held();
    // Input in blocks the size of a tracker buffer or so; the last call flushes the filter.
    constexpr int64_t kBlock = 16384;
    int64_t made = 0;
    while (made < n && !finished_) {
      const int64_t count = std::min(kBlock, held - next_);
      const void* in = nullptr;
      if (count > 0) {
        in = signal_.whole_data() == nullptr
                 ? static_cast<const void*>(signal_.samples.data() + next_)
                 : static_cast<const void*>(signal_.whole_data() + next_);
      }
      size_t used = 0;
      size_t done = 0;
      if (soxr_process(soxr_, in, static_cast<size_t>(std::max<int64_t>(count, 0)), &used,
                       out + made, static_cast<size_t>(n - made), &done) != nullptr) {
        finished_ = true;
        break;
      }
      next_ += static_cast<int64_t>(used);
      made += static_cast<int64_t>(done);
      if (in == nullptr && done == 0) finished_ = true;
    }
    return made;
  }

 private:
  const pitch::SignalBuffer& signal_;
  soxr_t soxr_ = nullptr;
  int64_t next_ = 0;
  bool finished_ = false;
};
#endif

// A Blackman-windowed sinc with 12 zero crossings either side, tabulated at 512 points per zero
// crossing (linear interpolation between them), pass band to 0.9 of the lower Nyquist rate.
class WindowedSinc final : public ResampledSource::Converter {
 public:
  WindowedSinc(const pitch::SignalBuffer& signal, int32_t rate)
      : signal_(signal), ratio_(static_cast<double>(signal.sample_rate) / rate) {
    const int size = kZeroCrossings * kTablePoints + 2;
    table_.assign(static_cast<size_t>(size), 0.0f);
    for (int i = 0; i < size; ++i) {
      const double x = static_cast<double>(i) / kTablePoints;
      if (x >= kZeroCrossings) break;
      const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double u = 0.5 + 0.5 * x / kZeroCrossings;
      const double window = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * u) +
                            0.08 * std::cos(4 * std::numbers::pi * u);
      table_[static_cast<size_t>(i)] = static_cast<float>(sinc * window);
    }
    const double fc = 0.5 * 0.9 * std::min(1.0, 1.0 / ratio_);
    crossings_per_sample_ = 2 * fc;
    half_width_ = kZeroCrossings / crossings_per_sample_;
    count_ = scaled(signal.held(), ratio_);
  }

  int64_t convert(float* out, int64_t n) override {
    const int64_t held = signal_.held();
    int64_t made = 0;
    for (; made < n && next_ < count_; ++made, ++next_) {
      const double t = static_cast<double>(next_) * ratio_;
      const auto first = static_cast<int64_t>(std::ceil(t - half_width_));
      const auto last = static_cast<int64_t>(std::floor(t + half_width_));
      double sum = 0;
      for (int64_t k = std::max<int64_t>(first, 0); k <= std::min<int64_t>(last, held - 1); ++k) {
        const double x =
            std::fabs(t - static_cast<double>(k)) * crossings_per_sample_ * kTablePoints;
        const auto i = static_cast<size_t>(x);
        if (i + 1 >= table_.size()) continue;
        const double h = table_[i] + (table_[i + 1] - table_[i]) * (x - static_cast<double>(i));
        sum += h * signal_.sample(k);
      }
      out[made] = static_cast<float>(sum * crossings_per_sample_);
    }
    return made;
  }

 private:
  static constexpr int kZeroCrossings = 12;
  static constexpr int kTablePoints = 512;
  const pitch::SignalBuffer& signal_;
  double ratio_;
  std::vector<float> table_;
  double crossings_per_sample_ = 0;
  double half_width_ = 0;
  int64_t count_ = 0;
  int64_t next_ = 0;
};

std::unique_ptr<ResampledSource::Converter> converter_for(const pitch::SignalBuffer& signal,
                                                          int32_t rate) {
  if (rate == signal.sample_rate) return std::make_unique<Unchanged>(signal);
#ifdef TAVLENOR_HAVE_SOXR
  return std::make_unique<Soxr>(signal, rate);
#else
  return std::make_unique<WindowedSinc>(signal, rate);
#endif
}

}  // namespace

ResampledSource::ResampledSource(const pitch::SignalBuffer& signal, int32_t rate, int32_t told_rate)
    : rate_(rate) {
  sample_rate = told_rate;
  if (signal.sample_rate <= 0 || rate <= 0) return;
  const double ratio = static_cast<double>(signal.sample_rate) / rate;
  const auto clamp = [](int64_t n) {
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX));
  };
  sample_count = clamp(scaled(signal.sample_count, ratio));
  first_sample = clamp(scaled(signal.first_sample, ratio));
  last_sample = clamp(scaled(signal.last_sample, ratio));
  limit_ = sample_count;
  converter_ = converter_for(signal, rate);
}

ResampledSource::~ResampledSource() = default;

void ResampledSource::produce_until(int64_t end) {
  end = std::min(end, limit_);
  if (end <= produced_ || converter_ == nullptr) return;
  const auto have = static_cast<int64_t>(kept_.size());
  const int64_t wanted = end - produced_;
  kept_.resize(static_cast<size_t>(have + wanted));
  const int64_t made = converter_->convert(kept_.data() + have, wanted);
  // Past what the converter gives, the copy is silent (as the signal is past what it holds).
  std::fill(kept_.begin() + have + made, kept_.end(), 0.0f);
  produced_ = end;
}

int32_t ResampledSource::read(int64_t position, float* destination, int32_t n) {
  if (position < kept_start_ || n <= 0) return 0;
  // Samples before `position` are not asked for again.
  const int64_t drop =
      std::min<int64_t>(position - kept_start_, static_cast<int64_t>(kept_.size()));
  if (drop > 0 && drop * 2 >= static_cast<int64_t>(kept_.size())) {
    kept_.erase(kept_.begin(), kept_.begin() + drop);
    kept_start_ += drop;
  }
  if (position > produced_) {
    // Skipped samples are made and dropped.
    produce_until(position);
    kept_.clear();
    kept_start_ = produced_;
  }
  produce_until(position + n);
  const int64_t available = std::max<int64_t>(produced_ - position, 0);
  const auto count = static_cast<int32_t>(std::min<int64_t>(n, available));
  std::copy_n(kept_.begin() + (position - kept_start_), count, destination);
  return count;
}

pitch::SignalBuffer resample(const pitch::SignalBuffer& signal, int32_t rate) {
  ResampledSource source(signal, rate, rate);
  pitch::SignalBuffer copy;
  copy.sample_rate = rate;
  copy.sample_count = source.sample_count;
  copy.first_sample = source.first_sample;
  copy.last_sample = source.last_sample;
  copy.samples.assign(static_cast<size_t>(copy.sample_count), 0.0f);
  constexpr int32_t kBlock = 4096;
  for (int64_t at = 0; at < copy.sample_count; at += kBlock) {
    source.read(at, copy.samples.data() + at,
                static_cast<int32_t>(std::min<int64_t>(kBlock, copy.sample_count - at)));
  }
  return copy;
}

}  // namespace tavlenor::automatic
