#include "io/musicxml.h"

#include <gtest/gtest.h>

#include <string>

#include "io/export_fixture.h"

namespace tavlenor {
namespace {

// The text between <name> and </name> from `at`, or "" when the element is not in [at, end).
std::string inner(const std::string& xml, const std::string& name, size_t at, size_t end) {
  const size_t open = xml.find("<" + name + ">", at);
  if (open == std::string::npos || open >= end) return "";
  const size_t from = open + name.size() + 2;
  return xml.substr(from, xml.find("</" + name + ">", from) - from);
}

bool has(const std::string& xml, const std::string& text, size_t at, size_t end) {
  const size_t found = xml.find(text, at);
  return found != std::string::npos && found < end;
}

// The score in a line: per measure its written notes, each as pitch or r (R for a whole-bar
// rest), duration in ticks, value (w h q e s t for whole .. 32nd), "." per dot, "3" for a triplet,
// "(" and ")" where a tuplet bracket opens and closes, "~" for a tie onward, the lyric in
// brackets, "+" for a melisma's extender and "/" where a slur starts or "\" where it ends.
std::string summary(const std::string& xml) {
  std::string out;
  for (size_t m = xml.find("<measure "); m != std::string::npos; m = xml.find("<measure ", m + 1)) {
    const size_t m_end = xml.find("</measure>", m);
    if (!out.empty()) out += "| ";
    for (size_t n = xml.find("<note>", m); n != std::string::npos && n < m_end;
         n = xml.find("<note>", n + 1)) {
      const size_t n_end = xml.find("</note>", n);
      std::string w;
      if (has(xml, "<rest measure=\"yes\"/>", n, n_end)) {
        w = "R";
      } else if (has(xml, "<rest/>", n, n_end)) {
        w = "r";
      } else {
        w = inner(xml, "step", n, n_end);
        const std::string alter = inner(xml, "alter", n, n_end);
        if (alter == "1") w += "#";
        if (alter == "-1") w += "b";
        w += inner(xml, "octave", n, n_end);
      }
      w += "/" + inner(xml, "duration", n, n_end);
      const std::string type = inner(xml, "type", n, n_end);
      const char* names[] = {"whole", "half", "quarter", "eighth", "16th", "32nd"};
      const char* letters = "whqest";
      for (int i = 0; i < 6; ++i) {
        if (type == names[i]) w += letters[i];
      }
      for (size_t d = xml.find("<dot/>", n); d < n_end; d = xml.find("<dot/>", d + 1)) w += ".";
      if (has(xml, "<time-modification>", n, n_end)) w += "3";
      if (has(xml, "<tuplet type=\"start\"", n, n_end)) w = "(" + w;
      if (has(xml, "<tuplet type=\"stop\"", n, n_end)) w += ")";
      if (has(xml, "<tie type=\"start\"/>", n, n_end)) w += "~";
      const std::string text = inner(xml, "text", n, n_end);
      if (!text.empty()) w += "[" + text + "]";
      if (has(xml, "<extend", n, n_end)) w += "+";
      if (has(xml, "<slur type=\"start\"", n, n_end)) w += "/";
      if (has(xml, "<slur type=\"stop\"", n, n_end)) w += "\\";
      out += w + " ";
    }
  }
  return out;
}

constexpr float kC4 = 261.63f;
constexpr float kD4 = 293.66f;

// At 150 beats per minute a frame is 12 ticks: 40 frames make a quarter note.
class MusicXmlExport : public testing::ExportFixture {
 protected:
  void note(int entry, int32_t start, int32_t end, float hz, const char* lyric = "\x82\xA9") {
    add_syllable(entry, start, end, lyric);
    set_f0(start, end, hz);
  }
  std::string score(const ExportOptions& options = {}) {
    return summary(musicxml_text(*document, options));
  }
};

TEST_F(MusicXmlExport, AnEmptyScoreIsOneBarOfRest) {
  make_document(100);
  const std::string xml = musicxml_text(*document);
  EXPECT_EQ(summary(xml), "R/1920 ");
  EXPECT_NE(xml.find("<score-partwise version=\"4.0\">"), std::string::npos);
  EXPECT_NE(xml.find("<per-minute>150</per-minute>"), std::string::npos);
  EXPECT_NE(xml.find("<sound tempo=\"150\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<beats>4</beats>\n          <beat-type>4</beat-type>"), std::string::npos);
  EXPECT_NE(xml.find("<bar-style>light-heavy</bar-style>"), std::string::npos);
}

TEST_F(MusicXmlExport, NotesAcrossABarLineAreTiedAndRestsFillTheGaps) {
  make_document(400);
  note(0, 80, 240, kC4);               // beat 3 of bar 1 to beat 3 of bar 2
  note(1, 240, 280, kD4, "\x82\xA6");  // え
  EXPECT_EQ(score(), "r/960h C4/960h~[か] | C4/960h D4/480q[え] r/480q ");
}

TEST_F(MusicXmlExport, ValuesShowTheBeats) {
  make_document(400);
  note(0, 0, 60, kC4);     // a dotted quarter on the beat
  note(1, 60, 120, kD4);   // a dotted quarter from the half beat: an eighth tied to a quarter
  note(2, 120, 130, kC4);  // a sixteenth
  note(3, 130, 160, kD4);  // three sixteenths: an eighth and a sixteenth, tied
  EXPECT_EQ(score(), "C4/720q.[か] D4/240e~[か] D4/480q C4/120s[か] D4/120s~[か] D4/240e ");
}

TEST_F(MusicXmlExport, TripletsAreBracketedByGroups) {
  make_document(400);
  // Three notes of a third of a beat each, then one of two thirds and a rest of one third, then
  // a whole beat.
  const int32_t third = 40 / 3;  // 13 frames: 156 ticks, 160 on the grid
  note(0, 0, third, kC4);
  note(1, third, 2 * third, kD4);
  note(2, 2 * third, 40, kC4);
  note(3, 40, 67, kD4);
  note(4, 80, 120, kC4);
  ExportOptions options;
  options.grid = Grid::eighth_triplet;
  EXPECT_EQ(score(options),
            "(C4/160e3[か] D4/160e3[か] C4/160e3)[か] (D4/320q3[か] r/160e3) C4/480q[か] r/480q ");
}

TEST_F(MusicXmlExport, ASyllableWithoutALyricAfterASungNoteHoldsItsMora) {
  make_document(400);
  note(0, 0, 40, kC4);
  note(1, 40, 80, kD4, "");
  note(2, 80, 120, kC4, "");
  note(3, 160, 200, kD4, "");  // after a rest: a note without a lyric, no melisma
  EXPECT_EQ(score(), "C4/480q[か]+/ D4/480q+ C4/480q+\\ r/480q | D4/480q r/480q r/960h ");
}

TEST_F(MusicXmlExport, KeysAreSpelledAndLowVoicesGetTheBassClef) {
  make_document(400);
  const float hz[] = {277.18f, 311.13f, 369.99f, 415.30f, 466.16f};  // C#4 Eb4 F#4 G#4 Bb4
  for (int i = 0; i < 5; ++i) note(i, 40 * i, 40 * i + 40, hz[i]);
  std::string xml = musicxml_text(*document);
  EXPECT_EQ(summary(xml),
            "C#4/480q[か] Eb4/480q[か] F#4/480q[か] G#4/480q[か] | Bb4/480q[か] "
            "r/480q r/960h ");
  EXPECT_NE(xml.find("<sign>G</sign>"), std::string::npos);
  make_document(400);
  note(0, 0, 40, 110.0f);  // A2
  xml = musicxml_text(*document);
  EXPECT_EQ(summary(xml), "A2/480q[か] r/480q r/960h ");
  EXPECT_NE(xml.find("<sign>F</sign>\n          <line>4</line>"), std::string::npos);
}

TEST_F(MusicXmlExport, TheTempoAndTimeSignatureShapeTheBars) {
  make_document(400);
  document->content.tempo = 120;  // 9.6 ticks a frame: a beat is 50 frames
  note(0, 0, 150, kC4);           // three beats
  note(1, 150, 200, kD4, "\x82\xA6");
  ExportOptions options;
  options.time_signature = {3, 4};
  const std::string xml = musicxml_text(*document, options);
  EXPECT_EQ(summary(xml), "C4/1440h.[か] | D4/480q[え] r/480q r/480q ");
  EXPECT_NE(xml.find("<per-minute>120</per-minute>"), std::string::npos);
  EXPECT_NE(xml.find("<beats>3</beats>"), std::string::npos);
}

// In 6/8 a beat is a dotted quarter: it may start on the second beat.
TEST_F(MusicXmlExport, CompoundMetresCountInDottedBeats) {
  make_document(400);
  note(0, 60, 120, kC4);
  ExportOptions options;
  options.time_signature = {6, 8};
  EXPECT_EQ(score(options), "r/720q. C4/720q.[か] ");
}

TEST_F(MusicXmlExport, LyricsAreUtf8AndEscaped) {
  make_document(400);
  note(0, 0, 40, kC4, "\x82\xAB\x82\xE1");  // きゃ
  note(1, 40, 80, kC4, "a<&b");
  const std::string xml = musicxml_text(*document);
  EXPECT_NE(xml.find("<text>きゃ</text>"), std::string::npos);
  EXPECT_NE(xml.find("<text>a&lt;&amp;b</text>"), std::string::npos);
}

TEST(ScoreOptions, RefusesWhatCannotBeWritten) {
  const struct {
    TimeSignature time;
    std::optional<Grid> grid;
    bool refused;
  } cases[] = {
      {{4, 4}, std::nullopt, false},
      {{6, 8}, Grid::eighth, false},
      {{3, 16}, Grid::thirty_second, false},
      {{32, 2}, Grid::sixteenth, false},
      {{0, 4}, std::nullopt, true},
      {{33, 4}, std::nullopt, true},
      {{4, 3}, std::nullopt, true},
      {{4, 1}, std::nullopt, true},
      {{3, 8}, Grid::eighth_triplet, true},  // a bar of one and a half quarter notes
      {{3, 8}, Grid::sixteenth_triplet, false},
      {{6, 8}, Grid::eighth_triplet, false},
      {{5, 16}, Grid::sixteenth_triplet, true},
  };
  for (const auto& c : cases) {
    ExportOptions options;
    options.time_signature = c.time;
    options.grid = c.grid;
    EXPECT_EQ(score_options_refusal(options).has_value(), c.refused)
        << c.time.beats << "/" << c.time.beat_type;
  }
}

TEST_F(MusicXmlExport, TheCompressedFileStartsWithItsStoredMimeType) {
  make_document(100);
  const std::optional<std::vector<uint8_t>> archive = mxl_archive(musicxml_text(*document));
  ASSERT_TRUE(archive);
  const std::string bytes(archive->begin(), archive->end());
  EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(bytes[8], 0);  // stored, not deflated
  EXPECT_EQ(bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(bytes.substr(38, 34), "application/vnd.recordare.musicxml");
  EXPECT_NE(bytes.find("META-INF/container.xml"), std::string::npos);
  // The same score makes the same file.
  EXPECT_EQ(*archive, *mxl_archive(musicxml_text(*document)));
}

TEST_F(MusicXmlExport, WritesThePlainOrTheCompressedFileByItsName) {
  make_document(100);
  note(0, 0, 40, kC4);
  ASSERT_TRUE(export_musicxml(*document, dir.file("a.musicxml").c_str()));
  EXPECT_EQ(dir.read("a.musicxml"), musicxml_text(*document));
  ASSERT_TRUE(export_musicxml(*document, dir.file("b.MXL").c_str()));
  EXPECT_EQ(dir.read("b.MXL").substr(0, 4), "PK\x03\x04");
  EXPECT_FALSE(exported(export_musicxml(*document, dir.file("no/such/folder/c.musicxml").c_str())));
  EXPECT_EQ(testing::texts(last), std::vector<std::string>{"MusicXMLファイルを作成できません\n" +
                                                           dir.file("no/such/folder/c.musicxml")});
}

}  // namespace
}  // namespace tavlenor
