#pragma once
// The project file (.tvl): the WAVE file's path and size, the tracks with their edits, the F0
// limits and the syllables.

#include <cstdint>
#include <vector>

#include "core/document.h"
#include "core/result.h"

namespace tavlenor {

// Done when every byte was written (the caller then shows the path in the title); otherwise not
// done, with the message and the error number.
Result save_project(const VoiceDocument& document, const char* path);

// The bytes save_project writes for `document`, or, not done, the refusal save_project would
// return.
struct ProjectImage {
  Result result;
  std::vector<uint8_t> bytes;
};
ProjectImage project_image(const VoiceDocument& document);

// Loads a project into a fresh document; done when the document now holds it (the caller then
// shows the path in the title). Not done with the refusal's message otherwise; when only the
// recording is missing (MessageId::wave_missing) or is not the project's
// (MessageId::wave_differs_from_project, naming what differs) the document holds the rest of the
// project and the caller may look for the recording with reattach_wave_at.
Result load_project(VoiceDocument& document, const char* path);
// The same for a copy of the project at `home_path` kept elsewhere (a recovery file): a recording
// that moved with the project is looked for beside `home_path` rather than beside the copy.
Result load_project(VoiceDocument& document, const char* path, const char* home_path);

}  // namespace tavlenor
