/*
 * Formats the status line's readout as at most two strings, with nothing kept between calls.
 * readout_lines turns the pointer's time into one analysis frame, and that frame picks both the F0
 * value and the syllable, so the two lines describe the same spot. The small formatters below it
 * do the rounding and the wording, passing their fixed texts through translate.
 */
#include "ui/readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/numeric.h"
#include "platform/translation.h"
#include "ui/lyric_edit.h"

namespace tavlenor::ui {

using platform::fill;
using platform::translate;
namespace {

// The occupied entry with `frame` in its span (its start included, its end not), or -1.
int32_t syllable_over(const SyllableTable& table, int32_t frame) {
  // Where one syllable ends on the frame the next starts at, that frame belongs to the later one:
  // with spans 10 to 20 and 20 to 30, frame 20 gives the second.
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& s = table[static_cast<size_t>(i)];
    if (s.occupied() && s.start_frame <= frame && frame < s.end_frame) return i;
  }
  return -1;
}

// A time of a range, in seconds as the ruler counts them: "1.300".
std::string range_time(float seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(seconds));
  return text;
}

std::string syllable_line(const VoiceDocument& d, const std::vector<SyllableKey>& keys,
                          int32_t index) {
  const Syllable& s = d.content.syllables[static_cast<size_t>(index)];
  const FrameClock clock = frame_clock(d);
  std::string lyric = lyric_text_of(s);
  if (lyric.empty()) lyric = translate("message", "(歌詞なし)");
  std::string line = lyric;
  // `keys` may be shorter than the table; the note name is then left out.
  if (static_cast<size_t>(index) < keys.size()) {
    line += " " + key_name(keys[static_cast<size_t>(index)].key);
  }
  return line + " " + range_time(clock.seconds(s.start_frame)) + "–" +
         range_time(clock.seconds(s.end_frame));
}

std::string selection_line(float a, float b) {
  const float start = std::min(a, b);
  const float end = std::max(a, b);
  return fill(translate("message", "選択 %1–%2 (%3)"),
              {range_time(start), range_time(end), range_time(end - start)});
}

}  // namespace

std::string clock_time(float seconds) {
  const bool before = seconds < 0;
  // Rounded to whole milliseconds before the split, so that a carry reaches the minutes: 59.9996 s
  // becomes 60000 ms and reads "01:00.000", not "00:60.000".
  const int64_t ms = std::llround(std::fabs(static_cast<double>(seconds)) * 1000.0);
  char text[48];
  std::snprintf(text, sizeof text, "%s%02lld:%02lld.%03lld", before ? "-" : "",
                static_cast<long long>(ms / 60000), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

std::string pitch_text(float hz) {
  // Written as a negation so that NaN counts as unvoiced too, along with zero and negative values.
  if (!(hz > 0)) return translate("message", "無声");
  const KeyAndCents pitch = key_and_cents(hz);
  char text[64];
  std::snprintf(text, sizeof text, "%.1fHz %s %+d¢", static_cast<double>(hz),
                key_name(pitch.key).c_str(), pitch.cents);
  return text;
}

std::vector<std::string> readout_lines(const ReadoutSource& source) {
  const VoiceDocument& d = source.document;
  std::vector<std::string> lines;
  int32_t over = -1;
  if (source.pointer_seconds) {
    const int32_t frame = frame_clock(d).frame_at(*source.pointer_seconds);
    std::string line = clock_time(*source.pointer_seconds);
    // A time before the first frame or past the readable ones has no F0 to index, so the line
    // keeps the time alone.
    if (frame >= 0 && frame < readable_frames(d)) {
      line += "  " + pitch_text(d.content.analysis.f0_track[static_cast<size_t>(frame)]);
    }
    lines.push_back(std::move(line));
    over = syllable_over(d.content.syllables, frame);
  }
  if (over >= 0) {
    lines.push_back(syllable_line(d, source.keys, over));
  } else if (source.sel_start != source.sel_end) {
    lines.push_back(selection_line(source.sel_start, source.sel_end));
  }
  return lines;
}

}  // namespace tavlenor::ui
