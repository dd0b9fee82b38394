#include "support/result_texts.h"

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

}  // namespace tavlenor::testing
