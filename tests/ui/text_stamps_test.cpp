// Stamped text against the label font drawn directly: every pixel the same, at any position,
// clipped at any edge, over any background.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/qt_text.h"
#include "ui/text_stamps.h"

namespace tavlenor::testing {
namespace {

using platform::Raster;
using platform::Rgb;

class CountingPainter final : public platform::TextPainter {
 public:
  explicit CountingPainter(platform::TextPainter& painter) : painter_(painter) {}
  void draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) override {
    ++calls;
    painter_.draw_text(target, x, y, utf8, colour);
  }
  int text_width(std::string_view utf8) const override { return painter_.text_width(utf8); }
  void set_scale(int scale) override { painter_.set_scale(scale); }
  int calls = 0;

 private:
  platform::TextPainter& painter_;
};

// A background of random blocks, so that a pixel left untouched shows.
Raster patterned(int width, int height, std::mt19937& random) {
  Raster r(width, height);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < height; y += 3) {
    for (int x = 0; x < width; x += 5) {
      r.fill_rect(x, y, x + 5, y + 3,
                  {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                   static_cast<uint8_t>(byte(random))});
    }
  }
  return r;
}

TEST(StampedText, DrawsTheSamePixelsAsTheLabelFontAndLaysOutEachTextOnce) {
  platform::qt::QtTextPainter direct;
  CountingPainter counted(direct);
  ui::StampedText stamped(&counted);
  const std::vector<std::string> texts{
      "  0.000", "  2.500", "117.250", "100", "[dB]", "F0(Hz)", "声音", "音节",     "发音",
      "最小",    "か",      "きゃ",    "が",  "ー",   "っ",     "ヴァ", "選択範囲", "変更"};
  const std::vector<Rgb> colours{{0, 0, 0}, {255, 255, 255}, {55, 55, 55}};
  const std::vector<std::pair<int, int>> places{{0, 0},    {4, 2},    {-7, -5},  {-30, 3},
                                                {180, 30}, {150, 15}, {60, -11}, {10, 36}};
  std::mt19937 random(5);
  for (const std::string& text : texts) {
    for (const Rgb& colour : colours) {
      const int calls_before = counted.calls;
      for (const auto& [x, y] : places) {
        Raster expected = patterned(200, 40, random);
        Raster actual = expected;
        direct.draw_text(expected, x, y, text, colour);
        stamped.draw_text(actual, x, y, text, colour);
        for (int py = 0; py < 40; ++py) {
          for (int px = 0; px < 200; ++px) {
            ASSERT_EQ(actual.pixel(px, py), expected.pixel(px, py))
                << text << " at " << x << "," << y << ": pixel " << px << "," << py;
          }
        }
      }
      // Laid out twice for the stamp (on two backgrounds), then only copied.
      EXPECT_EQ(counted.calls - calls_before, 2) << text;
    }
  }
}

TEST(StampedText, WithoutAPainterDrawsNothing) {
  ui::StampedText stamped(nullptr);
  Raster r(10, 10);
  stamped.draw_text(r, 0, 0, "か", {255, 255, 255});
  EXPECT_EQ(r.pixel(3, 3), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace tavlenor::testing

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
