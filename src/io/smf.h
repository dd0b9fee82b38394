#pragma once
#include "core/document.h"

namespace tavlenor {

// Writes the document's syllables and curves as a format-0 Standard MIDI File; false (after the
// message) when the file could not be written.
bool export_smf(VoiceDocument& document, const char* path);

}  // namespace tavlenor
