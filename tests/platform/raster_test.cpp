/*
 * Draws on small images and reads the pixels back through pixel() to check rectangles, lines,
 * copies and AND combinations. The simple tests count pixels of one colour or probe chosen points,
 * relying on a new image being black. Two randomised tests go further: they draw each case twice,
 * once with the raster's own method and once pixel by pixel with a plain rule, and require both
 * images to be equal.
 */
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace tavlenor::platform {
namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

// Scans row by row from the top, so the first entry is the leftmost pixel of the topmost lit row
// and the last is the rightmost of the lowest.
std::vector<std::pair<int, int>> lit(const Raster& r, Rgb colour) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x)
      if (r.pixel(x, y) == colour) out.emplace_back(x, y);
  return out;
}

TEST(Raster, RectangleCoversLeftTopButNotRightBottom) {
  Raster r(10, 10);
  r.fill_rect(2, 3, 5, 6, kRed);
  auto pixels = lit(r, kRed);
  ASSERT_EQ(pixels.size(), 9u);
  EXPECT_EQ(pixels.front(), std::make_pair(2, 3));
  EXPECT_EQ(pixels.back(), std::make_pair(4, 5));
}

TEST(Raster, OutlinedRectangleHasOnePixelBorder) {
  Raster r(6, 5);
  r.outlined_rect(0, 0, 6, 5, kBlack, {255, 255, 255});
  EXPECT_EQ(r.pixel(0, 2), kBlack);
  EXPECT_EQ(r.pixel(5, 2), kBlack);
  EXPECT_EQ(r.pixel(3, 4), kBlack);
  EXPECT_EQ(r.pixel(1, 1), (Rgb{255, 255, 255}));
  EXPECT_EQ(r.pixel(4, 3), (Rgb{255, 255, 255}));
}

TEST(Raster, LineCoversStartButNotEnd) {
  struct Case {
    int x1, y1, x2, y2;
    size_t count;
  };
  // The count is the larger of the two coordinate differences, since the end point is left out: 2
  // to 8 gives 6 pixels, and a line from a point to itself gives none.
  for (const Case& c : {Case{2, 5, 8, 5, 6}, Case{8, 5, 2, 5, 6}, Case{3, 1, 3, 9, 8},
                        Case{3, 9, 3, 1, 8}, Case{0, 0, 4, 4, 4}, Case{4, 4, 4, 4, 0}}) {
    Raster r(12, 12);
    r.line(c.x1, c.y1, c.x2, c.y2, kRed);
    const auto pixels = lit(r, kRed);
    EXPECT_EQ(pixels.size(), c.count) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    if (c.count > 0) {
      EXPECT_EQ(r.pixel(c.x1, c.y1), kRed);
      EXPECT_EQ(r.pixel(c.x2, c.y2), kBlack);
    }
  }
}

TEST(Raster, SteepLineFillsEveryRowBetweenItsEnds) {
  Raster r(4, 30);
  r.line(0, 2, 1, 22, kRed);
  for (int y = 2; y < 22; ++y) {
    EXPECT_TRUE(r.pixel(0, y) == kRed || r.pixel(1, y) == kRed) << y;
  }
  EXPECT_EQ(lit(r, kRed).size(), 20u);
}

// The line rule walked naively over every step, clipped only pixel by pixel: the reference the
// clipped walk has to match.
void reference_line(Raster& r, int x1, int y1, int x2, int y2, Rgb colour) {
  const int dx = x2 - x1, dy = y2 - y1;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  // Rounds i * delta / steps to the nearest integer, halves upwards, by flooring (2 * i * delta +
  // steps) / (2 * steps). Integer division truncates towards zero, so negative values need their
  // own branch: i 1, delta -3, steps 4 gives -2 / 8, which must become -1, not 0.
  const auto nearest = [steps](int i, int delta) {
    const long long num = 2LL * i * delta + steps, den = 2LL * steps;
    return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
  };
  // With equal end points steps is 0 and the loop does not run, so nearest() never divides by
  // zero.
  for (int i = 0; i < steps; ++i) {
    if (std::abs(dx) >= std::abs(dy)) {
      r.set_pixel(x1 + i * (dx >= 0 ? 1 : -1), y1 + nearest(i, dy), colour);
    } else {
      r.set_pixel(x1 + nearest(i, dx), y1 + i * (dy >= 0 ? 1 : -1), colour);
    }
  }
}

TEST(Raster, ClippedLinesMatchTheUnclippedRule) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-40, 80);
  for (int n = 0; n < 2000; ++n) {
    const int x1 = coordinate(random), y1 = coordinate(random);
    const int x2 = coordinate(random), y2 = coordinate(random);
    Raster expected(40, 30);
    Raster actual(40, 30);
    reference_line(expected, x1, y1, x2, y2, kRed);
    actual.line(x1, y1, x2, y2, kRed);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y))
            << x1 << "," << y1 << " -> " << x2 << "," << y2 << " at " << x << "," << y;
      }
    }
  }
}

TEST(Raster, LinesFromFarOutsideReachTheImage) {
  Raster r(10, 10);
  r.line(2, -2147483647, 3, 2147483647, kRed);  // four billion steps, ten of them visible
  EXPECT_EQ(lit(r, kRed).size(), 10u);
}

TEST(Raster, AndCombinesPerChannel) {
  Raster target(3, 1);
  target.fill_rect(0, 0, 3, 1, {0x12, 0x34, 0x56});
  Raster mask(3, 1);
  mask.fill_rect(0, 0, 3, 1, {0xF0, 0x0F, 0xFF});
  target.and_from(mask, 0, 0, 2, 1, 1, 0);
  EXPECT_EQ(target.pixel(0, 0), (Rgb{0x12, 0x34, 0x56}));
  EXPECT_EQ(target.pixel(1, 0), (Rgb{0x10, 0x04, 0x56}));
  EXPECT_EQ(target.pixel(2, 0), (Rgb{0x10, 0x04, 0x56}));
}

TEST(Raster, DrawingIsClippedToTheImage) {
  Raster r(5, 5);
  r.fill_rect(-3, -3, 100, 2, kRed);
  r.line(-10, 4, 20, 4, kRed);
  Raster src(2, 2);
  r.copy_from(src, 0, 0, 10, 10, 4, 4);
  // The rectangle leaves rows 0 and 1 red, 10 pixels; the line reddens 5 in row 4, and the black
  // copy overwrites one of them at (4, 4).
  EXPECT_EQ(lit(r, kRed).size(), 10u + 4u);
}

TEST(Raster, BlockCopiesAndCombinationsMatchThePixelByPixelRule) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> offset(-12, 20);
  // Sizes down to -2 check that empty and negative blocks change nothing, as the reference loops
  // below then do not run.
  std::uniform_int_distribution<int> size(-2, 25);
  std::uniform_int_distribution<int> word(0, 255);
  Raster source(13, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 13; ++x) {
      // Green and blue encode the column and row, so a pixel taken from the wrong place shows up.
      source.set_pixel(x, y,
                       {static_cast<uint8_t>(word(random)), static_cast<uint8_t>(x * 16),
                        static_cast<uint8_t>(y * 20)});
    }
  }
  for (int n = 0; n < 3000; ++n) {
    const int sx = offset(random), sy = offset(random), dx = offset(random), dy = offset(random);
    const int w = size(random), h = size(random);
    const bool combine = n % 2 == 1;
    Raster actual(11, 10);
    actual.fill_rect(0, 0, 11, 10, {0x5a, 0xc3, 0x99});
    Raster expected = actual;
    if (combine) {
      actual.and_from(source, sx, sy, w, h, dx, dy);
    } else {
      actual.copy_from(source, sx, sy, w, h, dx, dy);
    }
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        const int xs = sx + col, ys = sy + row, xd = dx + col, yd = dy + row;
        // A pixel counts only if both its source and its target lie inside; with sx -3 and dx 0
        // the first column written is 3.
        if (xs < 0 || ys < 0 || xs >= 13 || ys >= 9 || xd < 0 || yd < 0 || xd >= 11 || yd >= 10) {
          continue;
        }
        const Rgb s = source.pixel(xs, ys);
        const Rgb d = expected.pixel(xd, yd);
        expected.set_pixel(
            xd, yd,
            combine ? Rgb{static_cast<uint8_t>(s.r & d.r), static_cast<uint8_t>(s.g & d.g),
                          static_cast<uint8_t>(s.b & d.b)}
                    : s);
      }
    }
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 11; ++x) {
        ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y))
            << (combine ? "and " : "copy ") << sx << "," << sy << " " << w << "x" << h << " -> "
            << dx << "," << dy << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace tavlenor::platform
