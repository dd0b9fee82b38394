#include "core/document.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/numeric.h"

namespace tavlenor {

int32_t SyllableTable::first_free() const {
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    if (!entries_[static_cast<size_t>(i)].occupied()) return i;
  }
  return -1;
}

int32_t SyllableTable::occupied_count() const {
  return static_cast<int32_t>(std::count_if(entries_.begin(), entries_.end(),
                                            [](const Syllable& s) { return s.occupied(); }));
}

void SyllableTable::put(int32_t index, const Syllable& syllable) {
  Syllable& entry = entries_[static_cast<size_t>(index)];
  entry.start_frame = syllable.start_frame;
  entry.end_frame = syllable.end_frame;
  std::memset(entry.lyric, 0, sizeof entry.lyric);
  std::memcpy(entry.lyric, syllable.lyric, strnlen(syllable.lyric, sizeof syllable.lyric));
}

void SyllableTable::set_lyric(int32_t index, std::string_view lyric) {
  Syllable& entry = entries_[static_cast<size_t>(index)];
  std::memset(entry.lyric, 0, sizeof entry.lyric);
  std::memcpy(entry.lyric, lyric.data(), std::min(lyric.size(), sizeof entry.lyric - 1));
}

void SyllableTable::free_entry(int32_t index) {
  if (index >= 0 && index < kSyllableCapacity) entries_[static_cast<size_t>(index)] = Syllable{};
}

platform::Reporting document_reporting(const VoiceDocument& document) {
  static platform::SilentProgress silent;
  static platform::UnheardMessages unheard;
  return {document.ports.progress != nullptr ? *document.ports.progress : silent,
          document.ports.messages != nullptr ? *document.ports.messages : unheard};
}

int32_t frame_count(const VoiceDocument& document) { return document.content.analysis.frame_count; }

int32_t readable_frames(const Analysis& a) {
  const size_t held = std::min(a.f0_track.size(), a.volume_track.size());
  return static_cast<int32_t>(
      std::min<size_t>(static_cast<size_t>(std::max(a.frame_count, 0)), held));
}

int32_t readable_frames(const VoiceDocument& document) {
  return readable_frames(document.content.analysis);
}

FrameClock::FrameClock(const pitch::PitchParams& params, int32_t sample_rate) {
  if (sample_rate <= 0) return;
  // The tracker's own rule for its step: the single-precision period times the rate, rounded
  // half away from zero.
  const double samples = double{params.frame_period} * sample_rate;
  // No period (or NaN, or one too long for a step): nothing better than 10 ms is known.
  if (!(samples > 0 && samples < std::numeric_limits<int32_t>::max())) return;
  step_ = std::max(pitch::round_away(samples), 1);
  rate_ = sample_rate;
  interval_ = static_cast<float>(step_ / static_cast<double>(rate_));
}

int32_t FrameClock::frame_at(float seconds) const { return round_half_away(seconds / interval_); }

FrameClock frame_clock(const Recording& recording, const Analysis& a) {
  // Before an analysis there is no frame period: 10 ms frames.
  if (!(a.frame_period > 0)) return FrameClock{};
  pitch::PitchParams params;
  params.frame_period = a.frame_period;
  return FrameClock(params, recording.signal.sample_rate);
}

FrameClock frame_clock(const VoiceDocument& document) {
  return frame_clock(document.recording, document.content.analysis);
}

int32_t time_to_frame(const VoiceDocument& document, float seconds) {
  return frame_clock(document).frame_at(seconds);
}

float frame_to_seconds(const VoiceDocument& document, int32_t frame) {
  return frame_clock(document).seconds(frame);
}

}  // namespace tavlenor
