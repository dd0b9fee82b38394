#pragma once
// Documents built field by field, without a file behind them, for the tests of the operations
// that only need tracks, envelopes and a frame count.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "support/document_fixture.h"

namespace tavlenor::testing {

// Tracks of `frames` frames (unvoiced, volume 0) and envelopes of `blocks` silent blocks.
std::unique_ptr<VoiceDocument> document_with_tracks(FakePorts& fakes, int frames, int blocks,
                                                    float block_seconds);

// Counts what the document tells the window.
struct ListenerSpy final : DocumentListener {
  void show_f0_limits(std::string_view min_text, std::string_view max_text) override {
    limits.emplace_back(std::string(min_text) + "|" + std::string(max_text));
  }
  std::vector<std::string> limits;
};

}  // namespace tavlenor::testing
