#pragma once
// How a document operation ended. Operations that can refuse or fail return a Result: done, or
// not done with the message that told the user why (none when there was nothing to tell, e.g.
// the user declined a question or the operation had nothing to act on). The message has already
// been shown through the document's dialogs where the operation shows its own messages; the
// syllable operations leave showing it to the caller.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialogs.h"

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
  wave_bad_rate,
  wave_no_such_channel,
  wave_header_refused,  // the header reader's own wording, in the detail
  // The tracker (its own messages, shown while it runs).
  analysis_failed,
  // The user stopped the analysis from its progress box: nothing to tell.
  analysis_cancelled,
  // Syllables.
  lyric_too_long,
  lyric_forbidden_character,
  lyric_not_shift_jis,
  syllables_overlap,
  too_many_syllables,
  // Project files and exports (their text carries the error number).
  project_not_saved,
  folder_not_writable,  // the folder in the detail
  wave_path_too_long_to_save,
  wave_folder_unknown,
  project_not_read,
  project_not_a_file,
  not_a_project,
  wrong_project_version,
  export_failed,
  vsq_text_too_long,
  export_buffer_full,
};

struct Result {
  bool done = true;
  MessageId message = MessageId::none;
  int error_number = 0;  // for the messages that show one
  std::string detail;    // for the messages whose wording comes from elsewhere

  static Result ok() { return {}; }
  static Result failed(MessageId id = MessageId::none, int error_number = 0) {
    return {false, id, error_number, {}};
  }
  explicit operator bool() const { return done; }
  // Not done because the user cancelled the analysis: the operation left everything as it was.
  bool cancelled() const { return message == MessageId::analysis_cancelled; }
};

// A message as the program shows it.
struct MessageText {
  std::string text;
  std::string_view caption;
  platform::Owner owner = platform::Owner::main_window;
};

// The text, caption and owner of `id` (with the error number or the detail where its text has
// one). An empty text for MessageId::none and for the tracker's messages, which it words itself.
MessageText message_text(MessageId id, int error_number = 0, std::string_view detail = {});

// Shows the message of a result that carries one.
void show_result(platform::Dialogs& dialogs, const Result& result);

// A refusal shown at once: shows `refused`'s message and returns it.
Result shown(platform::Dialogs& dialogs, Result refused);

}  // namespace tavlenor
