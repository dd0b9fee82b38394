#pragma once
// Opening a WAVE file end to end: load, track F0, take over the tracks, rebuild the views.

#include <cstdint>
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

// The same for frames first .. last - 1 only, leaving the others as they are; frames the track
// does not hold are skipped.
void derive_volume_frames(VoiceDocument& document, int32_t first, int32_t last);

// Half-width, in envelope blocks, of the window a frame's volume is averaged over: four times the
// whole blocks in 5 ms.
int32_t volume_half_window(float block_seconds);

// An F0 limit as the edit boxes show it ("%3.0f").
std::string format_f0_limit(float hz);

// The dialogs a document's operations report through; a silent stand-in when it has none.
platform::Dialogs& document_dialogs(const VoiceDocument& document);

// Takes the F0 values of the tracker's output over as `f0_track` (exactly frame_count entries)
// and releases the output's own copy.
void take_over_f0(VoiceDocument& document);

}  // namespace tavlenor
