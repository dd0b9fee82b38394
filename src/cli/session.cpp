#include "cli/session.h"

namespace tavlenor::cli {

std::unique_ptr<VoiceDocument> Session::new_document(DocumentListener* listener) {
  return std::make_unique<VoiceDocument>(DocumentPorts{&dialogs_, &progress_, listener});
}

}  // namespace tavlenor::cli
