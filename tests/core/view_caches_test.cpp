#include "core/view_caches.h"

#include <gtest/gtest.h>

#include "support/document_fixture.h"

namespace tavlenor {
namespace {

// A document with tracks of `frames` frames and envelopes of `blocks` silent blocks, without any
// file behind it.
std::unique_ptr<VoiceDocument> document_with_tracks(testing::FakePorts& fakes, int frames,
                                                    int blocks, float block_seconds) {
  auto d = fakes.started_document();
  d->tracker = std::make_unique<pitch::PitchTracker>();
  d->tracker->output.frame_count = frames;
  d->f0_track.assign(static_cast<size_t>(frames), 0.0f);
  d->volume_track.assign(static_cast<size_t>(frames), 0);
  d->block_count = blocks;
  d->block_seconds = block_seconds;
  d->envelope_high.assign(static_cast<size_t>(blocks), 65);
  d->envelope_low.assign(static_cast<size_t>(blocks), 65);
  return d;
}

struct ScaleSpy final : DocumentListener {
  void show_f0_limits(std::string_view, std::string_view) override {}
  void f0_axis_changed(VoiceDocument&) override { ++redraws; }
  int redraws = 0;
};

TEST(F0Axis, RangeInWholeHundredsAroundTheVoicedFrames) {
  testing::FakePorts fakes;
  ScaleSpy spy;
  auto d = document_with_tracks(fakes, 10, 1000, 0.0004f);
  d->ports.listener = &spy;
  d->f0_track = {0, 150, 420, 0, 300, 0, 0, 151, 0, 0};
  build_f0_axis(*d);
  EXPECT_EQ(d->f0_axis_bottom, 100);
  EXPECT_EQ(d->f0_axis_top, 500);
  EXPECT_EQ(spy.redraws, 1);

  d->f0_track.assign(10, 0.0f);
  build_f0_axis(*d);
  EXPECT_EQ(d->f0_axis_bottom, 1000);  // no voiced frame: an inverted range
  EXPECT_EQ(d->f0_axis_top, 100);
}

TEST(ViewCaches, ColumnsBeyondTheRecordingKeepTheFillValues) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 100, 2000, 0.0005f);  // 1 s of audio
  d->f0_track.assign(100, 200.0f);
  d->volume_track.assign(100, 72);
  d->envelope_high.assign(2000, 10);
  d->envelope_low.assign(2000, 120);
  build_f0_axis(*d);  // 200..300
  build_view_caches(*d);
  EXPECT_EQ(d->view_columns, 755);
  EXPECT_EQ(d->blocks_per_pixel, 3);  // 2000 / 754 = 2, plus 1
  EXPECT_EQ(d->view_high[0], 10);
  EXPECT_EQ(d->view_low[0], 120);
  EXPECT_EQ(d->view_f0_y[0], 102);                // 200 Hz sits on the bottom of 200..300
  EXPECT_EQ(d->view_volume_y[0], 90 - 65);        // a volume of 72 gives row 25
  const int last = d->view_columns - 1;           // 2000 blocks fill only 667 columns
  EXPECT_EQ(d->view_high[last], kEnvelopeFill);
  EXPECT_EQ(d->view_low[last], kEnvelopeFill);
  EXPECT_EQ(d->view_f0_y[last], kF0RowFill);
  EXPECT_EQ(d->view_volume_y[last], kVolumeRowFill);

  d->zoom = 3;
  build_view_caches(*d);
  EXPECT_EQ(d->view_columns, 755 * 8);
  EXPECT_EQ(d->blocks_per_pixel, 1);
}

TEST(ViewCaches, NarrowColumnsRepeatTheirFrameAndUnvoicedColumnsFallBelowThePanel) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 4, 400, 0.0001f);  // 0.04 s, columns of 0.1 ms
  d->f0_track = {0, 250, 250, 250};
  d->volume_track = {0, 10, 20, 30};
  build_f0_axis(*d);  // 200..300
  build_view_caches(*d);
  EXPECT_EQ(d->view_f0_y[0], 102 - static_cast<int>(102.0f / 100 * -200.0f));  // unvoiced: below
  EXPECT_EQ(d->view_volume_y[0], 90);
  EXPECT_EQ(d->view_f0_y[1], d->view_f0_y[0]);  // the same frame again
  const int second_frame_column = 100;           // 0.01 s / 0.0001 s
  EXPECT_EQ(d->view_volume_y[second_frame_column], 90 - 9);
}

TEST(ViewCaches, StayInsideTracksShorterThanTheFrameCount) {
  testing::FakePorts fakes;
  auto d = document_with_tracks(fakes, 50, 754, 0.01f);
  d->tracker->output.frame_count = 80;  // as after a re-run that found more frames
  build_f0_axis(*d);
  build_view_caches(*d);
  EXPECT_EQ(d->view_f0_y[60], kF0RowFill);
}

}  // namespace
}  // namespace tavlenor
