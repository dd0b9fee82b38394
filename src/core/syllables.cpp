#include "core/syllables.h"

#include <algorithm>
#include <cstring>

namespace tavlenor {
namespace {

using platform::Owner;

// Does s..e (e excluded) start inside `other`, or does `other` start inside s..e?
bool collides(const Syllable& other, int32_t s, int32_t e) {
  return (other.start_frame <= s && s < other.end_frame) ||
         (s <= other.start_frame && other.start_frame < e);
}

// The first occupied entry other than `except` that s..e collides with, or -1.
int32_t first_collision(const VoiceDocument& d, int32_t s, int32_t e, int32_t except = -1) {
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& other = d.syllables[static_cast<size_t>(i)];
    if (i != except && other.occupied() && collides(other, s, e)) return i;
  }
  return -1;
}

int32_t first_free_entry(const VoiceDocument& d) {
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    if (d.syllables[static_cast<size_t>(i)].start_frame == -1) return i;
  }
  return -1;
}

Syllable* selected(VoiceDocument& d) {
  if (d.selected_syllable < 0 || d.selected_syllable >= kSyllableCapacity) return nullptr;
  Syllable& s = d.syllables[static_cast<size_t>(d.selected_syllable)];
  return s.occupied() ? &s : nullptr;
}

int32_t clamp_to_recording(const VoiceDocument& d, int32_t frame) {
  return std::clamp(frame, 0, std::max(frame_count(d) - 1, 0));
}

}  // namespace

void register_syllable(VoiceDocument& d, float a, float b, std::string_view lyric) {
  if (a == b) return;
  // The box's text ends at its first terminator, as it would in a C buffer.
  lyric = lyric.substr(0, lyric.find('\0'));
  const FrameClock clock = frame_clock(d);
  int32_t c = clock.frame_at(a);
  int32_t e = clock.frame_at(b);
  if (c == e) return;
  const int32_t last = frame_count(d) - 1;
  if (c > last || e < 0) return;
  c = std::max(c, 0);
  e = std::min(e, last);
  // Also catches a reversed selection and a recording without frames.
  if (c >= e) return;
  if (const auto refusal = lyric_refusal(lyric)) {
    show_message(d, Owner::main_window, *refusal, "Tavlenor");
    return;
  }
  if (first_collision(d, c, e) >= 0) {
    show_message(d, Owner::main_window, "すでにある音節と重なります", "やり直して下さい");
    return;
  }
  const int32_t slot = first_free_entry(d);
  if (slot < 0) {
    show_message(d, Owner::main_window, "音節数が1000を越えました\n\nこれ以上の音節追加は出来ません",
                 "Tavlenor");
    return;
  }
  Syllable& s = d.syllables[static_cast<size_t>(slot)];
  s.start_frame = c;
  s.end_frame = e;
  std::memset(s.lyric, 0, sizeof s.lyric);
  std::memcpy(s.lyric, lyric.data(), lyric.size());
  d.selected_syllable = slot;
}

void delete_selected_syllable(VoiceDocument& d) {
  if (d.selected_syllable == -1) return;
  if (d.selected_syllable >= 0 && d.selected_syllable < kSyllableCapacity) {
    Syllable& s = d.syllables[static_cast<size_t>(d.selected_syllable)];
    s.start_frame = -1;
    s.end_frame = 0;
    std::memset(s.lyric, 0, sizeof s.lyric);
  }
  d.selected_syllable = -1;
}

bool select_syllable_at(VoiceDocument& d, int32_t frame) {
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& s = d.syllables[static_cast<size_t>(i)];
    if (!s.occupied() || frame < s.start_frame || frame > s.end_frame) continue;
    if (i == d.selected_syllable) {
      d.syl_sel_start = frame_to_seconds(d, s.start_frame);
      d.syl_sel_end = frame_to_seconds(d, s.end_frame);
      return true;
    }
    d.selected_syllable = i;
    return false;
  }
  d.selected_syllable = -1;
  return false;
}

void move_syllable_start(VoiceDocument& d, int32_t frame) {
  Syllable* s = selected(d);
  if (s == nullptr) return;
  frame = clamp_to_recording(d, frame);
  if (frame >= s->end_frame) return;
  if (first_collision(d, frame, s->end_frame, d.selected_syllable) >= 0) return;
  s->start_frame = frame;
}

void move_syllable_end(VoiceDocument& d, int32_t frame) {
  Syllable* s = selected(d);
  if (s == nullptr) return;
  frame = clamp_to_recording(d, frame);
  if (frame <= s->start_frame) return;
  if (first_collision(d, s->start_frame, frame, d.selected_syllable) >= 0) return;
  s->end_frame = frame;
}

}  // namespace tavlenor
