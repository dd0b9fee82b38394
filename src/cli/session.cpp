#include "cli/session.h"

namespace tavlenor::cli {

std::unique_ptr<VoiceDocument> Session::new_document(DocumentListener* listener) {
  auto document = std::make_unique<VoiceDocument>();
  const DocumentPorts ports{&dialogs_, &sound_, &clock_, listener};
  if (!setup_document(*document, ports)) return nullptr;
  clear_stream_state(*document);
  return document;
}

}  // namespace tavlenor::cli
