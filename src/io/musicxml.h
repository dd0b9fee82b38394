#pragma once
// The score as MusicXML 4.0 (partwise), for notation programs and the singing synthesizers that
// read scores with kana lyrics: one part, the song's tempo, a time signature, the notes on a grid
// (ties across bar lines, rests between), each note's kana as its lyric. A syllable without a
// lyric right after a sung note holds that note's mora on (a melisma under a slur).
//
// `.musicxml` is the plain text; `.mxl` the same score compressed, in a zip archive with the
// "mimetype" entry first and META-INF/container.xml naming the score.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/result.h"
#include "io/export_options.h"

namespace tavlenor {

// The grid a score uses when the options name none.
inline constexpr Grid kScoreGrid = Grid::sixteenth;

// Why a score cannot be written with these options (for a person), or nothing: the time
// signature needs 1..32 beats of a half, quarter, eighth or sixteenth note, and a triplet grid
// needs bars of whole triplet groups.
std::optional<std::string> score_options_refusal(const ExportOptions& options);

// The MusicXML text (UTF-8) of the document's notes. The options must pass
// score_options_refusal.
std::string musicxml_text(const VoiceDocument& document, const ExportOptions& options = {});

// The compressed file around a MusicXML text; nothing when the archive cannot be made.
std::optional<std::vector<uint8_t>> mxl_archive(const std::string& musicxml);

// Writes the score to `path`: compressed when the path ends in ".mxl" (any case), plain
// otherwise. Not done, with the failure message, when the file cannot be written.
Result export_musicxml(const VoiceDocument& document, const char* path,
                       const ExportOptions& options = {});

}  // namespace tavlenor
