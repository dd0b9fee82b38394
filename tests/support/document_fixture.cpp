#include "support/document_fixture.h"

#include <stdexcept>

namespace tavlenor::testing {

std::unique_ptr<VoiceDocument> FakePorts::started_document(DocumentListener* listener) {
  auto document = std::make_unique<VoiceDocument>();
  if (!setup_document(*document, ports(listener))) throw std::runtime_error("set-up failed");
  clear_stream_state(*document);
  return document;
}

}  // namespace tavlenor::testing
