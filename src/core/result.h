#pragma once
// How a document operation ended: done or not, and what to tell the user about it. An operation
// never shows its messages itself; the window shows them in boxes and the command-line tool
// prints them, each in its own way. A result without a message has nothing to tell (the user
// declined a question, the operation had nothing to act on).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavlenor {

enum class MessageId : uint8_t {
  none,
  // The sound device.
  sound_device_unavailable,
  // Opening a WAVE file.
  wave_path_too_long,
  wave_not_found,
  wave_not_a_file,  // a folder, a pipe, a device
  wave_not_pcm,
  wave_bad_format,
  wave_too_large,
  wave_too_short,
  wave_out_of_memory,
  wave_cannot_open_other,
  wave_differs_from_project,
  // A project's recording is not where the project says: the caller may offer to look for it
  // (see reattach_wave_at).
  wave_missing,
  // The recording is no longer where it was opened from: playback cannot read it.
  wave_gone_for_playback,
  wave_bad_rate,
  wave_no_such_channel,
  wave_header_refused,  // the header reader's own wording, in the detail
  // The tracker (its own messages, shown while it runs).
  analysis_failed,
  // F0 limits typed that the tracker cannot take (the detail says which box and what it takes).
  f0_limits_not_valid,
  // The user stopped the analysis from its progress box: nothing to tell.
  analysis_cancelled,
  // Syllables.
  lyric_too_long,
  lyric_forbidden_character,
  lyric_not_shift_jis,
  syllables_overlap,
  too_many_syllables,
  // The lyric box holds a character Shift-JIS has no form for.
  lyric_box_not_shift_jis,
  // The lyric typed is no kana of the kana table (detail: the text as typed).
  lyric_not_kana,
  // Project files and exports (their text carries the error number).
  project_not_saved,
  folder_not_writable,  // the folder in the detail
  wave_path_too_long_to_save,
  wave_folder_unknown,
  project_not_read,
  project_not_a_file,
  not_a_project,
  project_truncated,  // a project file that ends before its last record
  wrong_project_version,
  export_failed,
  export_file_failed,  // a score or UTAU sequence; the detail names the kind of file
  vsq_text_too_long,
  export_buffer_full,
  // The automatic steps. The reason of a message says in plain words what was chosen or found.
  automatic_limits_chosen,  // the automatic analysis's limits are taken (the reason names them)
  no_voice_found,           // the automatic analysis found no voiced frame: nothing is taken
  // Limits typed after an automatic analysis hide part of the voice it found; the detail says
  // where (src/edit words it).
  voice_hidden_by_limits,
  syllables_added,      // number: how many
  syllables_left_out,   // number: proposals the table had no room for, besides those added
  nothing_to_segment,   // no voiced part without a syllable
  syllable_table_full,  // number: the proposals, none of which fit
  unknown_mora,         // number: the position of the mora in the text, detail: the mora
  no_morae_given,       // the text held only blanks
  no_syllable_to_fill,  // no syllable from where the filling starts
  syllables_filled,     // number: how many
  syllables_split,      // number: syllables the filling split where a note starts
  syllables_merged,     // number: syllables the filling merged into the one before
  morae_left_over,      // number: morae after the last syllable
  lyrics_kept,          // number: syllables that got no mora and keep their lyric
  left_without_lyric,   // number: syllables that got no mora and have no lyric
  // The tempo the syllables suggest.
  tempo_estimated,      // number: the tempo set, detail: how well the syllables fit it (0..1)
  tempo_not_estimated,  // number: the tempo kept, the syllables being too few to suggest one
  tempo_not_valid,      // a typed tempo that is not a whole number from 20 to 255
  // A syllable's note set to a key.
  note_of_unvoiced_syllable,  // the syllable has no voiced frame whose F0 could move
  note_out_of_range,          // detail: the key's name
  note_not_settable,          // detail: the key's name; the F0 could not be moved to give it
};

// One thing to tell the user.
struct Message {
  MessageId id = MessageId::none;
  int number = 0;      // the error number, count or position its text shows
  std::string detail;  // wording from elsewhere that its text shows (a reader's, a mora)
  std::string reason;  // why, in a line of plain words, for a report without the window's boxes
  std::string file;    // the file it is about (a path), shown after its first paragraph
};

struct Result {
  bool done = true;
  std::vector<Message> messages;  // in the order they are to be told

  static Result ok() { return {}; }
  static Result failed(MessageId id = MessageId::none, int number = 0, std::string detail = {}) {
    Result result{false, {}};
    if (id != MessageId::none) result.tell(id, number, std::move(detail));
    return result;
  }
  // Adds a message to tell after those already there.
  Result& tell(MessageId id, int number = 0, std::string detail = {}, std::string reason = {}) {
    messages.push_back({id, number, std::move(detail), std::move(reason), {}});
    return *this;
  }
  explicit operator bool() const { return done; }
  // The first message's id; MessageId::none without one.
  MessageId message() const { return messages.empty() ? MessageId::none : messages.front().id; }
  // Not done because the user cancelled the analysis: the operation left everything as it was.
  bool cancelled() const { return message() == MessageId::analysis_cancelled; }
  // Every message that names no file yet names `path`: what an open, read or write of a file
  // tells says which file.
  Result& about_file(std::string_view path) {
    for (Message& m : messages) {
      if (m.file.empty()) m.file = path;
    }
    return *this;
  }
};

// Which window a message's box belongs to: the main window's (it waits on the window) or none.
enum class BoxOwner : uint8_t { none, main_window };

// A message as the window shows it.
struct MessageText {
  std::string text;
  std::string caption;
  BoxOwner owner = BoxOwner::main_window;
};

// The lines the window's status line shows after an automatic step's result (what it did: how
// many syllables it added, or filled and adjusted); empty for any other result.
std::vector<std::string> status_note(const Result& result);

// The text, caption and owner of `message` (with its number or detail where the text has one,
// and the file it is about on a line after its first paragraph).
// An empty text for MessageId::none, for the tracker's messages (which it words itself) and for
// the messages only a report prints.
MessageText message_text(const Message& message);
inline MessageText message_text(MessageId id) { return message_text(Message{id, 0, {}, {}, {}}); }

}  // namespace tavlenor
