#pragma once
// The automatic steps, composed once for the window and the command-line tool: the analysis with
// limits chosen from the recording, syllables proposed over the voiced time no syllable covers,
// and kana given to the syllables one mora each. Each tells what it did in its result's messages
// (which the window shows in boxes and the CLI prints); the rows are in edit/operations.h.

#include <string>

#include "auto/analysis_settings.h"
#include "core/document.h"
#include "core/result.h"

namespace tavlenor {

// Loads the WAVE file at `path` and analyses it once, with limits chosen from the recording (the
// automatic analysis) instead of the default ones; a load for the command-line tool. Not done
// with the loader's message, after a tracker run's, or when the recording has no voice at all.
Result open_wave_automatically(VoiceDocument& document, const char* path);

// After a re-run of the tracker with typed limits: tells `result` when they hide part of the
// voice the document's last automatic analysis found.
void tell_hidden_voice(const VoiceDocument& document, Result& result);

// The line that says which part: the notes below or above the limits, and the voice's range.
std::string hidden_voice_text(const automatic::HiddenVoice& hidden, float low, float high);

}  // namespace tavlenor
