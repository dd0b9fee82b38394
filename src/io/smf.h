#pragma once
#include <cstdint>
#include <vector>

#include "core/document.h"

namespace tavlenor {

// Writes the document's syllables and curves as a format-0 Standard MIDI File; false (after the
// message) when the file could not be written.
bool export_smf(VoiceDocument& document, const char* path);

// The whole file around a track's event stream of `size` bytes (at most the document's default
// `smfbuf_limit`): header, track header with the length and the end-of-track event.
std::vector<uint8_t> smf_file_image(const uint8_t* events, int64_t size);

}  // namespace tavlenor
