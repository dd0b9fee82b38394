#pragma once
// Opening a recording end to end (load, track F0, derive the volume) and the content's analysis:
// the tracker's result taken over as a plain value, the volume curve derived from the analysed
// channel's block peaks.

#include <cstdint>
#include <string>

#include "core/document.h"
#include "core/result.h"

namespace tavlenor {

// Loads the WAVE file at `path` into a fresh document, runs the tracker with its default
// parameters, shows its F0 limits (through the listener) and fills the analysis. Not done with
// the loader's message, after the tracker's, or when the user cancelled the analysis.
Result open_wave(VoiceDocument& document, const char* path);

// Takes over a project's content: its WAVE reference, analysis (showing the F0 limits) and
// syllables, then re-attaches the WAVE file (which must have `expected_data_size` bytes of data).
// Not done with the loader's message otherwise; see reattach_wave for a missing recording.
Result open_content(VoiceDocument& document, Content&& loaded, int32_t expected_data_size);

// Runs a fresh tracker with `params` on the recording's signal into `analysis` (F0 track of
// exactly frame_count entries, volume empty). Not done after the tracker's message
// (MessageId::analysis_failed) or when the user cancelled it (Result::cancelled(), no message);
// `analysis` is then left as it was.
Result run_tracker(const VoiceDocument& document, const pitch::PitchParams& params,
                   Analysis& analysis);

// Recomputes every entry of `volume_track` (which must already hold the document's frames) from
// the peaks of the analysed channel (or the mix) alone.
void derive_volume(VoiceDocument& document);

// The same for frames first .. last - 1 only, leaving the others as they are; frames the track
// does not hold are skipped.
void derive_volume_frames(VoiceDocument& document, int32_t first, int32_t last);

// Half-width, in envelope blocks, of the window a frame's volume is averaged over: four times the
// whole blocks in 5 ms.
int32_t volume_half_window(float block_seconds);

// An F0 limit as the edit boxes show it ("%3.0f").
std::string format_f0_limit(float hz);

}  // namespace tavlenor
