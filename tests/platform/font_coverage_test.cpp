// Every character the program can show has a glyph in the label font's families: the texts of
// menus, controls, messages and captions (every string literal in the sources), the kana of the
// phoneme table (lyrics in the syllable lane and the lyric box) and printable ASCII.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt/qt_text.h"
#include "support/shown_texts.h"

namespace tavlenor::platform::qt {
namespace {

// Every code point from U+0020 up that the program can put on the screen.
std::set<char32_t> shown_characters() {
  int bad_kana_rows = 0;
  const std::string text = testing::shown_texts(TAVLENOR_SOURCE_DIR, bad_kana_rows);
  EXPECT_EQ(bad_kana_rows, 0);

  std::set<char32_t> characters;
  for (const char32_t c : QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4()) {
    if (c >= U' ') characters.insert(c);
  }
  return characters;
}

// The characters none of the families has a glyph for.
std::vector<char32_t> missing_glyphs(const QStringList& families,
                                     const std::set<char32_t>& characters) {
  std::vector<QFontMetrics> metrics;
  for (const QString& family : families) {
    QFont font(family);
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoFontMerging);
    EXPECT_EQ(QFontInfo(font).family(), family) << "font family not installed";
    metrics.emplace_back(font);
  }
  std::vector<char32_t> missing;
  for (const char32_t c : characters) {
    bool found = false;
    for (const QFontMetrics& m : metrics) found = found || m.inFontUcs4(c);
    if (!found) missing.push_back(c);
  }
  return missing;
}

std::string describe(const std::vector<char32_t>& characters) {
  std::ostringstream out;
  for (const char32_t c : characters) {
    out << QString::fromUcs4(&c, 1).toStdString() << " (U+" << std::hex << uint32_t(c) << ") ";
  }
  return out.str();
}

TEST(FontCoverage, TheScanFindsTheTextsTheProgramShows) {
  const auto characters = shown_characters();
  for (const char32_t c : U"文件退出保存选択範囲変更がまてんきゃ") {
    if (c == 0) continue;
    EXPECT_TRUE(characters.count(c)) << describe({c});
  }
}

TEST(FontCoverage, EveryShownCharacterHasAGlyphInTheLabelFont) {
  const QFont font = label_font();
  EXPECT_EQ(font.families(), label_font_families());
  const auto missing = missing_glyphs(font.families(), shown_characters());
  EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST(FontCoverage, TheChineseFaceAloneLacksJapaneseKanji) {
  const auto missing = missing_glyphs({label_font_families().front()}, shown_characters());
  EXPECT_NE(std::find(missing.begin(), missing.end(), U'択'), missing.end()) << describe(missing);
  EXPECT_NE(std::find(missing.begin(), missing.end(), U'囲'), missing.end()) << describe(missing);
}

QImage draw(const QFont& font, const QString& text) {
  QImage image(16 * int(text.size()), 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(0, 12, text);
  return image;
}

// Text the first face covers keeps exactly its pixels; a kanji it lacks is drawn by a fallback
// face instead of the empty box.
TEST(FontCoverage, FallbackOnlyReplacesMissingGlyphs) {
  QFont first(label_font_families().front());
  first.setPixelSize(12);
  first.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
  const QFont font = label_font();
  for (const QString& text : {QStringLiteral("文件 退出 F0 ×2 ÷2"), QStringLiteral("かきゃんを"),
                              QStringLiteral("Tavlenor 0.1 (123,456)")}) {
    EXPECT_EQ(draw(font, text), draw(first, text)) << text.toStdString();
  }
  for (const QString& text : {QStringLiteral("択"), QStringLiteral("囲"), QStringLiteral("変")}) {
    EXPECT_NE(draw(font, text), draw(first, text)) << text.toStdString();
  }
}

}  // namespace
}  // namespace tavlenor::platform::qt

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
