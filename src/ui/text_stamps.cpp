/*
 * Draws a text once on scratch images, keeps its pixels as horizontal runs and copies those
 * whenever the same text is drawn again in the same colour. draw_text() looks the stamp up, has
 * make_stamp() build it on first use and passes it to apply(); a text whose pixels depend on the
 * background goes to the painter instead. Measured widths are remembered too, and a change of
 * scale drops both caches.
 */
#include "ui/text_stamps.h"

#include <algorithm>

namespace tavlenor::ui {

using platform::Raster;
using platform::Rgb;

namespace {

// The scratch images leave this much room around the text's origin for glyphs that reach left
// of it or above it, and this much per byte of text to the right (at a scale of 1; times the
// scale).
constexpr int kMarginX = 32;
constexpr int kMarginY = 24;
constexpr int kBytesWidth = 24;
constexpr int kLineHeight = 40;
// More different texts than a long recording's ruler and lyrics use: then start afresh.
constexpr size_t kMaxStamps = 4096;

std::string stamp_key(std::string_view utf8, Rgb colour) {
  std::string key(utf8);
  // The suffix is always four bytes long, so two different pairs of text and colour cannot give
  // the same key, even if the text holds a zero byte.
  key += '\0';
  key += static_cast<char>(colour.r);
  key += static_cast<char>(colour.g);
  key += static_cast<char>(colour.b);
  return key;
}

}  // namespace

StampedText::Stamp StampedText::make_stamp(std::string_view utf8, Rgb colour) {
  const int margin_x = kMarginX * scale_;
  const int margin_y = kMarginY * scale_;
  // Six bytes at scale 1 give 2 * 32 + 24 * 6 = 208 columns.
  const int width = 2 * margin_x + kBytesWidth * scale_ * static_cast<int>(utf8.size());
  const int height = 2 * margin_y + kLineHeight * scale_;
  Raster on_black(width, height);
  Raster on_white(width, height);
  on_white.fill_rect(0, 0, width, height, {255, 255, 255});
  painter_->draw_text(on_black, margin_x, margin_y, utf8, colour);
  painter_->draw_text(on_white, margin_x, margin_y, utf8, colour);
  // An untouched pixel stays black on one image and white on the other, while a fully covered one
  // is equal on both. Both tests are needed: black text shows only on the white image, white text
  // only on the black one. A blended edge pixel differs between the two and rules the stamp out.
  const uint32_t black = platform::pack_rgb({0, 0, 0});
  const uint32_t white = platform::pack_rgb({255, 255, 255});
  Stamp stamp;
  for (int y = 0; y < height; ++y) {
    const uint32_t* a = on_black.data() + static_cast<size_t>(y) * width;
    const uint32_t* b = on_white.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const bool set = a[x] != black || b[x] != white;
      if (!set) continue;
      // A pixel that shows its background, or one at the border (the text may go on beyond).
      if (a[x] != b[x] || x == 0 || y == 0 || x == width - 1 || y == height - 1) return {};
      // A new row or a gap starts a run: pixels at 3, 4, 5 and 8 become a run of 3 and a run of 1.
      // Offsets count from the text's origin and may be negative.
      if (stamp.runs.empty() || stamp.runs.back().dy != y - margin_y ||
          stamp.runs.back().dx + stamp.runs.back().length != x - margin_x) {
        stamp.runs.push_back({x - margin_x, y - margin_y, 0, stamp.words.size()});
      }
      ++stamp.runs.back().length;
      stamp.words.push_back(a[x]);
    }
  }
  stamp.stampable = true;
  return stamp;
}

void StampedText::apply(const Stamp& stamp, Raster& target, int x, int y) {
  for (const Run& run : stamp.runs) {
    const int64_t row = int64_t{y} + run.dy;
    if (row < 0 || row >= target.height()) continue;
    // Widened before adding, so that a far-off position cannot overflow. A run of 10 starting at
    // column -4 is cut to columns 0 to 5 and skips its first 4 words.
    const int64_t left = int64_t{x} + run.dx;
    const int64_t from = std::max<int64_t>(left, 0);
    const int64_t to = std::min<int64_t>(left + run.length, target.width());
    if (from >= to) continue;
    std::copy(stamp.words.begin() + static_cast<std::ptrdiff_t>(run.first + (from - left)),
              stamp.words.begin() + static_cast<std::ptrdiff_t>(run.first + (to - left)),
              target.data() + row * target.width() + from);
  }
}

void StampedText::set_scale(int scale) {
  if (scale == scale_) return;
  scale_ = scale;
  stamps_.clear();
  widths_.clear();
  // make_stamp() sizes its images by scale_ but draws with the painter, so the two must change
  // together.
  if (painter_ != nullptr) painter_->set_scale(scale);
}

void StampedText::draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) {
  if (painter_ == nullptr) return;
  const std::string key = stamp_key(utf8, colour);
  auto found = stamps_.find(key);
  if (found == stamps_.end()) {
    if (stamps_.size() >= kMaxStamps) stamps_.clear();
    // A text that proved unstampable is stored as well, which spares it the two trial drawings
    // next time.
    found = stamps_.emplace(key, make_stamp(utf8, colour)).first;
  }
  if (found->second.stampable) {
    apply(found->second, target, x, y);
  } else {
    painter_->draw_text(target, x, y, utf8, colour);
  }
}

int StampedText::text_width(std::string_view utf8) const {
  if (painter_ == nullptr) return 0;
  // The colour does not affect the width, so the text alone is the key.
  const std::string key(utf8);
  const auto known = widths_.find(key);
  if (known != widths_.end()) return known->second;
  const int width = painter_->text_width(utf8);
  widths_.emplace(key, width);
  return width;
}

}  // namespace tavlenor::ui
