#include "core/syllables.h"

#include <gtest/gtest.h>

#include <string>

#include "support/built_document.h"
#include "support/result_texts.h"

namespace tavlenor {
namespace {

constexpr std::string_view kCollision = "すでにある音節と重なります";
constexpr std::string_view kTableFull =
    "音節数が1000を越えました\n\nこれ以上の音節追加は出来ません";
constexpr std::string_view kLyricTooLong =
    "歌詞が長すぎます\n\n歌詞は9バイト(かな4文字)までにして下さい";

// A frame's time as the selection would hold it.
float at(int frame) { return static_cast<float>(frame) / 100.0f; }

class Syllables : public ::testing::Test {
 protected:
  void SetUp() override {
    d = testing::document_with_tracks(fakes, 3000, 100, 0.0004f);
    selected = -1;
  }

  // Puts an occupied entry straight into the table.
  void place(int index, int start, int end, const char* lyric = "") {
    Syllable s;
    s.start_frame = start;
    s.end_frame = end;
    std::snprintf(s.lyric, sizeof s.lyric, "%s", lyric);
    d->content.syllables.put(index, s);
  }
  int occupied() const { return d->content.syllables.occupied_count(); }

  // As the shell registers: a refusal's message is shown, an accepted syllable becomes the
  // selected one.
  void register_lyric(float a, float b, std::string_view lyric) {
    const Registration added = register_syllable(*d, a, b, lyric);
    if (added.result) {
      selected = added.slot;
    } else {
      for (MessageText& box : testing::boxes(added.result)) shown.push_back(std::move(box));
    }
  }
  void delete_selected() {
    delete_syllable(*d, selected);
    selected = -1;
  }
  // As the shell handles a press in the lane: true for a second press on the selected syllable,
  // whose span is then in syl_sel_start / syl_sel_end.
  bool click(int frame) {
    const int32_t hit = syllable_at(*d, frame);
    if (hit >= 0 && hit == selected) {
      syl_sel_start =
          frame_to_seconds(*d, d->content.syllables[static_cast<size_t>(hit)].start_frame);
      syl_sel_end = frame_to_seconds(*d, d->content.syllables[static_cast<size_t>(hit)].end_frame);
      return true;
    }
    selected = hit;
    return false;
  }

  testing::FakePorts fakes;
  std::unique_ptr<VoiceDocument> d;
  int32_t selected = -1;
  std::vector<MessageText> shown;  // the boxes the shell would have shown
  float syl_sel_start = 0;
  float syl_sel_end = 0;
};

TEST_F(Syllables, RangesMayTouchButNotOverlap) {
  struct Case {
    int start, end;
    bool accepted;
  };
  for (const Case& c :
       {Case{150, 180, true}, Case{60, 100, true}, Case{149, 160, false}, Case{90, 101, false},
        Case{80, 200, false}, Case{100, 150, false}, Case{110, 120, false}}) {
    SetUp();
    shown.clear();
    place(0, 100, 150);
    ASSERT_EQ(time_to_frame(*d, at(c.start)), c.start);
    ASSERT_EQ(time_to_frame(*d, at(c.end)), c.end);
    register_lyric(at(c.start), at(c.end), "\x82\xa9");  // か
    const Syllable& added = d->content.syllables[1];
    if (c.accepted) {
      EXPECT_TRUE(shown.empty()) << c.start << ".." << c.end;
      EXPECT_EQ(added.start_frame, c.start);
      EXPECT_EQ(added.end_frame, c.end);
      EXPECT_STREQ(added.lyric, "\x82\xa9");
      EXPECT_EQ(selected, 1);
    } else {
      ASSERT_EQ(shown.size(), 1u) << c.start << ".." << c.end;
      const MessageText& m = shown[0];
      EXPECT_EQ(m.text, kCollision);
      EXPECT_EQ(m.caption, "やり直して下さい");
      EXPECT_EQ(m.owner, BoxOwner::main_window);
      EXPECT_FALSE(added.occupied());
      EXPECT_EQ(selected, -1);
    }
  }
}

TEST_F(Syllables, SelectionIsClampedToTheRecording) {
  register_lyric(-0.3f, 0.25f, "");
  EXPECT_EQ(d->content.syllables[0].start_frame, 0);
  EXPECT_EQ(d->content.syllables[0].end_frame, 25);
  EXPECT_STREQ(d->content.syllables[0].lyric, "");  // an empty lyric is accepted

  register_lyric(at(2990), 40.0f, "");  // past the end: ends on the last frame
  EXPECT_EQ(d->content.syllables[1].start_frame, 2990);
  EXPECT_EQ(d->content.syllables[1].end_frame, 2999);
  EXPECT_TRUE(shown.empty());
}

TEST_F(Syllables, SelectionsThatLeaveNoFramesRegisterNothingSilently) {
  struct Case {
    float a, b;
  };
  for (const Case& c : {Case{1.0f, 1.0f},      // empty selection
                        Case{1.0f, 1.004f},    // both ends give frame 100
                        Case{29.994f, 31.0f},  // inside the last frame to beyond the end
                        Case{31.0f, 35.0f},    // wholly after the recording
                        Case{-2.0f, -1.0f},    // wholly before it
                        Case{2.0f, 1.0f}}) {   // reversed
    register_lyric(c.a, c.b, "\x82\xa9");
    EXPECT_EQ(occupied(), 0) << c.a << ".." << c.b;
  }
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(selected, -1);
}

TEST_F(Syllables, NothingCanBeRegisteredWithoutFrames) {
  d->content.analysis.frame_count = 0;
  testing::default_limits(d->content.analysis);
  register_lyric(-1.0f, 1.0f, "");
  d->content.analysis = Analysis{};
  register_lyric(-1.0f, 1.0f, "");
  EXPECT_EQ(occupied(), 0);
  EXPECT_TRUE(shown.empty());
}

TEST_F(Syllables, LyricLongerThanNineBytesIsRefusedWhole) {
  register_lyric(at(10), at(20),
                 "\x82\xa9\x82\xa9\x82\xa9\x82\xa9"
                 "a");  // 9 bytes
  EXPECT_EQ(std::string(d->content.syllables[0].lyric),
            "\x82\xa9\x82\xa9\x82\xa9\x82\xa9"
            "a");
  EXPECT_TRUE(shown.empty());

  register_lyric(at(30), at(40), "\x82\xa9\x82\xa9\x82\xa9\x82\xa9\x82\xa9");  // 10 bytes
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kLyricTooLong);
  EXPECT_EQ(shown[0].caption, "Tavlenor");
  EXPECT_EQ(shown[0].owner, BoxOwner::main_window);
  EXPECT_EQ(occupied(), 1);
  EXPECT_EQ(selected, 0);

  // The box's text ends at a terminator.
  register_lyric(at(50), at(60), std::string_view("\x82\xa0\0 and more", 13));
  EXPECT_STREQ(d->content.syllables[1].lyric, "\x82\xa0");
}

// A lyric is written between double quotes on a comma-separated line of the VSQ text and drawn
// as Shift-JIS: what would break either is refused whole, with its message.
TEST_F(Syllables, LyricThatWouldBreakTheExportsIsRefused) {
  struct Case {
    const char* name;
    std::string_view lyric;
    std::string_view message;  // empty: accepted
  };
  const Case cases[] = {
      {"kana", "\x82\xa9\x82\xab\x82\xe1", {}},
      {"ascii letters", "ka", {}},
      {"half-width katakana", "\xb6", {}},
      {"full-width comma and quote", "\x81\x43\x81\x68", {}},
      {"empty", "", {}},
      {"double quote", "a\"b", kLyricForbiddenCharacter},
      {"comma", "\x82\xa9,", kLyricForbiddenCharacter},
      {"line feed", "\x82\xa9\n", kLyricForbiddenCharacter},
      {"carriage return", "\r", kLyricForbiddenCharacter},
      {"tab", "a\tb", kLyricForbiddenCharacter},
      {"delete", "\x7f", kLyricForbiddenCharacter},
      {"escape", "\x1b", kLyricForbiddenCharacter},
      {"lone lead byte", "\x82", kLyricNotShiftJis},
      {"pair cut in half", "\x82\xa9\x82", kLyricNotShiftJis},
      {"bad second byte", "\x82\x30", kLyricNotShiftJis},
      {"unassigned pair", "\x85\x40", kLyricNotShiftJis},
      {"byte 0x80", "\x80", kLyricNotShiftJis},
      {"byte 0xff", "\xff", kLyricNotShiftJis},
      {"too long and a comma", "abcdefgh,,", kLyricTooLong},
  };
  for (const Case& c : cases) {
    SetUp();
    shown.clear();
    // A lyric typed over a syllable's own lyric follows the same rule, with the same message.
    place(5, 100, 120, "\x82\xa9");
    const Result typed = set_syllable_lyric(*d, 5, c.lyric);
    EXPECT_EQ(typed.done, c.message.empty()) << c.name;
    EXPECT_EQ(testing::boxes(typed).empty() ? "" : testing::boxes(typed)[0].text, c.message)
        << c.name;
    EXPECT_EQ(std::string(d->content.syllables[5].lyric), c.message.empty() ? c.lyric : "\x82\xa9")
        << c.name;
    d->content.syllables.free_entry(5);
    register_lyric(at(10), at(20), c.lyric);
    EXPECT_EQ(lyric_refusal(c.lyric).value_or(""), c.message) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(shown.empty()) << c.name;
      EXPECT_EQ(std::string(d->content.syllables[0].lyric), c.lyric) << c.name;
      continue;
    }
    EXPECT_EQ(occupied(), 0) << c.name;
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0].text, c.message) << c.name;
    EXPECT_EQ(shown[0].caption, "Tavlenor") << c.name;
    EXPECT_EQ(shown[0].owner, BoxOwner::main_window) << c.name;
  }
}

TEST_F(Syllables, FullTableRefusesTheThousandAndFirstAndReusesFreedEntries) {
  for (int i = 0; i < kSyllableCapacity; ++i) place(i, 2 * i, 2 * i + 1);
  register_lyric(at(2500), at(2510), "");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kTableFull);
  EXPECT_EQ(shown[0].caption, "Tavlenor");
  EXPECT_EQ(shown[0].owner, BoxOwner::main_window);

  // Colliding while the table is full: the collision is what the user hears about.
  register_lyric(at(10), at(12), "");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, kCollision);

  EXPECT_FALSE(click(1000));  // entry 500 covers 1000..1001
  ASSERT_EQ(selected, 500);
  delete_selected();
  register_lyric(at(2500), at(2510), "\x82\xa0");
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(d->content.syllables[500].start_frame, 2500);
  EXPECT_EQ(selected, 500);
}

TEST_F(Syllables, RegistrationTakesTheLowestFreeEntry) {
  place(0, 10, 20);
  place(1, 30, 40);
  place(2, 50, 60);
  selected = 0;
  delete_selected();
  EXPECT_FALSE(d->content.syllables[0].occupied());
  EXPECT_EQ(d->content.syllables[0].end_frame, 0);
  register_lyric(at(100), at(110), "");
  EXPECT_EQ(d->content.syllables[0].start_frame, 100);
}

TEST_F(Syllables, DeletingTwiceDeletesOnce) {
  place(0, 10, 20, "\x82\xa9");
  place(1, 30, 40);
  selected = 0;
  delete_selected();
  EXPECT_EQ(selected, -1);
  EXPECT_EQ(d->content.syllables[0].start_frame, -1);
  EXPECT_STREQ(d->content.syllables[0].lyric, "");
  delete_selected();
  EXPECT_TRUE(d->content.syllables[1].occupied());
  EXPECT_EQ(occupied(), 1);
}

TEST_F(Syllables, ClickSelectsThenSecondClickTakesTheSpan) {
  place(0, 100, 150);
  place(1, 150, 180);
  EXPECT_FALSE(click(150));  // both accept it: the lower index wins
  EXPECT_EQ(selected, 0);
  EXPECT_FALSE(click(165));
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(click(165));
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(syl_sel_start, 1.5f);
  EXPECT_EQ(syl_sel_end, 180 * 0.01f);
  EXPECT_TRUE(click(180));  // the end frame itself belongs to the click zone
  EXPECT_FALSE(click(181));
  EXPECT_EQ(selected, -1);
}

TEST_F(Syllables, DraggedStartEdgeStopsAtTheNeighbour) {
  place(0, 140, 180);
  place(1, 200, 260);
  selected = 1;
  for (int f = 199; f >= 100; --f) {
    move_syllable_start(*d, selected, f);
    EXPECT_EQ(d->content.syllables[1].start_frame, std::max(f, 180)) << "pointer at " << f;
  }
  EXPECT_EQ(d->content.syllables[1].end_frame, 260);

  d->content.syllables.set_start(1, 200);
  move_syllable_start(*d, selected, 120);  // a jump past the neighbour would swallow it
  EXPECT_EQ(d->content.syllables[1].start_frame, 200);
  move_syllable_start(*d, selected, 260);  // at the other edge
  move_syllable_start(*d, selected, 300);
  EXPECT_EQ(d->content.syllables[1].start_frame, 200);
  EXPECT_EQ(d->content.syllables[0].start_frame, 140);
  EXPECT_EQ(d->content.syllables[0].end_frame, 180);
}

TEST_F(Syllables, DraggedEdgesStayInsideTheRecording) {
  place(0, 2900, 2950);
  place(1, 10, 20);
  selected = 0;
  move_syllable_end(*d, selected, 100000);
  EXPECT_EQ(d->content.syllables[0].end_frame, 2999);
  move_syllable_end(*d, selected, 2900);  // at the start edge
  move_syllable_end(*d, selected, 5);
  EXPECT_EQ(d->content.syllables[0].end_frame, 2999);

  selected = 1;
  move_syllable_start(*d, selected, -50);
  EXPECT_EQ(d->content.syllables[1].start_frame, 0);
  move_syllable_end(*d, selected, 2950);  // would reach into entry 0
  EXPECT_EQ(d->content.syllables[1].end_frame, 20);
  move_syllable_end(*d, selected, 2900);  // touching is allowed
  EXPECT_EQ(d->content.syllables[1].end_frame, 2900);
}

TEST_F(Syllables, EdgeMovesNeedASelectedSyllable) {
  place(0, 10, 20);
  move_syllable_start(*d, selected, 5);
  move_syllable_end(*d, selected, 30);
  selected = 3;  // a free entry
  move_syllable_start(*d, selected, 5);
  move_syllable_end(*d, selected, 30);
  EXPECT_EQ(d->content.syllables[0].start_frame, 10);
  EXPECT_EQ(d->content.syllables[0].end_frame, 20);
  EXPECT_FALSE(d->content.syllables[3].occupied());
}

// A syllable moved whole keeps its length; it goes up to its neighbours but never over one, and
// stays inside the recording with its last frame free.
TEST_F(Syllables, MovedWholeSyllableStopsAtItsNeighboursAndTheRecordingsEnds) {
  place(0, 100, 150);
  place(1, 200, 260, "a");
  place(2, 300, 320);
  struct Step {
    int32_t to;
    int32_t start;  // where it then starts
  };
  const Step steps[] = {
      {230, 230}, {250, 240}, {170, 170}, {120, 150}, {1000, 240}, {-500, 150}, {200, 200},
  };
  for (const Step& step : steps) {
    move_syllable(*d, 1, step.to);
    EXPECT_EQ(d->content.syllables[1].start_frame, step.start) << step.to;
    EXPECT_EQ(d->content.syllables[1].end_frame, step.start + 60) << step.to;
  }
  EXPECT_STREQ(d->content.syllables[1].lyric, "a");
  place(3, 2900, 2950);
  move_syllable(*d, 3, 5000);
  EXPECT_EQ(d->content.syllables[3].end_frame, 2999);
  place(4, 30, 60);
  move_syllable(*d, 4, -20);
  EXPECT_EQ(d->content.syllables[4].start_frame, 0);
  move_syllable(*d, 7, 10);  // a free entry
  EXPECT_FALSE(d->content.syllables[7].occupied());
}

TEST_F(Syllables, SplitInsideMakesTwoAndMergeWithTheNextMakesOneAgain) {
  place(3, 100, 150, "\x82\xa9");
  place(0, 150, 180);  // touching, in an entry before it
  place(1, 400, 420);  // after a gap
  for (int32_t outside : {99, 100, 150, 151}) {
    const Registration none = split_syllable(*d, 3, outside);
    EXPECT_FALSE(none.result.done) << outside;
    EXPECT_TRUE(none.result.messages.empty()) << outside;
  }
  EXPECT_EQ(syllable_around(*d, 120), 3);
  EXPECT_EQ(syllable_around(*d, 150), -1);  // an edge is inside neither
  const Registration right = split_syllable(*d, 3, 120);
  ASSERT_TRUE(right.result.done);
  EXPECT_EQ(right.slot, 2);  // the lowest free entry
  EXPECT_EQ(d->content.syllables[3].end_frame, 120);
  EXPECT_STREQ(d->content.syllables[3].lyric, "\x82\xa9");
  EXPECT_EQ(d->content.syllables[2].start_frame, 120);
  EXPECT_EQ(d->content.syllables[2].end_frame, 150);
  EXPECT_STREQ(d->content.syllables[2].lyric, "");

  // The next in time, whatever its entry: merged, the first keeps its lyric and reaches its end.
  EXPECT_EQ(next_syllable(*d, 3), 2);
  EXPECT_EQ(next_syllable(*d, 2), 0);
  EXPECT_EQ(next_syllable(*d, 0), 1);
  EXPECT_EQ(next_syllable(*d, 1), -1);
  ASSERT_TRUE(merge_with_next(*d, 3));
  EXPECT_EQ(d->content.syllables[3].end_frame, 150);
  EXPECT_FALSE(d->content.syllables[2].occupied());
  ASSERT_TRUE(merge_with_next(*d, 0));  // over the gap
  EXPECT_EQ(d->content.syllables[0].start_frame, 150);
  EXPECT_EQ(d->content.syllables[0].end_frame, 420);
  EXPECT_FALSE(merge_with_next(*d, 0));  // the last
  EXPECT_FALSE(merge_with_next(*d, 9));  // a free entry
  EXPECT_EQ(occupied(), 2);
}

TEST_F(Syllables, SplitIntoAFullTableIsRefusedWithItsMessage) {
  for (int i = 0; i < kSyllableCapacity; ++i) place(i, 2 * i, 2 * i + 2);
  place(0, 0, 2);
  const Registration refused = split_syllable(*d, 10, 21);
  EXPECT_FALSE(refused.result.done);
  ASSERT_EQ(testing::boxes(refused.result).size(), 1u);
  EXPECT_EQ(testing::boxes(refused.result)[0].text, kTableFull);
  EXPECT_EQ(d->content.syllables[10].end_frame, 22);
}

}  // namespace
}  // namespace tavlenor
