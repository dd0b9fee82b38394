// The tracker on a synthetic sung melody of a few minutes at the common rates, one core (run it
// pinned, e.g. taskset -c 2).
//   audio_x_realtime: seconds of audio analysed per second of CPU time
//   peak_MB:          the most memory the run held at once (heap, output arrays included)
//   working_kB:       that peak without the output arrays: it must not grow with the length
//   x_floor:          CPU time over the arithmetic floor of the analysis (below)
// BM_TrackStages runs the same analysis and weighs each stage against its own floor: `lpc`
// (the stationarity measure), `corr` (the correlation search: reference windows, coarse and
// full-rate passes), `decim` (the decimator), with `path` and `input` (the path search and the
// driver's copy of each buffer, which have no floor) as shares of the whole time, and the first
// three's shares of it too (`lpc_share`, `corr_share`, `decim_share`).
//
// The floor: the additions and multiplications each stage's algorithm has to make (counted from
// the analysis geometry and the work the run reports: decimated values, LPC windows, correlation
// windows), at the rate this core makes multiply-add pairs of 8-float vectors (measured below,
// in the instruction set the tracker's kernels chose). A multiply-add counts one, a lone addition
// or multiplication one (it takes the adder or the multiplier as long), an operation in double
// two (a vector holds half as many); divisions, square roots, comparisons and memory traffic
// are not counted, so the floor is below what any code could reach.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pitch/decimation.h"
#include "pitch/stationarity.h"
#include "pitch/synthetic_signals.h"
#include "pitch/tracker.h"
#include "platform/progress.h"
#include "platform/silent_dialogs.h"

namespace {

// Heap use of the whole program, counted by the allocation functions below.
std::atomic<long long> heap_now{0};
std::atomic<long long> heap_peak{0};

void* counted_allocate(std::size_t size) {
  void* p = std::malloc(size + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  const long long now = heap_now += static_cast<long long>(size);
  long long peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + 16;
}

void counted_free(void* p) {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - 16;
  heap_now -= static_cast<long long>(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocate(size); }
void* operator new[](std::size_t size) { return counted_allocate(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

using tavlenor::pitch::PitchTracker;
using tavlenor::pitch::SignalBuffer;

// The melody signals, made once per rate and length.
const SignalBuffer& melody_signal(int rate, int seconds) {
  static std::map<std::pair<int, int>, SignalBuffer> signals;
  auto [it, added] = signals.try_emplace({rate, seconds});
  if (added) {
    it->second = tavlenor::testing::signal_buffer(rate, tavlenor::testing::melody(rate, seconds));
  }
  return it->second;
}

double seconds_of(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double cpu_seconds() { return seconds_of(CLOCK_THREAD_CPUTIME_ID); }

// The stages' clock: the thread's CPU clock is a system call, which between every stage of every
// buffer would weigh in the figures; this one is read in the process.
double stage_seconds() { return seconds_of(CLOCK_MONOTONIC); }

// ---- The machine's rate of multiply-add pairs.

typedef float Lanes __attribute__((vector_size(32)));

// Fourteen independent chains of a multiplication and an addition per step: enough to keep the
// multipliers and adders busy through their latency, few enough to stay in registers. Built like
// the tracker's kernels.
// (A multiversioned function is reached through its resolver and never inlined; clang refuses
// noinline beside target_clones.)
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#else
__attribute__((noinline))
#endif
float multiply_add_chains(long steps, float scale) {
  constexpr int chains = 14;
  Lanes acc[chains];
  for (int c = 0; c < chains; ++c) acc[c] = Lanes{} + static_cast<float>(c);
  const Lanes k = Lanes{} + scale;
  const Lanes add = Lanes{} + 0.5f;
  for (long s = 0; s < steps; ++s) {
#pragma GCC unroll 14
    for (int c = 0; c < chains; ++c) acc[c] = acc[c] * k + add;
  }
  Lanes sum = {};
  for (int c = 0; c < chains; ++c) sum += acc[c];
  float total = 0;
  for (int l = 0; l < 8; ++l) total += sum[l];
  return total;
}

// Float multiply-add pairs per CPU second (8 per vector operation): the best of a few runs.
double multiply_add_rate() {
  static const double rate = [] {
    constexpr long steps = 20'000'000;
    double best = 0;
    for (int round = 0; round < 5; ++round) {
      const double start = cpu_seconds();
      benchmark::DoNotOptimize(multiply_add_chains(steps, 0.999f));
      const double seconds = cpu_seconds() - start;
      best = std::max(best, 14.0 * 8.0 * static_cast<double>(steps) / seconds);
    }
    return best;
  }();
  return rate;
}

// ---- What each stage has to compute, in floor units (see the top of the file).

struct StageCosts {
  double per_decimated = 0;    // one decimated value
  double per_lpc_window = 0;   // one frame's LPC analysis and its distance
  double per_frame_corr = 0;   // a frame's reference window and its coarse pass
  double per_fine_window = 0;  // one full-rate window of lags
};

StageCosts stage_costs(int rate) {
  using namespace tavlenor::pitch;
  const PitchParams params;
  const AnalysisConstants k = derive_constants(params, rate);
  StageCosts c;
  const int d = decimation_factor(rate);
  const int taps = static_cast<int>(0.005 * rate) | 1;
  c.per_decimated = d > 1 ? taps + 1 : 0;  // the filter and the rounding

  const StationarityGeometry g = stationarity_geometry(rate);
  const int p = std::min(g.order, max_lpc_order);
  const int n = g.window - 1;
  const int w = g.window;
  double lagged = 0;
  for (int lag = 0; lag <= p; ++lag) lagged += n - lag;
  // Weighting with pre-emphasis (two products each), RMS (two products each), the lagged sums,
  // Levinson-Durbin (two products per coefficient and step), the predictor's autocorrelation
  // and the distance.
  c.per_lpc_window =
      2.0 * n + 2.0 * w + lagged + static_cast<double>(p) * p + p * (p + 1) / 2.0 + p;

  const int size = k.corr_len;
  const int coarse_size = k.corr_len / d + 1;
  const int coarse_lags = std::min(k.lag_count / d + 1, k.lag_count);
  const int coarse_first = std::max(k.min_lag / d, 1);
  // Reference: its mean, its samples less the mean and their energy. Coarse pass: the same for
  // its window and the samples of every lag, the lagged sums, the first lag's energy (double)
  // and per lag its energy's update and normalization (double).
  c.per_frame_corr = 3.0 * size + (size + k.min_lag + k.lag_count) + 2.0 * coarse_size +
                     (coarse_size + coarse_first + coarse_lags) +
                     static_cast<double>(coarse_size) * coarse_lags + 2.0 * coarse_size +
                     12.0 * coarse_lags;
  // A window of seven lags: the lagged sums, its first lag's energy (double) and per lag the
  // energy's update and normalization (double).
  c.per_fine_window = 7.0 * size + 2.0 * size + 12.0 * 7;
  return c;
}

// Per-stage time and work of the runs it watches (elapsed time: scale it by the CPU time of the
// runs, which a busy machine may have preempted).
class StageClock : public tavlenor::pitch::StageObserver {
 public:
  static constexpr int stages = 5;
  void start() { last_ = stage_seconds(); }
  void stage_done(tavlenor::pitch::TrackerStage stage, int work) override {
    const double now = stage_seconds();
    const auto s = static_cast<size_t>(stage);
    seconds[s] += now - last_;
    this->work[s] += work;
    last_ = now;
  }
  std::array<double, stages> seconds{};
  std::array<long long, stages> work{};

 private:
  double last_ = 0;
};

double floor_seconds(const StageCosts& c, const StageClock& clock, long long frames,
                     tavlenor::pitch::TrackerStage stage) {
  using tavlenor::pitch::TrackerStage;
  const auto work = [&](TrackerStage s) {
    return static_cast<double>(clock.work[static_cast<size_t>(s)]);
  };
  double units = 0;
  switch (stage) {
    case TrackerStage::decimation:
      units = c.per_decimated * work(TrackerStage::decimation);
      break;
    case TrackerStage::stationarity:
      units = c.per_lpc_window * work(TrackerStage::stationarity);
      break;
    case TrackerStage::candidates:
      units = c.per_frame_corr * static_cast<double>(frames) +
              c.per_fine_window * work(TrackerStage::candidates);
      break;
    default:
      break;
  }
  return units / multiply_add_rate();
}

double whole_floor_seconds(int rate, const StageClock& clock, long long frames) {
  using tavlenor::pitch::TrackerStage;
  const StageCosts c = stage_costs(rate);
  return floor_seconds(c, clock, frames, TrackerStage::decimation) +
         floor_seconds(c, clock, frames, TrackerStage::stationarity) +
         floor_seconds(c, clock, frames, TrackerStage::candidates);
}

void BM_TrackMelody(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  const SignalBuffer& signal = melody_signal(rate, seconds);
  tavlenor::platform::SilentDialogs dialogs;
  tavlenor::platform::SilentProgress progress;
  long long peak = 0;
  long long output_bytes = 0;
  // The work of one run, for the floor (a watched run of its own, outside the timing).
  StageClock work;
  long long frames = 0;
  {
    PitchTracker tracker;
    tracker.stage_observer = &work;
    work.start();
    if (!tracker.run({progress, dialogs}, signal)) state.SkipWithError("the analysis failed");
    frames = tracker.output.frame_count;
  }
  double cpu = 0;
  for (auto _ : state) {
    const double start = cpu_seconds();
    const long long before = heap_now.load();
    heap_peak = before;
    PitchTracker tracker;
    if (!tracker.run({progress, dialogs}, signal)) state.SkipWithError("the analysis failed");
    benchmark::DoNotOptimize(tracker.output.f0.data());
    peak = heap_peak.load() - before;
    output_bytes = static_cast<long long>(4 * tracker.output.f0.capacity() * sizeof(float));
    cpu += cpu_seconds() - start;
  }
  state.counters["audio_x_realtime"] = benchmark::Counter(
      static_cast<double>(seconds), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024 * 1024);
  state.counters["working_kB"] = static_cast<double>(peak - output_bytes) / 1024;
  state.counters["x_floor"] =
      cpu / static_cast<double>(state.iterations()) / whole_floor_seconds(rate, work, frames);
}

void BM_TrackStages(benchmark::State& state) {
  using tavlenor::pitch::TrackerStage;
  const int rate = static_cast<int>(state.range(0));
  const SignalBuffer& signal = melody_signal(rate, 180);
  tavlenor::platform::SilentDialogs dialogs;
  tavlenor::platform::SilentProgress progress;
  StageClock clock;
  long long frames = 0;
  double total = 0;
  for (auto _ : state) {
    PitchTracker tracker;
    tracker.stage_observer = &clock;
    const double start = cpu_seconds();
    clock.start();
    if (!tracker.run({progress, dialogs}, signal)) state.SkipWithError("the analysis failed");
    total += cpu_seconds() - start;
    frames += tracker.output.frame_count;
  }
  double elapsed = 0;
  for (double t : clock.seconds) elapsed += t;
  for (double& t : clock.seconds) t *= total / elapsed;
  const StageCosts c = stage_costs(rate);
  const auto ratio = [&](TrackerStage s) {
    return clock.seconds[static_cast<size_t>(s)] / floor_seconds(c, clock, frames, s);
  };
  state.counters["lpc"] = ratio(TrackerStage::stationarity);
  state.counters["corr"] = ratio(TrackerStage::candidates);
  if (clock.work[static_cast<size_t>(TrackerStage::decimation)] > 0) {
    state.counters["decim"] = ratio(TrackerStage::decimation);
  }
  const auto share = [&](TrackerStage s) { return clock.seconds[static_cast<size_t>(s)] / total; };
  state.counters["lpc_share"] = share(TrackerStage::stationarity);
  state.counters["corr_share"] = share(TrackerStage::candidates);
  state.counters["decim_share"] = share(TrackerStage::decimation);
  state.counters["path"] = share(TrackerStage::path);
  state.counters["input"] = share(TrackerStage::input);
  state.counters["whole"] = total / whole_floor_seconds(rate, clock, frames);
  state.counters["windows_per_frame"] =
      static_cast<double>(clock.work[static_cast<size_t>(TrackerStage::candidates)]) /
      static_cast<double>(frames);
  state.counters["GMAC_per_s"] = multiply_add_rate() / 1e9;
}

BENCHMARK(BM_TrackStages)
    ->ArgName("rate")
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(22050)
    ->Arg(44100)
    ->Arg(48000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TrackMelody)
    ->ArgNames({"rate", "seconds"})
    ->Args({16000, 180})
    ->Args({44100, 180})
    ->Args({8000, 180})
    ->Args({11025, 180})
    ->Args({22050, 180})
    ->Args({48000, 180})
    ->Args({16000, 30})
    ->Args({44100, 30})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
