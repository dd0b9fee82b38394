#pragma once
// A text painter that records what would be drawn instead of drawing it.

#include <string>
#include <vector>

#include "platform/text_painter.h"

namespace tavlenor::testing {

struct TextCall {
  const platform::Raster* target;
  int x, y;
  std::string text;
  platform::Rgb colour;
};

class FakeTextPainter final : public platform::TextPainter {
 public:
  void draw_text(platform::Raster& target, int x, int y, std::string_view utf8,
                 platform::Rgb colour) override {
    calls.push_back({&target, x, y, std::string(utf8), colour});
  }
  // As the label font measures: 6 pixels for each ASCII character, 12 for any other, times the
  // scale.
  int text_width(std::string_view utf8) const override {
    int width = 0;
    for (const char c : utf8) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        width += 6;
      } else if ((byte & 0xC0) != 0x80) {
        width += 12;  // the first byte of a multi-byte character
      }
    }
    return width * scale;
  }
  void set_scale(int s) override { scale = s; }
  std::vector<TextCall> calls;
  int scale = 1;
};

}  // namespace tavlenor::testing
