#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/result.h"
#include "io/performance.h"
#include "io/smfbuf.h"

namespace tavlenor {

// Writes the document's syllables and curves as a format-0 Standard MIDI File; not done, with the
// message, when the file could not be written. The document does not change.
Result export_smf(const VoiceDocument& document, const char* path,
                  const ExportOptions& options = {});

// The notes the SMF export writes for the occupied syllables, indexed like the table.
Notes smf_notes(const VoiceDocument& document);

// What the SMF export does with notes it cannot write (no frame in its note range), in one line;
// empty when every note is written as sung.
std::string smf_range_report(const VoiceDocument& document);

// The whole file around a track's event stream of `size` bytes (at most kSmfLimit): header,
// track header with the length and the end-of-track event.
std::vector<uint8_t> smf_file_image(const uint8_t* events, int64_t size);

}  // namespace tavlenor
