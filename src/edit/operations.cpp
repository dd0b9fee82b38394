#include "edit/operations.h"

#include <cstdio>

#include "auto/morae.h"
#include "core/lyric.h"
#include "core/syllables.h"
#include "core/track_edits.h"
#include "edit/automatic.h"
#include "edit/note_edits.h"
#include "io/tempo.h"
#include "platform/cp932.h"
#include "platform/translation.h"

namespace tavlenor {

bool need_met(const Operation& operation, const Target& target) {
  switch (operation.need) {
    case Need::selection:
      return target.start != target.end;
    case Need::syllable:
      return target.syllable >= 0;
    case Need::nothing:
    case Need::document:
      break;
  }
  return true;
}

std::optional<std::string> lyric_box_bytes(std::string_view box_text) {
  const std::optional<std::string> lyric = platform::utf8_to_cp932(box_text);
  if (!lyric) return std::nullopt;
  return platform::cp932_prefix(*lyric, kLyricBoxBytes);
}

namespace {

// A selection edit of the tracks: `edit` over the selection.
template <bool (*edit)(VoiceDocument&, float, float)>
Result edit_selection(VoiceDocument& d, Target& t) {
  edit(d, t.start, t.end);
  return Result::ok();
}

Result run_recompute_volume(VoiceDocument& d, Target&) {
  recompute_volume(d);
  return Result::ok();
}

// The text of a box without the blanks around it (spaces, and the ideographic space of an input
// method): a blank typed before or after a kana is no part of its lyric. (A tab or another control
// character is no blank one types; the lyric rules refuse it.)
std::string_view without_outer_blanks(std::string_view text) {
  constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  const auto blank_at_front = [&] {
    if (text.starts_with(' ')) return size_t{1};
    return text.starts_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
  };
  const auto blank_at_back = [&] {
    if (text.ends_with(' ')) return size_t{1};
    return text.ends_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
  };
  while (const size_t n = blank_at_front()) text.remove_prefix(n);
  while (const size_t n = blank_at_back()) text.remove_suffix(n);
  return text;
}

// The lyric typed into a box for one syllable, as it is stored: the box's text under the lyric
// rules, then a kana the kana table knows (katakana stored as the same hiragana). A refusal from
// the table names the text as it was typed.
Result typed_lyric(std::string_view box_text, std::string& lyric) {
  const std::string_view typed = without_outer_blanks(box_text);
  const std::optional<std::string> bytes = lyric_box_bytes(typed);
  if (!bytes) return Result::failed(MessageId::lyric_box_not_shift_jis);
  if (const auto problem = lyric_problem(*bytes)) return Result::failed(*problem);
  std::optional<std::string> known = syllable_lyric(typed);
  if (!known) return Result::failed(MessageId::lyric_not_kana, 0, std::string(typed));
  lyric = std::move(*known);
  return Result::ok();
}

Result run_register(VoiceDocument& d, Target& t) {
  std::string lyric;
  if (Result typed = typed_lyric(t.text, lyric); !typed) return typed;
  Registration added = register_syllable(d, t.start, t.end, lyric);
  if (added.result) t.syllable = added.slot;
  return std::move(added.result);
}

Result run_delete(VoiceDocument& d, Target& t) {
  delete_syllable(d, t.syllable);
  t.syllable = -1;
  return Result::ok();
}

Result run_move_start(VoiceDocument& d, Target& t) {
  move_syllable_start(d, t.syllable, t.frame);
  return Result::ok();
}

Result run_move_end(VoiceDocument& d, Target& t) {
  move_syllable_end(d, t.syllable, t.frame);
  return Result::ok();
}

Result run_move_syllable(VoiceDocument& d, Target& t) {
  move_syllable(d, t.syllable, t.frame);
  return Result::ok();
}

Result run_split(VoiceDocument& d, Target& t) {
  Registration right = split_syllable(d, t.syllable, t.frame);
  if (right.result) t.syllable = right.slot;
  return std::move(right.result);
}

Result run_merge(VoiceDocument& d, Target& t) {
  return merge_with_next(d, t.syllable) ? Result::ok() : Result::failed();
}

// The same rule as registration's: the text as the lyric box would give it, then the lyric check.
Result run_set_lyric(VoiceDocument& d, Target& t) {
  std::string lyric;
  if (Result typed = typed_lyric(t.text, lyric); !typed) return typed;
  return set_syllable_lyric(d, t.syllable, lyric);
}

Result run_set_note(VoiceDocument& d, Target& t) { return set_syllable_key(d, t.syllable, t.key); }

template <int32_t semitones>
Result step_note(VoiceDocument& d, Target& t) {
  return step_syllable_key(d, t.syllable, semitones);
}

Result run_set_tempo(VoiceDocument& d, Target& t) {
  if (t.tempo) d.content.tempo = *t.tempo;
  if (!t.estimate_tempo) return Result::ok();
  const TempoEstimate estimate = estimate_tempo(d);
  if (!estimate.found) return Result::ok().tell(MessageId::tempo_not_estimated, d.content.tempo);
  d.content.tempo = estimate.tempo;
  char confidence[32];
  std::snprintf(confidence, sizeof confidence, "%.2f", estimate.confidence);
  return Result::ok().tell(MessageId::tempo_estimated, estimate.tempo, confidence);
}

Result run_recompute_f0(VoiceDocument& d, Target& t) {
  Result rerun = rerun_tracker(d, t.min_f0, t.max_f0);
  if (rerun) tell_hidden_voice(d, rerun);
  return rerun;
}

}  // namespace

const Operation kZeroF0{
    TAVLENOR_TEXT("operation", "F0→0"),
    Need::selection,
    Ask::nothing,
    TAVLENOR_TEXT("message", "選択範囲のＦ０の値を0にします\n\nよろしいですか？"),
    Refresh::f0,
    nullptr,
    edit_selection<zero_f0>};
const Operation kDoubleF0{
    TAVLENOR_TEXT("operation", "F0→*2"),
    Need::selection,
    Ask::nothing,
    TAVLENOR_TEXT("message",
                  "選択範囲のＦ０の値を倍にします\n(オクターブを上げる)\n\nよろしいですか？"),
    Refresh::f0,
    nullptr,
    edit_selection<double_f0>};
const Operation kHalveF0{
    TAVLENOR_TEXT("operation", "F0→/2"),
    Need::selection,
    Ask::nothing,
    TAVLENOR_TEXT("message",
                  "選択範囲のＦ０の値を半分にします\n(オクターブを下げる)\n\nよろしいですか？"),
    Refresh::f0,
    nullptr,
    edit_selection<halve_f0>};
const Operation kZeroVolume{
    TAVLENOR_TEXT("operation", "音量归零"),
    Need::selection,
    Ask::nothing,
    TAVLENOR_TEXT("message", "選択範囲の音量の値を0にします\n\nよろしいですか？"),
    Refresh::volume,
    nullptr,
    edit_selection<zero_volume>};
const Operation kRecomputeVolume{
    TAVLENOR_TEXT("operation", "重新计算音量"),
    Need::document,
    Ask::nothing,
    TAVLENOR_TEXT("message", "重新计算音量，确定继续？\n\n应用该筛选值吗？"),
    Refresh::volume,
    nullptr,
    run_recompute_volume};
const Operation kRegisterSyllable{TAVLENOR_TEXT("operation", "注册"),
                                  Need::selection,
                                  Ask::lyric_box,
                                  nullptr,
                                  Refresh::syllables,
                                  "syllables",
                                  run_register};
const Operation kDeleteSyllable{TAVLENOR_TEXT("operation", "删除"),
                                Need::syllable,
                                Ask::nothing,
                                nullptr,
                                Refresh::syllables,
                                nullptr,
                                run_delete};
const Operation kMoveSyllableStart{TAVLENOR_TEXT("operation", "移动音节边界"),
                                   Need::syllable,
                                   Ask::nothing,
                                   nullptr,
                                   Refresh::syllables,
                                   nullptr,
                                   run_move_start};
const Operation kMoveSyllableEnd{TAVLENOR_TEXT("operation", "移动音节边界"),
                                 Need::syllable,
                                 Ask::nothing,
                                 nullptr,
                                 Refresh::syllables,
                                 nullptr,
                                 run_move_end};
const Operation kMoveSyllable{TAVLENOR_TEXT("operation", "移动音节"),
                              Need::syllable,
                              Ask::nothing,
                              nullptr,
                              Refresh::syllables,
                              nullptr,
                              run_move_syllable};
const Operation kSplitSyllable{TAVLENOR_TEXT("operation", "分割音节"),
                               Need::syllable,
                               Ask::nothing,
                               nullptr,
                               Refresh::syllables,
                               "split",
                               run_split};
const Operation kMergeSyllables{TAVLENOR_TEXT("operation", "与下一音节合并"),
                                Need::syllable,
                                Ask::nothing,
                                nullptr,
                                Refresh::syllables,
                                "merge",
                                run_merge};
const Operation kSetLyric{TAVLENOR_TEXT("operation", "修改歌词"),
                          Need::syllable,
                          Ask::syllable_lyric,
                          nullptr,
                          Refresh::syllables,
                          nullptr,
                          run_set_lyric};
const Operation kSetNote{TAVLENOR_TEXT("operation", "改变音符"),
                         Need::syllable,
                         Ask::nothing,
                         nullptr,
                         Refresh::f0,
                         "set-note",
                         run_set_note};
const Operation kNoteUp{TAVLENOR_TEXT("operation", "音符升高半音"),
                        Need::syllable,
                        Ask::nothing,
                        nullptr,
                        Refresh::f0,
                        nullptr,
                        step_note<1>};
const Operation kNoteDown{TAVLENOR_TEXT("operation", "音符降低半音"),
                          Need::syllable,
                          Ask::nothing,
                          nullptr,
                          Refresh::f0,
                          nullptr,
                          step_note<-1>};
const Operation kOctaveUp{TAVLENOR_TEXT("operation", "音符升高八度"),
                          Need::syllable,
                          Ask::nothing,
                          nullptr,
                          Refresh::f0,
                          nullptr,
                          step_note<12>};
const Operation kOctaveDown{TAVLENOR_TEXT("operation", "音符降低八度"),
                            Need::syllable,
                            Ask::nothing,
                            nullptr,
                            Refresh::f0,
                            nullptr,
                            step_note<-12>};
const Operation kSetTempo{TAVLENOR_TEXT("operation", "设置速度"),
                          Need::document,
                          Ask::tempo,
                          nullptr,
                          Refresh::syllables,
                          "tempo",
                          run_set_tempo};
const Operation kRecomputeF0{TAVLENOR_TEXT("operation", "重计算"),
                             Need::document,
                             Ask::f0_boxes,
                             nullptr,
                             Refresh::analysis,
                             "analyze",
                             run_recompute_f0};

}  // namespace tavlenor
