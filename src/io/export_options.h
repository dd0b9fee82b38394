#pragma once
// How one export runs: the settings a user chooses for it (the grid its notes go to, the time
// signature of a score, lyrics in a Standard MIDI File) and the size limit of its buffer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlenor {

// The most bytes an export may put into its buffer: a MIDI track's 32-bit length field counts
// them and the 4 bytes of its end-of-track event.
inline constexpr int64_t kSmfLimit = 0xFFFFFFFF - 4;

// The grids notes can be moved to, in ticks of 480 a quarter note.
enum class Grid : int32_t {
  eighth = 240,
  sixteenth = 120,
  thirty_second = 60,
  eighth_triplet = 160,    // three in a quarter note
  sixteenth_triplet = 80,  // three in an eighth
};

struct TimeSignature {
  int32_t beats = 4;      // in a bar
  int32_t beat_type = 4;  // the note value of a beat: 2, 4, 8 or 16

  bool operator==(const TimeSignature&) const = default;
};

// The grids and time signatures as people write them: "1/8", "1/16", "1/32", "1/8t" (eighth
// triplets), "1/16t"; "3/4". Nothing for any other text.
std::optional<Grid> grid_from_text(std::string_view text);
const char* grid_text(Grid grid);
std::optional<TimeSignature> time_signature_from_text(std::string_view text);
std::string time_signature_text(const TimeSignature& time);

struct ExportOptions {
  int64_t buffer_limit = kSmfLimit;  // tests lower it
  // The grid the notes are moved to. Unset, each format keeps its own way: a score (MusicXML)
  // goes to sixteenths, the other sequences keep the sung times.
  std::optional<Grid> grid;
  TimeSignature time_signature;  // of a score
  // Each note's lyric as a lyric event just before its note-on in a Standard MIDI File.
  bool lyrics_in_smf = false;
};

}  // namespace tavlenor
