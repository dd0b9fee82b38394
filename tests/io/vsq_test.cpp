#include "io/vsq.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "io/export_fixture.h"
#include "io/file_size_limit.h"
#include "io/performance.h"
#include "io/smfbuf.h"
#include "support/temp_dir.h"

namespace tavlenor {
namespace {

using platform::Owner;
using testing::bytes_of;

// Runs up to and including the first event, so a test appends the syllable events and EOS directly
// after it.
const std::string kCommonPart =
    "[Common]\nVersion=DSB301\nName=Voice1\nColor=181,162,123\nDynamicsMode=1\nPlayMode=1\n"
    "[Master]\nPreMeasure=4\n[Mixer]\nMasterFeder=0\nMasterPanpot=0\nMasterMute=0\nOutputMode=0\n"
    "Tracks=1\nFeder0=0\nPanpot0=0\nMute0=0\nSolo0=0\n[EventList]\n0=ID#0000\n";
// Kept apart from the common part because the note blocks stand between the two in the exported
// text.
const std::string kSingerHandle =
    "[h#0000]\nIconID=$07010000\nIDS=Tesh\nOriginal=0\nCaption=\nLength=1\nLanguage=0\n"
    "Program=0\n";

// The number j appears twice, as the event's ID and as its lyric handle, because the nth syllable
// in time uses n for both. The length is in ticks, 12 per frame, and the note number is the one
// written to the file, 33 above the value vsq_notes gives: 24 becomes 57.
std::string note_block(int j, int length, int note_number) {
  char head[64];
  std::snprintf(head, sizeof head, "[ID#%04d]\nType=Anote\nLength=%d\nNote#=%d\n", j, length,
                note_number);
  char tail[32];
  std::snprintf(tail, sizeof tail, "LyricHandle=h#%04d\n", j);
  return std::string(head) +
         "Dynamics=64\nPMBendDepth=0\nPMBendLength=0\nPMbPortamentoUse=0\nDEMdecGainRate=0\n"
         "DEMaccent=0\n" +
         tail;
}

class VsqExport : public testing::ExportFixture {
 protected:
  // Exports and returns the metadata text (the file's structure checked on the way).
  std::string exported_text(uint32_t quarter = 400000, const ExportOptions& options = {}) {
    const std::string path = dir.file("out.vsq");
    const Content before = document->content;
    EXPECT_TRUE(exported(export_vsq(*document, path.c_str(), options)))
        << ::testing::PrintToString(testing::texts(last));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(document->content, before);  // exporting leaves the document as it was
    file = testing::read_file(path);
    return testing::vsq_text(file, quarter);
  }
  // The lines of one section, without its header.
  std::string section(const std::string& text, const std::string& header) {
    const size_t start = text.find(header + "\n");
    if (start == std::string::npos) return "(no section)";
    const size_t body = start + header.size() + 1;
    const size_t next = text.find("\n[", body - 1);
    return text.substr(body, next == std::string::npos ? std::string::npos : next + 1 - body);
  }
  std::string file;
};

TEST_F(VsqExport, WithoutSyllablesTheTextHasOnlyTheFixedLines) {
  make_document(200);
  const std::string text = exported_text();
  EXPECT_EQ(text, kCommonPart + "10080=EOS\n[ID#0000]\nType=Singer\nIconHandle=h#0000\n" +
                      kSingerHandle +
                      "[PitchBendBPList]\n[PitchBendSensBPList]\n[DynamicsBPList]\n");
  // The track length: the text, 12 bytes per piece, the name and the end of track.
  const size_t t = text.size();
  // The constant 14 is the 10 bytes of the name event plus the 4 of the end of track. A last piece
  // shorter than 119 bytes costs the same 12 bytes of overhead as a full one, but there is none
  // when the text divides evenly.
  EXPECT_EQ(testing::be32(file, 61), t + 12 * (t / 119) + 14 + (t % 119 ? 12 : 0));
}

// The syllable starts at 7680 + 12 * 100 = 8880 and lasts 12 * 50 = 600 ticks. The curves start at
// 7680 instead, because the first segment begins at frame 0 and not at the syllable. An F0 exactly
// on the note gives bend 0 and sensitivity trunc(0) + 1 = 1.
TEST_F(VsqExport, OneSyllableAt220Hz) {
  make_document(200);
  add_syllable(0, 100, 150);
  set_f0(100, 150, 220.0f);
  const std::string text = exported_text();
  EXPECT_EQ(text, kCommonPart +
                      "8880=ID#0001\n10080=EOS\n[ID#0000]\nType=Singer\n"
                      "IconHandle=h#0000\n" +
                      note_block(1, 600, 57) + kSingerHandle +
                      "[h#0001]\nL0=\"\x82\xA9\",\"k a\",1.000000,64,0,0\n"
                      "[PitchBendBPList]\n7680=0\n[PitchBendSensBPList]\n7680=1\n"
                      "[DynamicsBPList]\n7680=100\n");
  EXPECT_EQ(vsq_notes(*document)[0], 24);
}

// At another tempo the notes and curves lie on its ticks after the four pre-measures (960 ticks a
// second at 120) and the master track's tempo says it.
TEST_F(VsqExport, TheTicksAndTheTempoFollowTheSongsTempo) {
  make_document(200);
  add_syllable(0, 100, 150);
  set_f0(100, 150, 220.0f);
  document->content.tempo = 120;
  const std::string text = exported_text(500000);
  EXPECT_EQ(text, kCommonPart +
                      "8640=ID#0001\n9600=EOS\n[ID#0000]\nType=Singer\n"
                      "IconHandle=h#0000\n" +
                      note_block(1, 480, 57) + kSingerHandle +
                      "[h#0001]\nL0=\"\x82\xA9\",\"k a\",1.000000,64,0,0\n"
                      "[PitchBendBPList]\n7680=0\n[PitchBendSensBPList]\n7680=1\n"
                      "[DynamicsBPList]\n7680=100\n");
  EXPECT_EQ(file.substr(38, 7), bytes_of({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
}

TEST_F(VsqExport, LyricLinesTakeTheTablesValueListsOrTheNotFoundForm) {
  make_document(100);
  add_syllable(0, 0, 10, "\x82\xA0");           // あ
  add_syllable(1, 10, 20, "\x82\xF1");          // ん
  add_syllable(2, 20, 30, "\x82\xA9\x82\xC8");  // かな
  add_syllable(3, 30, 40, "\x82\xD3\x82\xA1");  // ふぃ
  add_syllable(4, 40, 50, "");
  const std::string text = exported_text();
  EXPECT_NE(text.find("[h#0001]\nL0=\"\x82\xA0\",\"a\",1.000000,0,0\n"), std::string::npos);
  EXPECT_NE(text.find("[h#0002]\nL0=\"\x82\xF1\",\"n\",1.000000,64,0\n"), std::string::npos);
  EXPECT_NE(text.find("[h#0003]\nL0=\"\x82\xA9\x82\xC8\",\"a\",1.000000,0,0\n"), std::string::npos);
  EXPECT_NE(text.find("[h#0004]\nL0=\"\x82\xD3\x82\xA1\",\"p\\' i\",1.000000,64,0,0\n"),
            std::string::npos);
  // No lyric: sung as あ.
  EXPECT_NE(text.find("[h#0005]\nL0=\"\x82\xA0\",\"a\",1.000000,0,0\n"), std::string::npos);
}

TEST_F(VsqExport, SyllablesAreExportedInTimeOrderWithTheirSegments) {
  make_document(300);
  add_syllable(3, 200, 250);  // table order differs from time order
  add_syllable(0, 50, 100);
  add_syllable(7, 100, 150);  // starts where the one before ends
  set_f0(50, 100, 220.0f);
  set_f0(100, 150, 440.0f);
  set_f0(200, 250, 110.0f);
  set_volume(260, 300, 72);  // after the last syllable: no curve points
  const std::string text = exported_text();
  // IDs follow time, not table entries: entry 0 becomes ID#0001, entry 7 ID#0002 and entry 3
  // ID#0003. The third starts at 7680 + 12 * 200 = 10080.
  EXPECT_EQ(section(text, "[EventList]"),
            "0=ID#0000\n8280=ID#0001\n8880=ID#0002\n10080=ID#0003\n"
            "11280=EOS\n");
  EXPECT_NE(text.find(note_block(1, 600, 57)), std::string::npos);
  EXPECT_NE(text.find(note_block(2, 600, 69)), std::string::npos);
  EXPECT_NE(text.find(note_block(3, 600, 45)), std::string::npos);
  // Segments start at 0, at the end of the first and at the end of the second syllable.
  EXPECT_EQ(section(text, "[PitchBendSensBPList]"), "7680=1\n8880=1\n9480=1\n");
  // The bend stays 0 throughout, yet each segment start writes its own point. Leaving out
  // unchanged values across segments would lose the last two lines.
  EXPECT_EQ(section(text, "[PitchBendBPList]"), "7680=0\n8880=0\n9480=0\n");
  // The volume of 72 after the last syllable gives no points but still sets the maximum that the
  // curve is scaled by, which is why these frames come out at 55 and not at 100.
  EXPECT_EQ(section(text, "[DynamicsBPList]"), "7680=55\n8880=55\n9480=55\n");
}

// Only the middle syllable has voiced frames, so its note 24 must reach both neighbours: backwards
// to the first, which has nothing before it, and forwards to the third.
TEST_F(VsqExport, UnvoicedSyllablesTakeThePreviousNote) {
  make_document(200);
  add_syllable(0, 10, 20);  // unvoiced first syllable: takes the next usable note
  add_syllable(1, 20, 30);
  add_syllable(2, 30, 40);  // unvoiced: note 69 is replaced by the previous one
  set_f0(20, 30, 220.0f);
  const std::string text = exported_text();
  EXPECT_NE(text.find(note_block(1, 120, 57)), std::string::npos);
  EXPECT_NE(text.find(note_block(2, 120, 57)), std::string::npos);
  EXPECT_NE(text.find(note_block(3, 120, 57)), std::string::npos);
  EXPECT_EQ(vsq_notes(*document)[0], 24);
  EXPECT_EQ(vsq_notes(*document)[2], 24);
}

// Neither an earlier nor a later syllable can lend a note here, so the written number is the fixed
// 60.
TEST_F(VsqExport, WithoutAnyUsableNoteSyllablesTakeMiddleC) {
  make_document(100);
  add_syllable(0, 10, 20);
  add_syllable(1, 30, 40);
  const std::string text = exported_text();
  EXPECT_NE(text.find(note_block(1, 120, 60)), std::string::npos);
  EXPECT_NE(text.find(note_block(2, 120, 60)), std::string::npos);
}

// The second syllable has no voiced frame and takes note 12 from the first, and its sensitivity is
// then measured against that borrowed note.
TEST_F(VsqExport, ASegmentWithoutVoicedFramesAfterALowNoteGetsSensitivityZero) {
  make_document(100);
  add_syllable(0, 0, 10);
  add_syllable(1, 10, 20);
  set_f0(0, 10, 110.0f);  // note 12
  const std::string text = exported_text();
  // trunc(12 - 50.21) + 1 = -37 for the second segment, written as 0; its bend is flat.
  EXPECT_EQ(section(text, "[PitchBendSensBPList]"), "7680=1\n7800=0\n");
  EXPECT_EQ(section(text, "[PitchBendBPList]"), "7680=0\n7800=0\n");
  EXPECT_EQ(vsq_notes(*document)[1], 12);
}

TEST_F(VsqExport, BendValuesFollowTheF0AndStartEverySegment) {
  make_document(100);
  add_syllable(0, 0, 10);
  // The distance to 220 Hz is about -0.0000612 semitones; times 8192 that is -0.5015, which rounds
  // to -1. A value slightly closer to 220 would round to 0.
  set_f0(0, 10, 219.999222f);  // just below note 24: a bend of -1
  add_syllable(1, 10, 20);
  set_f0(10, 20, 220.0f);
  // 226 Hz lies 0.4658 semitones above the note, and 0.4658 * 8192 rounds to 3816. The point
  // stands at 7680 + 12 * 15 = 7860, and the return to 220 Hz one frame later needs another at
  // 7872.
  set_f0(15, 16, 226.0f);
  const std::string text = exported_text();
  // The second segment's sensitivity comes from 226 Hz, trunc(0.4658) + 1 = 1.
  EXPECT_EQ(section(text, "[PitchBendBPList]"), "7680=-1\n7800=0\n7860=3816\n7872=0\n");
}

TEST_F(VsqExport, ARoundedBendOfPlus8192IsWrittenAs8191AndComparedAsWritten) {
  make_document(100);
  add_syllable(0, 10, 20);
  set_f0(10, 20, 220.0f);                                // note 24
  document->content.analysis.f0_track[3] = 233.08107f;   // rounds to +8192 with sensitivity 1
  document->content.analysis.f0_track[4] = 233.081055f;  // +8191
  document->content.analysis.f0_track[5] = 233.08107f;   // +8192 again
  ASSERT_EQ(bend_value(233.08107f, 24, 1), 8192);
  ASSERT_EQ(bend_value(233.081055f, 24, 1), 8191);
  const std::string text = exported_text();
  EXPECT_EQ(section(text, "[PitchBendSensBPList]"), "7680=1\n");
  // Frames 3 to 5 are all written as 8191 and so share the one point at 7716. Comparing the values
  // before the cut to 8191 would add points at 7728 and 7740.
  EXPECT_EQ(section(text, "[PitchBendBPList]"), "7680=0\n7716=8191\n7752=0\n");
}

TEST_F(VsqExport, AnOctaveJumpWithinASegmentWidensTheSensitivity) {
  make_document(100);
  add_syllable(0, 0, 20);
  set_f0(0, 15, 110.0f);   // note 12
  // The jump is measured against note 12, which holds 15 of the 20 frames. Truncating the double
  // value would give 11 + 1 = 12, so the step through single precision changes the output. The
  // bend is then 12 / 13 * 8192, rounded to 7562.
  set_f0(15, 20, 220.0f);  // S(220) - 12 = 11.99999975, single precision 12: sensitivity 13
  const std::string text = exported_text();
  EXPECT_EQ(section(text, "[PitchBendSensBPList]"), "7680=13\n");
  EXPECT_EQ(section(text, "[PitchBendBPList]"), "7680=0\n7860=7562\n");
}

// The synthesizer's sensitivity range is 0..24 semitones: a segment whose F0 strays farther from
// its note (an F0 doubled again and again, a stray low value) gets 24, and the bends of frames
// beyond it stop at the ends of the bend range.
TEST_F(VsqExport, TheSensitivityStaysWithinTwentyFourAndTheBendsWithinTheirRange) {
  // The 14 frames at 220 Hz outnumber the strays and keep the note at 24. With sensitivity 24 an
  // octave is 12 / 24 * 8192 = 4096, while the two far values stop at 8191 and -8192, the unequal
  // ends of the range.
  make_document(100);
  add_syllable(0, 0, 20);
  set_f0(0, 10, 220.0f);   // note 24
  set_f0(10, 12, 1e30f);   // far above: 1126 semitones
  set_f0(12, 14, 440.0f);  // an octave up, within the range
  set_f0(14, 16, 2.0f);    // far below
  set_f0(16, 20, 220.0f);
  const std::string text = exported_text();
  ASSERT_EQ(vsq_notes(*document)[0], 24);
  EXPECT_EQ(section(text, "[PitchBendSensBPList]"), "7680=24\n");
  const int32_t octave = bend_value(440.0f, 24, 24);
  EXPECT_EQ(octave, 4096);
  EXPECT_EQ(section(text, "[PitchBendBPList]"),
            "7680=0\n7800=8191\n7824=" + std::to_string(octave) + "\n7848=-8192\n7872=0\n");
}

// Here trunc(23.8) + 1 reaches 24 by itself, so the upper bound alters nothing and the bend stays
// below the end of its range.
TEST_F(VsqExport, ASensitivityOfTwentyFourIsKept) {
  make_document(100);
  add_syllable(0, 0, 20);
  set_f0(0, 19, 220.0f);   // note 24
  set_f0(19, 20, 870.0f);  // 23.8 semitones up: sensitivity 24
  const std::string text = exported_text();
  EXPECT_EQ(section(text, "[PitchBendSensBPList]"), "7680=24\n");
  const int32_t bend = bend_value(870.0f, 24, 24);
  EXPECT_LT(bend, 8192);
  EXPECT_GT(bend, 8000);
  EXPECT_EQ(section(text, "[PitchBendBPList]"), "7680=0\n7908=" + std::to_string(bend) + "\n");
}

// The scale 100 / 3 is held in single precision, the product with the volume is taken in double
// and then truncated. In single precision 3 * 33.333332f would round up to 100, so the type of the
// product decides between 99 and 100.
TEST_F(VsqExport, DynamicsUseTheDoubleProductOfTheSingleScale) {
  make_document(10);
  add_syllable(0, 0, 9);
  set_volume(0, 10, 3);  // maxvol 3: 3 * 33.333332f = 99.999996 -> 99
  set_volume(4, 6, 1);
  set_volume(6, 7, 0);
  const std::string text = exported_text();
  EXPECT_EQ(section(text, "[DynamicsBPList]"), "7680=99\n7728=33\n7752=0\n7764=99\n");
}

// The maximum volume is 0 here, so there is no peak to scale to; the curve must still have its
// starting point, with value 0.
TEST_F(VsqExport, SilenceGivesDynamicsZero) {
  make_document(10);
  add_syllable(0, 0, 9);
  set_volume(0, 10, 0);
  EXPECT_EQ(section(exported_text(), "[DynamicsBPList]"), "7680=0\n");
}

// Note n stands for 55 * 2^(n/12) Hz, so 220 Hz is 24. In the first syllable the three frames at
// 220 Hz win although seven lie at 4000 Hz, because frames outside the bins have no vote.
TEST_F(VsqExport, FrequenciesOutsideTheNoteBinsAreLeftOut) {
  make_document(100);
  add_syllable(0, 0, 10);
  set_f0(0, 7, 4000.0f);  // bin 74: not counted
  set_f0(7, 10, 220.0f);
  add_syllable(1, 10, 20);
  set_f0(10, 20, 40.0f);  // bin -6: not counted, so the note is taken from before
  const std::string text = exported_text();
  EXPECT_NE(text.find(note_block(1, 120, 57)), std::string::npos);
  EXPECT_NE(text.find(note_block(2, 120, 57)), std::string::npos);
}

TEST_F(VsqExport, TicksOfLargeFramesFollowTheSinglePrecisionRounding) {
  // The tracks may be shorter than the frame count: only the end of the event list reads it.
  make_document(0);
  document->content.analysis.frame_count = 1118481;
  testing::default_limits(document->content.analysis);
  EXPECT_NE(exported_text().find("\n13429452=EOS\n"), std::string::npos);
  // Exact arithmetic gives 7680 + 12 * 1118482 = 13429464, one more than expected here, whereas
  // the frame count before still agrees with it. Replacing the tick computation by integers would
  // therefore change exported files.
  document->content.analysis.frame_count = 1118482;
  testing::default_limits(document->content.analysis);
  EXPECT_NE(exported_text().find("\n13429463=EOS\n"), std::string::npos);  // not ...464
}

// Each full piece takes 12 + 119 = 131 bytes. An empty piece appended after an evenly divided text
// would add 12 bytes to both sizes and fail here.
TEST(VsqFileImage, TextsOf119TimesKBytesHaveOnlyFullPieces) {
  for (int k : {1, 2, 3}) {
    const std::vector<uint8_t> text(static_cast<size_t>(119 * k), 'x');
    const std::vector<uint8_t> image =
        vsq_file_image(text.data(), static_cast<int32_t>(text.size()));
    const std::string file(image.begin(), image.end());
    EXPECT_EQ(testing::be32(file, 61), uint32_t(119 * k + 12 * k + 14)) << k;
    EXPECT_EQ(file.size(), size_t(65 + 131 * k + 14)) << k;
    EXPECT_EQ(testing::vsq_text(file), std::string(text.begin(), text.end()));
  }
}

TEST(VsqFileImage, A120ByteTextHasAFullPieceAndOneOfOneByte) {
  std::vector<uint8_t> text(120, 'y');
  text[119] = 'z';
  const std::vector<uint8_t> image = vsq_file_image(text.data(), 120);
  const std::string file(image.begin(), image.end());
  EXPECT_EQ(testing::be32(file, 61), 120u + 12 + 14 + 12);
  // The track data starts at 65 and the name event fills 10 bytes, so the first piece is at 75.
  // Its length byte 0x7F is 127, the 8 bytes of "DM:0000:" plus 119 of text; the second piece has
  // 8 + 1 = 9.
  EXPECT_EQ(file.substr(75, 12), bytes_of({0, 0xFF, 1, 0x7F}) + "DM:0000:");
  EXPECT_EQ(file.substr(75 + 131, 13), bytes_of({0, 0xFF, 1, 9}) + "DM:0001:z");
  EXPECT_EQ(file.substr(75 + 131 + 13), bytes_of({0, 0xFF, 0x2F, 0}));
}

// Pieces are numbered with four digits from 0000, so at most 10000 of them fit, and 10000 * 119 is
// the 1190000 bytes named in the refusal message. The last piece is full, so its header lies 131
// bytes before the 4 bytes of the end of track.
TEST(VsqFileImage, TheLongestTextEndsWithPiece9999) {
  const std::vector<uint8_t> text(kLongestVsqText, 'a');
  const std::vector<uint8_t> image = vsq_file_image(text.data(), kLongestVsqText);
  const std::string file(image.begin(), image.end());
  EXPECT_EQ(file.substr(file.size() - 4 - 131, 12), bytes_of({0, 0xFF, 1, 0x7F}) + "DM:9999:");
}

// ---------------------------------------------------------------------------------------------
// Refusals and failed writes.

class VsqExportFailure : public testing::ExportFixture {
 protected:
  // The file's own failure keeps the caption of the MIDI save; the refusal of a text too long
  // for VSQ is captioned as the VSQ export.
  void expect_one_message(const std::string& text) {
    ASSERT_EQ(shown().size(), 1u) << ::testing::PrintToString(testing::texts(last));
    EXPECT_EQ(shown()[0].text, text);
    EXPECT_EQ(shown()[0].caption, text.starts_with("VSQ") ? "VSQ输出" : "smf保存");
    EXPECT_EQ(shown()[0].owner, BoxOwner::main_window);
  }
};

// A document whose curves change on every frame: about 25 bytes of text per frame.
void make_dense_curves(VoiceDocument& d, int32_t frames) {
  // Both tracks alternate between two values, so that neither curve can drop a frame as unchanged.
  for (int32_t f = 0; f < frames; ++f) {
    d.content.analysis.f0_track[f] = f % 2 ? 220.0f : 230.0f;
    d.content.analysis.volume_track[f] = static_cast<int8_t>(f % 2 ? 30 : 60);
  }
}

TEST_F(VsqExportFailure, ATextLongerThanThePiecesCanNumberIsRefusedBeforeTheFileIsOpened) {
  make_document(60000);
  add_syllable(0, 0, 59999);
  make_dense_curves(*document, 60000);
  const std::string path = dir.write("out.vsq", "previous export");
  EXPECT_FALSE(exported(export_vsq(*document, path.c_str())));
  // The one syllable alone is too long: nothing fits.
  expect_one_message(
      "VSQのテキストが1190000バイトを超えるため\nVSQファイルを作成できません\n\n"
      "収まるのは0.00秒(0分00秒)までの音節です");
  EXPECT_EQ(testing::read_file(path), "previous export");
}

TEST_F(VsqExportFailure, TheRefusalSaysUpToWhichTimeTheSyllablesFit) {
  constexpr int32_t kFrames = 70000;
  make_document(kFrames);
  make_dense_curves(*document, kFrames);
  // Syllables of 99 frames every 100 frames; the first one unvoiced, so it takes the note of the
  // second even when the search tries it alone.
  for (int entry = 0; entry < 699; ++entry) add_syllable(entry, 100 * entry, 100 * entry + 99);
  set_f0(0, 99, 0.0f);
  const std::string path = dir.write("out.vsq", "previous export");
  EXPECT_FALSE(exported(export_vsq(*document, path.c_str())));
  ASSERT_EQ(shown().size(), 1u);
  const std::string text = shown()[0].text;
  int seconds = 0, hundredths = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + text.find("収まるのは") + std::strlen("収まるのは"), "%d.%d",
                        &seconds, &hundredths),
            2)
      << text;
  const int32_t reach = seconds * 100 + hundredths;
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "VSQのテキストが1190000バイトを超えるため\nVSQファイルを作成できません\n\n"
                "収まるのは%d.%02d秒(%d分%02d秒)までの音節です",
                reach / 100, reach % 100, reach / 6000, reach / 100 % 60);
  expect_one_message(expected);
  EXPECT_EQ(reach % 100, 99);  // the end of a syllable
  EXPECT_GT(reach, 40000);
  EXPECT_EQ(testing::read_file(path), "previous export");
  EXPECT_EQ(vsq_notes(*document)[0], vsq_notes(*document)[1]);
  EXPECT_EQ(vsq_notes(*document)[1], 25);

  // The syllables up to that time export; one more syllable is refused again.
  for (int entry = reach / 100 + 1; entry < 699; ++entry)
    document->content.syllables.free_entry(entry);
  EXPECT_TRUE(exported(export_vsq(*document, path.c_str())))
      << ::testing::PrintToString(testing::texts(last));
  add_syllable(reach / 100 + 1, reach + 1, reach + 100);
  EXPECT_FALSE(exported(export_vsq(*document, path.c_str())));
}

TEST_F(VsqExportFailure, AnOutputThatCannotBeCreatedIsReportedAndTheNotesStay) {
  make_document(50);
  add_syllable(0, 10, 20);
  set_f0(10, 20, 440.0f);
  EXPECT_FALSE(exported(export_vsq(*document, dir.file("missing/out.vsq").c_str())));
  expect_one_message("midファイルを作成できません\n" + dir.file("missing/out.vsq"));
  EXPECT_EQ(vsq_notes(*document)[0], 36);
}

TEST_F(VsqExportFailure, AFullDiskIsReportedInsteadOfSuccess) {
  make_document(50);
  EXPECT_FALSE(exported(export_vsq(*document, "/dev/full")));
  expect_one_message("midファイルを作成できません\n/dev/full");
}

TEST_F(VsqExportFailure, AWriteThatFailsHalfWayKeepsThePreviousFile) {
  make_document(50);
  const std::string path = dir.write("out.vsq", "previous export");
  bool done = true;
  {
    const testing::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.in_force());
    done = exported(export_vsq(*document, path.c_str()));
  }
  EXPECT_FALSE(done);
  expect_one_message("midファイルを作成できません\n" + path);
  EXPECT_EQ(testing::read_file(path), "previous export");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

// The shortest frame period a project may have (1 ms) at the lowest rate the loader takes
// (4 kHz, a step of 4 samples: 1.2 ticks a frame): every frame still gets a tick of its own, and a
// one-frame note a length.
TEST_F(VsqExport, TheShortestFramesKeepATickEachAtTheLowestRate) {
  make_document(400);
  document->content.analysis.frame_period = 0.001f;
  document->recording.signal.sample_rate = 4000;
  for (int32_t f = 0; f < 400; ++f) {
    document->content.analysis.f0_track[static_cast<size_t>(f)] = f % 2 == 0 ? 220.0f : 230.0f;
    document->content.analysis.volume_track[static_cast<size_t>(f)] =
        static_cast<int8_t>(f % 2 * 30);
  }
  add_syllable(0, 0, 1);
  add_syllable(1, 1, 399);
  const std::string text = exported_text();
  EXPECT_EQ(text.find("\nLength=0\n"), std::string::npos);
  for (const char* header : {"[PitchBendBPList]", "[DynamicsBPList]"}) {
    std::istringstream lines(section(text, header));
    int previous = -1;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      const int tick = std::stoi(line.substr(0, line.find('=')));
      EXPECT_GT(tick, previous) << header << " " << line;
      previous = tick;
    }
    EXPECT_GT(count, 300) << header;  // the curves change on (nearly) every frame
  }
}

// On a grid the notes of frames of 1 ms at 20 beats per minute (six or seven frames a tick) lie
// on the grid, and each curve list gives a tick one value.
TEST_F(VsqExport, OnAGridFramesThatShareATickGiveItOneValue) {
  make_crowded_document();
  ExportOptions options;
  options.grid = Grid::sixteenth;
  const std::string text = exported_text(3000000, options);
  testing::expect_on_sixteenths(testing::vsq_notes(text), 7680);
  for (const char* header : {"[PitchBendBPList]", "[PitchBendSensBPList]", "[DynamicsBPList]"}) {
    std::istringstream lines(section(text, header));
    int previous = -1;
    for (std::string line; std::getline(lines, line);) {
      const int tick = std::stoi(line.substr(0, line.find('=')));
      EXPECT_GT(tick, previous) << header << " " << line;
      previous = tick;
    }
  }
}

}  // namespace
}  // namespace tavlenor
