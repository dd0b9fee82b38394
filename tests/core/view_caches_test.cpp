/*
 * Checks how the F0 axis range and the per-column drawing caches follow from a document's
 * envelopes and analysis tracks. A typical test builds a document, overwrites the blocks or frames
 * it cares about, derives the axis and then builds the caches, in that order, because the F0 rows
 * are scaled by the axis handed in. The first cache tests pin single columns to numbers worked out
 * by hand. The last ones build the same document whole and require a window of columns around the
 * view to agree with it, wherever the view is scrolled.
 */
#include "core/view_caches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "built_document.h"

namespace tavlenor {
namespace {

using testing::document_with_tracks;

// Zeros are unvoiced frames and have to be skipped, or the bottom would be 0. The lowest voiced
// value, 150, goes down to 100 and the highest, 420, goes up to 500.
TEST(F0Axis, RangeInWholeHundredsAroundTheVoicedFrames) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 10, 1000, 0.0004f);
  F0Axis axis;
  d->content.analysis.f0_track = {0, 150, 420, 0, 300, 0, 0, 151, 0, 0};
  axis = build_f0_axis(d->content.analysis);
  EXPECT_EQ(axis.f0_axis_bottom, 100);
  EXPECT_EQ(axis.f0_axis_top, 500);

  // With nothing voiced, top minus bottom is -900 rather than 0, so scaling by the range does not
  // divide by zero.
  d->content.analysis.f0_track.assign(10, 0.0f);
  axis = build_f0_axis(d->content.analysis);
  EXPECT_EQ(axis.f0_axis_bottom, 1000);  // no voiced frame: an inverted range
  EXPECT_EQ(axis.f0_axis_top, 100);
}

TEST(F0Axis, ReadsOnlyTheDocumentsFrames) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 3, 1000, 0.0004f);
  F0Axis axis;
  // Reading the fourth value would lift the top to 1000, so the expected 300 shows that the frame
  // count, not the vector's length, bounds the search.
  d->content.analysis.f0_track = {250, 260, 270, 990};  // one value beyond the frame count
  axis = build_f0_axis(d->content.analysis);
  EXPECT_EQ(axis.f0_axis_bottom, 200);
  EXPECT_EQ(axis.f0_axis_top, 300);
}

TEST(ViewCaches, ColumnsBeyondTheRecordingKeepTheFillValues) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 100, 2000, 0.0005f);
  F0Axis axis;
  ViewCaches c;
  int32_t zoom = 0;  // 1 s of audio
  d->content.analysis.f0_track.assign(100, 200.0f);
  d->content.analysis.volume_track.assign(100, 72);
  d->recording.envelope_high.assign(2000, 10);
  d->recording.envelope_low.assign(2000, 120);
  // A highest value that is already a whole hundred still gets the next hundred as its top. A flat
  // 200 Hz track therefore has a range of 100, not 0.
  axis = build_f0_axis(d->content.analysis);  // 200..300
  build_view_caches(c, {d->recording, d->content.analysis, axis}, zoom, 0);
  EXPECT_EQ(c.view_columns, 755);
  ASSERT_EQ(c.view_high.size(), 755u);
  ASSERT_EQ(c.view_low.size(), 755u);
  ASSERT_EQ(c.view_f0_y.size(), 755u);
  ASSERT_EQ(c.view_volume_y.size(), 755u);
  EXPECT_EQ(c.view_high[0], 10);
  EXPECT_EQ(c.view_low[0], 120);
  EXPECT_EQ(c.view_f0_y[0], 102);          // 200 Hz sits on the bottom of 200..300
  // 72 x 0.91 = 65.52, cut to 65 and subtracted from row 90. Larger rows lie lower in the panel.
  EXPECT_EQ(c.view_volume_y[0], 90 - 65);  // a volume of 72 gives row 25
  // 2000 blocks fill columns 0..666 (3 blocks each); 1 s of frames ends in the same column.
  for (int i : {667, 700, 754}) {
    EXPECT_EQ(c.view_high[i], kEnvelopeFill) << i;
    EXPECT_EQ(c.view_low[i], kEnvelopeFill) << i;
    EXPECT_EQ(c.view_f0_y[i], kF0RowFill) << i;
    EXPECT_EQ(c.view_volume_y[i], kVolumeRowFill) << i;
  }
  // Blocks 1998 and 1999 are all that is left for column 666. A column that is only partly covered
  // still shows its blocks and not the fill value.
  EXPECT_EQ(c.view_high[666], 10);
}

TEST(ViewCaches, BlocksPerPixelHalvesWithEveryZoomStep) {
  struct Case {
    int blocks;
    int zoom;
    int blocks_per_pixel;
  };
  // The expected widths equal blocks / (754 << zoom), rounded down, plus one: 24501 / 754 = 32
  // gives 33, and 24501 / 24128 = 1 gives 2 at zoom 5. The plus one keeps a short recording at one
  // block or more: 753 / 754 = 0 gives 1.
  for (const Case& c : {Case{24501, 0, 33}, Case{24501, 1, 17}, Case{24501, 5, 2}, Case{2000, 0, 3},
                        Case{2000, 1, 2}, Case{2000, 3, 1}, Case{753, 0, 1}}) {
    testing::FakePorts fakes;
    auto d = document_with_tracks(fakes, 10, c.blocks, 0.0004f);
    // A default axis is enough here, since just widths and sizes are checked and no F0 row is.
    const F0Axis axis;
    ViewCaches caches;
    build_view_caches(caches, {d->recording, d->content.analysis, axis}, c.zoom, 0);
    EXPECT_EQ(caches.blocks_per_pixel, c.blocks_per_pixel)
        << c.blocks << " blocks, zoom " << c.zoom;
    EXPECT_EQ(caches.view_columns, 755 << c.zoom);
    EXPECT_EQ(caches.view_f0_y.size(), static_cast<size_t>(755 << c.zoom));
  }
}

// Envelope values are rows around a zero line at 65, with smaller values higher up. The high side
// of a column is thus the minimum of its blocks, min(40, 20, 50) = 20, and the low side the
// maximum. A side with no swing stays on 65.
TEST(ViewCaches, EnvelopeColumnsTakeTheExtremesOfTheirBlocksAndTheZeroLine) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 10, 2000, 0.0005f);
  F0Axis axis;
  ViewCaches c;
  int32_t zoom = 0;  // 3 blocks per column
  d->recording.envelope_high[0] = 40;
  d->recording.envelope_high[1] = 20;
  d->recording.envelope_high[2] = 50;
  d->recording.envelope_low[3] = 100;  // column 1: only a negative half-wave
  build_view_caches(c, {d->recording, d->content.analysis, axis}, zoom, 0);
  EXPECT_EQ(c.view_high[0], 20);
  EXPECT_EQ(c.view_low[0], 65);
  EXPECT_EQ(c.view_high[1], 65);
  EXPECT_EQ(c.view_low[1], 100);
}

// A column wider than a frame averages its frames. F0 leaves unvoiced frames out of the mean, (200
// + 400) / 2 = 300, while volume counts every frame, (0 + 30 + 60 + 30) / 4 = 30.
TEST(ViewCaches, WideColumnsAverageVoicedF0AndAllVolumes) {
  testing::FakePorts fakes;
  // 5 blocks of 8.02 ms per column: 0.0401 s, so 4 frames each.
  auto d = document_with_tracks(fakes, 8, 754 * 4, 0.00802f);
  F0Axis axis;
  ViewCaches c;
  int32_t zoom = 0;
  d->content.analysis.f0_track = {200, 0, 400, 0, 0, 0, 0, 0};
  d->content.analysis.volume_track = {0, 30, 60, 30, 72, 72, 72, 72};
  axis = build_f0_axis(d->content.analysis);  // 200..500
  build_view_caches(c, {d->recording, d->content.analysis, axis}, zoom, 0);
  ASSERT_EQ(c.blocks_per_pixel, 5);
  // Column 0: F0 300 (the two voiced frames), volume 30.
  EXPECT_EQ(c.view_f0_y[0], 102 - static_cast<int>(102.0f / 300 * 100.0f));
  EXPECT_EQ(c.view_volume_y[0], 90 - static_cast<int>(30.0f * 0.91f));
  // Column 1: unvoiced throughout, so below the panel; volume 72 gives row 25.
  EXPECT_EQ(c.view_f0_y[1], 102 - static_cast<int>(102.0f / 300 * -200.0f));
  EXPECT_GT(c.view_f0_y[1], 101);
  EXPECT_EQ(c.view_volume_y[1], 25);
  // Column 2 starts at 0.0802 s, just after the eight frames end at 0.08 s.
  EXPECT_EQ(c.view_f0_y[2], kF0RowFill);  // past the last frame
}

// With 400 blocks a column is one block, 0.1 ms, so a 10 ms frame covers 100 columns: frame 0
// fills columns 0 to 99 and frame 1 columns 100 to 199. An unvoiced frame enters the scaling as 0
// Hz, which lies 200 Hz under the axis bottom and ends near row 306, well below the panel.
TEST(ViewCaches, NarrowColumnsRepeatTheirFrameAndUnvoicedColumnsFallBelowThePanel) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 4, 400, 0.0001f);
  F0Axis axis;
  ViewCaches c;
  int32_t zoom = 0;  // 0.04 s, columns of 0.1 ms
  d->content.analysis.f0_track = {0, 250, 250, 250};
  d->content.analysis.volume_track = {0, 10, 20, 30};
  axis = build_f0_axis(d->content.analysis);  // 200..300
  build_view_caches(c, {d->recording, d->content.analysis, axis}, zoom, 0);
  EXPECT_EQ(c.view_f0_y[0], 102 - static_cast<int>(102.0f / 100 * -200.0f));  // unvoiced: below
  EXPECT_EQ(c.view_volume_y[0], 90);
  for (int i = 1; i < 100; ++i) {  // the same frame again and again
    EXPECT_EQ(c.view_f0_y[i], c.view_f0_y[0]) << i;
    EXPECT_EQ(c.view_volume_y[i], 90) << i;
  }
  const int second_frame_column = 100;  // 0.01 s / 0.0001 s
  EXPECT_EQ(c.view_volume_y[second_frame_column], 90 - 9);
  // 250 Hz is halfway up the 200..300 axis: 102 / 100 x 50 = 51 rows above the bottom.
  EXPECT_EQ(c.view_f0_y[second_frame_column], 102 - 51);
  EXPECT_EQ(c.view_f0_y[second_frame_column + 99], 102 - 51);
  EXPECT_EQ(c.view_f0_y[400], kF0RowFill);  // the fifth frame does not exist
}

// The inverted axis turns the sign of the scale, so 0 Hz comes out above the panel instead of
// below it: 102 / -900 x -1000 is about 113, and 102 - 113 = -11. Drawing code can then leave out
// such columns by a range check on the row.
TEST(ViewCaches, WithoutVoicedFramesEveryF0RowFallsOutsideThePanel) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 100, 2000, 0.0005f);
  F0Axis axis;
  ViewCaches c;
  int32_t zoom = 0;
  axis = build_f0_axis(d->content.analysis);  // 1000 and 100
  build_view_caches(c, {d->recording, d->content.analysis, axis}, zoom, 0);
  for (int i = 0; i < c.view_columns; ++i) {
    const int32_t row = c.view_f0_y[i];
    EXPECT_TRUE(row < 0 || row > 101) << "column " << i << " row " << row;
  }
  EXPECT_EQ(c.view_f0_y[0], 102 - static_cast<int>(102.0f / -900 * -1000.0f));
}

TEST(ViewCaches, StayInsideTracksShorterThanTheFrameCount) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 50, 754, 0.01f);
  F0Axis axis;
  ViewCaches c;
  int32_t zoom = 0;
  // 754 blocks make columns of 2 blocks, or 0.02 s. Columns 25 to 39 then stand for frames 50 to
  // 79, which the count promises but the 50-entry tracks do not have, so the build has to be
  // bounded by the track lengths too.
  d->content.analysis.frame_count = 80;  // a count the tracks do not cover
  testing::default_limits(d->content.analysis);
  axis = build_f0_axis(d->content.analysis);
  build_view_caches(c, {d->recording, d->content.analysis, axis}, zoom, 0);
  EXPECT_EQ(c.view_f0_y[60], kF0RowFill);
}

// At 22.05 kHz a frame is 220 samples: the F0 curve rises in the column where the waveform's
// note begins, not 0.54 s later as on a 10 ms grid.
TEST(ViewCaches, TheTracksFollowTheWaveformAt22050Hz) {
  testing::FakePorts fakes;
  constexpr int kFrames = 24150;
  auto d = document_with_tracks(fakes, kFrames, 48200, 0.005f);  // 241 s, 0.32 s a column
  d->recording.signal.sample_rate = 22050;
  // On a 10 ms grid this frame would start at 239.0 s, in column 746. The true 220-sample step
  // puts it in column 745, together with the envelope's rise.
  constexpr int kOnsetFrame = 23900;  // 23900 x 220 / 22050 s = 238.46 s
  for (int f = kOnsetFrame; f < kFrames; ++f) d->content.analysis.f0_track[f] = 440.0f;
  const int onset_block = static_cast<int>(kOnsetFrame * 220.0 / 22050 / 0.005);  // 47692
  for (int j = onset_block; j < 48200; ++j) d->recording.envelope_high[j] = 10;
  const F0Axis axis = build_f0_axis(d->content.analysis);
  ViewCaches c;
  build_view_caches(c, {d->recording, d->content.analysis, axis}, 0, 0);
  ASSERT_EQ(c.blocks_per_pixel, 64);
  const int onset_column = onset_block / 64;  // 745
  EXPECT_EQ(c.view_high[onset_column], 10);
  EXPECT_EQ(c.view_high[onset_column - 1], 65);
  // 102 / 100 x 40 = 40.8, cut to 40, gives row 62. The column also covers some unvoiced frames
  // before the onset, which do not lower its mean.
  EXPECT_EQ(c.view_f0_y[onset_column], 62);       // 440 Hz on the 400..500 axis
  EXPECT_GT(c.view_f0_y[onset_column - 1], 102);  // unvoiced: below the panel
}

// Where the step is exact the columns read the frames they always did.
TEST(ViewCaches, ExactStepRatesReadTheFramesOfTheTenMillisecondGrid) {
  testing::FakePorts fakes;
  auto grid = document_with_tracks(fakes, 3000, 7000, 0.00390625f);
  for (int f = 0; f < 3000; ++f) {
    // Neighbouring frames get different values, so reading even one frame too early or too late
    // changes a column. No value is 0, which keeps the whole F0 track voiced.
    grid->content.analysis.f0_track[f] = static_cast<float>(100 + f % 337);
    grid->content.analysis.volume_track[f] = static_cast<int8_t>(f % 73);
  }
  for (int zoom : {0, 3}) {
    ViewCaches grid_caches;
    build_view_caches(
        grid_caches,
        {grid->recording, grid->content.analysis, build_f0_axis(grid->content.analysis)}, zoom, 0);
    // In each of these rates 10 ms is a whole number of samples, for example 441 at 44100 Hz, so
    // no rounding of the frame step can shift the tracks.
    for (int32_t rate : {8000, 16000, 44100, 48000, 96000}) {
      auto d = document_with_tracks(fakes, 3000, 7000, 0.00390625f);
      d->content.analysis.f0_track = grid->content.analysis.f0_track;
      d->content.analysis.volume_track = grid->content.analysis.volume_track;
      d->recording.signal.sample_rate = rate;
      ViewCaches c;
      build_view_caches(c, {d->recording, d->content.analysis, build_f0_axis(d->content.analysis)},
                        zoom, 0);
      EXPECT_EQ(c.view_f0_y, grid_caches.view_f0_y) << rate << " zoom " << zoom;
      EXPECT_EQ(c.view_volume_y, grid_caches.view_volume_y) << rate << " zoom " << zoom;
    }
  }
}

// A recording of 6 s with envelopes and tracks that change from column to column at every zoom,
// unvoiced stretches included.
std::unique_ptr<VoiceDocument> varied_document(testing::FakePorts& fakes, int max_zoom) {
  // The extra 123 blocks keep the count from being an exact multiple of the column count at any
  // zoom.
  const int blocks = (754 << max_zoom) + 123;
  auto d = testing::document_with_tracks(fakes, 600, blocks, 6.0f / static_cast<float>(blocks));
  d->recording.max_zoom = max_zoom;
  for (int j = 0; j < blocks; ++j) {
    // The swing runs from 0 to 63, so the high side stays within 2..65 and the low side below
    // within 65..127. Both fit in a byte and never cross the zero line.
    const int swing = static_cast<int>((int64_t{j} * 7919) % 61 + (j / 97) % 4);
    d->recording.envelope_high[static_cast<size_t>(j)] = static_cast<uint8_t>(65 - swing);
    // The product needs 64 bits: at max_zoom 7, j reaches 96634 and the product passes ten
    // thousand million.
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

// The shell's side of the caches of one document: its axis, zoom and scroll position.
struct Views {
  explicit Views(const VoiceDocument& document)
      : d(document), axis(build_f0_axis(document.content.analysis)) {}
  ViewSource source() const { return {d.recording, d.content.analysis, axis}; }
  void build(const ViewCacheLimits& limits = {}) {
    build_view_caches(caches, source(), zoom, scroll_pos, limits);
  }
  // Uses the column width stored by the last build, so after a change of zoom build() has to run
  // before this gives a column of the new zoom.
  int64_t first_column() const {
    return first_view_column(
        {d.recording.block_seconds, d.recording.block_count, caches.blocks_per_pixel, scroll_pos});
  }
  void hold(int64_t first, int64_t last, const ViewCacheLimits& limits = {}) {
    hold_view_columns(caches, source(), first, last, limits);
  }

  const VoiceDocument& d;
  F0Axis axis;
  ViewCaches caches;
  int32_t zoom = 0;
  int32_t scroll_pos = 0;
};

struct Caches {
  std::vector<uint8_t> high, low;
  std::vector<int32_t> f0;
  std::vector<int8_t> volume;
};

// Builds with no limit on the column count and returns copies, because later builds write over the
// same caches. It uses EXPECT since ASSERT needs a function that returns void.
Caches whole_caches(Views& v) {
  v.build({.whole_columns = INT64_MAX});
  const ViewCaches& d = v.caches;
  EXPECT_EQ(d.view_first, 0);
  EXPECT_EQ(d.view_high.size(), static_cast<size_t>(d.view_columns));
  return {d.view_high, d.view_low, d.view_f0_y, d.view_volume_y};
}

// Every column the caches hold equals the whole build's, and the visible ones are held.
void expect_window_matches(const ViewCaches& d, const Caches& whole, int64_t first_visible) {
  const size_t held = d.view_high.size();
  ASSERT_EQ(d.view_low.size(), held);
  ASSERT_EQ(d.view_f0_y.size(), held);
  ASSERT_EQ(d.view_volume_y.size(), held);
  ASSERT_GE(d.view_first, 0);
  ASSERT_LE(d.view_first + static_cast<int64_t>(held), d.view_columns);
  const int64_t from = std::max<int64_t>(first_visible, 0);
  const int64_t to = std::min<int64_t>(first_visible + kVisibleViewColumns, d.view_columns);
  // When the view lies wholly before the start or past the end there is no visible column, and the
  // window may be anywhere.
  if (from < to) {
    EXPECT_LE(d.view_first, from);
    EXPECT_GE(d.view_first + static_cast<int64_t>(held), to);
  }
  for (size_t k = 0; k < held; ++k) {
    // Index k in the vectors stands for column view_first + k of the recording. Forgetting the
    // offset would compare the wrong columns as soon as the window leaves the start.
    const size_t v = static_cast<size_t>(d.view_first) + k;
    ASSERT_EQ(d.view_high[k], whole.high[v]) << "column " << v;
    ASSERT_EQ(d.view_low[k], whole.low[v]) << "column " << v;
    ASSERT_EQ(d.view_f0_y[k], whole.f0[v]) << "column " << v;
    ASSERT_EQ(d.view_volume_y[k], whole.volume[v]) << "column " << v;
  }
}

TEST(ViewCaches, WindowsAroundTheViewEqualTheWholeBuildAtEveryZoomAndEdge) {
  testing::FakePorts fakes;
  const int max_zoom = 7;
  auto d = varied_document(fakes, max_zoom);
  Views v(*d);
  for (int zoom = 0; zoom <= max_zoom; ++zoom) {
    v.zoom = zoom;
    v.scroll_pos = 0;
    const Caches whole = whole_caches(v);
    // Scroll positions (64 blocks each) before the start, at the start, around the end of the
    // recording and past it, at this zoom's column width.
    const int64_t columns_per_unit = std::max<int64_t>(64 / v.caches.blocks_per_pixel, 1);
    const int32_t end_unit = d->recording.block_count / 64;
    const int32_t view_units = static_cast<int32_t>(753 / columns_per_unit);
    std::vector<int32_t> positions = {-30, -1, 0, 1, 2, 7, end_unit / 2};
    // These positions put the right edge of the view about the recording's end, then its left
    // edge, then the whole view past it.
    for (int32_t u : {end_unit - view_units - 1, end_unit - view_units, end_unit - 1, end_unit,
                      end_unit + 1, end_unit + 40}) {
      positions.push_back(u);
    }
    for (const ViewCacheLimits limits :
         {ViewCacheLimits{0, 0}, ViewCacheLimits{0, 5}, ViewCacheLimits{0, 2 * 753}}) {
      SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " margin " << limits.margin);
      for (const int32_t pos : positions) {
        v.scroll_pos = pos;
        v.build(limits);
        EXPECT_EQ(v.caches.view_columns, 755 << zoom);
        expect_window_matches(v.caches, whole, v.first_column());
      }
      // Scrolling through the positions moves the window wherever the view leaves it.
      v.scroll_pos = positions.front();
      // One build is followed by hold calls alone, so each window depends on where the previous
      // one was left. Stale columns kept from an earlier window would show up here.
      v.build(limits);
      for (const int32_t pos : positions) {
        v.scroll_pos = pos;
        const int64_t p = v.first_column();
        v.hold(p, p + kVisibleViewColumns - 1, limits);
        expect_window_matches(v.caches, whole, p);
      }
    }
  }
}

TEST(ViewCaches, LongRecordingsKeepOnlyAWindowAtDeepZooms) {
  testing::FakePorts fakes;
  auto d = varied_document(fakes, 7);
  Views v(*d);
  v.zoom = 5;  // 32 screens: built whole
  v.build();
  EXPECT_EQ(v.caches.view_high.size(), static_cast<size_t>(755 << 5));
  v.zoom = 7;
  v.scroll_pos = 1000;
  v.build();
  EXPECT_EQ(v.caches.view_columns, 755 << 7);
  // One screen of 753 columns plus a margin of two screens on either side, out of 96640 columns in
  // the recording.
  EXPECT_EQ(v.caches.view_high.size(), 5u * 753);
  const int64_t p = v.first_column();
  EXPECT_EQ(v.caches.view_first, p - 2 * 753);
  // Within the window nothing moves; beyond it the window follows.
  v.hold(p + 753, p + 2 * 753);
  EXPECT_EQ(v.caches.view_first, p - 2 * 753);
  // The window ends at column p + 2258, so this range begins one column past it. The new window
  // again starts two screens before the range: p + 2259 - 1506 = p + 753.
  v.hold(p + 3 * 753, p + 4 * 753 - 1);
  EXPECT_EQ(v.caches.view_first, p + 753);
}

}  // namespace
}  // namespace tavlenor
