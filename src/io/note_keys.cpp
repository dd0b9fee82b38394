#include "io/note_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/numeric.h"
#include "io/smf.h"

namespace tavlenor {
namespace {

constexpr std::array<const char*, 12> kPitchNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                  "F#", "G",  "G#", "A",  "A#", "B"};
// Semitones above C of the letters A..G.
constexpr std::array<int, 7> kLetterSemitones{9, 11, 0, 2, 4, 5, 7};
constexpr int32_t kHighestMidiKey = 127;

}  // namespace

std::vector<SyllableKey> syllable_keys(const VoiceDocument& document) {
  const Notes smf = smf_notes(document);
  const Notes vsq = vsq_notes(document);
  std::vector<SyllableKey> keys(kSyllableCapacity);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!document.content.syllables[i].occupied()) continue;
    keys[i] = {note_key(smf[i]), note_key(vsq[i])};
  }
  return keys;
}

std::string key_name(int32_t key) {
  const int32_t octave = static_cast<int32_t>(floor_div(key, 12)) - 1;
  const auto pitch = static_cast<size_t>(key - (octave + 1) * 12);
  return kPitchNames[pitch] + std::to_string(octave);
}

std::optional<int32_t> parse_key(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t key = 0;
  if (std::isdigit(static_cast<unsigned char>(text.front()))) {
    for (char c : text) {
      if (!std::isdigit(static_cast<unsigned char>(c)) || key > kHighestMidiKey) {
        return std::nullopt;
      }
      key = key * 10 + (c - '0');
    }
  } else {
    const int letter = std::toupper(static_cast<unsigned char>(text.front())) - 'A';
    if (letter < 0 || letter >= 7) return std::nullopt;
    int semitone = kLetterSemitones[static_cast<size_t>(letter)];
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '#' || text.front() == 'b')) {
      semitone += text.front() == '#' ? 1 : -1;
      text.remove_prefix(1);
    }
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.size() != 1 || !std::isdigit(static_cast<unsigned char>(text.front()))) {
      return std::nullopt;
    }
    const int octave = (text.front() - '0') * (negative ? -1 : 1);
    key = int64_t{octave + 1} * 12 + semitone;
  }
  if (key < 0 || key > kHighestMidiKey) return std::nullopt;
  return static_cast<int32_t>(key);
}

float key_hz(int32_t key) {
  return static_cast<float>(440.0 * std::exp2((static_cast<double>(key) - 69.0) / 12.0));
}

KeyAndCents key_and_cents(float hz) {
  const double above = semitones(hz);
  const int32_t bin = round_half_away(static_cast<float>(above));
  const int32_t cents = std::clamp(round_half_away((above - bin) * 100.0), -50, 50);
  return {note_key(bin), cents};
}

}  // namespace tavlenor
