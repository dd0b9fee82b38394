#pragma once
// Corrections of the two tracks over a time selection, and the two ways back: recomputing the
// volume and re-running the tracker with other F0 limits. The caller refreshes the views after an
// edit that changed something.

#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "core/result.h"

namespace tavlenor {

// Each edit returns false when both ends of the selection give the same frame: then nothing at
// all happened, not even a refresh is due.
bool zero_f0(VoiceDocument& document, float start, float end);
bool double_f0(VoiceDocument& document, float start, float end);
bool halve_f0(VoiceDocument& document, float start, float end);
bool zero_volume(VoiceDocument& document, float start, float end);
void recompute_volume(VoiceDocument& document);

// Multiplies the F0 of the voiced frames first .. end - 1 (those the analysis holds) by `factor`,
// in double, each result rounded once to single precision and kept finite: a syllable moved by
// whole semitones.
void scale_f0(VoiceDocument& document, int32_t first, int32_t end, double factor);

// An F0 edit box's text as a number: the leading decimal number of its first 19 bytes, 0 when there
// is none. Only plain decimal notation counts, so "nan", "inf" or hexadecimal text never reach the
// tracker's parameters; a number too large for a float becomes infinite (and fails the tracker's
// parameter check).
float parse_f0_limit(std::string_view text);

// Why the texts of the minimum and maximum F0 boxes cannot be the limits of a tracker run on a
// signal at `rate` Hz, as a message naming the box and the values it takes (a box without a
// number reads as 0); empty when they can.
std::string f0_limits_problem(std::string_view min_text, std::string_view max_text, double rate);

// Runs a fresh tracker with the limits typed into the minimum and maximum F0 boxes and adopts its
// analysis (see adopt_analysis). Not done (limits it cannot take, told with f0_limits_problem's
// message; after the tracker's message; or cancelled by the user): nothing changed.
Result rerun_tracker(VoiceDocument& document, std::string_view min_text, std::string_view max_text);

// Takes over `fresh`, a finished analysis of the document's recording (its limits, frame period,
// frame count and F0 track; its volume is ignored), in place of the document's: `volume_track`
// keeps its values (and the user's edits) where frames remain and gets the volume derived for
// frames that are new, and syllables are kept inside the new frame count.
void adopt_analysis(VoiceDocument& document, Analysis fresh);

}  // namespace tavlenor
