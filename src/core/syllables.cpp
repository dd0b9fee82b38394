#include "core/syllables.h"

#include <algorithm>
#include <cstring>

namespace tavlenor {
namespace {

// Does s..e (e excluded) start inside `other`, or does `other` start inside s..e?
bool collides(const Syllable& other, int32_t s, int32_t e) {
  return (other.start_frame <= s && s < other.end_frame) ||
         (s <= other.start_frame && other.start_frame < e);
}

// The first occupied entry other than `except` that s..e collides with, or -1.
int32_t first_collision(const SyllableTable& table, int32_t s, int32_t e, int32_t except = -1) {
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& other = table[static_cast<size_t>(i)];
    if (i != except && other.occupied() && collides(other, s, e)) return i;
  }
  return -1;
}

const Syllable* occupied_entry(const SyllableTable& table, int32_t index) {
  if (index < 0 || index >= kSyllableCapacity) return nullptr;
  const Syllable& s = table[static_cast<size_t>(index)];
  return s.occupied() ? &s : nullptr;
}

int32_t clamp_to_recording(const VoiceDocument& d, int32_t frame) {
  return std::clamp(frame, 0, std::max(frame_count(d) - 1, 0));
}

Registration refused(MessageId id) { return {Result::failed(id), -1}; }

}  // namespace

Registration register_syllable(VoiceDocument& d, float a, float b, std::string_view lyric) {
  if (a == b) return refused(MessageId::none);
  // The box's text ends at its first terminator, as it would in a C buffer.
  lyric = lyric.substr(0, lyric.find('\0'));
  const FrameClock clock = frame_clock(d);
  int32_t c = clock.frame_at(a);
  int32_t e = clock.frame_at(b);
  if (c == e) return refused(MessageId::none);
  const int32_t last = frame_count(d) - 1;
  if (c > last || e < 0) return refused(MessageId::none);
  c = std::max(c, 0);
  e = std::min(e, last);
  // Also catches a reversed selection and a recording without frames.
  if (c >= e) return refused(MessageId::none);
  if (const auto problem = lyric_problem(lyric)) return refused(*problem);
  SyllableTable& table = d.content.syllables;
  if (first_collision(table, c, e) >= 0) return refused(MessageId::syllables_overlap);
  const int32_t slot = table.first_free();
  if (slot < 0) return refused(MessageId::too_many_syllables);
  Syllable s;
  s.start_frame = c;
  s.end_frame = e;
  std::memcpy(s.lyric, lyric.data(), lyric.size());
  table.put(slot, s);
  return {Result::ok(), slot};
}

void delete_syllable(VoiceDocument& d, int32_t index) { d.content.syllables.free_entry(index); }

int32_t syllable_at(const VoiceDocument& d, int32_t frame) {
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& s = d.content.syllables[static_cast<size_t>(i)];
    if (s.occupied() && frame >= s.start_frame && frame <= s.end_frame) return i;
  }
  return -1;
}

int32_t syllable_around(const VoiceDocument& d, int32_t frame) {
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& s = d.content.syllables[static_cast<size_t>(i)];
    if (s.occupied() && s.start_frame < frame && frame < s.end_frame) return i;
  }
  return -1;
}

void move_syllable_start(VoiceDocument& d, int32_t index, int32_t frame) {
  SyllableTable& table = d.content.syllables;
  const Syllable* s = occupied_entry(table, index);
  if (s == nullptr) return;
  frame = clamp_to_recording(d, frame);
  if (frame >= s->end_frame) return;
  if (first_collision(table, frame, s->end_frame, index) >= 0) return;
  table.set_start(index, frame);
}

void move_syllable_end(VoiceDocument& d, int32_t index, int32_t frame) {
  SyllableTable& table = d.content.syllables;
  const Syllable* s = occupied_entry(table, index);
  if (s == nullptr) return;
  frame = clamp_to_recording(d, frame);
  if (frame <= s->start_frame) return;
  if (first_collision(table, s->start_frame, frame, index) >= 0) return;
  table.set_end(index, frame);
}

void move_syllable(VoiceDocument& d, int32_t index, int32_t start_frame) {
  SyllableTable& table = d.content.syllables;
  const Syllable* s = occupied_entry(table, index);
  if (s == nullptr) return;
  const int32_t length = s->end_frame - s->start_frame;
  // The neighbours on either side as it lies now: it may go up to them, not past them.
  int32_t lowest = 0;
  int32_t highest = frame_count(d) - 1 - length;
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& other = table[static_cast<size_t>(i)];
    if (i == index || !other.occupied()) continue;
    if (other.end_frame <= s->start_frame) lowest = std::max(lowest, other.end_frame);
    if (other.start_frame >= s->end_frame) highest = std::min(highest, other.start_frame - length);
  }
  if (lowest > highest) return;
  const int32_t start = std::clamp(start_frame, lowest, highest);
  if (start == s->start_frame) return;
  table.set_start(index, start);
  table.set_end(index, start + length);
}

Registration split_syllable(VoiceDocument& d, int32_t index, int32_t frame) {
  SyllableTable& table = d.content.syllables;
  const Syllable* s = occupied_entry(table, index);
  if (s == nullptr || frame <= s->start_frame || frame >= s->end_frame) {
    return refused(MessageId::none);
  }
  const int32_t slot = table.first_free();
  if (slot < 0) return refused(MessageId::too_many_syllables);
  Syllable right;
  right.start_frame = frame;
  right.end_frame = s->end_frame;
  table.set_end(index, frame);
  table.put(slot, right);
  return {Result::ok(), slot};
}

int32_t next_syllable(const VoiceDocument& d, int32_t index) {
  const SyllableTable& table = d.content.syllables;
  const Syllable* s = occupied_entry(table, index);
  if (s == nullptr) return -1;
  int32_t next = -1;
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& other = table[static_cast<size_t>(i)];
    if (i == index || !other.occupied() || other.start_frame < s->end_frame) continue;
    if (next < 0 || other.start_frame < table[static_cast<size_t>(next)].start_frame) next = i;
  }
  return next;
}

bool merge_with_next(VoiceDocument& d, int32_t index) {
  const int32_t next = next_syllable(d, index);
  if (next < 0) return false;
  SyllableTable& table = d.content.syllables;
  table.set_end(index, table[static_cast<size_t>(next)].end_frame);
  table.free_entry(next);
  return true;
}

Result set_syllable_lyric(VoiceDocument& d, int32_t index, std::string_view lyric) {
  if (occupied_entry(d.content.syllables, index) == nullptr) return Result::failed();
  lyric = lyric.substr(0, lyric.find('\0'));
  if (const auto problem = lyric_problem(lyric)) return Result::failed(*problem);
  d.content.syllables.set_lyric(index, lyric);
  return Result::ok();
}

}  // namespace tavlenor
