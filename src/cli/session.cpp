#include "cli/session.h"

#include "edit/show_result.h"

namespace tavlenor::cli {

std::unique_ptr<VoiceDocument> Session::new_document(DocumentListener* listener) {
  return std::make_unique<VoiceDocument>(DocumentPorts{&dialogs_, &progress_, listener});
}

bool Session::report(const Result& result) {
  show_result(dialogs_, result);
  return result.done;
}

}  // namespace tavlenor::cli
