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
  std::vector<TextCall> calls;
};

}  // namespace tavlenor::testing
