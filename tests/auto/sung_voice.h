#pragma once
// Synthetic sung material with a known F0: legato phrases of notes with vibrato and portamento,
// a harmonic voice with vowel formants, rendered at any rate, dry, with reverberation or with
// noise. Shared by the tests of the automatic analysis and by its benchmark.

#include <cstdint>
#include <string>
#include <vector>

#include "pitch/records.h"

namespace tavlenor::testing {

struct SungNote {
  double start = 0;  // seconds
  double end = 0;    // seconds; a note whose end is the next one's start is sung legato
  double hz = 0;     // the note's centre pitch
};

struct SungMelody {
  std::vector<SungNote> notes;  // in time order
  double vibrato_cents = 35;    // depth either side
  double vibrato_hz = 5.5;
  double glide_seconds = 0.06;  // portamento between legato notes
  double duration = 0;          // seconds of audio, silence after the last note included
};

// A melody over [low_hz, high_hz] (vibrato included): a first phrase climbing from the lowest
// to the highest note and back, then phrases of notes chosen from the range by `seed`, with
// rests between phrases; about `seconds` long.
SungMelody make_melody(double low_hz, double high_hz, double seconds, uint32_t seed);

// The sung F0 at time t (0 in rests) and the level of the dry voice there (0 in rests, 1 at the
// full level of a note).
double sung_f0(const SungMelody& melody, double t);
double sung_level(const SungMelody& melody, double t);

// dry; reverberation (RT60 0.7 s); white noise 20 dB below the voice; breath noise that follows
// the voice, 12 dB below it.
// What the melody sings in frame `frame` of a tracker with this frame step and correlation
// window (samples at `rate`): the F0 at the middle of the span the frame's correlation covers
// (its window and one period beyond); voiced when the voice is at a fifth of its level or more
// there, silent when it is silent 20 ms either side too. Onsets and ends are neither.
struct FrameTruth {
  double f0 = 0;
  bool voiced = false;
  bool silent = false;
};
FrameTruth frame_truth(const SungMelody& melody, int64_t frame, int32_t step, int32_t corr_len,
                       int32_t rate);

// noise10: white noise 10 dB below the voice; pink, pink10: pink noise 20 and 10 dB below it.
enum class Room { dry, reverb, noise, breathy, noise10, pink, pink10 };
const char* room_name(Room room);

// The melody sung at `rate` (peak about 12000 on the 16-bit scale), in the given room.
std::vector<float> render_melody(const SungMelody& melody, int32_t rate, Room room, uint32_t seed);

// A steady sung vowel of `seconds`: a fundamental and six harmonics falling 4 dB each (those below
// 0.45 of the rate), 20 cents of vibrato at 5.5 Hz, 50 ms fades; on the 16-bit scale.
pitch::SignalBuffer steady_vowel(double hz, int32_t rate, double seconds);

// The samples as the tracker reads them: rounded to the 16-bit scale.
pitch::SignalBuffer signal_of(const std::vector<float>& samples, int32_t rate);

}  // namespace tavlenor::testing
