#pragma once
// Playing a time range of the recording from its WAVE file through the looping two-second sound
// buffer, on a stream thread of its own. Stopping is stop_playback (core/document.h).

#include "core/document.h"
#include "platform/sound.h"

namespace tavlenor {

// Stops any running stream, re-reads the header and starts streaming from..to (seconds).
// False when no sound buffer could be created.
bool start_playback(VoiceDocument& document, float from, float to);

// Re-reads the WAVE header and the data chunk, opens the streaming handle at the first sample
// byte and creates the two-second sound buffer in the file's own format. False when the file
// cannot be read again or no buffer could be created.
bool prepare_stream(VoiceDocument& document);

// Fills the locked parts of the sound buffer with the next sample bytes: the second part only
// when the first came out complete, silence otherwise. A short read counts once in
// `short_reads` and gives false.
bool refill(VoiceDocument& document, const platform::BufferSpan& first,
            const platform::BufferSpan& second);

// The byte offset into the data chunk for a time in seconds: trunc(seconds x bytes per second),
// lowered to whole sample frames and kept within 0..`limit` (itself lowered to whole frames).
// NaN counts as 0.
int32_t data_byte_offset(float seconds, uint32_t bytes_per_second, uint16_t block_align,
                         int32_t limit);

}  // namespace tavlenor
