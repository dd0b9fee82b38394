#pragma once
// Opening a WAVE file end to end: load, track F0, take over the tracks, rebuild the views.

#include <string>

#include "core/document.h"

namespace tavlenor {

// Loads the WAVE file at `path` into a started document, runs the tracker with its default
// parameters, shows its F0 limits (through the listener), fills `f0_track` and `volume_track` and
// rebuilds the F0 axis and the view caches. False after the loader's or the tracker's message.
bool open_wave(VoiceDocument& document, const char* path);

// Recomputes every entry of `volume_track` (which must already hold the document's frames) from
// the display envelopes.
void derive_volume(VoiceDocument& document);

// An F0 limit as the edit boxes show it ("%3.0f").
std::string format_f0_limit(float hz);

}  // namespace tavlenor
