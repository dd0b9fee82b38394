// Rebuilding the view caches, as after every zoom step and track edit: a three-minute 44.1 kHz
// 16-bit mono recording at its lowest and highest zoom, and a two-hour one at every zoom level
// (the step into a level: the caches built for the view in the middle of the recording, then
// the window moved to the view the zoom centres on).
//   columns:   the columns of the level
//   held_kB:   the memory the four caches hold at that level

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "core/view_caches.h"
#include "synthetic_document.h"

namespace {

using tavlenor::VoiceDocument;

// A recording with its analysis and the F0 axis, and the caches built from them.
struct Measured : tavlenor::bench::SyntheticDocument {
  tavlenor::ViewCaches caches;
};

// The documents, made once per length.
Measured& recording(int seconds) {
  static std::map<int, std::unique_ptr<Measured>> documents;
  auto& d = documents[seconds];
  if (!d) {
    d = std::make_unique<Measured>();
    tavlenor::bench::fill_synthetic_document(*d, seconds);
  }
  return *d;
}

void report(benchmark::State& state, const tavlenor::ViewCaches& c, int32_t zoom) {
  state.counters["zoom"] = zoom;
  state.counters["columns"] = c.view_columns;
  state.counters["held_kB"] =
      static_cast<double>(c.view_high.size() * 7) / 1024;  // 1 + 1 + 4 + 1 bytes per column
}

void BM_BuildViewCaches(benchmark::State& state) {
  Measured& m = recording(180);
  const int32_t zoom =
      state.range(0) < 0 ? m.document.recording.max_zoom : static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    tavlenor::build_view_caches(m.caches, m.source(), zoom, 0);
    benchmark::DoNotOptimize(m.caches.view_f0_y.data());
  }
  report(state, m.caches, zoom);
}
// -1 stands for the recording's highest zoom level.
BENCHMARK(BM_BuildViewCaches)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_ZoomStepTwoHours(benchmark::State& state) {
  Measured& m = recording(7200);
  const tavlenor::Recording& r = m.document.recording;
  const auto zoom = static_cast<int32_t>(state.range(0));
  if (zoom > r.max_zoom) {
    state.SkipWithError("deeper than the recording's highest zoom");
    return;
  }
  // Scroll units of 64 blocks: the middle of the recording, and the view a zoom centres on a
  // selection a little later.
  const int32_t middle = r.block_count / 64 / 2;
  for (auto _ : state) {
    tavlenor::build_view_caches(m.caches, m.source(), zoom, middle);
    const int32_t bpp = m.caches.blocks_per_pixel;
    const int32_t centred =
        middle + (bpp > 0 ? 3 : 0) + static_cast<int32_t>((int64_t{753} * 4 * bpp) / 64);
    const int64_t p = tavlenor::first_view_column({r.block_seconds, r.block_count, bpp, centred});
    tavlenor::hold_view_columns(m.caches, m.source(), p, p + tavlenor::kVisibleViewColumns - 1);
    benchmark::DoNotOptimize(m.caches.view_f0_y.data());
  }
  report(state, m.caches, zoom);
}
BENCHMARK(BM_ZoomStepTwoHours)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
