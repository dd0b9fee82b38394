#pragma once
// Pieces shared by the two exporters: big-endian numbers, the header chunk,
// and writing a finished image through a temporary file.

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

// Writes `image` to `path`, replacing the file only when every byte arrived; otherwise not done
// with the exporters' failure message ("midファイルを作成できません"), or the folder's message when
// the folder takes no new file.
Result write_export(const char* path, const std::vector<uint8_t>& image);
// The same for an image in parts, written one after the other (a large buffer is not copied).
Result write_export(const char* path, std::initializer_list<std::span<const uint8_t>> parts);
// The same for a file that is not a MIDI file: the failure message names `kind` ("UST").
Result write_export(const char* path, std::span<const uint8_t> bytes, const char* kind);
// The failure of a file of `kind` ("...ファイルを作成できません").
Result export_file_failure(const char* kind);

}  // namespace tavlenor
