#pragma once
// What the user makes of a recording: the reference to its WAVE file, the analysis (F0 limits,
// frame period, frame count, the F0 and volume tracks) and the syllable table. One plain value
// that can be copied, compared and saved; the view, playback and export state live with their
// owners (ui, audio, io).
//
// Who writes what in a document (all on the main thread):
//   wave_path        core/wave (load_wave; reattach_wave_at for a file the user picked) and
//                    core/analysis (open_content, taking over a loaded project's content)
//   analysis         core/analysis (open_wave, open_content, derive_volume) and
//                    core/track_edits (the selection edits, recompute_volume, rerun_tracker)
//   syllables        the SyllableTable's own operations, called by core/syllables, by
//                    core/track_edits (keeping syllables inside a shorter analysis), by
//                    open_content and by the automatic steps of src/auto (proposed syllables,
//                    lyric fill)
//   tempo            the tempo operation (src/edit/operations.cpp) and the project reader
// The project reader (io/project) fills a Content value of its own and hands it to open_content.
// Once a document is open, the edits above run only as operations of the edit session
// (src/edit/session.h), which makes each change one step of the undo history.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tavlenor {

// The tracker's result as the document keeps it. The limits and the frame period are those the
// analysis was made with (or that a project file names); all 0 before there is an analysis.
struct Analysis {
  float f0_floor = 0;
  float f0_ceiling = 0;
  float frame_period = 0;
  int32_t frame_count = 0;
  std::vector<float> f0_track;       // per frame, Hz, 0 = unvoiced
  std::vector<int8_t> volume_track;  // per frame, 0..72

  bool operator==(const Analysis&) const = default;
};

inline constexpr int kLyricBytes = 10;  // 9 bytes of Shift-JIS text and the terminator
inline constexpr int32_t kFreeEntry = -1;

struct Syllable {
  int32_t start_frame = kFreeEntry;  // kFreeEntry marks a free entry
  int32_t end_frame = 0;             // exclusive
  char lyric[kLyricBytes] = {};

  bool occupied() const { return start_frame >= 0; }
  // The lyric compared as one block of bytes: the shell asks whether the content is modified on
  // every tick, over the whole table.
  bool operator==(const Syllable& other) const {
    return start_frame == other.start_frame && end_frame == other.end_frame &&
           std::memcmp(lyric, other.lyric, sizeof lyric) == 0;
  }
};

inline constexpr int kSyllableCapacity = 1000;

// The fixed table of syllable entries; an entry is either free or holds one syllable.
class SyllableTable {
 public:
  using Entries = std::array<Syllable, kSyllableCapacity>;

  const Syllable& operator[](size_t index) const { return entries_[index]; }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }

  // The first free entry, or -1 when the table is full.
  int32_t first_free() const;
  int32_t occupied_count() const;

  // Stores `syllable` (its lyric cut to the field, zero-filled) in entry `index`.
  void put(int32_t index, const Syllable& syllable);
  void set_start(int32_t index, int32_t frame) {
    entries_[static_cast<size_t>(index)].start_frame = frame;
  }
  void set_end(int32_t index, int32_t frame) {
    entries_[static_cast<size_t>(index)].end_frame = frame;
  }
  // The lyric of entry `index` (cut to the field's 9 bytes, zero-filled).
  void set_lyric(int32_t index, std::string_view lyric);
  // Makes entry `index` free again (indices outside the table are ignored).
  void free_entry(int32_t index);
  // Every entry free.
  void clear() { entries_.fill(Syllable{}); }

  bool operator==(const SyllableTable&) const = default;

 private:
  Entries entries_{};
};

// The song's tempo in quarter notes per minute: where the sequences put their beats and bars.
// Whole numbers from kSlowestTempo to kFastestTempo (the project file keeps it in one byte); at
// the default every sequence counts 1200 ticks per second, as it always has.
inline constexpr int32_t kDefaultTempo = 150;
inline constexpr int32_t kSlowestTempo = 20;
inline constexpr int32_t kFastestTempo = 255;

struct Content {
  char wave_path[256] = {};  // the recording's path as the file system's bytes, zero-terminated
  Analysis analysis;
  SyllableTable syllables;
  int32_t tempo = kDefaultTempo;

  bool operator==(const Content& other) const {
    return std::memcmp(wave_path, other.wave_path, sizeof wave_path) == 0 &&
           analysis == other.analysis && syllables == other.syllables && tempo == other.tempo;
  }
};

}  // namespace tavlenor
