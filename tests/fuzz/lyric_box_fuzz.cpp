// The lyric box on any text: its conversion to Shift-JIS and the cut to the box's 19 bytes never
// split a character, and registration stores only lyrics the exports can carry.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/lyric.h"
#include "core/syllables.h"
#include "edit/operations.h"
#include "fuzz_support.h"
#include "platform/cp932.h"
#include "support/document_fixture.h"
#include "support/result_texts.h"

using namespace tavlenor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> bytes = lyric_box_bytes(typed);
  const std::optional<std::string> whole = platform::utf8_to_cp932(typed);
  if (!bytes) {
    fuzz::require(!whole, "a convertible text refused");
    return 0;
  }
  fuzz::require(whole && whole->starts_with(*bytes), "the box's bytes are no prefix of the text");
  fuzz::require(bytes->size() <= kLyricBoxBytes, "the box holds more than 19 bytes");
  fuzz::require(bytes->size() + 1 >= std::min(whole->size(), kLyricBoxBytes),
                "the cut dropped more than half a character");
  fuzz::require(platform::cp932_to_utf8(*bytes).has_value(), "the cut split a character");

  // One document for the whole run, its first entry freed before every registration.
  static testing::FakePorts fakes;
  static const std::unique_ptr<VoiceDocument> document = [] {
    auto d = fakes.started_document();
    d->content.analysis.frame_count = 100;
    testing::default_limits(d->content.analysis);
    return d;
  }();
  document->content.syllables.free_entry(0);
  const Registration added = register_syllable(*document, 0.1f, 0.2f, *bytes);
  // Registration shows nothing itself; the shell shows a refusal's message.
  fuzz::require(fakes.dialogs.messages.empty(), "registration showed a box itself");
  const size_t shown = testing::boxes(added.result).size();
  const Syllable& s = document->content.syllables[0];
  const std::string_view stored = std::string_view(*bytes).substr(0, bytes->find('\0'));
  if (s.occupied()) {
    fuzz::require(added.result && shown == 0, "a registration with a message");
    fuzz::require(std::string_view(s.lyric) == stored, "the stored lyric differs from the box");
    fuzz::require(!lyric_refusal(s.lyric), "a stored lyric registration would refuse");
  } else {
    fuzz::require(!added.result && shown == 1, "a refusal without its one message");
    fuzz::require(lyric_refusal(stored).has_value(), "an acceptable lyric refused");
  }
  return 0;
}
