#pragma once
// Pieces shared by the two exporters: big-endian numbers, the header chunk and the failure
// message, and writing a finished image through a temporary file.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/document.h"
#include "core/result.h"

namespace tavlenor {

void put_be(std::vector<uint8_t>& out, uint32_t value, int bytes);
void put_text(std::vector<uint8_t>& out, const char* text);

// "MThd", length 6, the format, the track count and 480 ticks per quarter note.
void put_header_chunk(std::vector<uint8_t>& out, uint16_t format, uint16_t tracks);

// Shows the exporters' failure message ("midファイルを作成できません") and returns it.
Result report_export_failure(const VoiceDocument& document);

// Writes `image` to `path`, replacing the file only when every byte arrived; not done after the
// failure message otherwise (the folder's message when the folder takes no new file).
Result write_export(const VoiceDocument& document, const char* path,
                    const std::vector<uint8_t>& image);
// The same for an image in parts, written one after the other (a large buffer is not copied).
Result write_export(const VoiceDocument& document, const char* path,
                    std::initializer_list<std::span<const uint8_t>> parts);
// The same for a file that is not a MIDI file: its failure message names `kind` ("UST").
Result write_export(const VoiceDocument& document, const char* path, std::span<const uint8_t> bytes,
                    const char* kind);
// Shows the failure message of a file of `kind` and returns it.
Result report_export_failure(const VoiceDocument& document, const char* kind);

}  // namespace tavlenor
