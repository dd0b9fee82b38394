#pragma once
// The operations that change a document's content, one row each: its name (the undo step's name
// and the window's menu or button text without the mnemonic), what it needs, the question the
// window asks first, what the window draws anew after it, the CLI command that runs it and the
// function that does it. The window's command table (ui/command_table.cpp) and the CLI's commands
// run these rows through EditSession::apply; neither repeats what a row says.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/result.h"
#include "core/text.h"

namespace tavlenor {

// What an operation acts on besides the document. An operation whose need is not met does
// nothing and tells nothing (the window enables every operation with a document; a press without
// a selection, say, changes nothing).
enum class Need : uint8_t {
  nothing,    // no document either (opening a file)
  document,   // an open document
  selection,  // a stretch of time selected on it
  syllable,   // a syllable selected on it
};

// What the window draws anew after an operation changed the content: the syllables only; the
// volume curve; the F0 curve and its scale; the whole analysis (both curves, the F0 scale, and a
// selected syllable the analysis no longer holds is let go); the same and the F0 limit boxes.
enum class Refresh : uint8_t { syllables, volume, f0, analysis, analysis_and_limits };

// What the window asks the user for before the operation runs.
enum class Ask : uint8_t {
  nothing,
  lyric_box,       // the text of the lyric box, in `text`
  f0_boxes,        // the texts of the F0 limit boxes, in `min_f0` and `max_f0`
  kana,            // kana typed into a text box, in `text`
  tempo,           // a tempo typed into a text box, in `tempo`
  syllable_lyric,  // the lyric typed into the selected syllable's own box, in `text`
};

// What an operation works on, as the user chose it.
struct Target {
  float start = 0;  // the selection, seconds; start == end: none
  float end = 0;
  // The selected syllable (-1: none). An operation that adds a syllable selects it; one that
  // removes the selected syllable sets -1.
  int32_t syllable = -1;
  std::string text;  // UTF-8: the lyric box's text, or kana to give to the syllables
  std::string min_f0;
  std::string max_f0;
  int32_t frame = 0;             // where a dragged edge or a moved syllable's start goes, or
                                 // where a syllable is split
  int32_t key = 0;               // the MIDI key a syllable's note is set to
  std::optional<int32_t> tempo;  // a tempo to set, quarter notes per minute
  bool estimate_tempo = false;   // then the tempo the syllables suggest, where they suggest one
};

using OperationRun = Result (*)(VoiceDocument& document, Target& target);

struct Operation {
  std::string_view name;
  Need need = Need::document;
  Ask ask = Ask::nothing;
  const char* confirmation = nullptr;  // the window's question before it runs; null: none
  Refresh refresh = Refresh::syllables;
  const char* cli_command = nullptr;  // the CLI command that runs it; null: none
  OperationRun run = nullptr;
};

// Whether `target` holds what `operation` needs (a document is there).
bool need_met(const Operation& operation, const Target& target);

// The lyric box holds an edit box's 19 bytes of Shift-JIS text (registration then takes at most 9
// of them).
inline constexpr size_t kLyricBoxBytes = kEditBoxBytes;

// The lyric box's text (UTF-8) as registration receives it: converted to Shift-JIS and cut to
// kLyricBoxBytes at a character boundary; nothing when a character has no Shift-JIS form.
std::optional<std::string> lyric_box_bytes(std::string_view box_text);

// The rows. 编辑's selection edits of the tracks:
extern const Operation kZeroF0;
extern const Operation kDoubleF0;
extern const Operation kHalveF0;
extern const Operation kZeroVolume;
extern const Operation kRecomputeVolume;
// The syllable lane's buttons:
extern const Operation kRegisterSyllable;
extern const Operation kDeleteSyllable;
// A selected syllable's start or end moved to `frame` (the window makes one step of a drag).
extern const Operation kMoveSyllableStart;
extern const Operation kMoveSyllableEnd;
// A selected syllable moved whole, its start to `frame` (one step of a drag).
extern const Operation kMoveSyllable;
// The selected syllable split at `frame` (the new right part selected), or merged with the next.
extern const Operation kSplitSyllable;
extern const Operation kMergeSyllables;
// The selected syllable's lyric, as typed into its own box.
extern const Operation kSetLyric;
// The selected syllable's note: set to `key`, or a semitone or an octave up or down from the key it
// has (edit/note_edits.h).
extern const Operation kSetNote;
extern const Operation kNoteUp;
extern const Operation kNoteDown;
extern const Operation kOctaveUp;
extern const Operation kOctaveDown;
// The F0 panel's buttons: the tracker again with the limits typed, the automatic analysis.
extern const Operation kRecomputeF0;
extern const Operation kAnalyseAutomatically;
// The song's tempo, as given or as the syllables suggest it (neither: it stays).
extern const Operation kSetTempo;
// 编辑's automatic steps (src/edit/automatic.cpp).
extern const Operation kSegmentAutomatically;
extern const Operation kFillLyrics;

}  // namespace tavlenor
