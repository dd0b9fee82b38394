#pragma once
// The automatic steps, composed once for the window and the command-line tool: the analysis with
// limits chosen from the recording, syllables proposed over the voiced time no syllable covers,
// and kana given to the syllables one mora each. Each tells what it did in its result's messages
// (which the window shows in boxes and the CLI prints); the rows are in edit/operations.h.

#include "core/document.h"
#include "core/result.h"

namespace tavlenor {

// Loads the WAVE file at `path` and analyses it once, with limits chosen from the recording (the
// automatic analysis) instead of the default ones; a load for the command-line tool. Not done
// with the loader's message, after a tracker run's, or when the recording has no voice at all.
Result open_wave_automatically(VoiceDocument& document, const char* path);

}  // namespace tavlenor
