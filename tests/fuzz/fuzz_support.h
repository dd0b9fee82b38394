#pragma once
// What the fuzz harnesses share: the recording a project input refers to, the checks of the
// exported files, and a way to stop loudly when a check fails (the fuzzer then keeps the input).

#include <cstdint>
#include <string>
#include <string_view>

namespace tavlenor::fuzz {

// Project inputs whose WAVE path is this name refer to the harness's own recording, which has
// kHarnessDataSize bytes of 16-bit mono samples at 8000 Hz (half a second): kHarnessFrames
// frames, as the tracker makes of it and as a project of it must hold.
inline constexpr const char* kWavePlaceholder = "voice.wav";
inline constexpr uint32_t kHarnessDataSize = 8000;
inline constexpr int32_t kHarnessFrames = 66;
std::string harness_wave_bytes();

// Prints what went wrong and aborts: a harness found a fault.
[[noreturn]] void fail(std::string_view what);
inline void require(bool condition, std::string_view what) {
  if (!condition) fail(what);
}

// Checks a VSQ file as the synthesizer reads it: the MIDI structure, the text events and their
// numbering, and every line of the metadata text (one note line per lyric, curves within range;
// with `each_tick_once` each curve's points on ticks that increase).
void check_vsq(const std::string& file, bool each_tick_once = false);
// Checks a Standard MIDI File: its structure, and that every data byte has 7 bits (with
// `each_tick_once`, that the pitch bend and each controller have one value a tick at most).
void check_smf(const std::string& file, bool each_tick_once = false);

}  // namespace tavlenor::fuzz
