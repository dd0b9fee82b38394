#pragma once
// Takes of several channels as recordings come: a voice on one channel and, on the others, a
// backing drone, silence, a dithered empty channel, hiss, or the voice turned upside down. Each
// take lasts 2 s; the voice sings two notes of 220 Hz, 0.2-0.7 s and 1.1-1.6 s, and is silent
// before, between and after them.

#include <cstdint>
#include <string>
#include <vector>

namespace tavlenor::testing {

enum class Part {
  silence,
  voice,           // the two notes, peak at half of full scale
  inverted_voice,  // the same, upside down (with a voice on another channel: anti-phase)
  soft_voice,      // the same, 25 dB softer (a second microphone further away)
  drone,           // a steady 110 Hz tone all through, peak at 0.4 of full scale
  dither,          // -1, 0 or +1 of the coding's smallest step, at random
  hiss,            // white noise all through, 35 dB below the voice's notes
};

// The time the notes are sung, in 10 ms frames: [20, 70) and [110, 160).
inline constexpr int kFirstNoteFrames[2] = {20, 70};
inline constexpr int kSecondNoteFrames[2] = {110, 160};

// The take as a WAVE file's bytes: one part per channel, 8- or 16-bit PCM at `rate`.
std::string take_wave(const std::vector<Part>& channels, int bits = 16, uint32_t rate = 16000);

}  // namespace tavlenor::testing
