#pragma once
// The steps the single commands take, shared with convert's one-command pipeline. Each reports
// what it did or refused as its command does.

#include <optional>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/result.h"
#include "io/smfbuf.h"
#include "platform/dialogs.h"

namespace tavlenor::cli {

// Analyses the recording with limits chosen from it and adopts that analysis. False when a run was
// refused (its message has been shown); the document then keeps its first analysis.
bool analyse_automatically(VoiceDocument& d, platform::Dialogs& dialogs);

// Proposes syllables over the voiced parts no syllable covers yet and adds them.
void segment_uncovered(VoiceDocument& d);

// The whole of a text file, or nothing when it cannot be read.
std::optional<std::string> read_text(const char* path);

// Gives the morae of `text` (read from `text_name`) to the syllables in time order, from the
// `from`-th syllable (counted from 1) or else from the first without a lyric. False, with nothing
// changed, when a mora is unknown or there is no `from`-th syllable.
bool fill_lyrics(VoiceDocument& d, const char* text_name, const std::string& text,
                 std::optional<int> from);

using Exporter = Result (*)(const VoiceDocument&, const char*, const ExportOptions&);

// The exporter an output file's extension names (.vsq; .mid or .midi; .musicxml or .mxl; .ust),
// or null.
Exporter exporter_for(std::string_view path);

}  // namespace tavlenor::cli
