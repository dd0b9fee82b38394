#pragma once
// The body of the stream thread: keeps the half of the looping buffer that has just been played
// filled with the next second of the recording until the range has run out or a stop is
// requested, then releases the buffer and reports stop_state 2.

#include "core/document.h"

namespace tavlenor {

// Runs on the stream thread. Precondition: a prepared stream (`sound_buffer` set, `stream_handle`
// positioned, `stream_limit` and `short_reads` reset) and a clock in the document's ports.
void run_stream(VoiceDocument& document);

}  // namespace tavlenor
