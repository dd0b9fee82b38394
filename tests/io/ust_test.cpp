#include "io/ust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "io/export_fixture.h"

namespace tavlenor {
namespace {

class UstExport : public testing::ExportFixture {};

std::string lines(std::initializer_list<const char*> list) {
  std::string out;
  for (const char* line : list) out += std::string(line) + "\r\n";
  return out;
}

const std::string kHead =
    lines({"[#VERSION]", "UST Version1.2", "[#SETTING]", "Tempo=150.00", "Tracks=1", "Mode2=True"});

TEST_F(UstExport, WithoutSyllablesTheFileHasItsSettingsAndItsEnd) {
  make_document(100);
  EXPECT_EQ(ust_text(*document), kHead + lines({"[#TRACKEND]"}));
  document->content.tempo = 96;
  EXPECT_NE(ust_text(*document).find("\r\nTempo=96.00\r\n"), std::string::npos);
}

// か held on A3, then え stepping from B3 up to its note C4 (of its ten frames on each, the higher
// note wins), then a syllable without a lyric or a voiced frame, which holds the vowel of え.
TEST_F(UstExport, NotesRestsLyricsAndPitchPoints) {
  make_document(200);
  add_syllable(0, 10, 50, "\x82\xA9");
  set_f0(10, 50, 220.0f);
  add_syllable(1, 50, 70, "\x82\xA6");
  set_f0(50, 60, 246.94f);
  set_f0(60, 70, 261.63f);
  add_syllable(2, 70, 80, "");
  EXPECT_EQ(ust_text(*document),
            kHead + lines({"[#0000]", "Length=120", "Lyric=R", "NoteNum=60", "PreUtterance=",
                           // The first point 1 ms before the first voiced frame, at the note's
                           // own key: the note follows a rest.
                           "[#0001]", "Length=480", "Lyric=\x82\xA9", "NoteNum=57",
                           "PreUtterance=", "PBS=-1;0", "PBW=1,390,10", "PBY=0,0,0", "PBM=s,s,s",
                           // After a note without a rest: the first point at that note's key.
                           "[#0002]", "Length=240", "Lyric=\x82\xA6", "NoteNum=60", "PreUtterance=",
                           "PBS=-1;-30", "PBW=1,90,10,90,10", "PBY=-10,-10,0,0,0", "PBM=s,s,s,s,s",
                           // Unvoiced: the note's key and no points.
                           "[#0003]", "Length=120", "Lyric=\x82\xA6", "NoteNum=60",
                           "PreUtterance=", "[#TRACKEND]"}));
}

// The points keep every voiced frame within the tolerance of the straight lines between them,
// in a hundredth of a millisecond and a cent.
TEST_F(UstExport, AVibratoKeepsItsShapeWithFewerPoints) {
  make_document(300);
  document->content.tempo = 120;  // a note's start is no frame's time: widths have decimals
  add_syllable(0, 21, 221, "\x82\xA0");
  for (int f = 21; f < 221; ++f) {
    const double t = (f - 21) * 0.01;
    set_f0(
        f, f + 1,
        static_cast<float>(440.0 * std::pow(2.0, 0.3 * std::sin(2 * 3.14159265 * 5.5 * t) / 12)));
  }
  const std::string text = ust_text(*document);
  const size_t widths = text.find("PBW=");
  ASSERT_NE(widths, std::string::npos);
  const std::string line = text.substr(widths + 4, text.find('\r', widths) - widths - 4);
  const auto points = std::count(line.begin(), line.end(), ',') + 1;
  EXPECT_GT(points, 40);   // eleven periods need a few points each
  EXPECT_LT(points, 150);  // but fewer than the 200 frames
  EXPECT_NE(line.find('.'), std::string::npos);
}

TEST_F(UstExport, OnAGridTheLengthsAreWholeSteps) {
  make_document(400);
  add_syllable(0, 33, 71, "\x82\xA9");
  add_syllable(1, 77, 118, "\x82\xA6");
  set_f0(33, 118, 220.0f);
  ExportOptions options;
  options.grid = Grid::eighth;
  const std::string text = ust_text(*document, options);
  size_t lengths = 0;
  for (size_t at = text.find("Length="); at != std::string::npos;
       at = text.find("Length=", at + 1)) {
    EXPECT_EQ(std::stoi(text.substr(at + 7)) % 240, 0) << text.substr(at, 12);
    ++lengths;
  }
  EXPECT_EQ(lengths, 3u);  // a rest and two notes
}

TEST_F(UstExport, AFileThatCannotBeWrittenIsReported) {
  make_document(100);
  EXPECT_TRUE(export_ust(*document, dir.file("a.ust").c_str()));
  EXPECT_EQ(dir.read("a.ust"), ust_text(*document));
  EXPECT_FALSE(exported(export_ust(*document, dir.file("no/such/folder/b.ust").c_str())));
  EXPECT_EQ(testing::texts(last), std::vector<std::string>{"USTファイルを作成できません\n" +
                                                           dir.file("no/such/folder/b.ust")});
}

}  // namespace
}  // namespace tavlenor
