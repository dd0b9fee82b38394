#pragma once
// The edit box in which a syllable's lyric is typed in place: where it opens over the syllable's
// box in the lane, and the text it starts with.

#include <string>

#include "core/content.h"
#include "platform/window.h"
#include "ui/geometry.h"

namespace tavlenor::ui {

// Narrow boxes (a long recording at a low zoom) still get a box wide enough to type four kana
// (window pixels).
inline constexpr int kLyricEditMinWidth = 64;

// The client rectangle over the box of a syllable start_seconds .. end_seconds as the lane of
// `geometry` draws it on `axis`: at least kLyricEditMinWidth window pixels wide, within the lane's
// columns.
platform::Rect lyric_edit_area(const WindowGeometry& geometry, const TimeAxis& axis,
                               float start_seconds, float end_seconds);

// The syllable's lyric as UTF-8 (characters that do not decode become replacement characters).
std::string lyric_text_of(const Syllable& syllable);

}  // namespace tavlenor::ui
