#pragma once
// Playing a time range of the recording from its WAVE file through the looping two-second sound
// buffer, on a stream thread of its own. Stopping is stop_playback (core/document.h).

#include "core/document.h"

namespace tavlenor {

// Stops any running stream, re-reads the header and starts streaming from..to (seconds).
// False when no sound buffer could be created.
bool start_playback(VoiceDocument& document, float from, float to);

}  // namespace tavlenor
