// Partial paints: composing only the areas a paint asks for, into the image of the previous
// paints, must give every pixel a whole composition gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "support/fake_text_painter.h"
#include "ui/composition.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/play_cursor.h"
#include "ui/render.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using platform::Raster;
using platform::Rect;
using platform::Rgb;
using ui::ClientRect;
using ui::ClientScene;
using ui::cursor_rects;
using ui::IDC_FOLLOW;
using ui::IDC_STOP;
using ui::IDC_ZOOM_IN;

// Draws each text as a solid box (6 pixels a byte, 12 rows), so labels leave pixels behind.
class BoxTextPainter final : public platform::TextPainter {
 public:
  void draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) override {
    ++calls;
    target.fill_rect(x, y, x + 6 * static_cast<int>(utf8.size()), y + 12, colour);
  }
  int text_width(std::string_view utf8) const override { return 6 * static_cast<int>(utf8.size()); }
  void set_scale(int) override {}
  int calls = 0;
};

bool inside(const Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The first pixel where two images differ, as text; empty when they are equal.
std::string first_difference(const Raster& a, const Raster& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return {};
}

class RandomScenes {
 public:
  explicit RandomScenes(uint32_t seed) : random_(seed) {}

  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Surfaces of random blocks of colour.
  void scribble(ui::ViewState& view) {
    view.surfaces = ui::create_surfaces(ui::kSmallestGeometry);
    ui::ViewSurfaces& s = view.surfaces;
    for (Raster* surface : {&s.waveform, &s.ruler, &s.syllables, &s.f0, &s.f0_scale, &s.volume}) {
      for (int i = 0; i < 6; ++i) {
        const int l = uniform(-5, surface->width());
        const int t = uniform(-5, surface->height());
        const Rgb colour{static_cast<uint8_t>(uniform(0, 255)),
                         static_cast<uint8_t>(uniform(0, 255)),
                         static_cast<uint8_t>(uniform(0, 255))};
        surface->fill_rect(l, t, l + uniform(1, 300), t + uniform(1, 60), colour);
      }
    }
  }

  ClientScene scene(ui::ViewState& view) {
    scribble(view);
    return {uniform(0, 9) == 0 ? nullptr : &view, uniform(0, 3) != 0, uniform(-3, 800)};
  }

  // Rectangles anywhere, some reaching past the client area, some empty.
  Rect rect() {
    const int l = uniform(-20, ui::kClientWidth + 5);
    const int t = uniform(-20, ui::kClientHeight + 5);
    return {l, t, l + uniform(-2, 400), t + uniform(-2, 300)};
  }

 private:
  std::mt19937 random_;
};

TEST(PartialComposition, ComposedAreasEqualAWholeCompositionAndTheRestKeepsThePreviousFrame) {
  RandomScenes random(20261221);
  BoxTextPainter text;
  ui::ClientComposer composer;
  for (int round = 0; round < 60; ++round) {
    ui::ViewState before_view, after_view;
    const ClientScene before = random.scene(before_view);
    const ClientScene after = random.scene(after_view);
    Raster previous(ui::kClientWidth, ui::kClientHeight);
    ui::paint_window(previous, text, before);
    Raster whole(ui::kClientWidth, ui::kClientHeight);
    ui::paint_window(whole, text, after);

    Raster client = previous;
    std::vector<Rect> areas(static_cast<size_t>(random.uniform(1, 5)));
    for (Rect& area : areas) {
      area = random.rect();
      composer.compose(client, text, after, area);
    }
    Raster expected = previous;
    for (int y = 0; y < expected.height(); ++y) {
      for (int x = 0; x < expected.width(); ++x) {
        const bool composed =
            std::any_of(areas.begin(), areas.end(), [&](const Rect& r) { return inside(r, x, y); });
        if (composed) expected.set_pixel(x, y, whole.pixel(x, y));
      }
    }
    ASSERT_EQ(first_difference(client, expected), "") << "round " << round;
  }
}

TEST(PartialComposition, ACursorStepComposesOnlyItsColumnsAndGivesTheWholePicture) {
  RandomScenes random(7);
  BoxTextPainter text;
  ui::ClientComposer composer;
  ui::ViewState view;
  random.scribble(view);
  Raster client(ui::kClientWidth, ui::kClientHeight);
  composer.compose(client, text, {&view, true, 100}, {0, 0, ui::kClientWidth, ui::kClientHeight});
  const int label_draws = text.calls;
  for (int x = 100; x < 140; ++x) {
    for (const ClientRect& column : cursor_rects(ui::kSmallestGeometry, x)) {
      composer.compose(client, text, {&view, true, x + 1},
                       {column.l, column.t, column.r, column.b});
    }
    for (const ClientRect& column : cursor_rects(ui::kSmallestGeometry, x + 1)) {
      composer.compose(client, text, {&view, true, x + 1},
                       {column.l, column.t, column.r, column.b});
    }
    Raster whole(ui::kClientWidth, ui::kClientHeight);
    ui::paint_window(whole, text, {&view, true, x + 1});
    ASSERT_EQ(first_difference(client, whole), "") << x;
  }
  // The labels were drawn once, for the first paint; the steps only copied.
  EXPECT_EQ(label_draws, 11);
  EXPECT_EQ(text.calls, label_draws + 40 * 11);  // the reference pictures' own labels
}

// The shell on the fake window with a screen that, like the real window, keeps its pixels and
// composes only the invalidated areas.
class ScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    start_loaded({4.0, {{100, 150, "\x82\xa9"}, {150, 180, "\x82\xab"}, {300, 340, "\x82\xa9"}}});
    app.on_paint(screen, {0, 0, ui::kClientWidth, ui::kClientHeight});  // the first expose
    window.clear_invalidated();
  }

  // Starts a playback of from..to at the clock's now; the fake sound, without the clock, takes
  // no samples: it plays on until stopped.
  void start_playing(float from, float to) {
    app.select(from, to);
    app.on_command(ui::IDC_PLAY);
    ASSERT_TRUE(app.playing());
  }

  // Paints what was invalidated and checks the screen against a whole composition.
  void expect_screen_current(const std::string& what) {
    for (const Rect& area : window.apply_scrolls(screen)) app.on_paint(screen, area);
    window.clear_invalidated();
    Raster whole(ui::kClientWidth, ui::kClientHeight);
    ui::paint_window(whole, text,
                     {app.document() ? &app.view() : nullptr, app.playing(), app.cursor_x()});
    EXPECT_EQ(first_difference(screen, whole), "") << what;
  }

  void tick(const std::string& what) {
    app.on_tick();
    expect_screen_current(what);
  }

  void drag(int from_x, int to_x, int y) {
    app.on_mouse_move(from_x, y);
    app.on_button_down();
    expect_screen_current("press");
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
      const int x = from_x + (to_x - from_x) * i / steps;
      app.on_mouse_move(x, y);
      tick("drag at " + std::to_string(x));
    }
    app.on_button_up();
    tick("release");
  }

  Raster screen{ui::kClientWidth, ui::kClientHeight};
};

TEST_F(ScreenTest, PlayingWithAndWithoutFollowingLeavesNoStaleColumns) {
  tick("first tick");
  start_playing(0.0f, 3.8f);
  for (int i = 0; i < 40; ++i) {
    fakes.clock.advance_ms(23);
    tick("playing, step " + std::to_string(i));
  }
  window.checked[IDC_FOLLOW] = true;
  app.on_command(IDC_ZOOM_IN);
  app.on_command(IDC_ZOOM_IN);
  for (int i = 0; i < 60; ++i) {
    fakes.clock.advance_ms(31);
    tick("following, step " + std::to_string(i));
  }
  app.on_command(IDC_STOP);
  expect_screen_current("stopped");
  tick("after stopping");
}

TEST_F(ScreenTest, FollowingAndLineStepsOverASelectionLeaveNoStaleColumns) {
  // The window moves the curve panels' pixels; the shading moves with them, give or take a
  // column, and both its edges come into view and leave it.
  app.select(1.0f, 1.6f);
  window.checked[IDC_FOLLOW] = true;
  // Three zoom steps in, then three more.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 3; ++i) app.on_command(IDC_ZOOM_IN);
    tick("zoomed in");
    start_playing(0.6f, 2.2f);
    int scrolls = 0;
    for (int i = 0; i < 90; ++i) {
      fakes.clock.advance_ms(17);
      app.on_tick();
      scrolls += window.scrolls.empty() ? 0 : 1;
      expect_screen_current("following, step " + std::to_string(i));
    }
    EXPECT_GT(scrolls, 10);
    app.on_command(IDC_STOP);
    tick("stopped");
  }
  for (int i = 0; i < 30; ++i) {
    app.on_hscroll(
        i < 20 ? platform::ScrollRequest::line_left : platform::ScrollRequest::line_right, 0);
    tick("line step " + std::to_string(i));
  }
}

TEST_F(ScreenTest, AnUnmovedCursorRepaintsNothingAndAFollowedViewRedrawsOncePerScroll) {
  start_playing(0.0f, 3.8f);
  app.on_tick();
  window.clear_invalidated();
  app.on_tick();
  app.on_tick();
  EXPECT_TRUE(window.invalidated.empty());

  window.checked[IDC_FOLLOW] = true;
  app.on_command(IDC_ZOOM_IN);
  app.on_command(IDC_ZOOM_IN);
  fakes.clock.advance_ms(1500);  // far enough from the start for the view to centre the cursor
  app.on_tick();
  int redraws = 0;
  int scrolls = 0;
  for (int i = 0; i < 100; ++i) {
    const int32_t scroll = app.view().cache.scroll_pos();
    window.clear_invalidated();
    fakes.clock.advance_ms(10);
    app.on_tick();
    if (app.view().cache.scroll_pos() != scroll) ++scrolls;
    // The waveform panel's area, as a render invalidates it.
    if (repainted_within({33, 27, 789, 158})) ++redraws;
    EXPECT_EQ(app.cursor_x(), 411);
  }
  EXPECT_GT(scrolls, 0);
  EXPECT_EQ(redraws, scrolls);
}

TEST_F(ScreenTest, SelectionAndSyllableEdgeDragsLeaveNoStaleColumns) {
  tick("first tick");
  drag(300, 520, 100);
  drag(520, 200, 400);
  // Select the first syllable, then drag its end edge right and its start edge left.
  app.on_mouse_move(app.view().hits.syl_start_x, 240);
  int x = -1;
  for (int probe = 34; probe < 788 && x < 0; ++probe) {
    if (app.frame_under(probe) == 120) x = probe;
  }
  ASSERT_GT(x, 0);
  app.on_mouse_move(x, 240);
  app.on_button_down();
  app.on_button_up();
  tick("syllable selected");
  ASSERT_EQ(app.selected_syllable(), 0);
  drag(app.view().hits.syl_end_x, app.view().hits.syl_end_x + 60, 240);
  drag(app.view().hits.syl_start_x, app.view().hits.syl_start_x - 40, 240);
  app.on_command(IDC_ZOOM_IN);
  tick("zoomed in");
  app.on_hscroll(platform::ScrollRequest::page_right, 0);
  tick("scrolled");
}

}  // namespace
}  // namespace tavlenor::testing
