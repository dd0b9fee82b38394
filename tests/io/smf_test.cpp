#include "io/smf.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "core/analysis.h"
#include "io/export_fixture.h"
#include "io/performance.h"
#include "io/smfbuf.h"
#include "io/vsq.h"
#include "support/takes.h"

namespace tavlenor {
namespace {

using platform::Owner;
using testing::bytes_of;

const std::string kTempo = bytes_of({0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80});

std::string sensitivity(int p) {
  return bytes_of({0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, p});
}

class SmfExport : public testing::ExportFixture {
 protected:
  std::string exported_events(const ExportOptions& options = {}) {
    const std::string path = dir.file("out.mid");
    const Content before = document->content;
    EXPECT_TRUE(exported(export_smf(*document, path.c_str(), options)))
        << ::testing::PrintToString(testing::texts(last));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(document->content, before);  // exporting leaves the document as it was
    return testing::smf_events(testing::read_file(path));
  }
};

TEST_F(SmfExport, WithoutSyllablesTheTrackHasTheTempoAndTheEnd) {
  make_document(100);
  const std::string path = dir.file("out.mid");
  ASSERT_TRUE(exported(export_smf(*document, path.c_str())));
  EXPECT_EQ(testing::read_file(path), bytes_of({'M', 'T', 'h',  'd', 0,   0,   0,   6, 0, 0, 0,
                                                1,   1,   0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 11}) +
                                          kTempo + bytes_of({0, 0xFF, 0x2F, 0}));
}

TEST_F(SmfExport, OneSyllableAt220Hz) {
  make_document(200);
  add_syllable(0, 100, 150);
  set_f0(100, 150, 220.0f);
  EXPECT_EQ(exported_events(),
            kTempo + sensitivity(1) + bytes_of({0x00, 0xE0, 0x00, 0x40}) +  // no bend
                bytes_of({0x00, 0xB0, 0x0B, 100}) +                         // expression
                bytes_of({0x89, 0x30, 0x90, 0x39, 0x40}) +                  // tick 1200: note on
                bytes_of({0x84, 0x58, 0x80, 0x39, 0x40}));                  // tick 1800: note off
  EXPECT_EQ(smf_notes(*document)[0], 24);
}

// At another tempo the frames lie on that tempo's ticks (960 a second at 120) and the tempo event
// says it.
TEST_F(SmfExport, TheTicksAndTheTempoEventFollowTheSongsTempo) {
  make_document(200);
  add_syllable(0, 100, 150);
  set_f0(100, 150, 220.0f);
  document->content.tempo = 120;
  EXPECT_EQ(exported_events(),
            bytes_of({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) +  // 500,000 µs
                sensitivity(1) + bytes_of({0x00, 0xE0, 0x00, 0x40, 0x00, 0xB0, 0x0B, 100}) +
                bytes_of({0x87, 0x40, 0x90, 0x39, 0x40}) +  // tick 960: note on
                bytes_of({0x83, 0x60, 0x80, 0x39, 0x40}));  // tick 1440: note off
}

// On request each note's lyric comes as a lyric event just before its note-on; a syllable without
// a lyric has none. Without the request the file is the same as ever.
TEST_F(SmfExport, LyricEventsComeBeforeTheirNotesOnRequest) {
  make_document(200);
  add_syllable(0, 100, 150, "\x82\xAB\x82\xE1");  // きゃ
  set_f0(100, 150, 220.0f);
  add_syllable(1, 150, 160, "");
  const std::string plain = exported_events();
  ExportOptions options;
  options.lyrics_in_smf = true;
  const std::string with_lyrics = exported_events(options);
  const std::string note_on = bytes_of({0x90, 0x39, 0x40});
  const std::string lyric = bytes_of({0xFF, 0x05, 4, 0x82, 0xAB, 0x82, 0xE1});
  EXPECT_EQ(plain.find(bytes_of({0xFF, 0x05})), std::string::npos);
  // The delta of the note-on goes to the lyric; the note-on follows at once.
  const size_t at = with_lyrics.find(lyric);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(with_lyrics.substr(at - 2, 2), bytes_of({0x89, 0x30}));  // tick 1200
  EXPECT_EQ(with_lyrics.substr(at + lyric.size(), 4), bytes_of({0x00}) + note_on);
  EXPECT_EQ(with_lyrics.find(bytes_of({0xFF, 0x05}), at + 1), std::string::npos);
  std::string without = with_lyrics;
  without.erase(at, lyric.size() + 1);  // the lyric event and the note-on's own delta 0
  EXPECT_EQ(without, plain);
}

TEST_F(SmfExport, EventsOfAFrameComeInTheOrderBendExpressionNoteOn) {
  make_document(100);
  add_syllable(0, 0, 2);
  set_f0(0, 1, 219.999222f);  // a bend of -1 on the first frame
  set_f0(1, 2, 220.0f);
  add_syllable(1, 2, 4);
  set_volume(1, 2, 20);
  EXPECT_EQ(exported_events(),
            kTempo + sensitivity(1) + bytes_of({0x00, 0xE0, 0x7F, 0x3F}) +
                bytes_of({0x00, 0xB0, 0x0B, 100, 0x00, 0x90, 0x39, 0x40}) +
                bytes_of({0x0C, 0xE0, 0x00, 0x40, 0x00, 0xB0, 0x0B, 50}) +
                // The note off and the next segment's sensitivity share a tick.
                bytes_of({0x0C, 0x80, 0x39, 0x40}) + sensitivity(0) +
                bytes_of({0x00, 0xE0, 0x00, 0x40, 0x00, 0xB0, 0x0B, 100, 0x00, 0x90, 0x39, 0x40}) +
                bytes_of({0x18, 0x80, 0x39, 0x40}));
  // The unvoiced syllable takes the previous note, 24; its sensitivity trunc(24 - 50.21) + 1 is
  // below 0 and written as 0.
  EXPECT_EQ(smf_notes(*document)[1], 24);
}

// An unvoiced syllable gets the note the VSQ export gives it: the previous syllable's, for the
// first ones that of the first voiced syllable, middle C when none is voiced.
TEST_F(SmfExport, UnvoicedSyllablesTakeTheNotesTheyHaveInTheVsq) {
  struct Case {
    const char* name;
    std::vector<float> f0;  // of each syllable; 0 for an unvoiced one
    std::vector<int32_t> notes;
  };
  const Case cases[] = {
      {"after a voiced one", {220.0f, 0.0f}, {24, 24}},
      {"a chain", {440.0f, 0.0f, 0.0f, 220.0f, 0.0f}, {36, 36, 36, 24, 24}},
      {"before the first voiced one", {0.0f, 0.0f, 440.0f, 220.0f}, {36, 36, 36, 24}},
      {"none voiced", {0.0f, 0.0f}, {27, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_document(100);
    // Syllables in reverse table order, so that time order is what counts.
    const int n = static_cast<int>(c.f0.size());
    for (int j = 0; j < n; ++j) {
      add_syllable(n - 1 - j, 10 * j, 10 * j + 8);
      set_f0(10 * j, 10 * j + 8, c.f0[static_cast<size_t>(j)]);
    }
    exported_events();
    std::vector<int32_t> notes;
    for (int j = 0; j < n; ++j) notes.push_back(tavlenor::smf_notes(*document)[n - 1 - j]);
    EXPECT_EQ(notes, c.notes);
    ASSERT_TRUE(export_vsq(*document, dir.file("out.vsq").c_str()));
    for (int j = 0; j < n; ++j) EXPECT_EQ(vsq_notes(*document)[n - 1 - j], c.notes[j]) << j;
  }
}

TEST_F(SmfExport, ExpressionBetweenNotesFollowsTheAnalysedVoiceNotABackingDrone) {
  // A drone on the left channel, the voice on the right: between the two sung notes the voice is
  // silent, and so is the expression.
  using testing::Part;
  document = fakes.started_document();
  const std::string take = dir.write("take.wav", testing::take_wave({Part::drone, Part::voice}));
  ASSERT_TRUE(open_wave(*document, take.c_str()));
  add_syllable(0, testing::kFirstNoteFrames[0], testing::kFirstNoteFrames[1]);
  add_syllable(1, testing::kSecondNoteFrames[0], testing::kSecondNoteFrames[1]);
  const std::string events = exported_events();
  const std::vector<testing::SequenceNote> notes = testing::smf_notes(events);
  ASSERT_EQ(notes.size(), 2u);
  // The expression in effect at a tick: the last controller 11 event up to it.
  const auto expression_at = [&events](int64_t tick) {
    int value = -1;
    for (const testing::ChannelEvent& e : testing::smf_channel_events(events)) {
      if (e.tick > tick) break;
      if (e.status == 0xB0 && e.first == 0x0B) value = e.second;
    }
    return value;
  };
  const int64_t gap_start = notes[0].tick + notes[0].length;
  EXPECT_GT(expression_at(notes[0].tick + notes[0].length / 2), 50);
  EXPECT_GT(expression_at(notes[1].tick + notes[1].length / 2), 50);
  // The windows of the volume reach about 20 ms (24 ticks) into the gap from either side.
  for (int64_t tick = gap_start + 36; tick < notes[1].tick - 36; tick += 12) {
    EXPECT_EQ(expression_at(tick), 0) << tick;
  }
}

// On a grid the notes of frames of 1 ms at 20 beats per minute (six or seven frames a tick) lie
// on the grid, and no tick has two bends, two expressions or two sensitivities.
TEST_F(SmfExport, OnAGridFramesThatShareATickGiveItOneValue) {
  make_crowded_document();
  ExportOptions options;
  options.grid = Grid::sixteenth;
  const std::string events = exported_events(options);
  testing::expect_on_sixteenths(testing::smf_notes(events), 0);
  std::map<std::pair<int, int>, int64_t> last_tick;  // of each status and controller
  for (const testing::ChannelEvent& e : testing::smf_channel_events(events)) {
    if (e.status == 0x80 || e.status == 0x90) continue;
    const std::pair<int, int> kind = {e.status, e.status == 0xB0 ? e.first : 0};
    const auto before = last_tick.find(kind);
    if (before != last_tick.end()) {
      EXPECT_GT(e.tick, before->second) << e.status << " " << e.first;
    }
    last_tick[kind] = e.tick;
  }
}

TEST_F(SmfExport, LongSilencesTakeThreeDeltaBytes) {
  make_document(2000);
  add_syllable(0, 1366, 1400);
  const std::string events = exported_events();
  // 1366 frames of 12 ticks: 16 392 = 0x4008. The one syllable is unvoiced: middle C.
  EXPECT_NE(events.find(bytes_of({0x81, 0x80, 0x08, 0x90, 0x3C, 0x40})), std::string::npos);
}

TEST_F(SmfExport, ARoundedBendOfPlus8192IsTheLargest14BitValueAndComparedAsWritten) {
  make_document(100);
  add_syllable(0, 10, 20);
  set_f0(10, 20, 220.0f);
  document->content.analysis.f0_track[3] = 233.08107f;   // +8192
  document->content.analysis.f0_track[4] = 233.081055f;  // +8191: written the same, so no new event
  document->content.analysis.f0_track[5] = 233.08107f;
  ASSERT_EQ(bend_value(233.08107f, 24, 1), 8192);
  const std::string events = exported_events();
  EXPECT_EQ(events.substr(kTempo.size() + 12, 12),
            bytes_of({0x00, 0xE0, 0x00, 0x40, 0x00, 0xB0, 0x0B, 100, 0x24, 0xE0, 0x7F, 0x7F}));
  EXPECT_EQ(events.substr(kTempo.size() + 24, 4), bytes_of({0x24, 0xE0, 0x00, 0x40}));  // frame 6
}

TEST_F(SmfExport, TheSensitivityByteStaysADataByte) {
  make_document(100);
  add_syllable(0, 0, 10);
  set_f0(0, 10, 220.0f);
  document->content.analysis.f0_track[2] =
      1.0e6f;  // an F0 edited far out of range: 146 semitones above the note
  const std::string events = exported_events();
  EXPECT_EQ(events.substr(kTempo.size(), 12), sensitivity(127));
  // Bends are relative to the sensitivity written: 146 semitones up is beyond a range of 127, so
  // frame 2 bends as far as the format goes (with its own 147 it would bend to 8150, a wrong
  // pitch).
  EXPECT_NE(events.find(bytes_of({0x18, 0xE0, 0x7F, 0x7F})), std::string::npos);
}

TEST_F(SmfExport, FrequenciesOutsideTheNoteBinsAreLeftOut) {
  make_document(100);
  add_syllable(0, 0, 10);
  set_f0(0, 8, 3100.0f);  // bin 70: beyond the 70 counters
  set_f0(8, 10, 440.0f);
  exported_events();
  EXPECT_EQ(smf_notes(*document)[0], 36);
}

// The notes are counted over the VSQ's 70 bins (MIDI 33 to 102): a soprano's B5 to C#6 are
// notes of their own, and the top of the range is kept as sung.
TEST_F(SmfExport, SungNotesUpToF7sharpAreCounted) {
  struct Case {
    float hz;
    int key;
  };
  for (const Case& c : {Case{932.33f, 82}, Case{987.77f, 83}, Case{1046.5f, 84}, Case{1108.73f, 85},
                        Case{2489.0f, 99}, Case{2960.0f, 102}}) {
    make_document(40);
    add_syllable(0, 0, 10);
    set_f0(0, 10, 220.0f);
    add_syllable(1, 10, 20);
    set_f0(10, 20, c.hz);
    const std::vector<testing::SequenceNote> notes = testing::smf_notes(exported_events());
    ASSERT_EQ(notes.size(), 2u) << c.hz;
    EXPECT_EQ(notes[1].key, c.key) << c.hz;
    EXPECT_EQ(notes[1].tick, 120);
    EXPECT_EQ(notes[1].length, 120);
    EXPECT_EQ(tavlenor::smf_notes(*document)[1], c.key - 33);
  }
}

// A note the 50 bins already held comes out as before, whatever frames lie above them.
TEST_F(SmfExport, NotesWithinTheFormerRangeAreUnchanged) {
  make_document(40);
  add_syllable(0, 0, 12);
  set_f0(0, 7, 220.0f);    // bin 24: the most frequent
  set_f0(7, 12, 1046.5f);  // bin 51: counted now, but less often
  const std::vector<testing::SequenceNote> notes = testing::smf_notes(exported_events());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].key, 57);
  EXPECT_EQ(tavlenor::smf_notes(*document)[0], 24);
}

class SmfExportFailure : public testing::ExportFixture {};

// Every frame changes the bend and the expression: eight bytes per frame.
void make_dense_curves(VoiceDocument& d, int32_t frames) {
  for (int32_t f = 0; f < frames; ++f) {
    d.content.analysis.f0_track[f] = f % 2 ? 220.0f : 230.0f;
    d.content.analysis.volume_track[f] = static_cast<int8_t>(f % 2 ? 30 : 60);
  }
}

TEST_F(SmfExport, AStreamFarPastTwoMegabytesIsWrittenWhole) {
  // 76 minutes of curves.
  const int32_t frames = 460000;
  make_document(frames);
  add_syllable(0, 0, 100);
  add_syllable(1, frames - 100, frames - 1);
  make_dense_curves(*document, frames);
  const std::string events = exported_events();
  EXPECT_GT(events.size(), size_t{3'600'000});
  // The last syllable's note on and off close the stream.
  const int key = tavlenor::smf_notes(*document)[1] + 33;
  EXPECT_EQ(key, 58);
  EXPECT_EQ(events.substr(events.size() - 4, 4), bytes_of({0x0C, 0x80, key, 0x40}));
  EXPECT_NE(events.find(bytes_of({0x00, 0x90, key, 0x40}), events.size() - 99 * 9),
            std::string::npos);
}

TEST_F(SmfExportFailure, AStreamPastTheLimitIsNotWrittenCut) {
  make_document(1000);
  add_syllable(0, 0, 999);
  make_dense_curves(*document, 1000);
  const std::string path = dir.write("out.mid", "previous export");
  ExportOptions lowered;
  lowered.buffer_limit = 5000;  // the real limit, 4 GiB, stands lowered
  EXPECT_FALSE(exported(export_smf(*document, path.c_str(), lowered)));
  EXPECT_EQ(testing::texts(last), (std::vector<std::string>{"smfbuf wroted over smfsize!",
                                                            "midファイルを作成できません"}));
  EXPECT_EQ(shown()[1].caption, "smf保存");
  EXPECT_EQ(shown()[1].owner, BoxOwner::main_window);
  EXPECT_EQ(testing::read_file(path), "previous export");
}

TEST_F(SmfExportFailure, FailedOpenAndFullDiskAreReported) {
  make_document(10);
  for (const std::string& path : {dir.file("missing/out.mid"), std::string("/dev/full")}) {
    EXPECT_FALSE(exported(export_smf(*document, path.c_str()))) << path;
    ASSERT_EQ(shown().size(), 1u) << path;
    EXPECT_EQ(shown()[0].text, "midファイルを作成できません\n" + path);
    EXPECT_EQ(shown()[0].caption, "smf保存");
  }
}

TEST(SmfFileImage, TrackLengthCountsTheEndOfTrack) {
  const uint8_t events[] = {0x00, 0x90, 0x40, 0x40};
  const std::vector<uint8_t> image = smf_file_image(events, 4);
  const std::string file(image.begin(), image.end());
  EXPECT_EQ(testing::be32(file, 18), 8u);
  EXPECT_EQ(testing::smf_events(file), bytes_of({0x00, 0x90, 0x40, 0x40}));
}

}  // namespace
}  // namespace tavlenor
