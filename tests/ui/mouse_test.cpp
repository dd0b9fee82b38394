// The mouse on the panels, the hot zones, and the scroll arithmetic.

#include <gtest/gtest.h>

#include <cmath>

#include "audio/playback.h"
#include "io/project_bytes.h"
#include "platform/cp932.h"
#include "support/wave_builder.h"
#include "ui/ids.h"
#include "ui/shell_fixture.h"
#include "ui/time_axis.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;
using platform::CursorShape;
using platform::ScrollRequest;

TEST(HotZones, AnEdgeIsHitFromThirtyOneToThirtyFivePixelsRightOfItsValue) {
  EXPECT_FALSE(hits_edge(kSmallestGeometry, 100, 130));
  for (int x = 131; x <= 135; ++x) EXPECT_TRUE(hits_edge(kSmallestGeometry, 100, x)) << x;
  EXPECT_FALSE(hits_edge(kSmallestGeometry, 100, 136));
  EXPECT_FALSE(hits_edge(kSmallestGeometry, -100, 0));  // a syllable edge that is not drawn
}

TEST(Regions, CurvePanelsSyllableLaneAndPressColumns) {
  for (int y : {27, 157, 312, 414, 459, 550})
    EXPECT_TRUE(in_curve_panel(kSmallestGeometry, y)) << y;
  for (int y : {26, 158, 311, 415, 458, 551, 240})
    EXPECT_FALSE(in_curve_panel(kSmallestGeometry, y)) << y;
  EXPECT_TRUE(in_syllable_lane(kSmallestGeometry, 227));
  EXPECT_TRUE(in_syllable_lane(kSmallestGeometry, 257));
  EXPECT_FALSE(in_syllable_lane(kSmallestGeometry, 226));
  EXPECT_FALSE(in_syllable_lane(kSmallestGeometry, 258));
  EXPECT_TRUE(in_press_columns(kSmallestGeometry, 33));
  EXPECT_TRUE(in_press_columns(kSmallestGeometry, 788));
  EXPECT_FALSE(in_press_columns(kSmallestGeometry, 32));
  EXPECT_FALSE(in_press_columns(kSmallestGeometry, 789));
}

// An exact time axis: 1/256 s per block.
TimeAxis axis(int32_t block_count, int32_t blocks_per_pixel, int32_t scroll_pos = 0) {
  return {1.0f / 256, block_count, blocks_per_pixel, scroll_pos};
}

TEST(TimeAxisTest, XToSecondsCountsColumnsFromClientX34) {
  EXPECT_EQ(x_to_seconds(axis(100000, 4), 34), 0.0f);
  EXPECT_EQ(x_to_seconds(axis(100000, 4), 98), 1.0f);
  EXPECT_EQ(x_to_seconds(axis(100000, 4, 4), 34), 1.0f);  // 256 blocks: 1 s
  const FrameClock ten_ms;
  EXPECT_EQ(frame_under_x(axis(100000, 4, 4), ten_ms, 98), 200);
  EXPECT_EQ(frame_under_x(axis(100000, 4, 4), ten_ms, -30000),
            ten_ms.frame_at(x_to_seconds(axis(100000, 4, 4), -30000)));
}

TEST(TimeAxisTest, ScrollPageLimitAndLineStep) {
  struct Case {
    int32_t block_count, blocks_per_pixel, page, limit, line;
  };
  const Case cases[] = {
      {100000, 8, 94, 1468, 2},  // 6032 / 64 = 94.25; 93968 / 64 = 1468.25
      {100000, 4, 47, 1515, 1},
      {1000, 2, 23, -8, 1},  // (1000 - 1508) / 64 = -7.94, rounded down
      {754 * 64, 64, 754, 0, 16},
  };
  for (const Case& c : cases) {
    const TimeAxis a = axis(c.block_count, c.blocks_per_pixel);
    EXPECT_EQ(scroll_page(a), c.page) << c.block_count << "/" << c.blocks_per_pixel;
    EXPECT_EQ(scroll_limit(a), c.limit) << c.block_count << "/" << c.blocks_per_pixel;
    EXPECT_EQ(scroll_line_step(a), c.line) << c.block_count << "/" << c.blocks_per_pixel;
  }
}

TEST(TimeAxisTest, ScrollRequestsMoveTheViewWithTheirLimits) {
  struct Case {
    int32_t from;
    ScrollRequest request;
    int position;
    int32_t to;
  };
  const Case cases[] = {
      {10, ScrollRequest::line_left, 0, 8},
      {1, ScrollRequest::line_left, 0, 0},  // every step stays on the recording
      {-1, ScrollRequest::page_left, 0, 0},
      {0, ScrollRequest::line_right, 0, 2},
      {2, ScrollRequest::page_right, 0, 96},
      {1400, ScrollRequest::page_right, 0, 1468},
      {1467, ScrollRequest::line_right, 0, 1468},
      {1468, ScrollRequest::line_right, 0, 1468},
      {1470, ScrollRequest::thumb_track, 5000, 1468},
      {10, ScrollRequest::thumb_track, -50, 0},
      {1468, ScrollRequest::thumb_track, 300, 300},
      {300, ScrollRequest::thumb_position, 7, 300},
      {300, ScrollRequest::to_left, 7, 300},
      {300, ScrollRequest::to_right, 7, 300},
      {300, ScrollRequest::end_scroll, 7, 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scrolled_position(axis(100000, 8, c.from), c.request, c.position), c.to)
        << c.from << " " << static_cast<int>(c.request);
  }
}

TEST_F(ShellTest, ScrollChangesAreDrawnByTheNextTick) {
  start_loaded({20.0, {}});
  app.on_command(IDC_ZOOM_IN);  // at zoom 0 the whole recording is in view
  app.on_tick();
  ASSERT_TRUE(views_current());
  app.on_hscroll(ScrollRequest::line_right, 0);
  EXPECT_FALSE(views_current());
  app.on_tick();
  EXPECT_TRUE(views_current());
  ASSERT_TRUE(window.scroll_bar.has_value());
  EXPECT_EQ(window.scroll_bar->position, app.view().cache.scroll_pos());
  EXPECT_EQ(window.scroll_bar, scroll_bar_state(app.time_axis()));
}

TEST(TimeAxisTest, ScrollBarRangeWidensForPositionsBeyondTheLimits) {
  struct Case {
    int32_t scroll_pos;
    platform::ScrollBarState state;
  };
  // block_count 100000, 8 blocks per column: maximum 1562, page 94, limit 1468.
  const Case cases[] = {
      {0, {0, 1562, 94, 0}},       {700, {0, 1562, 94, 700}},   {-5, {-5, 1562, 94, -5}},
      {1468, {0, 1562, 94, 1468}}, {1500, {0, 1594, 94, 1500}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scroll_bar_state(axis(100000, 8, c.scroll_pos)), c.state) << c.scroll_pos;
  }
}

TEST(TimeAxisTest, CentringPutsTheMiddleOfTheSelectionNearColumn377) {
  // 640 - 1508 = -868 blocks: -13.56 units, down to -14
  EXPECT_EQ(selection_centre_scroll(axis(100000, 4), 2.0f, 3.0f), -14);
  // 8960 - 1508 = 7452: 116.4
  EXPECT_EQ(selection_centre_scroll(axis(100000, 4), 30.0f, 40.0f), 116);
  EXPECT_EQ(selection_centre_scroll(axis(100000, 4), 40.0f, 30.0f), 116);
}

// --- presses and drags ---

TEST_F(ShellTest, PressAndReleaseWithoutMovementGivesAnEmptySelection) {
  start_loaded();
  app.on_mouse_move(300, 100);
  app.on_button_down();
  EXPECT_TRUE(app.dragging());
  EXPECT_TRUE(window.captured);
  app.on_button_up();
  EXPECT_FALSE(window.captured);
  EXPECT_EQ(app.selection().start, app.selection().end);
  EXPECT_EQ(app.selection().start, x_to_seconds(app.time_axis(), 300));
}

TEST_F(ShellTest, DraggingLeftSwapsTheEndsOnRelease) {
  start_loaded();
  app.on_mouse_move(400, 350);  // in the F0 panel
  app.on_button_down();
  app.on_mouse_move(200, 350);
  EXPECT_EQ(window.cursor, CursorShape::size_we);
  EXPECT_LT(app.selection().end, app.selection().start);
  app.on_button_up();
  EXPECT_EQ(app.selection().start, x_to_seconds(app.time_axis(), 200));
  EXPECT_EQ(app.selection().end, x_to_seconds(app.time_axis(), 400));
}

TEST_F(ShellTest, DraggingOutsideTheWindowGivesTimesBeforeTheView) {
  start_loaded();
  app.on_mouse_move(100, 500);
  app.on_button_down();
  app.on_mouse_move(-50, 500);
  app.on_button_up();
  EXPECT_LT(app.selection().start, 0.0f);
}

TEST_F(ShellTest, GrabbingTheStartEdgeAndDraggingItPastTheEndKeepsTheOrder) {
  start_loaded();
  app.select(x_to_seconds(app.time_axis(), 200), x_to_seconds(app.time_axis(), 400));
  render_now();
  const int start_zone = app.view().hits.sel_start_x + 33;
  ASSERT_TRUE(hits_edge(kSmallestGeometry, app.view().hits.sel_start_x, start_zone));
  app.on_mouse_move(start_zone, 100);
  EXPECT_EQ(window.cursor, CursorShape::size_we);
  app.on_button_down();
  EXPECT_EQ(app.selection().start, x_to_seconds(app.time_axis(), 400));
  app.on_mouse_move(500, 100);
  app.on_button_up();
  EXPECT_EQ(app.selection().start, x_to_seconds(app.time_axis(), 400));
  EXPECT_EQ(app.selection().end, x_to_seconds(app.time_axis(), 500));
}

TEST_F(ShellTest, GrabbingTheEndEdgeMovesOnlyTheEnd) {
  start_loaded();
  app.select(x_to_seconds(app.time_axis(), 200), x_to_seconds(app.time_axis(), 400));
  render_now();
  app.on_mouse_move(app.view().hits.sel_end_x + 33, 500);
  app.on_button_down();
  app.on_mouse_move(300, 500);
  app.on_button_up();
  EXPECT_EQ(app.selection().start, x_to_seconds(app.time_axis(), 200));
  EXPECT_EQ(app.selection().end, x_to_seconds(app.time_axis(), 300));
}

TEST_F(ShellTest, HoverShowsTheSizingCursorOnlyOverEdgesInTheirOwnPanels) {
  start_loaded({2.0, {{50, 120, "\x82\xa9"}}});
  app.select(x_to_seconds(app.time_axis(), 200), x_to_seconds(app.time_axis(), 400));
  app.select_syllable(0);
  render_now();
  const int selection_edge = app.view().hits.sel_start_x + 33;
  const int syllable_edge = app.view().hits.syl_end_x + 33;
  app.on_mouse_move(selection_edge, 100);
  EXPECT_EQ(window.cursor, CursorShape::size_we);
  app.on_mouse_move(selection_edge, 240);  // the syllable lane: not a selection edge there
  EXPECT_EQ(window.cursor, CursorShape::arrow);
  app.on_mouse_move(syllable_edge, 240);
  EXPECT_EQ(window.cursor, CursorShape::size_we);
  app.on_mouse_move(syllable_edge, 100);
  EXPECT_EQ(window.cursor,
            syllable_edge == selection_edge ? CursorShape::size_we : CursorShape::arrow);
  app.on_mouse_move(600, 100);
  EXPECT_EQ(window.cursor, CursorShape::arrow);
}

TEST_F(ShellTest, PressesOutsideThePanelsOrColumnsAreIgnored) {
  start("");
  app.on_mouse_move(300, 100);
  app.on_button_down();  // no document
  EXPECT_FALSE(app.dragging());
  start_loaded();
  for (auto [x, y] : {std::pair{32, 100}, {789, 100}, {300, 200}, {300, 5}, {300, 300}}) {
    app.on_mouse_move(x, y);
    app.on_button_down();
    EXPECT_FALSE(app.dragging()) << x << "," << y;
    EXPECT_FALSE(window.captured);
  }
  EXPECT_EQ(app.selection().start, 0.0f);
  EXPECT_EQ(app.selection().end, 0.0f);
}

TEST_F(ShellTest, PressAtX33SelectsOneColumnBeforeTheViewStart) {
  const VoiceDocument& d = start_loaded();
  app.select(1.0f, 1.0f);  // its edge away from x 33
  render_now();
  app.on_mouse_move(33, 100);
  app.on_button_down();
  app.on_button_up();
  EXPECT_EQ(app.selection().start,
            -static_cast<float>(app.view().cache.blocks_per_pixel()) * d.recording.block_seconds);
}

// --- the syllable lane ---

class LaneTest : public ShellTest {
 protected:
  void SetUp() override { start_loaded({2.0, {{100, 150, "\x82\xa9"}, {150, 180, "\x82\xab"}}}); }
  // A client x over `frame`.
  int x_of(int32_t frame) {
    for (int x = 34; x < 788; ++x) {
      if (app.frame_under(x) == frame) return x;
    }
    throw std::runtime_error("frame not on screen");
  }
  void click(int x) {
    app.on_mouse_move(x, 240);
    app.on_button_down();
    app.on_button_up();
  }
};

TEST_F(LaneTest, FirstClickSelectsSecondClickTakesTheSpanEmptyClickDeselects) {
  window.clear_invalidated();
  click(x_of(165));
  EXPECT_EQ(app.selected_syllable(), 1);
  EXPECT_EQ(app.selection().start, 0.0f);    // the time selection is left alone
  EXPECT_FALSE(window.invalidated.empty());  // drawn at once, red
  EXPECT_EQ(app.view().surfaces.syllables.pixel(x_of(165) - 33, 10), (platform::Rgb{255, 0, 0}));
  click(x_of(165));
  EXPECT_EQ(app.selection().start, frame_to_seconds(*app.document(), 150));
  EXPECT_EQ(app.selection().end, frame_to_seconds(*app.document(), 180));
  click(x_of(190));
  EXPECT_EQ(app.selected_syllable(), -1);
}

// At 22.05 kHz a frame is 220 samples: a syllable is drawn, hit, selected and played at the
// time of its own samples, 2.993 s for frame 300 (3.000 s on a 10 ms grid).
class LaneAt22050Hz : public LaneTest {
 protected:
  void SetUp() override {
    ProjectImage image;
    image.wave_path = dir.write(
        "take-22050-1-16.wav",
        wave_bytes(WaveSpec{}.with_sample_rate(22050), std::vector<uint8_t>(5 * 22050 * 2, 0)));
    image.data_size = 5 * 22050 * 2;
    const auto frames = static_cast<size_t>(frames_of_recording(22050, 5 * 22050 * 2));
    image.f0.assign(frames, 0.0f);
    image.volume.assign(frames, 0);
    image.syllables = {{300, 350, "\x82\xa9"}};
    start(dir.write("take-22050.tvl", image.bytes()));
    ASSERT_TRUE(app.document());
  }
  static constexpr double kStart = 300 * 220.0 / 22050;
  static constexpr double kEnd = 350 * 220.0 / 22050;
};

TEST_F(LaneAt22050Hz, ASyllableIsDrawnSelectedAndPlayedAtItsSamples) {
  const VoiceDocument& d = *app.document();
  ASSERT_EQ(frame_clock(d).step(), 220);
  const float column_seconds =
      static_cast<float>(app.view().cache.blocks_per_pixel()) * d.recording.block_seconds;
  EXPECT_EQ(x_of(300), 34 + static_cast<int>(std::lround(kStart / column_seconds)));
  click(x_of(310));
  click(x_of(310));
  EXPECT_NEAR(app.selection().start, kStart, 1e-5);
  EXPECT_NEAR(app.selection().end, kEnd, 1e-5);
  render_now();
  EXPECT_EQ(app.view().hits.syl_start_x, static_cast<int>(kStart / column_seconds) + 2);
  EXPECT_EQ(app.view().hits.syl_end_x, static_cast<int>(kEnd / column_seconds) + 2);
  app.on_command(IDC_PLAY);
  EXPECT_TRUE(app.playing());
  EXPECT_EQ(app.player()->timing.play_from, static_cast<double>(app.selection().start));
  // The stream starts at the syllable's first sample (66 000), within a sample of rounding.
  const int32_t first_byte = data_byte_offset(
      static_cast<float>(app.player()->timing.play_from), d.recording.wave_format.nAvgBytesPerSec,
      d.recording.wave_format.nBlockAlign, d.recording.data_size);
  EXPECT_NEAR(first_byte, 300 * 220 * 2, 2);
  app.on_command(IDC_STOP);
}

TEST_F(LaneTest, ClickWhereTwoSyllablesTouchSelectsTheLowerSlot) {
  click(x_of(150));
  EXPECT_EQ(app.selected_syllable(), 0);
}

TEST_F(LaneTest, DraggingTheSelectedSyllablesStartEdgeStopsAtItsNeighbour) {
  const VoiceDocument& d = *app.document();
  click(x_of(165));
  ASSERT_NE(app.view().hits.syl_start_x, -100);
  app.on_mouse_move(app.view().hits.syl_start_x + 33, 240);
  app.on_button_down();
  EXPECT_TRUE(app.dragging());
  EXPECT_TRUE(window.captured);
  app.on_mouse_move(x_of(170), 240);
  EXPECT_EQ(d.content.syllables[1].start_frame, 170);
  EXPECT_EQ(window.cursor, CursorShape::size_we);
  app.on_mouse_move(x_of(120), 240);  // into the neighbour: refused, the edge stays
  EXPECT_EQ(d.content.syllables[1].start_frame, 170);
  app.on_button_up();
  EXPECT_FALSE(app.dragging());
  EXPECT_FALSE(window.captured);
}

TEST_F(LaneTest, DraggingTheEndEdgeFollowsThePointer) {
  const VoiceDocument& d = *app.document();
  click(x_of(165));
  app.on_mouse_move(app.view().hits.syl_end_x + 33, 240);
  app.on_button_down();
  EXPECT_TRUE(app.dragging());
  app.on_mouse_move(x_of(195), 240);
  app.on_button_up();
  EXPECT_EQ(d.content.syllables[1].end_frame, 195);
}

}  // namespace
}  // namespace tavlenor::testing
