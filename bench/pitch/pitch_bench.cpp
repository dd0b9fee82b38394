// The tracker on a synthetic sung melody of a few minutes at the common rates, one core (run it
// pinned, e.g. taskset -c 2).
//   audio_x_realtime: seconds of audio analysed per second of CPU time
//   peak_MB:          the most memory the run held at once (heap, output arrays included)
//   working_kB:       that peak without the output arrays: it must not grow with the length

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

void BM_TrackMelody(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  const SignalBuffer& signal = melody_signal(rate, seconds);
  tavlenor::platform::SilentDialogs dialogs;
  tavlenor::platform::SilentProgress progress;
  long long peak = 0;
  long long output_bytes = 0;
  for (auto _ : state) {
    const long long before = heap_now.load();
    heap_peak = before;
    PitchTracker tracker;
    if (!tracker.run({progress, dialogs}, signal)) state.SkipWithError("the analysis failed");
    benchmark::DoNotOptimize(tracker.output.f0.data());
    peak = heap_peak.load() - before;
    output_bytes = static_cast<long long>(4 * tracker.output.f0.capacity() * sizeof(float));
  }
  state.counters["audio_x_realtime"] = benchmark::Counter(
      static_cast<double>(seconds), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024 * 1024);
  state.counters["working_kB"] = static_cast<double>(peak - output_bytes) / 1024;
}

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
