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
                        Case{"んにゃ", "\x82\xF1\x82\xC9\x82\xE1"},
                        Case{"Ｆ０", "\x82\x65\x82\x4F"}, Case{"a\\~", "a\\~"}}) {
    EXPECT_EQ(utf8_to_cp932(c.utf8), std::string(c.bytes)) << c.utf8;
    EXPECT_EQ(cp932_to_utf8(c.bytes), std::string(c.utf8)) << c.utf8;
  }
}

// Both directions of the characters where code page 932's tables have a choice to make: the
// duplicates of the NEC and IBM rows, the user-defined area, backslash and tilde.
TEST(Cp932, ConvertsTheCharactersWithMoreThanOneForm) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  for (const Case& c :
       {Case{"≒", "\x81\xE0"}, Case{"∵", "\x81\xE6"}, Case{"ⅰ", "\xFA\x40"}, Case{"￢", "\x81\xCA"},
        Case{"～", "\x81\x60"}, Case{"ー", "\x81\x5B"}, Case{"\xEE\x80\x80", "\xF0\x40"},
        Case{"｡ｱﾟ", "\xA1\xB1\xDF"}, Case{"\\~", "\x5C\x7E"}}) {
    EXPECT_EQ(utf8_to_cp932(c.utf8), std::string(c.bytes)) << c.utf8;
    EXPECT_EQ(cp932_to_utf8(c.bytes), std::string(c.utf8)) << c.utf8;
  }
  // Decoded to another character of the table, written back as that character's first form.
  EXPECT_EQ(cp932_to_utf8("\x87\x90"), "≒");
  EXPECT_EQ(cp932_to_utf8("\xED\x40"), "纊");
  EXPECT_EQ(utf8_to_cp932("纊"), "\xFA\x5C");
  // Written as the byte they look like, read back as that byte's character.
  EXPECT_EQ(utf8_to_cp932("¥‾—"), "\x5C\x7E\x81\x5C");
}

TEST(Cp932, RefusesBytesThatAreNoCharacter) {
  for (const char* bytes : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF", "\x81\x20", "\x81\x7F",
                            "\x85\x40", "\xEF\x40", "a\x82"}) {
    EXPECT_FALSE(cp932_to_utf8(bytes)) << ::testing::PrintToString(bytes);
  }
  EXPECT_EQ(cp932_to_utf8_lossy("\x80\x82\xA9\xFF"
                                "a"),
            "\xEF\xBF\xBDか\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(cp932_to_utf8_lossy("\x81\x20"), "\xEF\xBF\xBD ");
}

TEST(Cp932, RefusesCharactersWithoutAForm) {
  for (const char* utf8 : {"\xC2\x80", "\xEF\xA3\xB0", "\xEF\xA3\xB3", "·", "€", "😀", "かゔ",
                           "\xED\xA0\x80", "\xC0\xAF"}) {
    EXPECT_FALSE(utf8_to_cp932(utf8)) << utf8;
  }
}

TEST(Cp932, RefusesWhatItCannotConvert) {
  EXPECT_FALSE(utf8_to_cp932("ゔ"));    // no CP932 form
  EXPECT_FALSE(utf8_to_cp932("\xFF"));  // not UTF-8
  EXPECT_FALSE(cp932_to_utf8("\x82"));  // truncated lead byte
  EXPECT_EQ(cp932_to_utf8_lossy("\x82\xA9\x82"), "か\xEF\xBF\xBD");
  EXPECT_EQ(cp932_to_utf8_lossy(""), "");
}

TEST(Cp932Prefix, NeverSplitsADoubleByteCharacter) {
  // か (2 bytes) a か: cut at 3 keeps か and "a", at 4 still not half of the second か.
  const std::string text =
      "\x82\xa9"
      "a"
      "\x82\xa9";
  EXPECT_EQ(cp932_prefix(text, 5), text);
  EXPECT_EQ(cp932_prefix(text, 4),
            "\x82\xa9"
            "a");
  EXPECT_EQ(cp932_prefix(text, 3),
            "\x82\xa9"
            "a");
  EXPECT_EQ(cp932_prefix(text, 1), "");
  EXPECT_EQ(cp932_prefix("abc", 2), "ab");
  EXPECT_EQ(cp932_prefix("\xe0\x40x", 2), "\xe0\x40");  // E0..FC lead bytes too
}

}  // namespace
}  // namespace tavlenor::platform
