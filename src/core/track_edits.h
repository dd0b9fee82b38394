#pragma once
// Corrections of the two tracks over a time selection, and the two ways back: recomputing the
// volume and re-running the tracker with other F0 limits.

#include <string_view>

#include "core/document.h"

namespace tavlenor {

void zero_f0(VoiceDocument& document, float start, float end);
void double_f0(VoiceDocument& document, float start, float end);
void halve_f0(VoiceDocument& document, float start, float end);
void zero_volume(VoiceDocument& document, float start, float end);
void recompute_volume(VoiceDocument& document);

// Runs a fresh tracker with the limits typed into the minimum and maximum F0 boxes.
void rerun_tracker(VoiceDocument& document, std::string_view min_text, std::string_view max_text);

}  // namespace tavlenor
