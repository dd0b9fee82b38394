#include "platform/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tavlenor::platform {

uint32_t pack_rgb(Rgb c) {
  return 0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
}

Rgb unpack_rgb(uint32_t w) {
  return {static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

Raster::Raster(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), pack_rgb({})) {}

Rgb Raster::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return unpack_rgb(pixels_[static_cast<size_t>(y) * width_ + x]);
}

void Raster::set_pixel(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = pack_rgb(colour);
}

void Raster::fill_rect(int l, int t, int r, int b, Rgb colour) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, width_);
  b = std::min(b, height_);
  if (l >= r || t >= b) return;
  // One row filled word by word, the others copied from it (much faster than filling each).
  uint32_t* first = pixels_.data() + static_cast<size_t>(t) * width_ + l;
  std::fill(first, first + (r - l), pack_rgb(colour));
  for (int y = t + 1; y < b; ++y) {
    std::memcpy(first + static_cast<size_t>(y - t) * width_, first,
                static_cast<size_t>(r - l) * sizeof *first);
  }
}

void Raster::outlined_rect(int l, int t, int r, int b, Rgb outline, Rgb fill) {
  if (l >= r || t >= b) return;
  // The outline's four sides, then the inside: every pixel written once.
  fill_rect(l, t, r, t + 1, outline);
  fill_rect(l, b - 1, r, b, outline);
  fill_rect(l, t + 1, l + 1, b - 1, outline);
  fill_rect(r - 1, t + 1, r, b - 1, outline);
  fill_rect(l + 1, t + 1, r - 1, b - 1, fill);
}

namespace {

// floor(num / den) for den > 0.
int64_t floor_div(__int128 num, __int128 den) {
  __int128 q = num / den;
  if (num % den != 0 && num < 0) --q;
  return static_cast<int64_t>(q);
}

int64_t floor_div(int64_t num, int64_t den) {
  const int64_t q = num / den;
  return num % den != 0 && num < 0 ? q - 1 : q;
}

// The steps i in [0, steps) whose major coordinate start + i * dir lies in [0, extent).
void visible_steps(int64_t start, int dir, int64_t extent, int64_t steps, int64_t& first,
                   int64_t& last) {
  first = dir > 0 ? -start : start - (extent - 1);
  last = dir > 0 ? extent - 1 - start : start;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, steps - 1);
}

}  // namespace

void Raster::line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Rgb colour) {
  const int64_t dx = x2 - x1;
  const int64_t dy = y2 - y1;
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  const uint32_t word = pack_rgb(colour);
  // Walk the major axis one pixel at a time, leaving out the end point; the minor coordinate is
  // the nearest pixel to the ideal line, halves rounded towards +infinity. Lines of up to 2^30
  // steps (every line that starts and ends near an image) need no 128-bit arithmetic.
  const bool narrow = steps <= (int64_t{1} << 30);
  const auto nearest = [steps, narrow](int64_t i, int64_t delta) -> int64_t {
    if (delta == 0) return 0;
    if (narrow) return floor_div(2 * i * delta + steps, 2 * steps);
    return floor_div(static_cast<__int128>(2) * i * delta + steps,
                     static_cast<__int128>(2) * steps);
  };
  int64_t first = 0;
  int64_t last = 0;
  if (std::abs(dx) >= std::abs(dy)) {
    const int sx = dx >= 0 ? 1 : -1;
    visible_steps(x1, sx, width_, steps, first, last);
    for (int64_t i = first; i <= last; ++i) {
      const int64_t y = y1 + nearest(i, dy);
      if (y >= 0 && y < height_) pixels_[static_cast<size_t>(y * width_ + x1 + i * sx)] = word;
    }
  } else {
    const int sy = dy >= 0 ? 1 : -1;
    visible_steps(y1, sy, height_, steps, first, last);
    if (dx == 0) {
      // A vertical line (the waveform's columns): one pixel per row, nothing to round.
      if (x1 < 0 || x1 >= width_) return;
      for (int64_t i = first; i <= last; ++i) {
        pixels_[static_cast<size_t>((y1 + i * sy) * width_ + x1)] = word;
      }
      return;
    }
    for (int64_t i = first; i <= last; ++i) {
      const int64_t x = x1 + nearest(i, dx);
      if (x >= 0 && x < width_) pixels_[static_cast<size_t>((y1 + i * sy) * width_ + x)] = word;
    }
  }
}

Raster::Block Raster::clip_block(const Raster& source, int sx, int sy, int w, int h, int dx,
                                 int dy) const {
  // The part of the block that lies inside both images.
  Block block;
  block.first_col = std::max<int64_t>({0, -int64_t{sx}, -int64_t{dx}});
  block.end_col = std::min<int64_t>({w, int64_t{source.width_} - sx, int64_t{width_} - dx});
  block.first_row = std::max<int64_t>({0, -int64_t{sy}, -int64_t{dy}});
  block.end_row = std::min<int64_t>({h, int64_t{source.height_} - sy, int64_t{height_} - dy});
  if (block.first_col >= block.end_col) block.end_row = block.first_row;
  return block;
}

template <typename Combine>
void Raster::blend_from(const Raster& source, int sx, int sy, int w, int h, int dx, int dy,
                        Combine combine) {
  const Block block = clip_block(source, sx, sy, w, h, dx, dy);
  for (int64_t row = block.first_row; row < block.end_row; ++row) {
    const uint32_t* from = source.pixels_.data() +
                           static_cast<size_t>((sy + row) * source.width_ + sx + block.first_col);
    uint32_t* to = pixels_.data() + static_cast<size_t>((dy + row) * width_ + dx + block.first_col);
    for (int64_t col = 0; col < block.end_col - block.first_col; ++col) {
      to[col] = combine(to[col], from[col]);
    }
  }
}

void Raster::copy_from(const Raster& source, int sx, int sy, int w, int h, int dx, int dy) {
  const Block block = clip_block(source, sx, sy, w, h, dx, dy);
  for (int64_t row = block.first_row; row < block.end_row; ++row) {
    const uint32_t* from = source.pixels_.data() +
                           static_cast<size_t>((sy + row) * source.width_ + sx + block.first_col);
    uint32_t* to = pixels_.data() + static_cast<size_t>((dy + row) * width_ + dx + block.first_col);
    std::memmove(to, from, static_cast<size_t>(block.end_col - block.first_col) * sizeof *to);
  }
}

void Raster::and_from(const Raster& source, int sx, int sy, int w, int h, int dx, int dy) {
  blend_from(source, sx, sy, w, h, dx, dy, [](uint32_t d, uint32_t s) { return d & s; });
}

}  // namespace tavlenor::platform
