// Rebuilding the view caches, as after every zoom step and track edit: a three-minute 44.1 kHz
// 16-bit mono recording at its lowest and highest zoom, and a two-hour one at every zoom level
// (the step into a level: the caches built for the view in the middle of the recording, then
// the window moved to the view the zoom centres on).
//   columns:   the columns of the level
//   held_kB:   the memory the four caches hold at that level

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

#include "core/document.h"
#include "core/view_caches.h"
#include "core/wave.h"

namespace {

using tavlenor::VoiceDocument;

std::unique_ptr<VoiceDocument> document_of(int seconds) {
  auto d = std::make_unique<VoiceDocument>();
  const int32_t data_size = seconds * 88200;
  const tavlenor::EnvelopeGeometry g = tavlenor::envelope_geometry(data_size, 88200, 2);
  d->block_count = g.block_count;
  d->block_seconds = g.block_seconds;
  d->max_zoom = g.max_zoom;
  d->envelope_high.resize(static_cast<size_t>(g.block_count));
  d->envelope_low.resize(static_cast<size_t>(g.block_count));
  for (int32_t j = 0; j < g.block_count; ++j) {
    const auto swing = static_cast<int>(64 * std::fabs(std::sin(j * 0.0007)));
    d->envelope_high[static_cast<size_t>(j)] = static_cast<uint8_t>(65 - swing);
    d->envelope_low[static_cast<size_t>(j)] = static_cast<uint8_t>(65 + swing);
  }
  const int frames = seconds * 100 - 2;
  d->tracker = std::make_unique<tavlenor::pitch::PitchTracker>();
  d->tracker->output.frame_count = frames;
  d->f0_track.resize(frames);
  d->volume_track.resize(frames);
  for (int m = 0; m < frames; ++m) {
    d->f0_track[static_cast<size_t>(m)] = m % 50 < 10 ? 0.0f : 200.0f + 50.0f * std::sin(m * 0.01f);
    d->volume_track[static_cast<size_t>(m)] = static_cast<int8_t>(m % 73);
  }
  tavlenor::build_f0_axis(*d);
  return d;
}

// The documents, made once per length.
VoiceDocument& recording(int seconds) {
  static std::map<int, std::unique_ptr<VoiceDocument>> documents;
  auto& d = documents[seconds];
  if (!d) d = document_of(seconds);
  return *d;
}

void report(benchmark::State& state, const VoiceDocument& d) {
  state.counters["zoom"] = d.zoom;
  state.counters["columns"] = d.view_columns;
  state.counters["held_kB"] =
      static_cast<double>(d.view_high.size() * 7) / 1024;  // 1 + 1 + 4 + 1 bytes per column
}

void BM_BuildViewCaches(benchmark::State& state) {
  VoiceDocument& d = recording(180);
  d.scroll_pos = 0;
  d.zoom = state.range(0) < 0 ? d.max_zoom : static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    tavlenor::build_view_caches(d);
    benchmark::DoNotOptimize(d.view_f0_y.data());
  }
  report(state, d);
}
// -1 stands for the recording's highest zoom level.
BENCHMARK(BM_BuildViewCaches)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_ZoomStepTwoHours(benchmark::State& state) {
  VoiceDocument& d = recording(7200);
  d.zoom = static_cast<int32_t>(state.range(0));
  if (d.zoom > d.max_zoom) {
    state.SkipWithError("deeper than the recording's highest zoom");
    return;
  }
  // Scroll units of 64 blocks: the middle of the recording, and the view a zoom centres on a
  // selection a little later.
  const int32_t middle = d.block_count / 64 / 2;
  const int32_t centred = middle + (d.blocks_per_pixel > 0 ? 3 : 0);
  for (auto _ : state) {
    d.scroll_pos = middle;
    tavlenor::build_view_caches(d);
    d.scroll_pos = centred + static_cast<int32_t>((int64_t{753} * 4 * d.blocks_per_pixel) / 64);
    const int64_t p = tavlenor::first_view_column(d);
    tavlenor::hold_view_columns(d, p, p + tavlenor::kVisibleViewColumns - 1);
    benchmark::DoNotOptimize(d.view_f0_y.data());
  }
  report(state, d);
}
BENCHMARK(BM_ZoomStepTwoHours)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
