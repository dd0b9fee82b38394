#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/result.h"
#include "io/performance.h"
#include "io/smfbuf.h"

namespace tavlenor {

// Writes the document's syllables and curves as a VSQ sequence file; not done, with the message,
// when the file could not be written or the text would be too long. The document does not change.
Result export_vsq(const VoiceDocument& document, const char* path,
                  const ExportOptions& options = {});

// The highest note bin the synthesizer sings, MIDI key 98 (D7): higher notes take the previous
// syllable's.
inline constexpr int32_t kVsqHighestNote = 65;

// The notes the VSQ export writes for the occupied syllables, indexed like the table (a note too
// high for the synthesizer already replaced by the previous one).
Notes vsq_notes(const VoiceDocument& document);

// What the VSQ export does with notes it cannot write (above its highest note, or with no frame in
// its note range), in one line; empty when every note is written as sung.
std::string vsq_range_report(const VoiceDocument& document);

// The metadata text travels in numbered pieces of 119 bytes with four-digit numbers, so a longer
// text than this cannot be written; the export refuses it.
constexpr int32_t kLongestVsqText = 1'190'000;

// The whole file around a metadata text of `size` bytes: header, master track (with `tempo`) and
// the text cut into numbered text events.
std::vector<uint8_t> vsq_file_image(const uint8_t* text, int32_t size,
                                    int32_t tempo = kDefaultTempo);

}  // namespace tavlenor
