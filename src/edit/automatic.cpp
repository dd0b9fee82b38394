#include "edit/automatic.h"

#include <cstdio>
#include <string>
#include <utility>

#include "auto/document_steps.h"
#include "auto/lyric_fill.h"
#include "auto/morae.h"
#include "auto/segmentation.h"
#include "core/analysis.h"
#include "core/track_edits.h"
#include "core/wave.h"
#include "edit/operations.h"
#include "platform/translation.h"

namespace tavlenor {
namespace {

// How the automatic analysis ended, as a result: a failed or cancelled tracker run, no voice (then
// nothing is taken over), or the limits it chose.
Result automatic_outcome(const automatic::AutoAnalysis& found) {
  if (!found.ok) {
    return Result::failed(found.cancelled ? MessageId::analysis_cancelled
                                          : MessageId::analysis_failed);
  }
  if (!found.voice_found) {
    Result refused = Result::failed();
    refused.tell(MessageId::no_voice_found, 0, {}, found.reason);
    return refused;
  }
  return Result::ok().tell(MessageId::automatic_limits_chosen, 0, {}, found.reason);
}

Result run_analyse_automatically(VoiceDocument& d, Target&) {
  const automatic::AutoAnalysis found = automatic::analyse_document(d, document_reporting(d));
  Result outcome = automatic_outcome(found);
  if (outcome) {
    d.voice_low = found.range_low;
    d.voice_high = found.range_high;
    adopt_analysis(d, automatic::content_analysis(found, d.content.analysis.frame_period));
  }
  return outcome;
}

Result run_segment(VoiceDocument& d, Target&) {
  const SyllableProposal proposal = propose_uncovered(d);
  if (proposal.ranges.empty()) {
    return proposal.left_out > 0
               ? Result::ok().tell(MessageId::syllable_table_full, proposal.left_out)
               : Result::ok().tell(MessageId::nothing_to_segment);
  }
  const int added = add_syllables(d.content.syllables, proposal.ranges);
  Result outcome = Result::ok().tell(MessageId::syllables_added, added);
  if (proposal.left_out > 0) outcome.tell(MessageId::syllables_left_out, proposal.left_out);
  return outcome;
}

Result run_fill_lyrics(VoiceDocument& d, Target& t) {
  const MoraSplit split = split_morae(t.text);
  if (split.refusal) {
    Result refused = Result::failed();
    refused.tell(MessageId::unknown_mora, split.refusal->position, split.refusal->text,
                 split.refusal->reason);
    return refused;
  }
  if (split.morae.empty()) return Result::ok().tell(MessageId::no_morae_given);
  const LyricFill fill = plan_document_fill(d, split.morae, t.syllable);
  if (fill.filled == 0) return Result::ok().tell(MessageId::no_syllable_to_fill);
  apply_lyric_fill(d.content.syllables, fill);
  // A split or merge changes which entries hold the syllables: the selection goes.
  if (fill.adjusted()) t.syllable = -1;
  Result outcome = Result::ok().tell(MessageId::syllables_filled, fill.filled);
  if (fill.split > 0) outcome.tell(MessageId::syllables_split, fill.split);
  if (fill.merged > 0) outcome.tell(MessageId::syllables_merged, fill.merged);
  if (fill.leftover_morae > 0) outcome.tell(MessageId::morae_left_over, fill.leftover_morae);
  if (fill.kept_lyrics > 0) outcome.tell(MessageId::lyrics_kept, fill.kept_lyrics);
  if (fill.left_without > 0) outcome.tell(MessageId::left_without_lyric, fill.left_without);
  return outcome;
}

}  // namespace

std::string hidden_voice_text(const automatic::HiddenVoice& hidden, float low, float high) {
  const auto hz = [](float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return std::string(text);
  };
  if (hidden.below) {
    return platform::fill(
        platform::translate(
            "message", "この範囲では%1 Hz未満の音が見つかりません(自动で見つけた声域: %2-%3 Hz)"),
        {hz(hidden.lowest_found), hz(low), hz(high)});
  }
  return platform::fill(
      platform::translate(
          "message", "この範囲では%1 Hzを超える音が見つかりません(自动で見つけた声域: %2-%3 Hz)"),
      {hz(hidden.highest_found), hz(low), hz(high)});
}

void tell_hidden_voice(const VoiceDocument& d, Result& result) {
  if (!(d.voice_high > 0)) return;
  const Analysis& a = d.content.analysis;
  const automatic::HiddenVoice hidden = automatic::hidden_by_limits(
      {a.f0_floor, a.f0_ceiling}, {d.voice_low, d.voice_high, 1}, d.recording.signal.sample_rate);
  if (!hidden.below && !hidden.above) return;
  result.tell(MessageId::voice_hidden_by_limits, 0,
              hidden_voice_text(hidden, d.voice_low, d.voice_high));
}

Result open_wave_automatically(VoiceDocument& d, const char* path) {
  // No analysis with the default limits first: the automatic one would replace it.
  if (Result loaded = load_wave(d, path); !loaded) return loaded;
  const pitch::PitchParams defaults;
  const automatic::AutoAnalysis found =
      automatic::analyse_automatically(d.recording.signal, defaults, document_reporting(d));
  Result outcome = automatic_outcome(found);
  if (!outcome) return outcome;
  d.content.analysis = automatic::content_analysis(found, defaults.frame_period);
  d.content.analysis.volume_track.assign(d.content.analysis.f0_track.size(), 0);
  derive_volume(d);
  return outcome;
}

const Operation kAnalyseAutomatically{TAVLENOR_TEXT("operation", "自动"),
                                      Need::document,
                                      Ask::nothing,
                                      nullptr,
                                      Refresh::analysis_and_limits,
                                      "analyze",
                                      run_analyse_automatically};
const Operation kSegmentAutomatically{TAVLENOR_TEXT("operation", "自动分割"),
                                      Need::document,
                                      Ask::nothing,
                                      nullptr,
                                      Refresh::syllables,
                                      "segment",
                                      run_segment};
const Operation kFillLyrics{TAVLENOR_TEXT("operation", "填入歌词"),
                            Need::document,
                            Ask::kana,
                            nullptr,
                            Refresh::syllables,
                            "lyrics",
                            run_fill_lyrics};

}  // namespace tavlenor
