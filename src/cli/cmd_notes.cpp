// tavlenor-cli set-note, split and merge: the window's note and syllable edits on a project.
//   set-note IN.tvl --syllable N --key KEY -o OUT.tvl   the N-th syllable's note becomes KEY (its
//                                                       F0 moved by whole semitones)
//   split IN.tvl --at SECONDS -o OUT.tvl                the syllable around SECONDS in two there
//   merge IN.tvl --syllable N -o OUT.tvl                the N-th syllable and the next in one

#include <cstdio>
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/session.h"
#include "core/syllables.h"
#include "io/note_keys.h"

namespace tavlenor::cli {
namespace {

// Opens the project and checks that writing `output` loses no input.
bool open_for_edit(Session& session, const char* input, const char* output) {
  if (!session.open_project(input)) return false;
  return outputs_replace_no_input(
      {{session.document().content.wave_path, "the project's recording"}},
      {{output, "the project to write"}});
}

std::optional<int> syllable_option(const char* text) {
  const std::optional<int> n = syllable_number(text);
  if (!n)
    std::fprintf(stderr, "tavlenor-cli: '%s' is not a syllable number (1 for the first)\n", text);
  return n;
}

}  // namespace

int run_set_note(Args args) {
  const char* input = nullptr;
  const char* number = nullptr;
  const char* key_text = nullptr;
  const char* output = nullptr;
  if (!scan_arguments(args, {{"--syllable", &number}, {"--key", &key_text}, {"-o", &output}},
                      {&input}) ||
      input == nullptr || number == nullptr || key_text == nullptr || output == nullptr) {
    return usage_error(kSetNoteUsage);
  }
  const std::optional<int> n = syllable_option(number);
  if (!n) return 2;
  const std::optional<int32_t> key = parse_key(key_text);
  if (!key) {
    std::fprintf(stderr,
                 "tavlenor-cli: '%s' is not a key (a note name such as C4, D#5 or Eb3, or a MIDI "
                 "key number)\n",
                 key_text);
    return 2;
  }
  Session session;
  if (!open_for_edit(session, input, output)) return 1;
  const std::optional<int> entry = nth_syllable(session.document(), *n);
  if (!entry) return 1;
  const int32_t was = syllable_keys(session.document())[static_cast<size_t>(*entry)].key;
  Target target;
  target.syllable = *entry;
  target.key = *key;
  if (!session.apply(kSetNote, target)) return 1;
  std::printf("syllable %d: %s (was %s)\n", *n, key_name(*key).c_str(), key_name(was).c_str());
  return session.save(output) ? 0 : 1;
}

int run_split(Args args) {
  const char* input = nullptr;
  const char* at = nullptr;
  const char* output = nullptr;
  if (!scan_arguments(args, {{"--at", &at}, {"-o", &output}}, {&input}) || input == nullptr ||
      at == nullptr || output == nullptr) {
    return usage_error(kSplitUsage);
  }
  const std::optional<float> seconds = seconds_value(at);
  if (!seconds) {
    std::fprintf(stderr, "tavlenor-cli: '%s' is not a time in seconds\n", at);
    return 2;
  }
  Session session;
  if (!open_for_edit(session, input, output)) return 1;
  Target target;
  target.frame = frame_clock(session.document()).frame_at(*seconds);
  target.syllable = syllable_around(session.document(), target.frame);
  if (target.syllable < 0) {
    std::fprintf(stderr,
                 "tavlenor-cli: no syllable has %s s inside it (after its start and before its "
                 "end)\n",
                 at);
    return 1;
  }
  if (!session.apply(kSplitSyllable, target)) return 1;
  std::printf("split at %s s\n", at);
  return session.save(output) ? 0 : 1;
}

int run_merge(Args args) {
  const char* input = nullptr;
  const char* number = nullptr;
  const char* output = nullptr;
  if (!scan_arguments(args, {{"--syllable", &number}, {"-o", &output}}, {&input}) ||
      input == nullptr || number == nullptr || output == nullptr) {
    return usage_error(kMergeUsage);
  }
  const std::optional<int> n = syllable_option(number);
  if (!n) return 2;
  Session session;
  if (!open_for_edit(session, input, output)) return 1;
  const std::optional<int> entry = nth_syllable(session.document(), *n);
  if (!entry) return 1;
  Target target;
  target.syllable = *entry;
  if (!session.apply(kMergeSyllables, target)) {
    std::fprintf(stderr, "tavlenor-cli: syllable %d is the last; there is none after it\n", *n);
    return 1;
  }
  std::printf("merged syllables %d and %d\n", *n, *n + 1);
  return session.save(output) ? 0 : 1;
}

}  // namespace tavlenor::cli
