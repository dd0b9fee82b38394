#include "support/fake_dialogs.h"

namespace tavlenor::testing {

platform::Answer FakeDialogs::message_box(platform::Owner owner, std::string_view text,
                                          std::string_view caption, platform::Buttons buttons) {
  messages.push_back({owner, std::string(text), std::string(caption), buttons});
  if (buttons == platform::Buttons::ok) return platform::Answer::ok;
  if (answers.empty()) return default_answer;
  const platform::Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::string> FakeDialogs::file_dialog(platform::Owner owner,
                                                    const platform::FileDialogSpec& spec) {
  file_dialogs.push_back({owner, spec});
  if (chosen_paths.empty()) return std::nullopt;
  std::string path = chosen_paths.front();
  chosen_paths.pop_front();
  return path;
}

std::optional<std::string> FakeDialogs::text_input(platform::Owner owner, std::string_view caption,
                                                   std::string_view label,
                                                   std::string_view initial) {
  text_inputs.push_back({owner, std::string(caption), std::string(label), std::string(initial)});
  if (typed_texts.empty()) return std::nullopt;
  std::string text = typed_texts.front();
  typed_texts.pop_front();
  return text;
}

void FakeDialogs::begin(std::string_view caption, std::string_view text) {
  ++progress_shown;
  progress_open = true;
  progress_caption = caption;
  progress_text = text;
}

void FakeDialogs::advance(double fraction) {
  progress_fractions.push_back(fraction);
  if (during_progress) during_progress();
}

void FakeDialogs::end() {
  ++progress_closed;
  progress_open = false;
}

bool FakeDialogs::cancelled() const {
  return cancel_at_update > 0 && progress_fractions.size() >= cancel_at_update;
}

std::vector<std::string> FakeDialogs::texts() const {
  std::vector<std::string> out;
  for (const MessageCall& m : messages) out.push_back(m.text);
  return out;
}

void FakeDialogs::clear() {
  messages.clear();
  file_dialogs.clear();
  text_inputs.clear();
}

}  // namespace tavlenor::testing
