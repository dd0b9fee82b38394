#include "core/track_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/analysis.h"
#include "core/text.h"
#include "platform/cp932.h"
#include "platform/translation.h"

namespace tavlenor {
namespace {

// Applies `edit` to every entry of `track` that the selection start..end covers. False when both
// ends give the same frame: then nothing at all is to happen, not even a refresh.
template <typename T, typename Edit>
bool edit_selection(const FrameClock& clock, int32_t frames, std::vector<T>& track, float start,
                    float end, Edit edit) {
  int32_t c = clock.frame_at(start);
  int32_t e = clock.frame_at(end);
  if (c == e) return false;
  c = std::max(c, 0);
  e = std::min({e, frames, static_cast<int32_t>(track.size())});
  for (int32_t m = c; m < e; ++m) edit(track[static_cast<size_t>(m)]);
  return true;
}

// After the frame count changed, syllables reaching past the last frame end on it; one that is
// left without frames is removed.
void keep_syllables_inside(VoiceDocument& d) {
  const int32_t last = frame_count(d) - 1;
  SyllableTable& table = d.content.syllables;
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& s = table[static_cast<size_t>(i)];
    if (!s.occupied() || s.end_frame <= last) continue;
    table.set_end(i, last);
    if (s.start_frame >= s.end_frame) table.free_entry(i);
  }
}

}  // namespace

float parse_f0_limit(std::string_view text) {
  const double value = leading_number(edit_box_prefix(text));
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return value < 0 ? -std::numeric_limits<float>::infinity()
                     : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

bool zero_f0(VoiceDocument& d, float start, float end) {
  Analysis& a = d.content.analysis;
  return edit_selection(frame_clock(d), a.frame_count, a.f0_track, start, end,
                        [](float& f0) { f0 = 0.0f; });
}

bool double_f0(VoiceDocument& d, float start, float end) {
  Analysis& a = d.content.analysis;
  // Doubling stops at the largest finite value: an infinite F0 would be saved into a project that
  // the loader then refuses.
  return edit_selection(frame_clock(d), a.frame_count, a.f0_track, start, end, [](float& f0) {
    f0 = std::min(f0 * 2.0f, std::numeric_limits<float>::max());
  });
}

bool halve_f0(VoiceDocument& d, float start, float end) {
  Analysis& a = d.content.analysis;
  return edit_selection(frame_clock(d), a.frame_count, a.f0_track, start, end,
                        [](float& f0) { f0 *= 0.5f; });
}

bool zero_volume(VoiceDocument& d, float start, float end) {
  Analysis& a = d.content.analysis;
  return edit_selection(frame_clock(d), a.frame_count, a.volume_track, start, end,
                        [](int8_t& v) { v = 0; });
}

void scale_f0(VoiceDocument& d, int32_t first, int32_t end, double factor) {
  std::vector<float>& f0 = d.content.analysis.f0_track;
  const int32_t stop = std::min(end, readable_frames(d));
  for (int32_t f = std::max(first, 0); f < stop; ++f) {
    float& value = f0[static_cast<size_t>(f)];
    if (!(value > 0)) continue;
    value = static_cast<float>(std::min(static_cast<double>(value) * factor,
                                        static_cast<double>(std::numeric_limits<float>::max())));
  }
}

void recompute_volume(VoiceDocument& d) {
  d.content.analysis.volume_track.assign(static_cast<size_t>(std::max(frame_count(d), 0)), 0);
  derive_volume(d);
}

namespace {

std::string hz(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A box's text as the user typed it (the boxes hold Shift-JIS).
std::string as_typed(std::string_view box_text) {
  return platform::cp932_to_utf8(box_text).value_or(std::string(box_text));
}

}  // namespace

std::string f0_limits_problem(std::string_view min_text, std::string_view max_text, double rate) {
  const float low = parse_f0_limit(min_text);
  const float high = parse_f0_limit(max_text);
  // The tracker's own bounds at this rate, compared as it compares them.
  const double lowest = rate / 10000;
  const double beyond = rate / 2;
  // The box's name and the limit it sets, as the messages name them.
  const auto box = [](bool minimum, std::string_view text) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
      return minimum ? platform::translate("message", "最小が空です")
                     : platform::translate("message", "最大が空です");
    }
    return platform::fill(
        minimum ? platform::translate("message", "最小の「%1」はＦ０の下限にできません")
                : platform::translate("message", "最大の「%1」はＦ０の上限にできません"),
        {as_typed(text)});
  };
  std::string what;
  if (!(low >= lowest && low < beyond)) {
    what = box(true, min_text);
  } else if (!(high > lowest && high < beyond)) {
    what = box(false, max_text);
  } else if (!(low < high)) {
    what = platform::fill(platform::translate("message", "最小(%1)が最大(%2)より小さくありません"),
                          {as_typed(min_text), as_typed(max_text)});
  } else {
    return {};
  }
  return what + "\n\n" +
         platform::fill(platform::translate("message",
                                            "最小には%1以上、最大には%2未満の数(Hz)を、最小が最大"
                                            "より小さくなるように入力してください\n\n"
                                            "Ｆ０と解析はそのままです"),
                        {hz(lowest), hz(beyond)});
}

Result rerun_tracker(VoiceDocument& d, std::string_view min_text, std::string_view max_text) {
  // Limits the tracker would refuse are refused here, saying which box and what it takes.
  if (std::string problem = f0_limits_problem(min_text, max_text, d.recording.signal.sample_rate);
      !problem.empty()) {
    return Result::failed(MessageId::f0_limits_not_valid, 0, std::move(problem));
  }
  pitch::PitchParams params;
  params.f0_floor = parse_f0_limit(min_text);
  params.f0_ceiling = parse_f0_limit(max_text);
  // A failed run (its message has been shown) or a cancelled one changes nothing: the document
  // keeps the analysis it has.
  Analysis fresh;
  if (Result r = run_tracker(d, params, fresh); !r) return r;
  adopt_analysis(d, std::move(fresh));
  return Result::ok();
}

void adopt_analysis(VoiceDocument& d, Analysis fresh) {
  // The new analysis can have another number of frames. The volume keeps its values (and the
  // user's edits) where frames remain; frames that are new get their volume derived.
  std::vector<int8_t> volume = std::move(d.content.analysis.volume_track);
  const auto frames = static_cast<size_t>(std::max(fresh.frame_count, 0));
  fresh.f0_track.resize(frames, 0.0f);
  d.content.analysis = std::move(fresh);
  const auto derived_from = static_cast<int32_t>(std::min(volume.size(), frames));
  volume.resize(frames, 0);
  d.content.analysis.volume_track = std::move(volume);
  derive_volume_frames(d, derived_from, static_cast<int32_t>(frames));
  keep_syllables_inside(d);
}

}  // namespace tavlenor
