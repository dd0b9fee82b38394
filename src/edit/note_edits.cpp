#include "edit/note_edits.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/track_edits.h"
#include "io/note_keys.h"

namespace tavlenor {
namespace {

const Syllable* occupied(const VoiceDocument& d, int32_t index) {
  if (index < 0 || index >= kSyllableCapacity) return nullptr;
  const Syllable& s = d.content.syllables[static_cast<size_t>(index)];
  return s.occupied() ? &s : nullptr;
}

bool has_key(const VoiceDocument& d, int32_t index, int32_t key) {
  const SyllableKey now = syllable_keys(d)[static_cast<size_t>(index)];
  return now.key == key && now.vsq_key == key;
}

}  // namespace

Result set_syllable_key(VoiceDocument& d, int32_t index, int32_t key) {
  const Syllable* s = occupied(d, index);
  if (s == nullptr) return Result::failed();
  if (key < kLowestSettableKey || key > kHighestSettableKey) {
    return Result::failed(MessageId::note_out_of_range, 0, key_name(key));
  }
  if (is_unvoiced(d, *s)) return Result::failed(MessageId::note_of_unvoiced_syllable);
  const int32_t from = syllable_keys(d)[static_cast<size_t>(index)].key;
  if (has_key(d, index, key)) return Result::ok();
  // Whole semitones move every frame's semitone by the same amount, so the most frequent one moves
  // with them; only a frame that lies within rounding of a bin's edge can tip a tie the other
  // way. Then a few cents more or less settle it.
  const std::vector<float> before = d.content.analysis.f0_track;
  static constexpr std::array<double, 7> kNudgeCents{0, 1, -1, 2, -2, 5, -5};
  for (double cents : kNudgeCents) {
    const double semitones = static_cast<double>(key - from) + cents / 100;
    scale_f0(d, s->start_frame, s->end_frame, std::exp2(semitones / 12));
    if (has_key(d, index, key)) return Result::ok();
    d.content.analysis.f0_track = before;
  }
  return Result::failed(MessageId::note_not_settable, 0, key_name(key));
}

Result step_syllable_key(VoiceDocument& d, int32_t index, int32_t semitones) {
  if (occupied(d, index) == nullptr) return Result::failed();
  const int32_t key = syllable_keys(d)[static_cast<size_t>(index)].key;
  return set_syllable_key(d, index, key + semitones);
}

}  // namespace tavlenor
