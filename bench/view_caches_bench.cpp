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

// A recording with its analysis, and the F0 axis the shell would build for it.
struct Measured {
  VoiceDocument document;
  tavlenor::F0Axis axis;
  tavlenor::ViewCaches caches;
  tavlenor::ViewSource source() const {
    return {document.recording, document.content.analysis, axis};
  }
};

std::unique_ptr<Measured> document_of(int seconds) {
  auto m = std::make_unique<Measured>();
  tavlenor::Recording& r = m->document.recording;
  const int32_t data_size = seconds * 88200;
  const tavlenor::EnvelopeGeometry g = tavlenor::envelope_geometry(data_size, 88200, 2);
  r.block_count = g.block_count;
  r.block_seconds = g.block_seconds;
  r.max_zoom = g.max_zoom;
  r.envelope_high.resize(static_cast<size_t>(g.block_count));
  r.envelope_low.resize(static_cast<size_t>(g.block_count));
  for (int32_t j = 0; j < g.block_count; ++j) {
    const auto swing = static_cast<int>(64 * std::fabs(std::sin(j * 0.0007)));
    r.envelope_high[static_cast<size_t>(j)] = static_cast<uint8_t>(65 - swing);
    r.envelope_low[static_cast<size_t>(j)] = static_cast<uint8_t>(65 + swing);
  }
  tavlenor::Analysis& a = m->document.content.analysis;
  const int frames = seconds * 100 - 2;
  a.frame_count = frames;
  a.frame_period = 0.01f;
  a.f0_track.resize(frames);
  a.volume_track.resize(frames);
  for (int f = 0; f < frames; ++f) {
    a.f0_track[static_cast<size_t>(f)] = f % 50 < 10 ? 0.0f : 200.0f + 50.0f * std::sin(f * 0.01f);
    a.volume_track[static_cast<size_t>(f)] = static_cast<int8_t>(f % 73);
  }
  m->axis = tavlenor::build_f0_axis(a);
  return m;
}

// The documents, made once per length.
Measured& recording(int seconds) {
  static std::map<int, std::unique_ptr<Measured>> documents;
  auto& d = documents[seconds];
  if (!d) d = document_of(seconds);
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
