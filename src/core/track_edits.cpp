#include "core/track_edits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "core/analysis.h"
#include "core/view_caches.h"

namespace tavlenor {
namespace {

// Applies `edit` to every entry of `track` that the selection start..end covers. False when both
// ends give the same frame: then nothing at all is to happen, not even a refresh.
template <typename T, typename Edit>
bool edit_selection(const VoiceDocument& d, std::vector<T>& track, float start, float end,
                    Edit edit) {
  const FrameClock clock = frame_clock(d);
  int32_t c = clock.frame_at(start);
  int32_t e = clock.frame_at(end);
  if (c == e) return false;
  c = std::max(c, 0);
  e = std::min({e, frame_count(d), static_cast<int32_t>(track.size())});
  for (int32_t m = c; m < e; ++m) edit(track[static_cast<size_t>(m)]);
  return true;
}

void refresh_after_f0_edit(VoiceDocument& d) {
  build_f0_axis(d);
  build_view_caches(d);
}

// After the frame count changed, syllables reaching past the last frame end on it; one that is
// left without frames is removed.
void keep_syllables_inside(VoiceDocument& d) {
  const int32_t last = frame_count(d) - 1;
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    Syllable& s = d.syllables[static_cast<size_t>(i)];
    if (!s.occupied() || s.end_frame <= last) continue;
    s.end_frame = last;
    if (s.start_frame >= s.end_frame) {
      s = Syllable{};
      s.start_frame = -1;
      if (d.selected_syllable == i) d.selected_syllable = -1;
    }
  }
}

}  // namespace

float parse_f0_limit(std::string_view text) {
  text = text.substr(0, 19);
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view number = text.substr(i);
  const auto is_digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  const bool starts_number =
      !number.empty() && (is_digit(number[0]) || (number[0] == '.' && number.size() > 1 &&
                                                   is_digit(number[1])));
  if (!starts_number) return 0.0f;
  double value = 0;
  const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                             std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Within 19 bytes only an exponent can leave the range: a negative one underflows.
    const std::string_view parsed(number.data(), static_cast<size_t>(rest - number.data()));
    const size_t exponent = parsed.find_first_of("eE");
    const bool underflow = exponent != std::string_view::npos &&
                           exponent + 1 < parsed.size() && parsed[exponent + 1] == '-';
    value = underflow ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc{}) {
    value = 0;
  }
  if (negative) value = -value;
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return value < 0 ? -std::numeric_limits<float>::infinity()
                     : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

void zero_f0(VoiceDocument& d, float start, float end) {
  if (edit_selection(d, d.f0_track, start, end, [](float& f0) { f0 = 0.0f; })) {
    refresh_after_f0_edit(d);
  }
}

void double_f0(VoiceDocument& d, float start, float end) {
  // Doubling stops at the largest finite value: an infinite F0 would be saved into a project that
  // the loader then refuses.
  if (edit_selection(d, d.f0_track, start, end, [](float& f0) {
        f0 = std::min(f0 * 2.0f, std::numeric_limits<float>::max());
      })) {
    refresh_after_f0_edit(d);
  }
}

void halve_f0(VoiceDocument& d, float start, float end) {
  if (edit_selection(d, d.f0_track, start, end, [](float& f0) { f0 *= 0.5f; })) {
    refresh_after_f0_edit(d);
  }
}

void zero_volume(VoiceDocument& d, float start, float end) {
  if (edit_selection(d, d.volume_track, start, end, [](int8_t& v) { v = 0; })) {
    build_view_caches(d);
  }
}

void recompute_volume(VoiceDocument& d) {
  d.volume_track.assign(static_cast<size_t>(std::max(frame_count(d), 0)), 0);
  derive_volume(d);
  build_view_caches(d);
}

void rerun_tracker(VoiceDocument& d, std::string_view min_text, std::string_view max_text) {
  auto tracker = std::make_unique<pitch::PitchTracker>();
  tracker->params.f0_floor = parse_f0_limit(min_text);
  tracker->params.f0_ceiling = parse_f0_limit(max_text);
  // A failed run (its message has been shown) changes nothing: the document keeps the tracker,
  // the frame count and the tracks of the analysis it has.
  if (!tracker->run(document_dialogs(d), d.signal)) return;
  d.tracker = std::move(tracker);
  take_over_f0(d);
  // The new analysis can have another number of frames. The volume keeps its values (and the
  // user's edits) where frames remain; frames that are new get their volume derived.
  const size_t frames = d.f0_track.size();
  const auto derived_from = static_cast<int32_t>(std::min(d.volume_track.size(), frames));
  d.volume_track.resize(frames, 0);
  derive_volume_frames(d, derived_from, static_cast<int32_t>(frames));
  keep_syllables_inside(d);
  refresh_after_f0_edit(d);
}

}  // namespace tavlenor
