#pragma once
// The UTAU sequence text (.ust) that UTAU and OpenUtau open: Shift-JIS with CR LF line ends, the
// tempo in [#SETTING], then one [#NNNN] section per note and per rest (Lyric=R) with its Length
// in ticks of 480 a quarter note, its Lyric and its NoteNum, and [#TRACKEND].
//
// The sung pitch curve goes with each note as mode-2 pitch points, the form both programs read
// (OpenUtau reads nothing else from a UST): PBS is the first point ("x;y"), PBW the distances
// from each point to the next in milliseconds, PBY the heights of the points after the first in
// tens of cents above the note, and PBM their shapes ("s", straight lines). The points follow the
// voiced frames of the syllable, as few as keep every frame within kPitchTolerance cents; the
// first one sits at the note's start (or 1 ms before its first voiced frame) at the height both
// programs give it anyway: the previous note's key when that note ends where this one starts, the
// note's own key otherwise. The last point holds on to the note's end. A note without a voiced
// frame has no points and sings its key.

#include <cstdint>
#include <string>

#include "core/document.h"
#include "core/result.h"
#include "io/export_options.h"

namespace tavlenor {

// How far the straight lines between the pitch points may stray from a voiced frame's pitch.
inline constexpr double kPitchTolerance = 2.0;

// The file's bytes. Notes keep their sung times unless the options name a grid.
std::string ust_text(const VoiceDocument& document, const ExportOptions& options = {});

// Writes the file to `path`; not done, with the failure message, when it cannot be written.
Result export_ust(const VoiceDocument& document, const char* path,
                  const ExportOptions& options = {});

}  // namespace tavlenor
