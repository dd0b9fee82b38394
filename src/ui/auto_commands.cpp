// The automatic steps of the main window: 自动 (analysis settings chosen from the recording),
// 编辑 → 自动分割 (syllables over the voiced time no syllable covers) and 编辑 → 填入歌词… (kana
// text aligned with the syllables, which it may split or merge). Each is one step of the undo
// history: on_command records it when the content changed, and a step that is refused or has
// nothing to do changes nothing. 自动分割 and 填入歌词… report what they did in the title.

#include <cstdio>
#include <string>

#include "auto/document_steps.h"
#include "auto/lyric_fill.h"
#include "auto/morae.h"
#include "core/analysis.h"
#include "core/track_edits.h"
#include "ui/application.h"
#include "ui/auto_texts.h"
#include "ui/ids.h"
#include "ui/layout.h"

namespace tavlenor::ui {

using platform::Buttons;
using platform::Owner;

std::string syllables_left_out_text(int count) {
  return "音節の表がいっぱいのため、" + std::to_string(count) + "個の音節は追加されませんでした";
}

std::string unknown_mora_text(const MoraRefusal& refusal) {
  return std::to_string(refusal.position) + "文字目の「" + refusal.text +
         "」は歌詞にできません\n\n歌詞は入りません";
}

std::string leftover_morae_text(int count) {
  return "歌詞が" + std::to_string(count) + "音余りました(音節が足りません)";
}

void Application::analyse_automatically() {
  // The tracker's messages and progress go where the document's own analysis reports them.
  const automatic::AutoAnalysis found =
      automatic::analyse_document(*document, document_reporting(*document));
  if (!found.ok) return;  // a run was refused or cancelled; its message has been shown
  if (!found.voice_found) {
    dialogs().message_box(Owner::main_window, kNoVoiceFound, kAutoCaption, Buttons::ok);
    return;
  }
  surveyed_document_ = document.get();
  surveyed_low_ = found.range_low;
  surveyed_high_ = found.range_high;
  adopt_analysis(*document,
                 automatic::content_analysis(found, document->content.analysis.frame_period));
  const Analysis& a = document->content.analysis;
  show_f0_limits(format_f0_limit(a.f0_floor), format_f0_limit(a.f0_ceiling));
  show_other_content();
}

std::string hidden_voice_text(const automatic::HiddenVoice& hidden, float low, float high) {
  char text[256];
  if (hidden.below) {
    std::snprintf(text, sizeof text,
                  "この範囲では%.0f Hz未満の音が見つかりません(自动で見つけた声域: %.0f-%.0f Hz)",
                  static_cast<double>(hidden.lowest_found), static_cast<double>(low),
                  static_cast<double>(high));
  } else {
    std::snprintf(text, sizeof text,
                  "この範囲では%.0f Hzを超える音が見つかりません(自动で見つけた声域: %.0f-%.0f Hz)",
                  static_cast<double>(hidden.highest_found), static_cast<double>(low),
                  static_cast<double>(high));
  }
  return text;
}

void Application::warn_of_hidden_voice() {
  if (surveyed_document_ != document.get() || document == nullptr) return;
  const Analysis& a = document->content.analysis;
  const automatic::HiddenVoice hidden =
      automatic::hidden_by_limits({a.f0_floor, a.f0_ceiling}, {surveyed_low_, surveyed_high_, 1},
                                  document->recording.signal.sample_rate);
  if (!hidden.below && !hidden.above) return;
  dialogs().message_box(Owner::main_window,
                        hidden_voice_text(hidden, surveyed_low_, surveyed_high_), kProgramName,
                        Buttons::ok);
}

std::string segment_report_text(int added) {
  return "自動分割: 音節を" + std::to_string(added) + "個追加しました";
}

std::string fill_report_text(int filled, int split, int merged) {
  std::string line = "歌詞: " + std::to_string(filled) + "個の音節に入れました";
  if (split > 0 || merged > 0)
    line += "(分割" + std::to_string(split) + "、結合" + std::to_string(merged) + ")";
  return line;
}

AutoStepReport Application::segment_automatically() {
  const SyllableProposal proposal = propose_uncovered(*document);
  if (proposal.ranges.empty()) {
    dialogs().message_box(Owner::main_window,
                          proposal.left_out > 0 ? kSyllableTableFull : kNothingToSegment,
                          kAutoSegmentCaption, Buttons::ok);
    return {};
  }
  AutoStepReport report;
  report.added = add_syllables(document->content.syllables, proposal.ranges);
  report.line = segment_report_text(report.added);
  render();
  if (proposal.left_out > 0) {
    dialogs().message_box(Owner::main_window, syllables_left_out_text(proposal.left_out),
                          kAutoSegmentCaption, Buttons::ok);
  }
  return report;
}

void Application::show_auto_report(const AutoStepReport& report) {
  if (report.line.empty()) return;
  auto_note_ = report.line;
  show_title(title_path_);
}

AutoStepReport Application::fill_lyrics() {
  const std::optional<std::string> typed =
      dialogs().text_input(Owner::main_window, kFillLyricsCaption, kFillLyricsLabel, typed_lyrics_);
  if (!typed) return {};
  typed_lyrics_ = *typed;
  const MoraSplit split = split_morae(*typed);
  if (split.refusal) {
    dialogs().message_box(Owner::main_window, unknown_mora_text(*split.refusal), kFillLyricsCaption,
                          Buttons::ok);
    return {};
  }
  if (split.morae.empty()) return {};  // only blanks: nothing to fill
  const LyricFill fill = plan_document_fill(*document, split.morae, selected_syllable);
  if (fill.filled == 0) {
    dialogs().message_box(Owner::main_window, kNoSyllableToFill, kFillLyricsCaption, Buttons::ok);
    return {};
  }
  apply_lyric_fill(document->content.syllables, fill);
  // A split or merge changes which entries hold the syllables: the selection goes.
  if (fill.adjusted()) selected_syllable = -1;
  AutoStepReport report;
  report.filled = fill.filled;
  report.adjusted = fill.split + fill.merged;
  report.line = fill_report_text(fill.filled, fill.split, fill.merged);
  render();
  if (fill.leftover_morae > 0) {
    dialogs().message_box(Owner::main_window, leftover_morae_text(fill.leftover_morae),
                          kFillLyricsCaption, Buttons::ok);
  }
  return report;
}

}  // namespace tavlenor::ui
