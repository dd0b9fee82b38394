#pragma once
// Dialogs and a progress reporter that record every call and answer from a script.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/progress.h"

namespace tavlenor::testing {

struct MessageCall {
  platform::Owner owner;
  std::string text;
  std::string caption;
  platform::Buttons buttons;
};

struct FileDialogCall {
  platform::Owner owner;
  platform::FileDialogSpec spec;
};

struct TextInputCall {
  platform::Owner owner;
  std::string caption;
  std::string label;
  std::string initial;
};

class FakeDialogs final : public platform::Dialogs, public platform::ProgressReporter {
 public:
  platform::Answer message_box(platform::Owner owner, std::string_view text,
                               std::string_view caption, platform::Buttons buttons) override;
  std::optional<std::string> file_dialog(platform::Owner owner,
                                         const platform::FileDialogSpec& spec) override;
  std::optional<std::string> text_input(platform::Owner owner, std::string_view caption,
                                        std::string_view label, std::string_view initial) override;
  void begin(std::string_view caption, std::string_view text) override;
  void advance(double fraction) override;
  void end() override;
  bool cancelled() const override;

  // Answers for OK/Cancel boxes, used in order; when none is left the answer is `default_answer`.
  std::deque<platform::Answer> answers;
  platform::Answer default_answer = platform::Answer::ok;
  // Paths returned by file dialogs, in order; when none is left the dialog is cancelled.
  std::deque<std::string> chosen_paths;

  // Texts the text boxes return, in order; when none is left the box is cancelled.
  std::deque<std::string> typed_texts;

  std::vector<MessageCall> messages;
  std::vector<TextInputCall> text_inputs;
  std::vector<FileDialogCall> file_dialogs;
  int progress_shown = 0;
  int progress_closed = 0;
  bool progress_open = false;
  std::string progress_caption;
  std::string progress_text;
  std::vector<double> progress_fractions;
  // The user cancels once this many progress updates (over all boxes so far) have been shown;
  // 0: never.
  size_t cancel_at_update = 0;
  // Runs at every progress update, as a real box lets the program's timers run there.
  std::function<void()> during_progress;

  // The texts of all messages so far, for compact assertions.
  std::vector<std::string> texts() const;
  void clear();
};

}  // namespace tavlenor::testing
