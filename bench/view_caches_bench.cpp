// Rebuilding the view caches, as after every zoom step and track edit: a three-minute 44.1 kHz
// 16-bit mono recording at its lowest and highest zoom, and a two-hour one at every zoom level
// (the step into a level: the caches built for the view in the middle of the recording, then
// the window moved to the view the zoom centres on).
//   columns:   the columns of the level
//   held_kB:   the memory the columns held take at that level

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "synthetic_document.h"
#include "ui/view_cache.h"

namespace {

using tavlenor::VoiceDocument;

// A recording with its analysis, and the view cache built from them.
struct Measured : tavlenor::bench::SyntheticDocument {
  tavlenor::ui::ViewCache cache;
};

// The documents, made once per length.
Measured& recording(int seconds) {
  static std::map<int, std::unique_ptr<Measured>> documents;
  auto& d = documents[seconds];
  if (!d) {
    d = std::make_unique<Measured>();
    tavlenor::bench::fill_synthetic_document(*d, seconds);
    d->cache.refresh_f0_axis(d->document.content.analysis);
  }
  return *d;
}

void report(benchmark::State& state, const tavlenor::ui::ViewCache& c, int32_t zoom) {
  state.counters["zoom"] = zoom;
  state.counters["columns"] = c.view_columns();
  state.counters["held_kB"] =
      static_cast<double>((c.held_end() - c.held_first()) * sizeof(tavlenor::ui::ColumnValues)) /
      1024;
}

void BM_BuildViewCaches(benchmark::State& state) {
  Measured& m = recording(180);
  const int32_t zoom =
      state.range(0) < 0 ? m.document.recording.max_zoom : static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    m.cache.scroll_to(0);
    m.cache.zoom_to(zoom, m.source());
    benchmark::DoNotOptimize(&m.cache.column(0));
  }
  report(state, m.cache, zoom);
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
    m.cache.scroll_to(middle);
    m.cache.zoom_to(zoom, m.source());
    const int32_t bpp = m.cache.blocks_per_pixel();
    const int32_t centred =
        middle + (bpp > 0 ? 3 : 0) + static_cast<int32_t>((int64_t{753} * 4 * bpp) / 64);
    m.cache.scroll_to(centred);
    const int64_t p = m.cache.first_visible_column(r);
    m.cache.hold(m.source(), p, p + tavlenor::ui::kSmallestGeometry.visible_columns() - 1);
    benchmark::DoNotOptimize(&m.cache.column(p));
  }
  report(state, m.cache, zoom);
}
BENCHMARK(BM_ZoomStepTwoHours)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
