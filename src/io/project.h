#pragma once
// The project file (.tvl): the WAVE file's path and size, the tracks with their edits, the F0
// limits and the syllables.

#include "core/document.h"
#include "core/result.h"

namespace tavlenor {

// Done when every byte was written (the caller then shows the path in the title); otherwise not
// done after the message with the error number.
Result save_project(const VoiceDocument& document, const char* path);

// Loads a project into a fresh document; done when the document now holds it (the caller then
// shows the path in the title). Refusals show their message.
Result load_project(VoiceDocument& document, const char* path);

}  // namespace tavlenor
