#include "ui/view_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/analysis.h"
#include "support/built_document.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor::ui {
namespace {

constexpr int32_t kVisibleColumns = kSmallestGeometry.visible_columns();

using testing::document_with_tracks;

// Every column the cache holds, in order.
std::vector<ColumnValues> held_columns(const ViewCache& c) {
  std::vector<ColumnValues> columns;
  for (int64_t v = c.held_first(); v < c.held_end(); ++v) columns.push_back(c.column(v));
  return columns;
}

ViewSource source_of(const VoiceDocument& d) { return {d.recording, d.content.analysis}; }

// The cache of one document at `zoom` and `scroll_pos`, built with `limits`.
ViewCache built(const VoiceDocument& d, int32_t zoom, int32_t scroll_pos,
                const ViewCacheLimits& limits = {}) {
  ViewCache c;
  c.refresh_f0_axis(d.content.analysis);
  c.scroll_to(scroll_pos);
  c.zoom_to(zoom, source_of(d), limits);
  return c;
}

TEST(F0Axis, RangeInWholeHundredsAroundTheVoicedFrames) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 10, 1000, 0.0004f);
  F0Axis axis;
  d->content.analysis.f0_track = {0, 150, 420, 0, 300, 0, 0, 151, 0, 0};
  axis = build_f0_axis(d->content.analysis);
  EXPECT_EQ(axis.f0_axis_bottom, 100);
  EXPECT_EQ(axis.f0_axis_top, 500);

  d->content.analysis.f0_track.assign(10, 0.0f);
  axis = build_f0_axis(d->content.analysis);
  EXPECT_EQ(axis.f0_axis_bottom, 1000);  // no voiced frame: an inverted range
  EXPECT_EQ(axis.f0_axis_top, 100);
}

TEST(F0Axis, ReadsOnlyTheDocumentsFrames) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 3, 1000, 0.0004f);
  F0Axis axis;
  d->content.analysis.f0_track = {250, 260, 270, 990};  // one value beyond the frame count
  axis = build_f0_axis(d->content.analysis);
  EXPECT_EQ(axis.f0_axis_bottom, 200);
  EXPECT_EQ(axis.f0_axis_top, 300);
}

TEST(ViewCache, AnOpenedToneDrawsItsCurveInTheRangeAroundIt) {
  testing::TempDir dir;
  testing::FakePorts fakes;
  const std::string tone = dir.write(
      "tone.wav", testing::wave_bytes({}, testing::pcm16_frames(88200, 1, [](int f, int) {
                                        return static_cast<int16_t>(
                                            12000 * std::sin(2 * 3.14159265 * 220 * f / 44100.0));
                                      })));
  auto d = fakes.started_document();
  ASSERT_TRUE(open_wave(*d, tone.c_str()));
  const ViewCache c = built(*d, 0, 0);
  EXPECT_EQ(c.f0_axis().f0_axis_bottom, 200);
  EXPECT_EQ(c.f0_axis().f0_axis_top, 300);
  EXPECT_EQ(c.view_columns(), 755);
  EXPECT_LT(c.column(300).f0_row, 102);  // the curve is drawn
}

TEST(ViewCache, ColumnsBeyondTheRecordingKeepTheFillValues) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 100, 2000, 0.0005f);
  F0Axis axis;
  ViewCache c;
  int32_t zoom = 0;  // 1 s of audio
  d->content.analysis.f0_track.assign(100, 200.0f);
  d->content.analysis.volume_track.assign(100, 72);
  d->recording.envelope_high.assign(2000, 10);
  d->recording.envelope_low.assign(2000, 120);
  axis = build_f0_axis(d->content.analysis);  // 200..300
  c.set_f0_axis(axis);
  c.zoom_to(zoom, {d->recording, d->content.analysis});
  EXPECT_EQ(c.view_columns(), 755);
  EXPECT_EQ(c.held_first(), 0);
  EXPECT_EQ(c.held_end(), 755);
  EXPECT_EQ(c.column(0).high, 10);
  EXPECT_EQ(c.column(0).low, 120);
  EXPECT_EQ(c.column(0).f0_row, 102);          // 200 Hz sits on the bottom of 200..300
  EXPECT_EQ(c.column(0).volume_row, 90 - 65);  // a volume of 72 gives row 25
  // 2000 blocks fill columns 0..666 (3 blocks each); 1 s of frames ends in the same column.
  for (int i : {667, 700, 754}) {
    EXPECT_EQ(c.column(i).high, kEnvelopeFill) << i;
    EXPECT_EQ(c.column(i).low, kEnvelopeFill) << i;
    EXPECT_EQ(c.column(i).f0_row, kF0RowFill) << i;
    EXPECT_EQ(c.column(i).volume_row, kVolumeRowFill) << i;
  }
  EXPECT_EQ(c.column(666).high, 10);
}

TEST(ViewCache, BlocksPerPixelHalvesWithEveryZoomStep) {
  struct Case {
    int blocks;
    int zoom;
    int blocks_per_pixel;
  };
  for (const Case& c : {Case{24501, 0, 33}, Case{24501, 1, 17}, Case{24501, 5, 2}, Case{2000, 0, 3},
                        Case{2000, 1, 2}, Case{2000, 3, 1}, Case{753, 0, 1}}) {
    testing::FakePorts fakes;
    auto d = document_with_tracks(fakes, 10, c.blocks, 0.0004f);
    const F0Axis axis;
    ViewCache caches;
    caches.set_f0_axis(axis);
    caches.zoom_to(c.zoom, {d->recording, d->content.analysis});
    EXPECT_EQ(caches.blocks_per_pixel(), c.blocks_per_pixel)
        << c.blocks << " blocks, zoom " << c.zoom;
    EXPECT_EQ(caches.view_columns(), 755 << c.zoom);
    EXPECT_EQ(caches.held_end(), 755 << c.zoom);
  }
}

TEST(ViewCache, EnvelopeColumnsTakeTheExtremesOfTheirBlocksAndTheZeroLine) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 10, 2000, 0.0005f);
  F0Axis axis;
  ViewCache c;
  int32_t zoom = 0;  // 3 blocks per column
  d->recording.envelope_high[0] = 40;
  d->recording.envelope_high[1] = 20;
  d->recording.envelope_high[2] = 50;
  d->recording.envelope_low[3] = 100;  // column 1: only a negative half-wave
  c.set_f0_axis(axis);
  c.zoom_to(zoom, {d->recording, d->content.analysis});
  EXPECT_EQ(c.column(0).high, 20);
  EXPECT_EQ(c.column(0).low, 65);
  EXPECT_EQ(c.column(1).high, 65);
  EXPECT_EQ(c.column(1).low, 100);
}

TEST(ViewCache, WideColumnsAverageVoicedF0AndAllVolumes) {
  testing::FakePorts fakes;
  // 5 blocks of 8.02 ms per column: 0.0401 s, so 4 frames each.
  auto d = document_with_tracks(fakes, 8, 754 * 4, 0.00802f);
  F0Axis axis;
  ViewCache c;
  int32_t zoom = 0;
  d->content.analysis.f0_track = {200, 0, 400, 0, 0, 0, 0, 0};
  d->content.analysis.volume_track = {0, 30, 60, 30, 72, 72, 72, 72};
  axis = build_f0_axis(d->content.analysis);  // 200..500
  c.set_f0_axis(axis);
  c.zoom_to(zoom, {d->recording, d->content.analysis});
  ASSERT_EQ(c.blocks_per_pixel(), 5);
  // Column 0: F0 300 (the two voiced frames), volume 30.
  EXPECT_EQ(c.column(0).f0_row, 102 - static_cast<int>(102.0f / 300 * 100.0f));
  EXPECT_EQ(c.column(0).volume_row, 90 - static_cast<int>(30.0f * 0.91f));
  // Column 1: unvoiced throughout, so below the panel; volume 72 gives row 25.
  EXPECT_EQ(c.column(1).f0_row, 102 - static_cast<int>(102.0f / 300 * -200.0f));
  EXPECT_GT(c.column(1).f0_row, 101);
  EXPECT_EQ(c.column(1).volume_row, 25);
  EXPECT_EQ(c.column(2).f0_row, kF0RowFill);  // past the last frame
}

TEST(ViewCache, NarrowColumnsRepeatTheirFrameAndUnvoicedColumnsFallBelowThePanel) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 4, 400, 0.0001f);
  F0Axis axis;
  ViewCache c;
  int32_t zoom = 0;  // 0.04 s, columns of 0.1 ms
  d->content.analysis.f0_track = {0, 250, 250, 250};
  d->content.analysis.volume_track = {0, 10, 20, 30};
  axis = build_f0_axis(d->content.analysis);  // 200..300
  c.set_f0_axis(axis);
  c.zoom_to(zoom, {d->recording, d->content.analysis});
  EXPECT_EQ(c.column(0).f0_row, 102 - static_cast<int>(102.0f / 100 * -200.0f));  // unvoiced: below
  EXPECT_EQ(c.column(0).volume_row, 90);
  for (int i = 1; i < 100; ++i) {  // the same frame again and again
    EXPECT_EQ(c.column(i).f0_row, c.column(0).f0_row) << i;
    EXPECT_EQ(c.column(i).volume_row, 90) << i;
  }
  const int second_frame_column = 100;  // 0.01 s / 0.0001 s
  EXPECT_EQ(c.column(second_frame_column).volume_row, 90 - 9);
  EXPECT_EQ(c.column(second_frame_column).f0_row, 102 - 51);
  EXPECT_EQ(c.column(second_frame_column + 99).f0_row, 102 - 51);
  EXPECT_EQ(c.column(400).f0_row, kF0RowFill);  // the fifth frame does not exist
}

TEST(ViewCache, WithoutVoicedFramesEveryF0RowFallsOutsideThePanel) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 100, 2000, 0.0005f);
  F0Axis axis;
  ViewCache c;
  int32_t zoom = 0;
  axis = build_f0_axis(d->content.analysis);  // 1000 and 100
  c.set_f0_axis(axis);
  c.zoom_to(zoom, {d->recording, d->content.analysis});
  // All on the row just below the panel, where unvoiced frames always lie: none above it, which
  // drew a red line up the first column from the pen's start below the panel.
  for (int i = 0; i < c.view_columns(); ++i) {
    EXPECT_EQ(c.column(i).f0_row, 102) << "column " << i;
  }
}

TEST(ViewCache, StayInsideTracksShorterThanTheFrameCount) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 50, 754, 0.01f);
  F0Axis axis;
  ViewCache c;
  int32_t zoom = 0;
  d->content.analysis.frame_count = 80;  // a count the tracks do not cover
  testing::default_limits(d->content.analysis);
  axis = build_f0_axis(d->content.analysis);
  c.set_f0_axis(axis);
  c.zoom_to(zoom, {d->recording, d->content.analysis});
  EXPECT_EQ(c.column(60).f0_row, kF0RowFill);
}

// At 22.05 kHz a frame is 220 samples: the F0 curve rises in the column where the waveform's
// note begins, not 0.54 s later as on a 10 ms grid.
TEST(ViewCache, TheTracksFollowTheWaveformAt22050Hz) {
  testing::FakePorts fakes;
  constexpr int kFrames = 24150;
  auto d = document_with_tracks(fakes, kFrames, 48200, 0.005f);  // 241 s, 0.32 s a column
  d->recording.signal.sample_rate = 22050;
  constexpr int kOnsetFrame = 23900;  // 23900 x 220 / 22050 s = 238.46 s
  for (int f = kOnsetFrame; f < kFrames; ++f) d->content.analysis.f0_track[f] = 440.0f;
  const int onset_block = static_cast<int>(kOnsetFrame * 220.0 / 22050 / 0.005);  // 47692
  for (int j = onset_block; j < 48200; ++j) d->recording.envelope_high[j] = 10;
  const F0Axis axis = build_f0_axis(d->content.analysis);
  ViewCache c;
  c.set_f0_axis(axis);
  c.zoom_to(0, {d->recording, d->content.analysis});
  ASSERT_EQ(c.blocks_per_pixel(), 64);
  const int onset_column = onset_block / 64;  // 745
  EXPECT_EQ(c.column(onset_column).high, 10);
  EXPECT_EQ(c.column(onset_column - 1).high, 65);
  EXPECT_EQ(c.column(onset_column).f0_row, 62);       // 440 Hz on the 400..500 axis
  EXPECT_GT(c.column(onset_column - 1).f0_row, 102);  // unvoiced: below the panel
}

// Where the step is exact the columns read the frames they always did.
TEST(ViewCache, ExactStepRatesReadTheFramesOfTheTenMillisecondGrid) {
  testing::FakePorts fakes;
  auto grid = document_with_tracks(fakes, 3000, 7000, 0.00390625f);
  for (int f = 0; f < 3000; ++f) {
    grid->content.analysis.f0_track[f] = static_cast<float>(100 + f % 337);
    grid->content.analysis.volume_track[f] = static_cast<int8_t>(f % 73);
  }
  for (int zoom : {0, 3}) {
    ViewCache grid_caches;
    grid_caches.set_f0_axis(build_f0_axis(grid->content.analysis));
    grid_caches.zoom_to(zoom, {grid->recording, grid->content.analysis});
    for (int32_t rate : {8000, 16000, 44100, 48000, 96000}) {
      auto d = document_with_tracks(fakes, 3000, 7000, 0.00390625f);
      d->content.analysis.f0_track = grid->content.analysis.f0_track;
      d->content.analysis.volume_track = grid->content.analysis.volume_track;
      d->recording.signal.sample_rate = rate;
      ViewCache c;
      c.set_f0_axis(build_f0_axis(d->content.analysis));
      c.zoom_to(zoom, {d->recording, d->content.analysis});
      EXPECT_TRUE(held_columns(c) == held_columns(grid_caches)) << rate << " zoom " << zoom;
    }
  }
}

// A recording of 6 s with envelopes and tracks that change from column to column at every zoom,
// unvoiced stretches included.
std::unique_ptr<VoiceDocument> varied_document(testing::FakePorts& fakes, int max_zoom) {
  const int blocks = (754 << max_zoom) + 123;
  auto d = testing::document_with_tracks(fakes, 600, blocks, 6.0f / static_cast<float>(blocks));
  d->recording.max_zoom = max_zoom;
  for (int j = 0; j < blocks; ++j) {
    const int swing = static_cast<int>((int64_t{j} * 7919) % 61 + (j / 97) % 4);
    d->recording.envelope_high[static_cast<size_t>(j)] = static_cast<uint8_t>(65 - swing);
    d->recording.envelope_low[static_cast<size_t>(j)] =
        static_cast<uint8_t>(65 + (int64_t{j} * 104729) % 63);
  }
  for (int m = 0; m < 600; ++m) {
    d->content.analysis.f0_track[static_cast<size_t>(m)] =
        m % 37 < 6 ? 0.0f : 150.0f + static_cast<float>((m * 31) % 290);
    d->content.analysis.volume_track[static_cast<size_t>(m)] = static_cast<int8_t>((m * 13) % 73);
  }
  return d;
}

// Every column the cache holds equals the whole build's, the held range lies within the zoom's
// columns, and the visible ones are held.
void expect_window_matches(const ViewCache& c, const std::vector<ColumnValues>& whole,
                           int64_t first_visible) {
  ASSERT_GE(c.held_first(), 0);
  ASSERT_LE(c.held_first(), c.held_end());
  ASSERT_LE(c.held_end(), c.view_columns());
  const int64_t from = std::max<int64_t>(first_visible, 0);
  const int64_t to = std::min<int64_t>(first_visible + kVisibleColumns, c.view_columns());
  if (from < to) {
    EXPECT_LE(c.held_first(), from);
    EXPECT_GE(c.held_end(), to);
  }
  for (int64_t v = c.held_first(); v < c.held_end(); ++v) {
    ASSERT_TRUE(c.column(v) == whole[static_cast<size_t>(v)]) << "column " << v;
  }
}

TEST(ViewCache, WindowsAroundTheViewEqualTheWholeBuildAtEveryZoomAndEdge) {
  testing::FakePorts fakes;
  const int max_zoom = 7;
  auto d = varied_document(fakes, max_zoom);
  for (int zoom = 0; zoom <= max_zoom; ++zoom) {
    const ViewCache whole_cache = built(*d, zoom, 0, {.whole_columns = INT64_MAX});
    ASSERT_EQ(whole_cache.held_first(), 0);
    ASSERT_EQ(whole_cache.held_end(), whole_cache.view_columns());
    const std::vector<ColumnValues> whole = held_columns(whole_cache);
    // Scroll positions (64 blocks each) before the start, at the start, around the end of the
    // recording and past it, at this zoom's column width.
    const int64_t columns_per_unit = std::max<int64_t>(64 / whole_cache.blocks_per_pixel(), 1);
    const int32_t end_unit = d->recording.block_count / 64;
    const int32_t view_units = static_cast<int32_t>(753 / columns_per_unit);
    std::vector<int32_t> positions = {-30, -1, 0, 1, 2, 7, end_unit / 2};
    for (int32_t u : {end_unit - view_units - 1, end_unit - view_units, end_unit - 1, end_unit,
                      end_unit + 1, end_unit + 40}) {
      positions.push_back(u);
    }
    for (const ViewCacheLimits limits :
         {ViewCacheLimits{0, 0}, ViewCacheLimits{0, 5}, ViewCacheLimits{0, 2 * 753}}) {
      SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " margin " << limits.margin);
      for (const int32_t pos : positions) {
        const ViewCache c = built(*d, zoom, pos, limits);
        EXPECT_EQ(c.view_columns(), 755 << zoom);
        expect_window_matches(c, whole, c.first_visible_column(d->recording));
      }
      // Scrolling through the positions moves the window wherever the view leaves it.
      ViewCache c = built(*d, zoom, positions.front(), limits);
      for (const int32_t pos : positions) {
        c.scroll_to(pos);
        const int64_t p = c.first_visible_column(d->recording);
        c.hold(source_of(*d), p, p + kVisibleColumns - 1, limits);
        expect_window_matches(c, whole, p);
      }
    }
  }
}

TEST(ViewCache, LongRecordingsKeepOnlyAWindowAtDeepZooms) {
  testing::FakePorts fakes;
  auto d = varied_document(fakes, 7);
  ViewCache c = built(*d, 5, 0);  // 32 screens: built whole
  EXPECT_EQ(c.held_end() - c.held_first(), 755 << 5);
  c.scroll_to(1000);
  c.zoom_to(7, source_of(*d));
  EXPECT_EQ(c.view_columns(), 755 << 7);
  EXPECT_EQ(c.held_end() - c.held_first(), 5 * 753);
  const int64_t p = c.first_visible_column(d->recording);
  EXPECT_EQ(c.held_first(), p - 2 * 753);
  // Within the window nothing moves; beyond it the window follows.
  c.hold(source_of(*d), p + 753, p + 2 * 753);
  EXPECT_EQ(c.held_first(), p - 2 * 753);
  c.hold(source_of(*d), p + 3 * 753, p + 4 * 753 - 1);
  EXPECT_EQ(c.held_first(), p + 753);
  // A column outside the held range reads as the fill values.
  EXPECT_TRUE(c.column(p - 2 * 753) == ColumnValues{});
}

}  // namespace
}  // namespace tavlenor::ui
