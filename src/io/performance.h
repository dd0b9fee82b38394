#pragma once
// What both exporters derive from the document: the note of each syllable, the segments, and per
// frame the pitch-bend and dynamics values with the pitch-bend sensitivity of each segment.
// The rounding steps are fixed (single precision where stated, double elsewhere) because the
// exported files have to come out the same byte for byte.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/document.h"

namespace tavlenor {

// Semitones of `hz` above 55 Hz: ln of the single-precision quotient, taken in double and rounded
// to single precision, times the single-precision 1/ln 2, times 12, in double.
double semitones(float hz);

// The MIDI key of note bin 0, A1 (55 Hz): every sequence writes note bin n as key n + 33.
inline constexpr int32_t kNoteBinKey = 33;
constexpr int32_t note_key(int32_t note) { return note + kNoteBinKey; }

// Every sequence counts 480 ticks per quarter note, at the song's tempo: 8 x tempo ticks per
// second, 1200 at the default 150, where a quarter note lasts 0.4 s and a 10 ms frame 12 ticks.
inline constexpr int32_t kTicksPerQuarter = 480;
// The MIDI tempo: microseconds per quarter note, 60,000,000 / tempo to the nearest whole one
// (400,000 at 150).
uint32_t microseconds_per_quarter(int32_t tempo);

// The tick of frame f from the start of the recording is the frame's time in ticks: on the 10 ms
// grid f x tempo x 8 / 100 (12 f at 150), otherwise f x step x 8 x tempo / rate, each rounded to
// the nearest tick (halves away from zero) in exact integer arithmetic (11.97 f at 22.05 kHz and
// 150), so that notes and curves stay where they were sung. Saturates at the int32 limits.
int32_t frame_ticks(const FrameClock& clock, int64_t frame, int32_t tempo = kDefaultTempo);

// The occupied syllables in order of their start frame (indices into the table).
std::vector<int> syllables_in_time_order(const VoiceDocument& document);

// The most frequent semitone bin of the syllable's F0 values above 0 Hz, over the bins
// 0..bin_count - 1: ties go to the higher bin, bin 0 is never chosen, and without any frame
// counted in bins 1 and up the note is `uncounted`. Frames whose bin falls outside the counters
// are left out.
int32_t most_frequent_note(const VoiceDocument& document, const Syllable& syllable, int bin_count,
                           int32_t uncounted);

// The notes of an export, indexed like the syllable table (entries not exported are 0). They are
// the export's own working copy; the document does not change.
using Notes = std::vector<int32_t>;

// The most frequent note over `bin_count` bins of every syllable in `order`.
Notes assign_notes(const VoiceDocument& document, const std::vector<int>& order, int bin_count,
                   int32_t uncounted);

// Voiced syllables whose note the bins cannot hold: those with no frame in bins 1 .. bin_count - 1
// (`above` when most of their frames lie above the bins, else `below`), and those whose note lies
// above `highest_note`.
struct NotesOutOfRange {
  int32_t above = 0;
  int32_t below = 0;
};
NotesOutOfRange notes_out_of_range(const VoiceDocument& document, const std::vector<int>& order,
                                   int bin_count, int32_t highest_note);

// One line saying how an exporter wrote such notes ("2 notes above the range were written as the
// note before them"; both counts in one line, joined by "; "), empty when there are none.
std::string out_of_range_text(const NotesOutOfRange& notes, const std::string& above_written_as,
                              const std::string& below_written_as);

// True when no frame of the syllable has an F0 above 0 Hz.
bool is_unvoiced(const VoiceDocument& document, const Syllable& syllable);

// Middle C (MIDI note 60): the note of a syllable without one of its own when no syllable has one.
constexpr int32_t kFallbackNote = 27;

// The note that syllables without a note of their own take when no syllable before them has one:
// that of the first entry in `order` for which `has_note` holds, so an unvoiced opening joins the
// melody; kFallbackNote when there is none.
int32_t first_own_note(const Notes& notes, const std::vector<int>& order,
                       const std::function<bool(int entry)>& has_note);

// Segment j: the frames from the end of syllable j - 1 (0 for the first) up to the end of
// syllable j; it holds the syllable and the unregistered frames in front of it.
struct Segment {
  int32_t first = 0;  // first frame
  int32_t end = 0;    // one past the last frame
  int syllable = 0;   // index into the table
};
std::vector<Segment> segments(const VoiceDocument& document, const std::vector<int>& order);
// The frame after the last one whose curve values the segments write: the end of the last
// segment, or of the frames the analysis holds.
int32_t curves_end(const VoiceDocument& document, const std::vector<Segment>& segments);

// The pitch-bend sensitivity of a segment whose note is `note`, in semitones: enough for the
// farthest F0 above 1 Hz from the note. 0 or less for a segment without such a frame and a low
// note.
int32_t bend_sensitivity(const VoiceDocument& document, const Segment& segment, int32_t note);

// The pitch-bend value of one frame, -8192..8192 (+8192 only by rounding), 0 at or below 1 Hz.
int32_t bend_value(float f0, int32_t note, int32_t sensitivity);

// Volume to dynamics 0..100: the loudest frame gives 100.
class DynamicsScale {
 public:
  explicit DynamicsScale(const VoiceDocument& document);
  int32_t value(int8_t volume) const;

 private:
  int32_t max_volume_ = 0;
  float scale_ = 0;
};

}  // namespace tavlenor
