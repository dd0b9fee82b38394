#pragma once
// A plain list of the notes: one "start end lyric" line per syllable in time order.

#include "core/document.h"
#include "core/result.h"
#include "io/export_options.h"

namespace tavlenor {

Result export_note_list(const VoiceDocument& document, const char* path,
                        const ExportOptions& options = {});

}  // namespace tavlenor
