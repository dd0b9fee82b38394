#include "io/performance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numeric.h"

namespace tavlenor {

namespace {

const float kInvLn2 = 1.0f / std::log(2.0f);

}  // namespace

double semitones(float hz) {
  const float quotient = hz / 55.0f;
  // The logarithm in double, rounded once: the single-precision logf differs in the last bit for
  // some inputs, and that moves note bins and bend values.
  const auto log_quotient = static_cast<float>(std::log(static_cast<double>(quotient)));
  return static_cast<double>(log_quotient) * static_cast<double>(kInvLn2) * 12.0;
}

uint32_t microseconds_per_quarter(int32_t tempo) {
  const auto bpm = static_cast<uint32_t>(std::max(tempo, 1));
  return (60'000'000u + bpm / 2) / bpm;
}

int32_t frame_ticks(const FrameClock& clock, int64_t frame, int32_t tempo) {
  using Wide = __int128;  // frame x step x 8 x tempo can pass 64 bits for absurd periods
  // Ticks = frame x seconds per frame x 8 x tempo, as the fraction numerator / denominator.
  const Wide per_second = Wide{8} * tempo;
  Wide numerator = Wide{frame} * per_second;
  Wide denominator = 100;
  if (!clock.ten_milliseconds()) {
    numerator = Wide{frame} * clock.step() * per_second;
    denominator = clock.rate();
  }
  const Wide magnitude =
      ((numerator < 0 ? -numerator : numerator) * 2 + denominator) / (2 * denominator);
  const Wide ticks = numerator < 0 ? -magnitude : magnitude;
  return static_cast<int32_t>(std::clamp<Wide>(ticks, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

std::vector<int> syllables_in_time_order(const VoiceDocument& document) {
  std::vector<int> order;
  for (int i = 0; i < kSyllableCapacity; ++i) {
    if (document.content.syllables[i].occupied()) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&document](int a, int b) {
    return document.content.syllables[a].start_frame < document.content.syllables[b].start_frame;
  });
  return order;
}

int32_t most_frequent_note(const VoiceDocument& document, const Syllable& syllable, int bin_count,
                           int32_t uncounted) {
  std::vector<int32_t> counters(static_cast<size_t>(bin_count), 0);
  const int32_t end = std::min(syllable.end_frame, readable_frames(document));
  for (int32_t f = std::max(syllable.start_frame, 0); f < end; ++f) {
    const float f0 = document.content.analysis.f0_track[static_cast<size_t>(f)];
    if (!(f0 > 0)) continue;
    const int32_t bin = round_half_away(static_cast<float>(semitones(f0)));
    if (bin >= 0 && bin < bin_count) ++counters[static_cast<size_t>(bin)];
  }
  int32_t note = uncounted;
  int32_t most = 1;
  for (int32_t bin = 1; bin < bin_count; ++bin) {
    if (counters[static_cast<size_t>(bin)] >= most) {
      most = counters[static_cast<size_t>(bin)];
      note = bin;
    }
  }
  return note;
}

NotesOutOfRange notes_out_of_range(const VoiceDocument& document, const std::vector<int>& order,
                                   int bin_count, int32_t highest_note) {
  NotesOutOfRange out;
  for (int index : order) {
    const Syllable& s = document.content.syllables[static_cast<size_t>(index)];
    int32_t inside = 0;
    int32_t higher = 0;
    int32_t lower = 0;
    const int32_t end = std::min(s.end_frame, readable_frames(document));
    for (int32_t f = std::max(s.start_frame, 0); f < end; ++f) {
      const float f0 = document.content.analysis.f0_track[static_cast<size_t>(f)];
      if (!(f0 > 0)) continue;
      const int32_t bin = round_half_away(static_cast<float>(semitones(f0)));
      if (bin >= bin_count) {
        ++higher;
      } else if (bin < 1) {
        ++lower;
      } else {
        ++inside;
      }
    }
    if (inside == 0 && higher + lower > 0) {
      ++(higher >= lower ? out.above : out.below);
    } else if (inside > 0 &&
               most_frequent_note(document, s, bin_count, highest_note) > highest_note) {
      ++out.above;
    }
  }
  return out;
}

std::string out_of_range_text(const NotesOutOfRange& notes, const std::string& above_written_as,
                              const std::string& below_written_as) {
  std::string text;
  const auto add = [&text](int32_t n, const char* where, const std::string& as) {
    if (n <= 0) return;
    if (!text.empty()) text += "; ";
    text += std::to_string(n) + (n == 1 ? " note " : " notes ") + where + " the range " +
            (n == 1 ? "was" : "were") + " written as " + as;
  };
  add(notes.above, "above", above_written_as);
  add(notes.below, "below", below_written_as);
  return text;
}

Notes assign_notes(const VoiceDocument& document, const std::vector<int>& order, int bin_count,
                   int32_t uncounted) {
  Notes notes(kSyllableCapacity, 0);
  for (int index : order) {
    const Syllable& s = document.content.syllables[static_cast<size_t>(index)];
    notes[static_cast<size_t>(index)] = most_frequent_note(document, s, bin_count, uncounted);
  }
  return notes;
}

bool is_unvoiced(const VoiceDocument& document, const Syllable& syllable) {
  const int32_t end = std::min(syllable.end_frame, readable_frames(document));
  for (int32_t f = std::max(syllable.start_frame, 0); f < end; ++f) {
    if (document.content.analysis.f0_track[static_cast<size_t>(f)] > 0) return false;
  }
  return true;
}

int32_t first_own_note(const Notes& notes, const std::vector<int>& order,
                       const std::function<bool(int entry)>& has_note) {
  for (int index : order) {
    if (has_note(index)) return notes[static_cast<size_t>(index)];
  }
  return kFallbackNote;
}

std::vector<Segment> segments(const VoiceDocument& document, const std::vector<int>& order) {
  std::vector<Segment> result;
  int32_t previous_end = 0;
  for (int index : order) {
    Segment s;
    s.first = previous_end;
    s.end = document.content.syllables[index].end_frame;
    s.syllable = index;
    result.push_back(s);
    previous_end = s.end;
  }
  return result;
}

int32_t curves_end(const VoiceDocument& document, const std::vector<Segment>& segments) {
  return segments.empty() ? 0 : std::min(segments.back().end, readable_frames(document));
}

int32_t bend_sensitivity(const VoiceDocument& document, const Segment& segment, int32_t note) {
  float hi = 0;
  float lo = 1000;
  const int32_t end = std::min(segment.end, readable_frames(document));
  for (int32_t f = std::max(segment.first, 0); f < end; ++f) {
    const float f0 = document.content.analysis.f0_track[static_cast<size_t>(f)];
    if (!(f0 > 1)) continue;
    hi = std::max(hi, f0);
    lo = std::min(lo, f0);
  }
  const auto up = static_cast<float>(semitones(hi) - note);
  const auto down = static_cast<float>(note - semitones(lo));
  // One short of the int32 limits, so that the sensitivity of trunc + 1 cannot overflow.
  const int32_t whole =
      std::clamp(trunc_to_int(down > up ? down : up), std::numeric_limits<int32_t>::min() + 1,
                 std::numeric_limits<int32_t>::max() - 1);
  return whole + 1;
}

int32_t bend_value(float f0, int32_t note, int32_t sensitivity) {
  if (!(f0 > 1)) return 0;
  const double bend = (semitones(f0) - note) * 8192 / sensitivity;
  return round_half_away(static_cast<float>(bend));
}

DynamicsScale::DynamicsScale(const VoiceDocument& document) {
  const int32_t frames = readable_frames(document);
  for (int32_t f = 0; f < frames; ++f) {
    max_volume_ = std::max<int32_t>(max_volume_,
                                    document.content.analysis.volume_track[static_cast<size_t>(f)]);
  }
  if (max_volume_ > 0) scale_ = 100.0f / static_cast<float>(max_volume_);
}

int32_t DynamicsScale::value(int8_t volume) const {
  if (max_volume_ == 0) return 0;
  // Double product of the single-precision scale: maxvol 3 gives 99, not the float product's 100.
  return trunc_to_int(static_cast<double>(volume) * static_cast<double>(scale_));
}

}  // namespace tavlenor
