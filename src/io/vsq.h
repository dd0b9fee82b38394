#pragma once
#include <cstdint>
#include <vector>

#include "core/document.h"

namespace tavlenor {

// Writes the document's syllables and curves as a VSQ sequence file; false (after the message)
// when the file could not be written.
bool export_vsq(VoiceDocument& document, const char* path);

// The metadata text travels in numbered pieces of 119 bytes with four-digit numbers, so a longer
// text than this cannot be written; the export refuses it.
constexpr int32_t kLongestVsqText = 1'190'000;

// The whole file around a metadata text of `size` bytes: header, master track and the text cut
// into numbered text events.
std::vector<uint8_t> vsq_file_image(const uint8_t* text, int32_t size);

}  // namespace tavlenor
