#include "support/result_texts.h"

#include <algorithm>

namespace tavlenor::testing {

std::vector<MessageText> boxes(const Result& result) {
  std::vector<MessageText> shown;
  for (const Message& message : result.messages) {
    MessageText text = message_text(message);
    if (!text.text.empty()) shown.push_back(std::move(text));
  }
  return shown;
}

std::vector<std::string> texts(const Result& result) {
  std::vector<std::string> shown;
  for (const MessageText& box : boxes(result)) shown.push_back(box.text);
  return shown;
}

std::string about_file(const std::string& text, const std::string& path) {
  const size_t paragraph_end = std::min(text.find("\n\n"), text.size());
  return text.substr(0, paragraph_end) + "\n" + path + text.substr(paragraph_end);
}

}  // namespace tavlenor::testing
