#pragma once
// The keys the sequences give the syllables, as the window shows and sets them: each syllable's
// key taken from the exporters themselves (no rule of its own), note names, and the pitch of a
// frequency as a key and cents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "io/performance.h"
#include "io/vsq.h"

namespace tavlenor {

// The key of one syllable in the Standard MIDI File (and the scores made from it), and in the VSQ
// sequence. They differ only for a note above the VSQ's highest one, which the VSQ gives the
// previous syllable's key.
struct SyllableKey {
  int32_t key = 0;
  int32_t vsq_key = 0;
};

// The keys of the occupied syllables, indexed like the table (free entries 0).
std::vector<SyllableKey> syllable_keys(const VoiceDocument& document);

// The keys a syllable's note can be set to: those both sequences write as they are, from note
// bin 1 (A#1) to the VSQ's highest (D7).
inline constexpr int32_t kLowestSettableKey = note_key(1);
inline constexpr int32_t kHighestSettableKey = note_key(kVsqHighestNote);

// A key's name with its octave, middle C (60) being C4: "C4", "D#5", "A1"; sharps only.
std::string key_name(int32_t key);

// A key typed by the user: a name as key_name gives it (letters of either case, "#" or "b" after
// the letter: "c#4", "Db4", "A-1") or a MIDI number ("60"); nothing when it is neither or lies
// outside 0..127.
std::optional<int32_t> parse_key(std::string_view text);

// The frequency of `key` in equal temperament, A4 (69) at 440 Hz.
float key_hz(int32_t key);

// The key whose note bin counts `hz` (as the note of a syllable counts its frames) and how far
// `hz` lies from that key, in cents (-50..+50).
struct KeyAndCents {
  int32_t key = 0;
  int32_t cents = 0;
};
KeyAndCents key_and_cents(float hz);

}  // namespace tavlenor
