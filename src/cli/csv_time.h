#pragma once
// The time column of the command-line tool's CSV outputs.

#include "core/document.h"

namespace tavlenor::cli {

// Decimals of a frame's time: hundredths where the frames are 10 ms; elsewhere (9.977 ms at
// 22.05 kHz) tenths of a millisecond, so that every printed time still rounds back to its own
// frame.
inline int time_decimals(const FrameClock& clock) { return clock.ten_milliseconds() ? 2 : 4; }

}  // namespace tavlenor::cli
