// The views drawn into the surfaces, the F0 scale and the paint of the client area.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/note_keys.h"
#include "platform/cp932.h"
#include "support/document_fixture.h"
#include "support/fake_text_painter.h"
#include "support/fake_window.h"
#include "ui/composition.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui/render.h"
#include "ui/time_axis.h"
#include "ui/view_cache.h"

namespace tavlenor::testing {
namespace {

using platform::Raster;
using platform::Rgb;
using ui::paint_window;
using ui::render_views;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPeach{255, 235, 205};
constexpr Rgb kGrey{100, 100, 100};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 128, 0};
// The selection combines this with each pixel by a bitwise AND. White has all bits set, so white
// pixels turn into exactly this colour.
constexpr Rgb kTint{200, 200, 100};

// The AND is taken per channel: blue (0, 0, 255) becomes (0, 0, 100) and red (200, 0, 0), while
// green keeps its 128, since 128 & 200 is 128.
Rgb tinted(Rgb c) {
  return {static_cast<uint8_t>(c.r & 200), static_cast<uint8_t>(c.g & 200),
          static_cast<uint8_t>(c.b & 100)};
}

// A document whose time axis is exact in binary: 1/256 s per block, 4 blocks per column, so one
// column is 1/64 s (the ruler then ticks every second) and one scroll unit is 0.25 s.
class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : document(fakes.started_document()), d(*document) {
    view.surfaces = ui::create_surfaces(ui::kSmallestGeometry);
    d.recording.block_seconds = 1.0f / 256;
    view.cache.set_columns(4, {});
    d.recording.block_count = 754 * 4;
  }

  // `n` columns: envelope 40..90, F0 row 50, volume row 60.
  static std::vector<ui::ColumnValues> plain_columns(int n) {
    return std::vector<ui::ColumnValues>(static_cast<size_t>(n),
                                         {.f0_row = 50, .high = 40, .low = 90, .volume_row = 60});
  }
  // A view cache of `columns` plain columns, 4 blocks each.
  void fill_caches(int columns) { view.cache.set_columns(4, plain_columns(columns)); }

  // A recording of 48 330 blocks (1/256 s each) with varied envelopes and tracks, long enough
  // for the deep zooms to build windows; returns the block count.
  int fill_long_recording() {
    // 754 << 6 is 48 256: at 64 blocks to a column that fills the 754 columns, and the 74 blocks
    // more reach past them.
    const int blocks = (754 << 6) + 74;
    d.recording.block_count = blocks;
    d.recording.max_zoom = 6;
    d.recording.envelope_high.resize(blocks);
    d.recording.envelope_low.resize(blocks);
    for (int j = 0; j < blocks; ++j) {
      // The high edge runs over 2..65 and the low one over 65..129, so both stay on their side of
      // the zero line at row 65 and the envelope never turns over.
      d.recording.envelope_high[j] = static_cast<uint8_t>(65 - (j * 37) % 64);
      d.recording.envelope_low[j] = static_cast<uint8_t>(65 + (j * 53) % 65);
    }
    // At 10 ms a frame this is 188 s, close to the 188.8 s of the blocks.
    const int frames = 18800;
    d.content.analysis.frame_count = frames;
    default_limits(d.content.analysis);
    d.content.analysis.f0_track.resize(frames);
    d.content.analysis.volume_track.resize(frames);
    for (int m = 0; m < frames; ++m) {
      // The first 4 of every 23 frames are unvoiced, which breaks the F0 curve again and again;
      // the others lie in 180..419 Hz.
      d.content.analysis.f0_track[m] =
          m % 23 < 4 ? 0.0f : 180.0f + static_cast<float>((m * 17) % 240);
      d.content.analysis.volume_track[m] = static_cast<int8_t>((m * 11) % 73);
    }
    return blocks;
  }

  void add_syllable(int slot, int32_t start, int32_t end, const std::string& lyric_utf8) {
    // Syllables store CP932 bytes while the literals here are UTF-8. value() throws for text that
    // cannot be converted, so a bad literal fails the test.
    put_syllable(d, slot, start, end, platform::utf8_to_cp932(lyric_utf8).value().c_str());
  }

  // `a` and `b` are the selection's ends in seconds, in either order. The default 0, 0 still tints
  // one column, at surface x 1, so tests that look at the first columns pass -100 for both.
  void render(float a = 0, float b = 0) {
    view.hits = render_views(d, view, text, window, {a, b, selected});
  }

  std::vector<TextCall> texts_on(const Raster& target) const {
    std::vector<TextCall> out;
    for (const TextCall& call : text.calls) {
      // The painter records the calls for all surfaces in one list; the address of the target
      // tells them apart.
      if (call.target == &target) out.push_back(call);
    }
    return out;
  }

  FakePorts fakes;
  FakeWindow window;
  FakeTextPainter text;
  std::unique_ptr<VoiceDocument> document;
  VoiceDocument& d;
  ui::ViewState view;
  int32_t selected = -1;
};

TEST(RulerStep, FollowsTheTableWithStrictSinglePrecisionBounds) {
  struct Case {
    // Seconds per column; the step is in seconds too. At 1/64 s a column the ruler ticks every
    // second.
    float a;
    float step;
  };
  // The bounds are strict: 0.01 itself still gives 0.5, and the next float above it gives 1. The
  // same holds at the other bounds, such as 0.5, which gives 25 where 0.6 gives 50.
  const Case cases[] = {
      {2.0f, 100.0f},    {1.0f, 50.0f},     {0.6f, 50.0f},      {0.5f, 25.0f},
      {0.3f, 25.0f},     {0.25f, 10.0f},    {0.2f, 10.0f},      {0.1f, 5.0f},
      {0.06f, 5.0f},     {0.05f, 2.5f},     {0.03f, 2.5f},      {0.025f, 1.0f},
      {1.0f / 64, 1.0f}, {0.01f, 0.5f},     {0.006f, 0.5f},     {0.005f, 0.25f},
      {0.003f, 0.25f},   {0.0025f, 0.1f},   {0.002f, 0.1f},     {0.001f, 0.05f},
      {0.0006f, 0.05f},  {0.0005f, 0.025f}, {0.0003f, 0.025f},  {0.00025f, 0.01f},
      {0.0002f, 0.01f},  {0.0001f, 0.005f}, {0.00001f, 0.005f}, {std::nextafter(0.01f, 1.0f), 1.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::ruler_step(c.a), c.step) << c.a;
}

// The labels are drawn without the padding of "%7.3f", their digits where the padded text would
// have them; none is cut at the ruler's edges.
TEST_F(RenderTest, RulerLabelsTheTickAfterTheViewStart) {
  for (int32_t scroll : {10, 8}) {  // T0 = 2.5 s and T0 = 2 s
    view.cache.scroll_to(scroll);
    text.calls.clear();
    render();
    const auto labels = texts_on(view.surfaces.ruler);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0].text, "3.000") << scroll;
    EXPECT_EQ(labels[1].text, "4.000") << scroll;
    // The first tick lies 0.5 s (32 columns) or 1 s (64 columns) into the view.
    const int x = scroll == 10 ? 32 : 64;
    EXPECT_EQ(labels[0].x, x - 20 + 12);  // after the two blanks of "  3.000"
    EXPECT_EQ(labels[0].y, 2);
    EXPECT_EQ(labels[1].x, x + 64 - 20 + 12);
    EXPECT_EQ(labels[0].colour, kBlack);
    for (int y = 0; y < 20; ++y) {
      const bool tick = y >= 15 && y < 19;  // 15..19, the border row 19 is black anyway
      EXPECT_EQ(view.surfaces.ruler.pixel(x + 1, y), tick || y == 0 || y == 19 ? kBlack : kPeach)
          << scroll << " row " << y;
    }
    // Ticks up to the last one before column 754; the last label, which would reach past the
    // border at 754, is moved in or left out, and every label lies inside the border.
    const int ticks = (754 - x + 63) / 64;
    EXPECT_EQ(view.surfaces.ruler.pixel(x + 64 * (ticks - 1) + 1, 16), kBlack) << scroll;
    EXPECT_GE(static_cast<int>(labels.size()), ticks - 1);
    EXPECT_LE(static_cast<int>(labels.size()), ticks);
    for (const auto& label : labels) {
      EXPECT_GE(label.x, 1) << label.text;
      EXPECT_LE(label.x + text.text_width(label.text), 754) << label.text;
    }
  }
}

TEST_F(RenderTest, SurfacesAreClearedInsideABlackBorder) {
  render();
  const ui::ViewSurfaces& s = view.surfaces;
  // The caches are empty here, so only background, borders and the zero line are drawn. A surface
  // is 755 wide, which puts its right border at column 754.
  for (const Raster* r : {&s.waveform, &s.syllables, &s.f0, &s.volume}) {
    EXPECT_EQ(r->pixel(0, 0), kBlack);
    EXPECT_EQ(r->pixel(754, r->height() - 1), kBlack);
    EXPECT_EQ(r->pixel(300, 1), kWhite);
  }
  EXPECT_EQ(s.ruler.pixel(300, 5), kPeach);
  EXPECT_EQ(s.ruler.pixel(0, 5), kBlack);
}

TEST_F(RenderTest, CacheColumnVIsDrawnAtSurfaceXVMinusPPlusOne) {
  std::vector<ui::ColumnValues> columns = plain_columns(2000);
  columns[500] = {.f0_row = 20, .high = 10, .low = 120, .volume_row = 60};
  view.cache.set_columns(4, columns);
  view.cache.scroll_to(20);  // T0 = 5 s: p = 5 / (1/64) = 320
  const int p = 320;
  render();
  const int x = 500 - p + 1;
  const Raster& w = view.surfaces.waveform;
  EXPECT_EQ(w.pixel(x, 10), kBlue);
  EXPECT_EQ(w.pixel(x, 119), kBlue);
  EXPECT_EQ(w.pixel(x, 120), kWhite);  // the end point is not drawn
  EXPECT_EQ(w.pixel(x, 9), kWhite);
  EXPECT_EQ(w.pixel(x - 1, 20), kWhite);
  EXPECT_EQ(w.pixel(x - 1, 40), kBlue);
  EXPECT_EQ(w.pixel(x - 1, 39), kWhite);
  EXPECT_EQ(w.pixel(x, 65), kBlack);  // the zero line is drawn over the envelope
  // F0: the polyline climbs from row 50 to row 20 at column x and comes back down after it.
  EXPECT_EQ(view.surfaces.f0.pixel(x - 1, 50), kRed);
  EXPECT_EQ(view.surfaces.f0.pixel(x, 20), kRed);
  EXPECT_EQ(view.surfaces.volume.pixel(x, 60), kGreen);
}

TEST_F(RenderTest, ZeroLineSpansTheWholeSurfaceExceptTheLastColumn) {
  render();
  // The line runs over the left border as well and stops before column 754.
  for (int x = 0; x < 754; ++x) ASSERT_EQ(view.surfaces.waveform.pixel(x, 65), kBlack) << x;
  EXPECT_EQ(view.surfaces.waveform.pixel(100, 64), kWhite);
}

TEST_F(RenderTest, ColumnsBeforeTimeZeroStayWhiteAndCurvesRiseFromTheBottom) {
  fill_caches(755);
  view.cache.scroll_to(-2);  // T0 = -0.5 s: 32 blank columns
  render(-100.0f, -100.0f);  // the selection out of the way
  const int first = 1 + 32;  // surface x of cache column 0
  const Raster& w = view.surfaces.waveform;
  EXPECT_EQ(w.pixel(first - 1, 50), kWhite);
  EXPECT_EQ(w.pixel(first, 50), kBlue);
  // The F0 polyline starts at (first, 102), below the panel, and climbs to row 50.
  EXPECT_EQ(view.surfaces.f0.pixel(first, 100), kRed);
  EXPECT_EQ(view.surfaces.f0.pixel(first - 1, 100), kWhite);
  EXPECT_EQ(view.surfaces.volume.pixel(first, 89), kGreen);
}

TEST_F(RenderTest, ColumnsBeyondTheCachesDrawNothing) {
  // The view is 754 columns wide but the caches hold only 100, so drawing has to stop at the end
  // of the arrays and not at the edge of the view.
  fill_caches(100);
  render();
  EXPECT_EQ(view.surfaces.waveform.pixel(100, 50), kBlue);   // cache column 99
  EXPECT_EQ(view.surfaces.waveform.pixel(101, 50), kWhite);  // beyond
  EXPECT_EQ(view.surfaces.f0.pixel(101, 50), kWhite);
}

TEST_F(RenderTest, CurveRowsFarOutsideThePanelAreClippedQuickly) {
  std::vector<ui::ColumnValues> columns = plain_columns(755);
  for (size_t i = 0; i < 755; i += 2) columns[i].f0_row = i % 4 ? 2147483647 : -2147483647;
  view.cache.set_columns(4, columns);
  render(-100.0f, -100.0f);  // would walk four billion pixels per column without clipping
  EXPECT_EQ(view.surfaces.f0.pixel(1, 50), kRed);
}

// --- syllable lane (T0 = 2.5 s, 64 columns per second) ---

TEST_F(RenderTest, SyllableBoxFromItsFramesWithTheLyric) {
  view.cache.scroll_to(10);
  add_syllable(0, 301, 330, "か");  // 3.01 s .. 3.30 s: columns 32.64 .. 51.2
  render();
  const Raster& lane = view.surfaces.syllables;
  EXPECT_EQ(lane.pixel(34, 5), kBlack);  // box (34, 5, 53, 25)
  EXPECT_EQ(lane.pixel(52, 24), kBlack);
  EXPECT_EQ(lane.pixel(35, 6), (Rgb{100, 200, 0}));
  EXPECT_EQ(lane.pixel(53, 10), kWhite);
  EXPECT_EQ(lane.pixel(33, 10), kWhite);
  EXPECT_EQ(lane.pixel(40, 4), kWhite);
  EXPECT_EQ(lane.pixel(40, 25), kWhite);
  const auto lyrics = texts_on(lane);
  ASSERT_EQ(lyrics.size(), 1u);
  EXPECT_EQ(lyrics[0].text, "か");
  EXPECT_EQ(lyrics[0].x, 36);
  EXPECT_EQ(lyrics[0].y, 10);
  EXPECT_EQ(lyrics[0].colour, kBlack);
  EXPECT_EQ(view.hits.syl_start_x, -100);  // none selected
  EXPECT_EQ(view.hits.syl_end_x, -100);
}

TEST_F(RenderTest, SelectedSyllableIsRedAndLeavesItsEdges) {
  view.cache.scroll_to(10);
  add_syllable(0, 301, 330, "か");
  add_syllable(1, 340, 380, "き");
  selected = 1;
  render();
  const Raster& lane = view.surfaces.syllables;
  EXPECT_EQ(lane.pixel(40, 10), (Rgb{100, 200, 0}));
  const int x0 = static_cast<int>((frame_to_seconds(d, 340) - 2.5f) * 64);
  const int x1 = static_cast<int>((frame_to_seconds(d, 380) - 2.5f) * 64);
  EXPECT_EQ(view.hits.syl_start_x, x0 + 2);
  EXPECT_EQ(view.hits.syl_end_x, x1 + 2);
  EXPECT_EQ(lane.pixel(x0 + 3, 10), kRed);
}

TEST_F(RenderTest, SyllableNarrowerThanAColumnIsOnePixelWide) {
  view.cache.scroll_to(10);
  add_syllable(0, 402, 403, "か");  // columns 97.28 .. 97.92
  render();
  const Raster& lane = view.surfaces.syllables;
  EXPECT_EQ(lane.pixel(99, 10), kBlack);  // box (99, 5, 100, 25): its outline only
  EXPECT_EQ(lane.pixel(98, 10), kWhite);
  EXPECT_EQ(lane.pixel(100, 10), kWhite);
  EXPECT_TRUE(texts_on(lane).empty());
}

TEST_F(RenderTest, LyricNeedsABoxWiderThanTenColumns) {
  view.cache.scroll_to(10);
  // 11 columns: 3.01 s .. 3.18 s gives 32.64 .. 43.52 (32 .. 43); 10 columns: to 3.17 s (42.88).
  add_syllable(0, 301, 318, "か");
  add_syllable(1, 501, 517, "き");  // 5.01 .. 5.17: 160.64 .. 170.88 (160 .. 170)
  render();
  const auto lyrics = texts_on(view.surfaces.syllables);
  ASSERT_EQ(lyrics.size(), 1u);
  EXPECT_EQ(lyrics[0].text, "か");
}

TEST_F(RenderTest, NoLyricForABoxStartingAtColumn743OrLater) {
  view.cache.scroll_to(0);            // T0 = 0, a column is 1/64 s
  add_syllable(0, 1160, 1200, "か");  // column 742.4: box 742..753, 11 columns
  render();
  ASSERT_EQ(texts_on(view.surfaces.syllables).size(), 1u);
  d.content.syllables.set_start(0, 1161);  // column 743.04
  text.calls.clear();
  render();
  EXPECT_TRUE(texts_on(view.surfaces.syllables).empty());
}

TEST_F(RenderTest, SyllablesOutsideTheViewAreSkippedAndOneStartingBeforeItIsCut) {
  view.cache.scroll_to(10);           // view 2.5 s .. 2.5 + 753/64 s
  add_syllable(0, 100, 200, "あ");    // wholly before
  add_syllable(1, 240, 300, "い");    // begins before T0, ends inside: x0 = 0
  add_syllable(2, 1500, 1600, "う");  // wholly after
  render();
  const Raster& lane = view.surfaces.syllables;
  EXPECT_EQ(lane.pixel(2, 10), kBlack);
  EXPECT_EQ(lane.pixel(3, 10), (Rgb{100, 200, 0}));
  const auto lyrics = texts_on(lane);
  ASSERT_EQ(lyrics.size(), 1u);
  EXPECT_EQ(lyrics[0].text, "い");
  EXPECT_EQ(lyrics[0].x, 4);
}

TEST_F(RenderTest, LyricBytesThatDoNotDecodeAreShownAsReplacementCharacters) {
  view.cache.scroll_to(0);
  put_syllable(d, 0, 10, 100, "\x82\xa9\x82");  // か and a lone lead byte
  render();
  const auto lyrics = texts_on(view.surfaces.syllables);
  ASSERT_EQ(lyrics.size(), 1u);
  EXPECT_EQ(lyrics[0].text, "か\xEF\xBF\xBD");
}

// --- the selection ---

TEST_F(RenderTest, SelectionIsAndCombinedInsideTheBorders) {
  fill_caches(755);
  render(1.0f, 0.5f);  // either order; columns 32 .. 64
  // The hits come out in order although the ends were passed the other way round: 0.5 s is column
  // 32 and 1 s is column 64.
  EXPECT_EQ(view.hits.sel_start_x, 32);
  EXPECT_EQ(view.hits.sel_end_x, 64);
  const ui::ViewSurfaces& s = view.surfaces;
  // Surface x = column + 1.
  EXPECT_EQ(s.waveform.pixel(33, 10), kTint);
  // The end column is shaded too, so the tint covers surface x 33 to 65.
  EXPECT_EQ(s.waveform.pixel(65, 10), kTint);
  EXPECT_EQ(s.waveform.pixel(66, 10), kWhite);
  EXPECT_EQ(s.waveform.pixel(32, 10), kWhite);
  EXPECT_EQ(s.waveform.pixel(40, 50), tinted(kBlue));
  EXPECT_EQ(s.waveform.pixel(40, 0), kBlack);  // borders untouched
  // Row 128 is the last one inside the 130 rows of the waveform; row 129 is its border and keeps
  // its colour.
  EXPECT_EQ(s.waveform.pixel(40, 128), kTint);
  EXPECT_EQ(s.waveform.pixel(40, 129), kBlack);
  EXPECT_EQ(s.syllables.pixel(40, 28), kTint);
  EXPECT_EQ(s.f0.pixel(40, 100), kTint);
  EXPECT_EQ(s.f0.pixel(40, 50), tinted(kRed));
  EXPECT_EQ(s.volume.pixel(40, 89), kTint);
  EXPECT_EQ(s.volume.pixel(40, 60), tinted(kGreen));
  EXPECT_EQ(s.volume.pixel(40, 90), kBlack);
}

TEST_F(RenderTest, EmptySelectionShowsOneTintedColumn) {
  render(0.5f, 0.5f);
  // Both ends fall on column 32, which is surface x 33. As the end column counts as part of the
  // selection, one column stays visible.
  EXPECT_EQ(view.surfaces.waveform.pixel(33, 10), kTint);
  EXPECT_EQ(view.surfaces.waveform.pixel(32, 10), kWhite);
  EXPECT_EQ(view.surfaces.waveform.pixel(34, 10), kWhite);
}

TEST_F(RenderTest, SelectionIsClippedToTheView) {
  // The ends lie at columns -64 and 6400; shading has to stop at the first and last column inside
  // the border.
  render(-1.0f, 100.0f);
  EXPECT_EQ(view.surfaces.waveform.pixel(1, 10), kTint);
  EXPECT_EQ(view.surfaces.waveform.pixel(754, 10), kBlack);
  EXPECT_EQ(view.surfaces.waveform.pixel(753, 10), kTint);
}

TEST_F(RenderTest, SelectionOutsideTheViewShadesNothing) {
  view.cache.scroll_to(40);  // T0 = 10 s
  render(2.0f, 3.0f);
  for (int x = 0; x < 755; ++x) ASSERT_NE(view.surfaces.waveform.pixel(x, 10), kTint) << x;
  EXPECT_LT(view.hits.sel_end_x, 0);
}

TEST_F(RenderTest, RenderInvalidatesTheFiveViewAreas) {
  render();
  // In client coordinates and in this order: waveform, syllable lane, ruler, F0 and volume.
  const std::vector<platform::Rect> expected{{33, 27, 789, 158},
                                             {33, 227, 789, 257},
                                             {33, 8, 789, 28},
                                             {33, 312, 789, 415},
                                             {33, 459, 789, 551}};
  EXPECT_EQ(window.invalidated, expected);

  // The same picture again repaints nothing; a moved selection edge only the columns it moved
  // over, in the panels it shades.
  window.clear_invalidated();
  render();
  EXPECT_TRUE(window.invalidated.empty());
  // Only the end moves, from column 0 to column 32, so the repaint may not reach beyond client x
  // 34 + 32 + 2 = 68.
  render(0.0f, 0.5f);
  ASSERT_FALSE(window.invalidated.empty());
  for (const platform::Rect& area : window.invalidated) {
    // The panels start at client x 33 and their border takes one column, so view column 0 is at
    // 34.
    EXPECT_GE(area.left, 34);
    EXPECT_LE(area.right, 34 + view.hits.sel_end_x + 2);
  }
}

// --- the F0 scale ---

TEST_F(RenderTest, F0ScaleFor150To420HzLabels100To400) {
  d.content.analysis.frame_count = 3;
  testing::default_limits(d.content.analysis);
  d.content.analysis.f0_track = {150.0f, 0.0f, 420.0f};
  d.content.analysis.volume_track = {0, 0, 0};
  view.cache.refresh_f0_axis(d.content.analysis);  // the shell draws it next
  ASSERT_EQ(view.cache.f0_axis().f0_axis_bottom, 100);
  ASSERT_EQ(view.cache.f0_axis().f0_axis_top, 500);
  ui::draw_f0_scale(view, text, window);
  // The Hz labels are black; the names of the semitones beside them are not.
  std::vector<TextCall> labels;
  for (const TextCall& call : texts_on(view.surfaces.f0_scale)) {
    if (call.colour == kBlack) labels.push_back(call);
  }
  ASSERT_EQ(labels.size(), 4u);
  const int rows[] = {102, 77, 51, 26};  // 102 - trunc(102 / 400 * (v - 100))
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(labels[k].text, std::to_string(100 * (k + 1)));
    EXPECT_EQ(labels[k].x, 4);
    // The digits' foot on the mark; the lowest one, on the panel's last row, is raised so that
    // the whole label lies inside the scale (its 12 rows end above row 102).
    EXPECT_EQ(labels[k].y, std::min(rows[k] - 10, view.surfaces.f0_scale.height() - 12));
  }
  const Raster& scale = view.surfaces.f0_scale;
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(scale.pixel(19, rows[k]), kPeach);
    EXPECT_EQ(scale.pixel(20, rows[k]), kBlack);
    EXPECT_EQ(scale.pixel(24, rows[k]), kBlack);
  }
  EXPECT_EQ(scale.pixel(0, 50), kBlack);
  EXPECT_EQ(scale.pixel(10, 50), kPeach);
  EXPECT_EQ(window.invalidated.back(), (platform::Rect{8, 312, 35, 415}));
}

// Every semitone of the axis has a short mark at the row its key's frequency is drawn at; names go
// where they overlap neither the Hz labels nor each other, the Cs first.
TEST_F(RenderTest, F0ScaleMarksEverySemitoneAndNamesThoseWithRoom) {
  d.content.analysis.frame_count = 3;
  testing::default_limits(d.content.analysis);
  d.content.analysis.f0_track = {150.0f, 0.0f, 420.0f};
  d.content.analysis.volume_track = {0, 0, 0};
  view.cache.refresh_f0_axis(d.content.analysis);  // 100..500 Hz
  ui::draw_f0_scale(view, text, window);
  const Raster& scale = view.surfaces.f0_scale;
  const ui::F0Axis& axis = view.cache.f0_axis();
  // A2 (110 Hz, key 45) .. B4 (493.9 Hz, key 71) lie on the panel.
  std::vector<int> hz_tops;
  std::vector<TextCall> names;
  for (const TextCall& call : texts_on(scale)) {
    if (call.colour == kBlack) {
      hz_tops.push_back(call.y);
    } else {
      names.push_back(call);
    }
  }
  for (int key = 45; key <= 71; ++key) {
    const int row = ui::f0_panel_row(axis, ui::kSmallestGeometry.f0.rows, key_hz(key));
    const bool under_hz_mark = std::find(hz_tops.begin(), hz_tops.end(), row - 10) != hz_tops.end();
    if (!under_hz_mark) {
      EXPECT_EQ(scale.pixel(24, row), ui::palette::kSemitoneMark) << key;
    }
  }
  ASSERT_FALSE(names.empty());
  // C4 (261.6 Hz) at row 102 - trunc(102 / 400 * 161.6) = 61 has room between 200 and 300 Hz.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                          [](const TextCall& c) { return c.text == "C4" && c.y == 61 - 6; }));
  for (const TextCall& name : names) {
    EXPECT_EQ(name.colour, ui::palette::kNoteName);
    for (int top : hz_tops) EXPECT_TRUE(name.y + 12 <= top || top + 12 <= name.y) << name.text;
    for (const TextCall& other : names) {
      if (&other != &name) {
        EXPECT_TRUE(name.y + 12 <= other.y || other.y + 12 <= name.y);
      }
    }
  }
}

TEST_F(RenderTest, F0ScaleWithoutVoicedFramesHasNoLabels) {
  view.cache.set_f0_axis({.f0_axis_top = 100, .f0_axis_bottom = 1000});
  ui::draw_f0_scale(view, text, window);
  EXPECT_TRUE(text.calls.empty());
}

TEST_F(RenderTest, F0ScaleOverAHugeRangeStopsAboveTheSurface) {
  view.cache.set_f0_axis({.f0_axis_top = 2147483600, .f0_axis_bottom = 0});
  ui::draw_f0_scale(view, text, window);
  // Labels less than a row apart land on the same row: it gets one label, not millions.
  EXPECT_LE(text.calls.size(), 104u);
  EXPECT_EQ(text.calls.front().text, "  0");
}

// --- the paint of the client area ---

class PaintTest : public ::testing::Test {
 protected:
  Raster client{ui::kClientWidth, ui::kClientHeight};
  FakeTextPainter text;
};

TEST_F(PaintTest, EmptyWindowShowsFrameLabelsAndEmptyPanels) {
  paint_window(client, text, {nullptr, false, 0});
  EXPECT_EQ(client.pixel(1, 1), kBlack);  // class background
  EXPECT_EQ(client.pixel(3, 3), kGrey);
  EXPECT_EQ(client.pixel(790, 174), kGrey);
  EXPECT_EQ(client.pixel(791, 100), kBlack);
  EXPECT_EQ(client.pixel(10, 218), kBlack);  // the gap between two frame groups
  EXPECT_EQ(client.pixel(10, 552), kGrey);
  EXPECT_EQ(client.pixel(10, 553), kBlack);
  // Ruler and scale boxes.
  EXPECT_EQ(client.pixel(33, 8), kBlack);
  EXPECT_EQ(client.pixel(100, 15), kPeach);
  EXPECT_EQ(client.pixel(20, 350), kPeach);
  EXPECT_EQ(client.pixel(8, 350), kBlack);
  // Panels: white inside a black border, the waveform's zero line at y 92.
  EXPECT_EQ(client.pixel(33, 100), kBlack);
  EXPECT_EQ(client.pixel(787, 100), kBlack);
  EXPECT_EQ(client.pixel(788, 100), kGrey);
  EXPECT_EQ(client.pixel(100, 27), kBlack);
  EXPECT_EQ(client.pixel(100, 50), kWhite);
  EXPECT_EQ(client.pixel(100, 92), kBlack);
  EXPECT_EQ(client.pixel(787, 92), kBlack);
  EXPECT_EQ(client.pixel(100, 156), kBlack);
  EXPECT_EQ(client.pixel(100, 240), kWhite);
  EXPECT_EQ(client.pixel(100, 400), kWhite);
  EXPECT_EQ(client.pixel(33, 400), kBlack);  // the scale box's right edge meets the panel
  EXPECT_EQ(client.pixel(100, 500), kWhite);
  EXPECT_EQ(client.pixel(100, 549), kBlack);

  ASSERT_EQ(text.calls.size(), 11u);
  EXPECT_EQ(text.calls[0].text, "声音");
  EXPECT_EQ(text.calls[0].x, 10);
  EXPECT_EQ(text.calls[0].y, 187);
  EXPECT_EQ(text.calls[0].colour, (Rgb{55, 55, 55}));
  EXPECT_EQ(text.calls[2].text, "F0(Hz)");
  EXPECT_EQ(text.calls[7].text, "  0");
  EXPECT_EQ(text.calls[7].y, 543);
  EXPECT_EQ(text.calls[10].text, "最大");
  EXPECT_EQ(text.calls[10].x, 260);
  EXPECT_EQ(text.calls[10].colour, kWhite);
  for (const TextCall& call : text.calls) EXPECT_EQ(call.target, &client);
  // The volume scale's labels fit whole between the frame's left edge and the panel (x 33), and
  // "100" and "[dB]" do not run into each other or into the frame's bar above (up to y 459).
  const TextCall& hundred = text.calls[5];
  const TextCall& unit = text.calls[6];
  const TextCall& zero = text.calls[7];
  ASSERT_EQ(hundred.text, "100");
  ASSERT_EQ(unit.text, "[dB]");
  for (const TextCall* call : {&hundred, &unit, &zero}) {
    EXPECT_GE(call->x, 3) << call->text;
    EXPECT_LE(call->x + text.text_width(call->text), 33) << call->text;
  }
  EXPECT_GE(hundred.y + 1, 459);  // the digits' ink starts a row below the text's top
  EXPECT_LE(hundred.y + 12, unit.y);
}

TEST_F(PaintTest, DocumentSurfacesAreCopiedInOrderAndTheCursorDrawnOverThem) {
  ui::ViewState view;
  view.surfaces = ui::create_surfaces(ui::kSmallestGeometry);
  ui::ViewSurfaces& s = view.surfaces;
  s.waveform.fill_rect(0, 0, 755, 130, {1, 1, 1});
  s.ruler.fill_rect(0, 0, 755, 20, {2, 2, 2});
  s.syllables.fill_rect(0, 0, 755, 30, {3, 3, 3});
  s.f0.fill_rect(0, 0, 755, 102, {4, 4, 4});
  s.f0_scale.fill_rect(0, 0, 26, 102, {5, 5, 5});
  s.volume.fill_rect(0, 0, 755, 91, {6, 6, 6});
  paint_window(client, text, {&view, true, 411});
  EXPECT_EQ(client.pixel(33, 26), (Rgb{2, 2, 2}));
  EXPECT_EQ(client.pixel(33, 27),
            (Rgb{2, 2, 2}));  // the ruler's last row over the waveform's first
  EXPECT_EQ(client.pixel(33, 28), (Rgb{1, 1, 1}));
  EXPECT_EQ(client.pixel(787, 156), (Rgb{1, 1, 1}));
  EXPECT_EQ(client.pixel(100, 240), (Rgb{3, 3, 3}));
  EXPECT_EQ(client.pixel(33, 320), (Rgb{5, 5, 5}));  // the scale's last column over the F0 panel
  EXPECT_EQ(client.pixel(34, 320), (Rgb{4, 4, 4}));
  EXPECT_EQ(client.pixel(100, 500), (Rgb{6, 6, 6}));
  // The play cursor: 27..156, 227..256, 312..413, 459..549.
  EXPECT_EQ(client.pixel(411, 27), kRed);
  EXPECT_EQ(client.pixel(411, 156), kRed);
  EXPECT_EQ(client.pixel(411, 157), kBlack);
  EXPECT_EQ(client.pixel(411, 256), kRed);
  EXPECT_EQ(client.pixel(411, 413), kRed);
  EXPECT_EQ(client.pixel(411, 549), kRed);
  EXPECT_EQ(client.pixel(411, 550), kGrey);
  EXPECT_EQ(client.pixel(410, 100), (Rgb{1, 1, 1}));
}

TEST_F(PaintTest, CursorIsNotDrawnWhenNotPlayingOrLeftOfTheWindow) {
  ui::ViewState view;
  view.surfaces = ui::create_surfaces(ui::kSmallestGeometry);
  paint_window(client, text, {&view, false, 411});
  EXPECT_NE(client.pixel(411, 100), kRed);
  paint_window(client, text, {&view, true, -1});
  EXPECT_NE(client.pixel(0, 100), kRed);
}

TEST_F(RenderTest, WindowedCachesDrawTheSamePixelsAsWholeOnes) {
  const int blocks = fill_long_recording();
  view.cache.refresh_f0_axis(d.content.analysis);
  const ui::ViewSource source{d.recording, d.content.analysis};
  const auto surfaces = [this] {
    std::vector<uint32_t> pixels;
    for (const Raster* r : {&view.surfaces.waveform, &view.surfaces.f0, &view.surfaces.volume}) {
      pixels.insert(pixels.end(), r->data(), r->data() + r->width() * r->height());
    }
    return pixels;
  };
  for (int zoom = 0; zoom <= 6; ++zoom) {
    const int32_t end_unit = blocks / 64;
    for (const int32_t pos : {-3, 0, 5, end_unit / 3, end_unit - 40, end_unit - 1, end_unit + 2}) {
      SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " scroll " << pos);
      view.cache.scroll_to(pos);
      view.cache.zoom_to(zoom, source, {.whole_columns = INT64_MAX});
      render();
      const std::vector<uint32_t> whole = surfaces();
      // Built for this view, and built for another one so that rendering moves the window.
      view.cache.zoom_to(zoom, source, {.whole_columns = 0, .margin = 0});
      render();
      EXPECT_TRUE(surfaces() == whole);
      const int32_t elsewhere = pos < end_unit / 2 ? end_unit : 0;
      view.cache.scroll_to(elsewhere);
      view.cache.zoom_to(zoom, source, {.whole_columns = 0, .margin = 0});
      view.cache.scroll_to(pos);
      render();
      EXPECT_TRUE(surfaces() == whole);
    }
  }
}

TEST_F(RenderTest, RendersInTurnDrawTheSamePixelsAsAFreshRender) {
  // Renders one after the other keep the curve surfaces where nothing they are drawn from
  // changed; every render must still equal one into fresh surfaces.
  const int blocks = fill_long_recording();
  add_syllable(0, 20, 140, "か");
  add_syllable(1, 900, 2600, "さ");
  add_syllable(2, 9000, 9050, "た");
  view.cache.refresh_f0_axis(d.content.analysis);
  const ui::ViewSource source{d.recording, d.content.analysis};
  const auto all_pixels = [](const ui::ViewSurfaces& s) {
    std::vector<uint32_t> pixels;
    for (const Raster* r : {&s.waveform, &s.ruler, &s.syllables, &s.f0, &s.volume}) {
      pixels.insert(pixels.end(), r->data(), r->data() + r->width() * r->height());
    }
    return pixels;
  };
  const auto check = [&](float a, float b) {
    render(a, b);
    ui::ViewState fresh;
    fresh.surfaces = ui::create_surfaces(ui::kSmallestGeometry);
    fresh.cache = view.cache;
    FakeWindow fresh_window;
    render_views(d, fresh, text, fresh_window, {a, b, selected});
    EXPECT_TRUE(all_pixels(view.surfaces) == all_pixels(fresh.surfaces));
  };
  const int32_t end_unit = blocks / 64;
  for (int zoom : {0, 1, 3, 6}) {
    view.cache.scroll_to(0);
    view.cache.zoom_to(zoom, source);
    const int32_t page = ui::scroll_page(ui::time_axis(d.recording, view));
    // One scroll unit at a time both ways, then by more than a screen both ways.
    std::vector<int32_t> path;
    for (int32_t pos = -5; pos <= 40; ++pos) path.push_back(pos);
    for (int32_t pos = 40; pos >= 10; --pos) path.push_back(pos);
    path.insert(path.end(), {10 + 3 * page, 10 + 3 * page + 1, 2, end_unit - 1, 0});
    for (const int32_t pos : path) {
      SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " scroll " << pos);
      view.cache.scroll_to(pos);
      check(0.5f, 1.25f);
    }
    SCOPED_TRACE(::testing::Message() << "zoom " << zoom);
    // The same view with another selection, another selected syllable, a moved syllable, new
    // cache values.
    check(0.5f, 1.25f);
    check(0.75f, 0.75f);
    selected = 1;
    check(0.75f, 0.75f);
    selected = -1;
    add_syllable(3, 40, 60, "な");
    check(0.75f, 0.75f);
    d.content.analysis.f0_track[10] = 400.0f;
    view.cache.rebuild(source);
    check(0.75f, 0.75f);
    const int8_t volume = d.content.analysis.volume_track[1];
    d.content.analysis.volume_track[1] = static_cast<int8_t>(volume + 30);
    view.cache.rebuild(source);
    check(0.75f, 0.75f);
    d.content.syllables.free_entry(3);
    d.content.analysis.f0_track[10] = 200.0f;
    d.content.analysis.volume_track[1] = volume;
  }
}

// --- the note bars ---

// Labels as filled boxes of their measured width, so that where a name is drawn shows in the
// pixels.
class BoxText final : public platform::TextPainter {
 public:
  void draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) override {
    target.fill_rect(x, y + 2, x + text_width(utf8), y + 10, colour);
  }
  int text_width(std::string_view utf8) const override { return 6 * static_cast<int>(utf8.size()); }
  void set_scale(int) override {}
};

class NoteBarTest : public RenderTest {
 protected:
  // The long recording with three syllables sung on steady notes: A3 (220 Hz), C#4 and E4.
  void sing() {
    fill_long_recording();
    const struct {
      int32_t start, end;
      float hz;
    } notes[] = {{20, 140, 220.0f}, {150, 400, 277.18f}, {900, 2600, 329.63f}};
    for (int i = 0; i < 3; ++i) {
      for (int32_t f = notes[i].start; f < notes[i].end; ++f) {
        d.content.analysis.f0_track[static_cast<size_t>(f)] = notes[i].hz;
      }
      add_syllable(i, notes[i].start, notes[i].end, "か");
    }
    view.cache.refresh_f0_axis(d.content.analysis);
    view.cache.zoom_to(2, {d.recording, d.content.analysis});
    view.keys = syllable_keys(d);
  }
  // Client-free surface x of a frame at the zoom, the view at scroll 0.
  int frame_x(int32_t frame) const {
    const ui::TimeAxis axis = ui::time_axis(d.recording, view);
    return static_cast<int>(
               std::trunc(static_cast<float>(frame) * 0.01f / axis.seconds_per_column())) +
           1;
  }
  int key_row(int32_t key) const {
    return ui::f0_panel_row(view.cache.f0_axis(), ui::kSmallestGeometry.f0.rows, key_hz(key));
  }
};

// Each syllable's key, as the exporters write it, is a bar of five rows over its columns, under
// the curve, with the key's name above it.
TEST_F(NoteBarTest, EachSyllableIsABarAtItsKeysRowNamedAboveIt) {
  sing();
  ASSERT_EQ(view.keys[0].key, 57);
  ASSERT_EQ(view.keys[1].key, 61);
  ASSERT_EQ(view.keys[2].key, 64);
  render();
  const Raster& f0 = view.surfaces.f0;
  const int32_t starts[] = {20, 150, 900};
  const int32_t ends[] = {140, 400, 2600};
  const char* names[] = {"A3", "C#4", "E4"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const int row = key_row(view.keys[static_cast<size_t>(i)].key);
    const int x0 = std::max(frame_x(starts[i]), 1);
    const int x1 = std::min(frame_x(ends[i]), ui::kSmallestGeometry.span_columns());
    if (x0 >= x1) continue;
    // Inside the bar (away from where the curve climbs to it) the rows above and below the curve.
    for (int x = x0 + 2; x < x1 - 2; ++x) {
      EXPECT_EQ(f0.pixel(x, row - 1), ui::palette::kNoteBar) << x;
      EXPECT_EQ(f0.pixel(x, row + 1), ui::palette::kNoteBar) << x;
      EXPECT_EQ(f0.pixel(x, row), kRed) << x;  // the curve on the bar
      EXPECT_EQ(f0.pixel(x, row - 2), ui::palette::kNoteBar) << x;
      EXPECT_EQ(f0.pixel(x, row - 4), kWhite) << x;
    }
    const auto calls = texts_on(view.plain_f0);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const TextCall& c) {
      return c.text == names[i] && c.x == x0 + 2 && c.y == row - 15;
    }));
  }
  // Between the bars there is none.
  EXPECT_NE(f0.pixel(frame_x(145), key_row(57) - 1), ui::palette::kNoteBar);
}

// The selected syllable's bar is darker; a bar being dragged stands at the key it is dragged to,
// named so, in a colour of its own.
TEST_F(NoteBarTest, SelectedAndDraggedBarsStandOut) {
  sing();
  const int x = frame_x(300);
  view.hits = render_views(d, view, text, window, {0, 0, 1});
  EXPECT_EQ(view.surfaces.f0.pixel(x, key_row(61) + 1), ui::palette::kNoteBarSelected);
  text.calls.clear();
  view.hits = render_views(d, view, text, window, {0, 0, 1, 1, 66});
  EXPECT_EQ(view.surfaces.f0.pixel(x, key_row(66) + 1), ui::palette::kNoteBarDragged);
  EXPECT_NE(view.surfaces.f0.pixel(x, key_row(61) + 1), ui::palette::kNoteBarDragged);
  const auto calls = texts_on(view.plain_f0);
  EXPECT_TRUE(
      std::any_of(calls.begin(), calls.end(), [](const TextCall& c) { return c.text == "F#4"; }));
  EXPECT_TRUE(
      std::none_of(calls.begin(), calls.end(), [](const TextCall& c) { return c.text == "C#4"; }));
}

// A long bar names its key again further on, so that a name is in view wherever the bar is; a bar
// too short for its name has none.
TEST(NoteNamePlaces, RepeatAlongALongBarAndNeedRoom) {
  ui::NoteBar bar{.first = 100, .end = 1000, .row = 50, .key = 60, .vsq_key = 60};
  // The view starting at column 0: the bar's first column is surface x 101.
  ui::NamePlaces places = ui::note_name_places(bar, 0, 12, ui::kSmallestGeometry);
  ASSERT_EQ(places.xs.size(), 3u);
  EXPECT_EQ(places.xs[0], 103);
  EXPECT_EQ(places.xs[1], 103 + ui::kNoteNameRepeat);
  EXPECT_EQ(places.y, 50 - 2 - 1 - 12);
  // Far into the bar: only the copies near the view.
  places = ui::note_name_places({.first = 0, .end = 1'000'000, .row = 5, .key = 60, .vsq_key = 60},
                                500'000, 12, ui::kSmallestGeometry);
  ASSERT_FALSE(places.xs.empty());
  EXPECT_GT(places.xs.front(), -12 - ui::kNoteNameRepeat);
  EXPECT_LT(places.xs.back(), ui::kSmallestGeometry.surface_width());
  EXPECT_EQ(places.y, 5 + 2 + 2);  // below a bar near the top
  // Four columns wide: no room for a name of 12 pixels and its margins.
  EXPECT_TRUE(
      ui::note_name_places({.first = 10, .end = 14, .row = 50}, 0, 12, ui::kSmallestGeometry)
          .xs.empty());
  // A key the VSQ writes otherwise says so.
  EXPECT_EQ(ui::note_bar_name({.key = 100, .vsq_key = 98}), "E7 VSQ D7");
}

// Renders that move the curves by whole columns redraw only what comes in: the bars and their
// names (which may start left of the view) must come out as a fresh render draws them.
TEST_F(NoteBarTest, ScrolledRendersDrawTheBarsAsAFreshRender) {
  sing();
  BoxText boxes;
  const int blocks = d.recording.block_count;
  const auto check = [&](const ui::Selection& selection) {
    view.hits = render_views(d, view, boxes, window, selection);
    ui::ViewState fresh;
    fresh.surfaces = ui::create_surfaces(ui::kSmallestGeometry);
    fresh.cache = view.cache;
    fresh.keys = view.keys;
    FakeWindow fresh_window;
    render_views(d, fresh, boxes, fresh_window, selection);
    EXPECT_TRUE(std::equal(
        view.surfaces.f0.data(),
        view.surfaces.f0.data() + view.surfaces.f0.width() * ui::kSmallestGeometry.f0.rows,
        fresh.surfaces.f0.data()));
  };
  for (int zoom : {2, 4}) {
    view.cache.scroll_to(0);
    view.cache.zoom_to(zoom, {d.recording, d.content.analysis});
    for (int32_t pos = -2; pos <= 30; ++pos) {
      SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " scroll " << pos);
      view.cache.scroll_to(pos);
      check({0.5f, 1.25f});
    }
    view.cache.scroll_to(blocks / 64 - 1);
    check({0.5f, 1.25f, 2});
    view.cache.scroll_to(3);
    check({0.5f, 1.25f, 1, 1, 70});
    d.content.syllables.set_start(0, 30);  // the first bar starts later
    view.keys = syllable_keys(d);
    check({0.5f, 1.25f});
    d.content.syllables.set_start(0, 20);
    view.keys = syllable_keys(d);
  }
}

}  // namespace
}  // namespace tavlenor::testing
