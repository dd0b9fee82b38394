#pragma once
#include "core/document.h"

namespace tavlenor {

// Writes the document's syllables and curves as a VSQ sequence file; false (after the message)
// when the file could not be written.
bool export_vsq(VoiceDocument& document, const char* path);

}  // namespace tavlenor
