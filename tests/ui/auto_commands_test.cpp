// The automatic steps of the window: 自动, 编辑 → 自动分割 and 编辑 → 填入歌词…, each one step of
// the undo history, and their refusals that change nothing.

#include <gtest/gtest.h>

#include "core/channel_choice.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "auto/document_steps.h"
#include "auto/sung_voice.h"
#include "core/analysis.h"
#include "io/project.h"
#include "platform/cp932.h"
#include "support/wave_builder.h"
#include "ui/command_table.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;
using platform::Answer;
using platform::Buttons;
using platform::Owner;

// Lyrics are held as CP932 while the literals here are UTF-8, so lyrics pass through this before
// they are stored or compared. The result is dereferenced unchecked: the text must have a CP932
// form.
std::string sjis(std::string_view utf8) { return *platform::utf8_to_cp932(utf8); }

// A frame counts as voiced when its F0 is above 0; a value of 0 stands for no voice there.
int voiced_frames(const Analysis& a) {
  return static_cast<int>(
      std::count_if(a.f0_track.begin(), a.f0_track.end(), [](float f0) { return f0 > 0; }));
}

class AutoCommandsTest : public ShellTest {
 protected:
  // A recording of `samples` at `rate`, opened with 打开WAVE.
  void open_wave(const std::vector<float>& samples, int32_t rate) {
    std::vector<int16_t> pcm;
    for (float s : samples) {
      pcm.push_back(static_cast<int16_t>(std::clamp(std::lround(s), -32768L, 32767L)));
    }
    WaveSpec spec;
    spec.with_sample_rate(static_cast<uint32_t>(rate));
    fakes.dialogs.chosen_paths.push_back(dir.write("voice.wav", wave_bytes(spec, pcm16(pcm))));
    start("");
    app.on_command(IDM_OPEN_WAVE);
    ASSERT_NE(app.document(), nullptr);
    fakes.dialogs.clear();
  }
  // The project's bytes for the content now.
  std::string project_bytes(const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(save_project(*app.document(), path.c_str()));
    return read_file(path);
  }
  // Starts on a project with syllables over 0.3-0.5, 0.8-1.0, 1.3-1.5 and 1.6-1.8 s, without lyrics
  // except the third.
  void start_with_syllables() {
    start_loaded({2.0, {{30, 50, ""}, {80, 100, ""}, {130, 150, sjis("る")}, {160, 180, ""}}});
  }
  std::string lyric(int index) const {
    return app.document()->content.syllables[static_cast<size_t>(index)].lyric;
  }
};

TEST(AutoCommandIds, AreContentChangingDocumentCommands) {
  for (int id : {IDC_AUTO, IDM_AUTO_SEGMENT, IDM_FILL_LYRICS}) {
    ASSERT_NE(find_command(id), nullptr) << id;
    EXPECT_NE(find_command(id)->operation, nullptr) << id;
    EXPECT_EQ(find_command(id)->need, Need::document) << id;
  }
}

TEST_F(AutoCommandsTest, MenuItemsFollowTheDocument) {
  start("");
  EXPECT_FALSE(window.menu_item_enabled(IDM_AUTO_SEGMENT));
  EXPECT_FALSE(window.menu_item_enabled(IDM_FILL_LYRICS));
  // Starts a second time within the same test, now with a project, to see the same items change
  // from disabled to enabled.
  start_with_syllables();
  EXPECT_TRUE(window.menu_item_enabled(IDM_AUTO_SEGMENT));
  EXPECT_TRUE(window.menu_item_enabled(IDM_FILL_LYRICS));
  EXPECT_TRUE(window.control_enabled(IDC_AUTO));
}

// A bass whose lowest notes the default limits (100-800 Hz, effectively from 115 Hz) lose.
TEST_F(AutoCommandsTest, AutoChoosesLimitsForTheVoiceAsOneUndoableStep) {
  const SungMelody melody = make_melody(85, 140, 3.0, 11);
  open_wave(render_melody(melody, 16000, Room::dry, 11), 16000);
  ASSERT_EQ(window.texts[IDC_MIN_F0], "100");
  const Content before = app.document()->content;
  const std::string before_bytes = project_bytes("before.tvl");

  app.on_command(IDC_AUTO);
  const Analysis& a = app.document()->content.analysis;
  EXPECT_LT(a.f0_floor, 85.0f / 1.15f);
  EXPECT_LT(a.f0_ceiling, 800.0f);
  EXPECT_EQ(window.texts[IDC_MIN_F0], format_f0_limit(a.f0_floor));
  EXPECT_EQ(window.texts[IDC_MAX_F0], format_f0_limit(a.f0_ceiling));
  EXPECT_GT(voiced_frames(a), voiced_frames(before.analysis) * 5 / 4);
  EXPECT_EQ(a.volume_track.size(), a.f0_track.size());
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_TRUE(app.can_undo());
  EXPECT_TRUE(app.modified());
  const Content after = app.document()->content;
  const std::string after_bytes = project_bytes("after.tvl");
  EXPECT_NE(after_bytes, before_bytes);  // the project stores the chosen limits

  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.document()->content, before);
  EXPECT_EQ(project_bytes("undone.tvl"), before_bytes);
  EXPECT_EQ(window.texts[IDC_MIN_F0], "100");
  EXPECT_EQ(window.texts[IDC_MAX_F0], "800");
  EXPECT_FALSE(app.can_undo());

  app.on_command(IDM_REDO);
  EXPECT_EQ(app.document()->content, after);
  EXPECT_EQ(project_bytes("redone.tvl"), after_bytes);
  EXPECT_EQ(window.texts[IDC_MIN_F0], format_f0_limit(after.analysis.f0_floor));
}

// Limits typed after 自动 whose blind edges would hide part of the voice it found get one line.
TEST_F(AutoCommandsTest, TypedLimitsThatWouldHideTheVoiceAreWarnedAbout) {
  const SungMelody melody = make_melody(85, 140, 3.0, 11);
  open_wave(render_melody(melody, 16000, Room::dry, 11), 16000);
  // Before 自动 nothing is known of the voice: no warning.
  window.texts[IDC_MIN_F0] = "100";
  window.texts[IDC_MAX_F0] = "800";
  app.on_command(IDC_RECOMPUTE);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  app.on_command(IDC_AUTO);
  ASSERT_TRUE(fakes.dialogs.messages.empty());
  struct Case {
    const char* floor;
    const char* ceiling;
    const char* says;  // a part of the one line, or empty for none
  };
  for (const Case& c :
       {Case{"100", "800", "未満"}, Case{"60", "400", ""}, Case{"60", "120", "を超える"}}) {
    fakes.dialogs.clear();
    window.texts[IDC_MIN_F0] = c.floor;
    window.texts[IDC_MAX_F0] = c.ceiling;
    app.on_command(IDC_RECOMPUTE);
    if (*c.says == 0) {
      EXPECT_TRUE(fakes.dialogs.messages.empty()) << c.floor;
      continue;
    }
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u) << c.floor;
    const std::string& text = fakes.dialogs.messages[0].text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_NE(text.find("声域"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

// Limits that leave no voiced frame would replace the F0 curve with nothing: 重计算 asks, and a
// declined question keeps the analysis there was (nothing to undo). Taken, the F0 panel is empty:
// no red line at the start where the unvoiced frames met an axis without a range.
TEST_F(AutoCommandsTest, LimitsThatLeaveNoVoicedFrameAreAskedAboutAndDeclinedKeepTheAnalysis) {
  const SungMelody melody = make_melody(85, 140, 3.0, 11);
  open_wave(render_melody(melody, 16000, Room::dry, 11), 16000);
  const Content before = app.document()->content;
  ASSERT_TRUE(has_voiced_frame(before.analysis.f0_track));
  window.texts[IDC_MIN_F0] = "3000";
  window.texts[IDC_MAX_F0] = "7900";
  fakes.dialogs.answers.push_back(Answer::cancel);
  app.on_command(IDC_RECOMPUTE);
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text,
            "Ｆ０の範囲3000～7900Hzでは有声のフレームがありません(Ｆ０の曲線がなくなります)\n\n"
            "この解析に置き換えますか？\n(取消: 前の解析のままにします)");
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "重计算");
  EXPECT_EQ(fakes.dialogs.messages[0].buttons, Buttons::ok_cancel);
  EXPECT_EQ(app.document()->content, before);
  EXPECT_FALSE(app.can_undo());

  fakes.dialogs.clear();
  app.on_command(IDC_RECOMPUTE);  // answered OK
  EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_FALSE(has_voiced_frame(app.document()->content.analysis.f0_track));
  EXPECT_EQ(app.document()->content.analysis.f0_floor, 3000.0f);
  EXPECT_TRUE(app.can_undo());
  app.on_tick();
  const platform::Raster& f0 = app.view().surfaces.f0;
  for (int y = 0; y < f0.height(); ++y) {
    for (int x = 0; x < f0.width(); ++x) {
      ASSERT_NE(f0.pixel(x, y), (platform::Rgb{255, 0, 0})) << x << ", " << y;
    }
  }
  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.document()->content, before);
}

// 自动 runs the tracker two or three times; a cancel in any of them leaves everything as it was.
TEST_F(AutoCommandsTest, CancelledAutoChangesNothingAndSaysNothing) {
  const SungMelody melody = make_melody(85, 140, 3.0, 11);
  open_wave(render_melody(melody, 16000, Room::dry, 11), 16000);
  const Content before = app.document()->content;
  for (int at : {1, 6, 12}) {
    fakes.dialogs.clear();
    fakes.dialogs.cancel_at_update = at;
    app.on_command(IDC_AUTO);
    EXPECT_FALSE(fakes.dialogs.progress_open) << at;
    EXPECT_TRUE(fakes.dialogs.messages.empty()) << at;
    EXPECT_EQ(app.document()->content, before) << at;
    EXPECT_EQ(window.texts[IDC_MIN_F0], "100") << at;
    EXPECT_FALSE(app.can_undo()) << at;
  }
}

TEST_F(AutoCommandsTest, AutoWithoutAVoiceKeepsTheAnalysisAndSaysSo) {
  open_wave(std::vector<float>(16000, 0.0f), 16000);
  window.texts[IDC_MIN_F0] = "120";  // typed, not yet used
  const Content before = app.document()->content;
  app.on_command(IDC_AUTO);
  EXPECT_EQ(app.document()->content, before);
  EXPECT_FALSE(app.can_undo());
  EXPECT_EQ(window.texts[IDC_MIN_F0], "120");
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text,
            "有声の部分が見つかりません\n\nＦ０の範囲と解析はそのままです");
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "自动");
  EXPECT_EQ(fakes.dialogs.messages[0].owner, Owner::main_window);
  EXPECT_EQ(fakes.dialogs.messages[0].buttons, Buttons::ok);
}

TEST_F(AutoCommandsTest, AutoSegmentFillsOnlyUncoveredTimeInOneStep) {
  // The fixture's F0 track is voiced from frame 10 to 10 frames before the end; two syllables of
  // the user's.
  start_loaded({2.0, {{40, 70, sjis("か")}, {120, 125, ""}}});
  const Content before = app.document()->content;
  app.on_command(IDM_AUTO_SEGMENT);
  const SyllableTable& table = app.document()->content.syllables;
  EXPECT_EQ(table[0], before.syllables[0]);
  EXPECT_EQ(table[1], before.syllables[1]);
  EXPECT_GT(table.occupied_count(), 2);
  const int frames = frame_count(*app.document());
  std::vector<int> covered(static_cast<size_t>(frames), 0);
  for (const Syllable& s : table) {
    if (!s.occupied()) continue;
    for (int f = s.start_frame; f < s.end_frame; ++f) ++covered.at(static_cast<size_t>(f));
  }
  for (int f = 0; f < frames; ++f) EXPECT_LE(covered[static_cast<size_t>(f)], 1) << f;
  EXPECT_EQ(covered[15], 1);  // voiced time before, between and after the user's syllables
  EXPECT_EQ(covered[100], 1);
  EXPECT_EQ(covered[150], 1);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  const Content segmented = app.document()->content;

  // Everything voiced is covered now: nothing to add, no step.
  app.on_command(IDM_AUTO_SEGMENT);
  EXPECT_EQ(app.document()->content, segmented);
  EXPECT_EQ(fakes.dialogs.texts(),
            std::vector<std::string>{"音節のない有声の部分がありません\n\n音節は追加されません"});
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "自动分割");

  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.document()->content, before);
  EXPECT_FALSE(app.can_undo());
}

// The table holds 1000 syllables: what does not fit is left out and counted.
TEST_F(AutoCommandsTest, AutoSegmentSaysWhatTheFullTableLeftOut) {
  ProjectSpec spec{72.0, {}};
  for (int i = 0; i < kSyllableCapacity - 2; ++i)
    spec.syllables.push_back({10 + 7 * i, 11 + 7 * i, ""});
  start_loaded(spec);
  const SyllableProposal proposal = propose_uncovered(*app.document());
  ASSERT_EQ(proposal.ranges.size(), 2u);
  ASSERT_GT(proposal.left_out, 100);
  app.on_command(IDM_AUTO_SEGMENT);
  EXPECT_EQ(app.document()->content.syllables.occupied_count(), kSyllableCapacity);
  EXPECT_EQ(fakes.dialogs.texts(), std::vector<std::string>{"音節の表がいっぱいのため、" +
                                                            std::to_string(proposal.left_out) +
                                                            "個の音節は追加されませんでした"});
  EXPECT_TRUE(app.can_undo());
  const Content full = app.document()->content;

  fakes.dialogs.clear();
  app.on_command(IDM_AUTO_SEGMENT);
  EXPECT_EQ(app.document()->content, full);
  EXPECT_EQ(fakes.dialogs.texts(),
            std::vector<std::string>{"音節の表がいっぱいです(1000個まで)\n\n音節は追加されません"});
  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.document()->content.syllables.occupied_count(), kSyllableCapacity - 2);
}

TEST_F(AutoCommandsTest, FillLyricsGivesOneMoraPerSyllableFromTheFirstWithoutALyric) {
  // The first syllable has a lyric already.
  start_loaded(
      {2.0, {{30, 50, sjis("あ")}, {80, 100, ""}, {130, 150, sjis("る")}, {160, 180, ""}}});
  const Content before = app.document()->content;
  fakes.dialogs.typed_texts.push_back("きゃ\nシュ");
  app.on_command(IDM_FILL_LYRICS);
  ASSERT_EQ(fakes.dialogs.text_inputs.size(), 1u);
  EXPECT_EQ(fakes.dialogs.text_inputs[0].caption, kFillLyricsCaption);
  EXPECT_EQ(fakes.dialogs.text_inputs[0].label, kFillLyricsLabel);
  EXPECT_EQ(fakes.dialogs.text_inputs[0].initial, "");
  EXPECT_EQ(fakes.dialogs.text_inputs[0].owner, Owner::main_window);
  // In time order from the second syllable on, over the third's lyric.
  EXPECT_EQ(lyric(0), sjis("あ"));
  EXPECT_EQ(lyric(1), sjis("きゃ"));
  EXPECT_EQ(lyric(2), sjis("しゅ"));
  EXPECT_EQ(lyric(3), "");
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.document()->content, before);
  EXPECT_FALSE(app.can_undo());

  // The box offers what was typed last; a fill starts at the selected syllable.
  app.select_syllable(3);
  fakes.dialogs.typed_texts.push_back("ぴょ");
  app.on_command(IDM_FILL_LYRICS);
  EXPECT_EQ(fakes.dialogs.text_inputs[1].initial, "きゃ\nシュ");
  EXPECT_EQ(lyric(3), sjis("ぴょ"));
  EXPECT_EQ(lyric(1), "");
}

TEST_F(AutoCommandsTest, FillLyricsRefusesAnUnknownMoraNamingItsPlace) {
  start_with_syllables();
  const Content before = app.document()->content;
  fakes.dialogs.typed_texts.push_back("か くゎ");
  app.on_command(IDM_FILL_LYRICS);
  EXPECT_EQ(app.document()->content, before);
  EXPECT_FALSE(app.can_undo());
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text,
            "3文字目の「くゎ」は歌詞にできません\n\n歌詞は入りません");
  EXPECT_EQ(fakes.dialogs.messages[0].caption, kFillLyricsCaption);
  // The text stays for mending it.
  app.on_command(IDM_FILL_LYRICS);
  EXPECT_EQ(fakes.dialogs.text_inputs[1].initial, "か くゎ");
}

TEST_F(AutoCommandsTest, FillLyricsSaysHowManyMoraeWereLeftOver) {
  start_with_syllables();
  fakes.dialogs.typed_texts.push_back("かえるのうた");  // three syllables from the first on
  app.on_command(IDM_FILL_LYRICS);
  EXPECT_EQ(lyric(0), sjis("か"));
  EXPECT_EQ(lyric(1), sjis("え"));
  EXPECT_EQ(lyric(2), sjis("る"));
  EXPECT_EQ(lyric(3), sjis("の"));
  EXPECT_EQ(fakes.dialogs.texts(),
            std::vector<std::string>{"歌詞が2音余りました(音節が足りません)"});
  EXPECT_TRUE(app.can_undo());
}

TEST_F(AutoCommandsTest, FillLyricsThatCannotOrNeedNotFillChangesNothing) {
  start_loaded({2.0, {}});
  const Content before = app.document()->content;
  app.on_command(IDM_FILL_LYRICS);              // cancelled
  fakes.dialogs.typed_texts.push_back(" \n ");  // nothing but blanks
  app.on_command(IDM_FILL_LYRICS);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  fakes.dialogs.typed_texts.push_back("か");  // no syllable to take it
  app.on_command(IDM_FILL_LYRICS);
  EXPECT_EQ(fakes.dialogs.texts(), std::vector<std::string>{"歌詞を入れる音節がありません"});
  EXPECT_EQ(fakes.dialogs.text_inputs.size(), 3u);
  EXPECT_EQ(app.document()->content, before);
  EXPECT_FALSE(app.can_undo());
  EXPECT_FALSE(app.modified());
}

}  // namespace
}  // namespace tavlenor::testing

namespace tavlenor::testing {
namespace {

using ui::StatusField;

// What the status line says after an automatic step that added `added` syllables.
std::vector<std::string> segment_report(int added) {
  return status_note(Result::ok().tell(MessageId::syllables_added, added));
}
std::vector<std::string> fill_report(int filled, int split, int merged) {
  Result filling = Result::ok().tell(MessageId::syllables_filled, filled);
  if (split > 0) filling.tell(MessageId::syllables_split, split);
  if (merged > 0) filling.tell(MessageId::syllables_merged, merged);
  return status_note(filling);
}

TEST_F(AutoCommandsTest, TheStatusLineSaysWhatTheAutomaticStepsDidAndWhatUndoTookBack) {
  start_loaded({2.0, {{40, 70, sjis("か")}}});
  const auto last_operation = [this] { return app.status().lines(StatusField::last_operation); };
  app.on_command(IDM_AUTO_SEGMENT);
  const int added = app.document()->content.syllables.occupied_count() - 1;
  ASSERT_GT(added, 0);
  EXPECT_EQ(last_operation(), segment_report(added));
  EXPECT_TRUE(invalidated(app.status().area(StatusField::last_operation)));
  EXPECT_EQ(window.title.find("音節"), std::string::npos) << window.title;  // not in the title

  // More morae than syllables: the fill may split some, and says how many it filled and
  // adjusted; the whole fill is one step.
  const Content segmented = app.document()->content;
  app.select_syllable(-1);
  fakes.dialogs.typed_texts.push_back("あいうえおかきくけこさしすせそ");
  app.on_command(IDM_FILL_LYRICS);
  ASSERT_FALSE(last_operation().empty());
  EXPECT_NE(last_operation().front().find("個の音節に歌詞を入れました"), std::string::npos);
  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.document()->content, segmented);
  EXPECT_EQ(last_operation(), std::vector<std::string>{"元に戻しました: 填入歌词"});
  app.on_command(IDM_REDO);
  EXPECT_EQ(last_operation(), std::vector<std::string>{"やり直しました: 填入歌词"});

  // Another change leaves no line about an older one.
  app.select(0.2f, 0.4f);
  app.on_command(IDM_F0_ZERO);
  EXPECT_TRUE(last_operation().empty());
}

TEST(AutoReportTexts, SayWhatWasAddedFilledAndAdjusted) {
  EXPECT_EQ(segment_report(12), std::vector<std::string>{"音節を12個追加しました"});
  EXPECT_EQ(fill_report(12, 0, 0), std::vector<std::string>{"12個の音節に歌詞を入れました"});
  EXPECT_EQ(fill_report(12, 2, 1),
            (std::vector<std::string>{"12個の音節に歌詞を入れました", "3個を調整(分割2、結合1)"}));
}

}  // namespace
}  // namespace tavlenor::testing
