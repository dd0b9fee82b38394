#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace tavlenor::platform {
namespace {

TEST(Cp932, EncodesHiraganaAndFullWidthLetters) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  for (const Case& c : {Case{"か", "\x82\xA9"}, Case{"きゃ", "\x82\xAB\x82\xE1"},
                        Case{"んにゃ", "\x82\xF1\x82\xC9\x82\xE1"}, Case{"Ｆ０", "\x82\x65\x82\x4F"},
                        Case{"a\\~", "a\\~"}}) {
    EXPECT_EQ(utf8_to_cp932(c.utf8), std::string(c.bytes)) << c.utf8;
    EXPECT_EQ(cp932_to_utf8(c.bytes), std::string(c.utf8)) << c.utf8;
  }
}

TEST(Cp932, RefusesWhatItCannotConvert) {
  EXPECT_FALSE(utf8_to_cp932("ゔ"));            // no CP932 form
  EXPECT_FALSE(utf8_to_cp932("\xFF"));          // not UTF-8
  EXPECT_FALSE(cp932_to_utf8("\x82"));          // truncated lead byte
  EXPECT_EQ(cp932_to_utf8_lossy("\x82\xA9\x82"), "か\xEF\xBF\xBD");
  EXPECT_EQ(cp932_to_utf8_lossy(""), "");
}


TEST(Cp932Prefix, NeverSplitsADoubleByteCharacter) {
  // か (2 bytes) a か: cut at 3 keeps か and "a", at 4 still not half of the second か.
  const std::string text = "\x82\xa9" "a" "\x82\xa9";
  EXPECT_EQ(cp932_prefix(text, 5), text);
  EXPECT_EQ(cp932_prefix(text, 4), "\x82\xa9" "a");
  EXPECT_EQ(cp932_prefix(text, 3), "\x82\xa9" "a");
  EXPECT_EQ(cp932_prefix(text, 1), "");
  EXPECT_EQ(cp932_prefix("abc", 2), "ab");
  EXPECT_EQ(cp932_prefix("\xe0\x40x", 2), "\xe0\x40");  // E0..FC lead bytes too
}

}  // namespace
}  // namespace tavlenor::platform
