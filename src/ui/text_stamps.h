#pragma once
// Text drawn once and stamped afterwards. The views draw the same short texts over and over (the
// ruler's numbers, the lyrics) while the view scrolls; laying out and rasterising each again is
// most of a render's time. A text is drawn once, at a fixed origin on two backgrounds, and the
// pixels it set are kept; later draws copy those pixels. Text whose pixels depend on what lies
// under them (blended edges) or that reaches the scratch image's border is always drawn anew.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/raster.h"
#include "platform/text_painter.h"

namespace tavlenor::ui {

class StampedText final : public platform::TextPainter {
 public:
  // `painter` may be null: then nothing is drawn.
  explicit StampedText(platform::TextPainter* painter) : painter_(painter) {}

  void draw_text(platform::Raster& target, int x, int y, std::string_view utf8,
                 platform::Rgb colour) override;
  // Measured once per text: the ruler asks for the widths of its widest labels on every render.
  int text_width(std::string_view utf8) const override;
  // Sets the painter's scale too; the texts are drawn and measured afresh at the new one.
  void set_scale(int scale) override;

 private:
  // A horizontal run of set pixels, relative to the text's origin.
  struct Run {
    int dx = 0;
    int dy = 0;
    int length = 0;
    size_t first = 0;  // index of its first pixel in `words`
  };
  struct Stamp {
    bool stampable = false;
    std::vector<Run> runs;
    std::vector<uint32_t> words;
  };

  Stamp make_stamp(std::string_view utf8, platform::Rgb colour);
  static void apply(const Stamp& stamp, platform::Raster& target, int x, int y);

  platform::TextPainter* painter_;
  int scale_ = 1;
  std::unordered_map<std::string, Stamp> stamps_;
  mutable std::unordered_map<std::string, int> widths_;
};

}  // namespace tavlenor::ui
