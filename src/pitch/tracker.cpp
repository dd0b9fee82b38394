#include "pitch/tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "pitch/analysis.h"
#include "pitch/report.h"

namespace tavlenor::pitch {

namespace {

constexpr const char* driver_caption = "Get_F0";

// get_f0's and analyse's result when the user cancelled: no failure, no message.
constexpr int kCancelled = -1;

// Ends the progress however the run ends.
class ProgressShown {
 public:
  ProgressShown(platform::ProgressReporter& progress, bool& shown)
      : progress_(progress), shown_(shown) {
    shown_ = true;
    progress_.begin(kProgressCaption, kProgressText);
  }
  ~ProgressShown() {
    progress_.end();
    shown_ = false;
  }
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;

 private:
  platform::ProgressReporter& progress_;
  bool& shown_;
};

// A SignalBuffer read as a source.
class BufferSource final : public SignalSource {
 public:
  explicit BufferSource(const SignalBuffer& signal) : signal_(signal) {
    sample_rate = signal.sample_rate;
    first_sample = signal.first_sample;
    last_sample = signal.last_sample;
    sample_count = signal.sample_count;
  }
  int32_t read(int64_t position, float* destination, int32_t n) override {
    return read_signal(signal_, position, destination, n);
  }

 private:
  const SignalBuffer& signal_;
};

}  // namespace

int32_t expected_frames(const SignalBuffer& signal, float frame_period) {
  const double frames =
      signal.sample_count / (double{static_cast<float>(signal.sample_rate) * frame_period}) + 0.5;
  // A rate of 0 or less gives no count rather than a division by zero.
  if (signal.sample_rate <= 0 || !std::isfinite(frames) || frames < 1 ||
      frames > std::numeric_limits<int32_t>::max()) {
    return 0;
  }
  return static_cast<int32_t>(frames);
}

int32_t read_signal(const SignalBuffer& signal, int64_t position, float* destination, int32_t n) {
  const int64_t available = std::max<int64_t>(signal.held() - position, 0);
  const auto count = static_cast<int32_t>(std::min<int64_t>(n, available));
  if (count <= 0) return count;
  const int16_t* whole = signal.whole_data();
  if (whole == nullptr) {
    std::copy_n(signal.samples.data() + position, count, destination);
  } else {
    const int16_t* source = whole + position;
    for (int32_t i = 0; i < count; ++i) destination[i] = static_cast<float>(source[i]);
  }
  return count;
}

PitchTracker::PitchTracker() = default;
PitchTracker::~PitchTracker() = default;

bool PitchTracker::run(platform::Reporting reporting, const SignalBuffer& signal) {
  BufferSource source(signal);
  return run(reporting, source);
}

bool PitchTracker::run(platform::Reporting reporting, SignalSource& source) {
  if (progress_shown_) return false;
  cancelled_ = false;
  ProgressShown shown(reporting.progress, progress_shown_);
  source_ = &source;
  SignalBuffer counts;
  counts.sample_rate = source.sample_rate;
  counts.sample_count = source.sample_count;
  if (init_out_params(expected_frames(counts, params.frame_period)) != 0) {
    report(reporting.messages, "error: init_out_params()", driver_caption);
    return false;
  }
  const int result = get_f0(reporting);
  if (result == kCancelled) {
    cancelled_ = true;
    return false;
  }
  if (result != 0) {
    report(reporting.messages, "error: get_f0()", driver_caption);
    return false;
  }
  return true;
}

int PitchTracker::init_out_params(int32_t n) {
  if (n <= 0) return 1;
  try {
    output.f0.assign(n, 0.0f);
    output.voicing.assign(n, 0.0f);
    output.rms.assign(n, 0.0f);
    output.peak.assign(n, 0.0f);
  } catch (const std::bad_alloc&) {
    output.f0.clear();
    output.voicing.clear();
    output.rms.clear();
    output.peak.clear();
    return 1;
  }
  return 0;
}

int PitchTracker::get_f0(platform::Reporting reporting) {
  int result = 1;
  try {
    result = analyse(reporting);
  } catch (const std::bad_alloc&) {
    // Memory ran out somewhere in the analysis: the run fails with the driver's message.
  } catch (const AnalysisAborted&) {
    // A routine has shown its own message.
  }
  release_analysis();
  return result;
}

int PitchTracker::analyse(platform::Reporting reporting) {
  SignalSource& s = *source_;
  const int64_t first = std::max<int64_t>(s.first_sample, 0);
  const int64_t last =
      std::min<int64_t>(int64_t{s.last_sample} - s.first_sample, int64_t{s.sample_count} - 1);
  if (first > last) return 0;

  const double rate = s.sample_rate;
  if (!check_params(rate)) return 1;
  int64_t total = last - first + 1;
  if (total < (2 * double{params.frame_period} + params.corr_window) * rate) return 1;

  analysis_ = std::make_unique<Analysis>(reporting.messages, params, rate);
  analysis_->observe(stage_observer);
  int64_t S = analysis_->buffer_size();
  const int64_t A = analysis_->advance();
  if (S > total) S = total;
  int64_t R = std::min<int64_t>(S, s.sample_count);
  std::vector<float> buffer(std::max(S, A), 0.0f);
  int64_t position = first;
  int64_t remaining = s.sample_count - first;
  const auto analysed = static_cast<double>(total);

  for (;;) {
    const bool last_buffer = R < S || total == S;
    const int32_t copied = s.read(position, buffer.data(), static_cast<int32_t>(R));
    // A signal holding fewer samples than it claims reads as silence past its end.
    std::fill(buffer.begin() + copied, buffer.begin() + R, 0.0f);
    if (stage_observer != nullptr) stage_observer->stage_done(TrackerStage::input, copied);
    if (analysis_->track_buffer(buffer.data(), static_cast<int>(R), static_cast<int>(A), rate,
                                last_buffer) != 0) {
      return 1;
    }
    const WrittenFrames& w = analysis_->written();
    for (int i = w.count - 1; i >= 0; --i) append_frame(w.f0[i], w.voicing[i], w.rms[i], w.peak[i]);
    reporting.progress.advance(std::min(1.0, static_cast<double>(position - first + R) / analysed));
    if (last_buffer) break;
    if (reporting.progress.cancelled()) return kCancelled;
    position += A;
    remaining -= A;
    R = std::min(S, remaining);
    total -= A;
    R = std::min(R, total);
  }
  return 0;
}

void PitchTracker::append_frame(float f0, float voicing, float rms, float peak) {
  // The arrays were sized from the recording's length; where the frame step is rounded down from
  // the frame period more frames arrive than that, and the arrays grow to take them.
  const auto at = static_cast<size_t>(output.frame_count);
  if (at >= output.f0.size()) {
    output.f0.resize(at + 1);
    output.voicing.resize(at + 1);
    output.rms.resize(at + 1);
    output.peak.resize(at + 1);
  }
  output.f0[at] = f0;
  output.voicing[at] = voicing;
  output.rms[at] = rms;
  output.peak[at] = peak;
  ++output.frame_count;
}

void PitchTracker::release_analysis() { analysis_.reset(); }

}  // namespace tavlenor::pitch

namespace tavlenor::pitch {

int32_t frames_of_run(const PitchParams& params, int32_t sample_rate, int32_t first_sample,
                      int32_t last_sample, int32_t sample_count) {
  // The buffer loop of PitchTracker::analyse, counting each buffer's frames instead of tracking
  // them.
  const int64_t first = std::max<int64_t>(first_sample, 0);
  const int64_t last =
      std::min<int64_t>(int64_t{last_sample} - first_sample, int64_t{sample_count} - 1);
  if (first > last) return 0;
  const double rate = sample_rate;
  if (!check_params(params, rate)) return 0;
  int64_t total = last - first + 1;
  if (total < (2 * double{params.frame_period} + params.corr_window) * rate) return 0;
  const AnalysisConstants k = derive_constants(params, rate);
  int64_t S = k.buffer_size;
  const int64_t A = k.advance;
  if (S > total) S = total;
  int64_t R = std::min<int64_t>(S, sample_count);
  int64_t remaining = int64_t{sample_count} - first;
  int64_t frames = 0;
  for (;;) {
    const bool last_buffer = R < S || total == S;
    if (R >= k.overlap) frames += (R - k.overlap) / k.step;
    if (last_buffer) break;
    remaining -= A;
    R = std::min(S, remaining);
    total -= A;
    R = std::min(R, total);
  }
  return static_cast<int32_t>(std::min<int64_t>(frames, std::numeric_limits<int32_t>::max()));
}

}  // namespace tavlenor::pitch
