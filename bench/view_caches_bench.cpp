// Rebuilding the view caches, as after every zoom step and track edit, for a three-minute
// 44.1 kHz 16-bit mono recording.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/document.h"
#include "core/view_caches.h"
#include "core/wave.h"

namespace {

using tavlenor::VoiceDocument;

std::unique_ptr<VoiceDocument> three_minute_document() {
  auto d = std::make_unique<VoiceDocument>();
  const int32_t data_size = 180 * 88200;
  const tavlenor::EnvelopeGeometry g = tavlenor::envelope_geometry(data_size, 88200, 2);
  d->recording.block_count = g.block_count;
  d->recording.block_seconds = g.block_seconds;
  d->recording.max_zoom = g.max_zoom;
  d->recording.envelope_high.resize(static_cast<size_t>(g.block_count));
  d->recording.envelope_low.resize(static_cast<size_t>(g.block_count));
  for (int32_t j = 0; j < g.block_count; ++j) {
    const auto swing = static_cast<int>(64 * std::fabs(std::sin(j * 0.0007)));
    d->recording.envelope_high[static_cast<size_t>(j)] = static_cast<uint8_t>(65 - swing);
    d->recording.envelope_low[static_cast<size_t>(j)] = static_cast<uint8_t>(65 + swing);
  }
  const int frames = 17998;
  d->content.analysis.frame_count = frames;
  d->content.analysis.frame_period = 0.01f;
  d->content.analysis.f0_track.resize(frames);
  d->content.analysis.volume_track.resize(frames);
  for (int m = 0; m < frames; ++m) {
    d->content.analysis.f0_track[static_cast<size_t>(m)] = m % 50 < 10 ? 0.0f : 200.0f + 50.0f * std::sin(m * 0.01f);
    d->content.analysis.volume_track[static_cast<size_t>(m)] = static_cast<int8_t>(m % 73);
  }
  return d;
}

void BM_BuildViewCaches(benchmark::State& state) {
  auto d = three_minute_document();
  const tavlenor::F0Axis axis = tavlenor::build_f0_axis(d->content.analysis);
  const int32_t zoom =
      state.range(0) < 0 ? d->recording.max_zoom : static_cast<int32_t>(state.range(0));
  tavlenor::ViewCaches caches;
  for (auto _ : state) {
    tavlenor::build_view_caches(caches, d->recording, d->content.analysis, axis, zoom);
    benchmark::DoNotOptimize(caches.view_f0_y.data());
  }
  state.counters["zoom"] = zoom;
  state.counters["columns"] = caches.view_columns;
}
// -1 stands for the recording's highest zoom level.
BENCHMARK(BM_BuildViewCaches)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
