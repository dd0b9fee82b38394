#pragma once
// An off-screen RGB image with the drawing rules the views are specified in: a rectangle
// (l, t, r, b) covers x = l..r-1 and y = t..b-1; a line covers its start point but not its end
// point; the selection tint is combined by bitwise AND. Drawing is clipped to the image.

#include <cstdint>
#include <vector>

namespace tavlenor::platform {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Raster {
 public:
  Raster() = default;
  // A new image is black.
  Raster(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  Rgb pixel(int x, int y) const;
  void set_pixel(int x, int y, Rgb colour);

  // Pixels as 0xffRRGGBB words, row by row (the layout of a 32-bit RGB image).
  const uint32_t* data() const { return pixels_.data(); }
  uint32_t* data() { return pixels_.data(); }
  int stride_bytes() const { return width_ * 4; }

  void fill_rect(int l, int t, int r, int b, Rgb colour);
  // A rectangle with a one-pixel outline in `outline` and its inside in `fill`.
  void outlined_rect(int l, int t, int r, int b, Rgb outline, Rgb fill);
  // Coordinates may lie far outside the image (a curve row near +-2^31): only the visible
  // steps of the line are walked.
  void line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Rgb colour);

  // Copies a w x h block of `source` from (sx, sy) to (dx, dy).
  void copy_from(const Raster& source, int sx, int sy, int w, int h, int dx, int dy);
  // Combines a w x h block of `source` from (sx, sy) into (dx, dy) by bitwise AND.
  void and_from(const Raster& source, int sx, int sy, int w, int h, int dx, int dy);

 private:
  // The rows and columns of a w x h block at (sx, sy) in `source` and (dx, dy) here that lie
  // inside both images.
  struct Block {
    int64_t first_col = 0, end_col = 0, first_row = 0, end_row = 0;
  };
  Block clip_block(const Raster& source, int sx, int sy, int w, int h, int dx, int dy) const;
  template <typename Combine>
  void blend_from(const Raster& source, int sx, int sy, int w, int h, int dx, int dy,
                  Combine combine);

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

uint32_t pack_rgb(Rgb colour);
Rgb unpack_rgb(uint32_t word);

}  // namespace tavlenor::platform
