#pragma once
// The body of the stream thread: keeps the half of the looping ring that has just been played
// filled with the next second of the recording until the range has run out or a stop is
// requested, then releases the sound output and reports stop_state 2.

#include "audio/playback.h"

namespace tavlenor {

// Runs on the stream thread. Precondition: a prepared stream (`ring` and `output` set, the reader
// positioned, `stream_limit` and `short_reads` reset) with a clock.
void run_stream(StreamJob& stream);

}  // namespace tavlenor
