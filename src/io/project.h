#pragma once
// The project file (.tvl): the WAVE file's path and size, the tracks with their edits, the F0
// limits and the syllables.

#include "core/document.h"

namespace tavlenor {

// True when every byte was written (the caller then shows the path in the title).
bool save_project(VoiceDocument& document, const char* path);

// Loads a project into a fresh, started document; true when the document now holds it (the
// caller then shows the path in the title).
bool load_project(VoiceDocument& document, const char* path);

}  // namespace tavlenor
