/*
 * Prints each message box as one line on the stream and answers it at once, so callers never wait
 * for a user.
 */
#include "platform/console_dialogs.h"

#include <string>

namespace tavlenor::platform {

std::string console_line(std::string_view caption, std::string_view text) {
  std::string line(caption);
  line += ": ";
  // Set while inside a run of newlines, so only the first adds a space: "a\n\nb" under caption "c"
  // gives "c: a b".
  bool in_break = false;
  for (char c : text) {
    if (c == '\n') {
      if (!in_break) line += ' ';
      in_break = true;
    } else {
      line += c;
      in_break = false;
    }
  }
  return line;
}

Answer ConsoleDialogs::message_box(Owner, std::string_view text, std::string_view caption,
                                   Buttons buttons) {
  const std::string line = console_line(caption, text);
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
  ++messages_shown_;
  // Nobody can answer a question on the console: declining is the safe choice.
  return buttons == Buttons::ok ? Answer::ok : Answer::cancel;
}

std::optional<std::string> ConsoleDialogs::file_dialog(Owner, const FileDialogSpec&) {
  return std::nullopt;
}

}  // namespace tavlenor::platform
