#pragma once
// The readout field of the status line: the time under the pointer with the F0 there (in Hz, as
// a note and cents), and under it the syllable the pointer is over (its lyric, note and bounds)
// or else the selection (its start, end and length), those in seconds as the ruler counts them
// (the field is narrow). Its texts are made here, in one place.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/document.h"
#include "io/note_keys.h"

namespace tavlenor::ui {

// A time as minutes, seconds and milliseconds: "01:02.345" (more digits of minutes past 99, a
// leading "-" before the start).
std::string clock_time(float seconds);

// An F0 value with its note and how far from it: "261.6Hz C4 +3¢"; "無声" for an unvoiced frame.
std::string pitch_text(float hz);

// What the readout is made from. `pointer_seconds`: the time under the pointer while it is over
// the views (none otherwise).
struct ReadoutSource {
  const VoiceDocument& document;
  const std::vector<SyllableKey>& keys;  // indexed like the table
  std::optional<float> pointer_seconds;
  float sel_start = 0;
  float sel_end = 0;  // either order; equal: no selection
};

// The field's lines: the pointer's time and F0 (while it is over the views), then the syllable
// under it or the selection (when there is one).
std::vector<std::string> readout_lines(const ReadoutSource& source);

}  // namespace tavlenor::ui
