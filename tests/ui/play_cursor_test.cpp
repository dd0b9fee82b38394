#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/play_cursor.h"

#include "audio/playback.h"
#include "audio/playback_rig.h"
#include "support/document_fixture.h"

namespace tavlenor::testing {
namespace {

using ui::ClientRect;
using ui::cursor_rects;
using ui::CursorPlace;
using ui::play_column;
using ui::TimeAxis;

// The geometry of a 10 s, 44.1 kHz 16-bit mono recording at zoom 0: blocks of 36 bytes (18
// samples), 33 blocks per view column.
constexpr float kBlockSeconds = 36.0f / 88200.0f;
constexpr int32_t kBlocksPerPixel = 33;

class PlayColumn : public ::testing::Test {
 protected:
  void SetUp() override {
    player = std::make_unique<Player>(PlayerPorts{&fakes.sound, &fakes.clock});
    axis.block_seconds = kBlockSeconds;
    axis.blocks_per_pixel = kBlocksPerPixel;
  }
  // Playback of from..to noted at the current time, as start_playback notes it.
  void playing(double from, double to) {
    player->timing.play_start_count = play_clock_now(player->timing);
    player->timing.play_from = from;
    player->timing.play_to = to;
  }
  // The cursor's column, the view scrolled as the shell scrolls it.
  int32_t column(bool follow) {
    const CursorPlace place = play_column(player->timing, axis, follow);
    axis.scroll_pos = place.scroll_pos;
    return place.column;
  }
  int32_t client_x(bool follow) { return column(follow) + ui::kSmallestGeometry.first_data_x(); }

  FakePorts fakes;
  std::unique_ptr<Player> player;
  TimeAxis axis;
};

TEST_F(PlayColumn, WithoutFollowingTheCursorStaysInsideTheView) {
  axis.scroll_pos = 100;  // the view starts at 100 x 64 blocks = 2.612 s
  playing(1.0, 20.0);
  EXPECT_EQ(client_x(false), 34);  // left of the view
  fakes.clock.advance_ms(1700);    // 2.7 s: column trunc(0.0882 / 0.013469) = 6
  EXPECT_EQ(client_x(false), 34 + 6);
  fakes.clock.advance_ms(10000);  // 12.7 s: column trunc(10.0878 / 0.013469) = 748
  EXPECT_EQ(client_x(false), 34 + 748);
  fakes.clock.advance_ms(100);  // 12.8 s: past the right edge of the 754 columns
  EXPECT_EQ(client_x(false), 787);
  EXPECT_EQ(axis.scroll_pos, 100);
}

// Following a minute's recording (147000 blocks): the view follows the cursor in the middle as
// far as it stays on the recording; near the start and the end the cursor moves off the middle.
TEST_F(PlayColumn, FollowingKeepsTheCursorCentredWhileTheViewStaysOnTheRecording) {
  axis.block_count = 147000;
  axis.scroll_pos = 7;
  playing(0.1, 59.0);
  // 0.1 s centred would start the view 33 x 377 blocks before block 245: at 0 instead, with the
  // cursor in column trunc(0.1 / 0.013469) = 7.
  EXPECT_EQ(client_x(true), 34 + 7);
  EXPECT_EQ(axis.scroll_pos, 0);
  fakes.clock.advance_ms(10000);  // 10.1 s: block 24745, trunc(12304) / 64 -> 192, centred
  EXPECT_EQ(client_x(true), 411);
  EXPECT_EQ(axis.scroll_pos, 192);
  // 57.1 s centred would pass the limit, (147000 - 33 x 754) / 64 -> 1908, where the view starts
  // at 49.8416 s: column trunc(7.2584 / 0.013469) = 538.
  fakes.clock.advance_ms(47000);
  EXPECT_EQ(client_x(true), 34 + 538);
  EXPECT_EQ(axis.scroll_pos, 1908);
}

TEST_F(PlayColumn, PastTheEndOfTheRangeTheCursorRestsAtItsEnd) {
  playing(0.5, 1.0);
  fakes.clock.advance_ms(700);  // 1.2 s, beyond the end at 1.0 s: column trunc(1.0 / 0.013469)
  EXPECT_EQ(client_x(false), 34 + 74);
  fakes.clock.advance_ms(700);
  EXPECT_EQ(client_x(false), 34 + 74);

  // Following a recording that fits in the view: the view stays at its start, the cursor at the
  // end.
  axis.block_count = 24500;
  EXPECT_EQ(client_x(true), 34 + 74);
  EXPECT_EQ(axis.scroll_pos, 0);
  fakes.clock.advance_ms(500);
  EXPECT_EQ(client_x(true), 34 + 74);
  EXPECT_EQ(axis.scroll_pos, 0);
}

TEST_F(PlayColumn, TimeIsReckonedInSinglePrecision) {
  // Figures where sums and quotients in double precision land on the neighbouring column or
  // scroll unit.
  playing(0.2521, 9.0);
  fakes.clock.advance_us(1'593'206);
  EXPECT_EQ(column(false), 137);

  axis.block_count = 147000;  // a minute: the view can follow the cursor at 10 s
  playing(10.0212, 59.0);
  fakes.clock.advance_us(385'738);
  EXPECT_EQ(column(true), 377);
  EXPECT_EQ(axis.scroll_pos, 204);
}

TEST(PlayColumnClock, WithoutAPerformanceCounterTheMillisecondClockIsUsed) {
  FakePorts fakes;
  ManualClock millisecond_clock(false);
  millisecond_clock.advance_ms(4294967291.0);  // five milliseconds before the clock wraps
  Player player(PlayerPorts{&fakes.sound, &millisecond_clock});
  EXPECT_FALSE(player.timing.has_perf_counter);
  EXPECT_EQ(player.timing.seconds_per_count, 0.001f);
  TimeAxis axis;
  axis.block_seconds = 0.0005f;  // one column is 0.5 ms
  axis.blocks_per_pixel = 1;
  player.timing.play_start_count = play_clock_now(player.timing);
  player.timing.play_to = 1.0;
  EXPECT_EQ(player.timing.play_start_count, int64_t{4294967291});  // widened, upper half 0
  millisecond_clock.advance_ms(1.5);  // the clock moves in whole milliseconds: 1 ms
  EXPECT_EQ(play_column(player.timing, axis, false).column, 2);
  millisecond_clock.advance_ms(0.5);
  EXPECT_EQ(play_column(player.timing, axis, false).column, 4);
}

TEST_F(PlayColumn, NonsenseValuesGiveAColumnNotUndefinedBehaviour) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double from, to;
    float block_seconds;
    int32_t blocks_per_pixel, scroll_pos;
  };
  for (const Case& c :
       {Case{kNaN, kNaN, kBlockSeconds, 33, 0}, Case{-kInf, kInf, kBlockSeconds, 33, 0},
        Case{1e300, 1e301, kBlockSeconds, 33, 0}, Case{1.0, 2.0, 0.0f, 0, 0},
        Case{1.0, 2.0, kBlockSeconds, 33, std::numeric_limits<int32_t>::min()}}) {
    axis.block_seconds = c.block_seconds;
    axis.blocks_per_pixel = c.blocks_per_pixel;
    axis.scroll_pos = c.scroll_pos;
    playing(c.from, c.to);
    const int32_t at = column(false);
    EXPECT_GE(at, 0);
    EXPECT_LE(at, 753);
    column(true);
  }
}

TEST(CursorRects, AreTheOnePixelColumnsOfTheFourPanels) {
  const auto rects = cursor_rects(ui::kSmallestGeometry, 411);
  EXPECT_EQ(rects[0], (ClientRect{411, 27, 412, 158}));
  EXPECT_EQ(rects[1], (ClientRect{411, 227, 412, 257}));
  EXPECT_EQ(rects[2], (ClientRect{411, 312, 412, 414}));
  EXPECT_EQ(rects[3], (ClientRect{411, 459, 412, 550}));
}

TimeAxis ui_axis(const VoiceDocument& d) {
  TimeAxis axis;
  axis.block_seconds = d.recording.block_seconds;
  axis.block_count = d.recording.block_count;
  return axis;
}

// The whole path with a real stream thread, the clock moved by the test: the cursor follows the
// clock from the start of the range and rests at its end while the closing silence plays.
TEST(PlayCursor, FollowsARunningPlaybackAndRestsAtTheEndOfItsRange) {
  PlaybackRig rig(true, ManualClock::Pace::by_test);
  Player& doc = rig.load_seconds(3.0);
  TimeAxis axis = ui_axis(*rig.document);
  axis.blocks_per_pixel = 8;  // 8 blocks of 0.375 ms: 3 ms per column
  ASSERT_FLOAT_EQ(axis.block_seconds, 0.000375f);
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.5f, 1.0f));
  EXPECT_EQ(play_column(doc.timing, axis, false).column, 166);  // 0.5 / 0.003
  rig.clock.advance_ms(250);
  EXPECT_EQ(play_column(doc.timing, axis, false).column, 250);
  rig.clock.advance_ms(500);  // 1.25 s
  EXPECT_EQ(play_column(doc.timing, axis, false).column, 333);
  EXPECT_FALSE(stream_finished(doc));  // the closing silence still plays
  rig.clock.advance_ms(300);
  EXPECT_EQ(play_column(doc.timing, axis, false).column, 333);
  stop_playback(doc);
  EXPECT_FALSE(doc.play_thread.joinable());
}

// A device that holds 40 ms of sound before it is heard: the cursor waits at the start of the
// range that long, then keeps to the sound.
TEST(PlayCursor, WaitsAtTheStartWhileTheDeviceDelaysTheSound) {
  PlaybackRig rig(true, ManualClock::Pace::by_test);
  rig.sound.output_delay_seconds = 0.04;
  Player& doc = rig.load_seconds(3.0);
  TimeAxis axis = ui_axis(*rig.document);
  axis.blocks_per_pixel = 8;  // 3 ms per column
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.5f, 1.0f));
  EXPECT_EQ(play_column(doc.timing, axis, false).column, 166);
  rig.clock.advance_ms(30);
  EXPECT_EQ(play_column(doc.timing, axis, false).column, 166);
  rig.clock.advance_ms(220);  // 0.25 s after the start, 0.21 s heard
  EXPECT_EQ(play_column(doc.timing, axis, false).column, 236);  // 0.71 / 0.003
  stop_playback(doc);
}

}  // namespace
}  // namespace tavlenor::testing
