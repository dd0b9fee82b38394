#pragma once
// The steps the single commands take, shared with convert's one-command pipeline. Each reports
// what it did or refused as its command does.

#include <optional>
#include <string>
#include <string_view>

#include "cli/session.h"
#include "core/document.h"
#include "core/result.h"
#include "io/smfbuf.h"
#include "platform/dialogs.h"

namespace tavlenor::cli {

// Opens the WAVE file at `path` as open_wave does, but analysed once, with limits chosen from the
// recording (the automatic analysis) instead of the default ones, and says on stderr what was
// chosen. False after the loader's or a tracker run's message.
bool open_wave_automatically(VoiceDocument& d, const char* path, Session& session);

// Proposes syllables over the voiced parts no syllable covers yet and adds them.
void segment_uncovered(VoiceDocument& d);

// The longest text file (a lyrics file) the commands read: far more than any song's text.
inline constexpr size_t kLongestTextFile = size_t{1} << 20;

// The whole of a text file (or of what a pipe delivers) of at most kLongestTextFile bytes; nothing,
// after a message naming the file, when it cannot be read or is longer.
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

// Says on stderr how `exporter` (VSQ or SMF) wrote the notes it cannot represent (nothing when
// there are none, or for the other formats).
void report_unwritten_notes(const VoiceDocument& d, Exporter exporter);

}  // namespace tavlenor::cli
