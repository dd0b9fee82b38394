#include "cli/session.h"

#include <cstdio>
#include <string>

#include "core/syllables.h"
#include "edit/show_result.h"
#include "io/performance.h"
#include "io/project.h"

namespace tavlenor::cli {
namespace {

const char* plural(int count, const char* many = "s") { return count == 1 ? "" : many; }

void print_left_out(int count) {
  std::fprintf(stderr, "tavlenor-cli: %d more proposed syllable%s left out: the table holds %d\n",
               count, plural(count), kSyllableCapacity);
}

// Prints `message` in the tool's own words; false for a message it leaves to the console's
// showing of the program's messages.
bool print_own(const Message& message, const char* text_name, const std::string& adjustments) {
  const int n = message.number;
  switch (message.id) {
    case MessageId::automatic_limits_chosen:
      std::fprintf(stderr, "tavlenor-cli: %s\n", message.reason.c_str());
      return true;
    case MessageId::no_voice_found:
      std::fprintf(stderr, "tavlenor-cli: %s; nothing was written\n", message.reason.c_str());
      return true;
    case MessageId::syllables_added:
      std::printf("%d syllable%s added\n", n, plural(n));
      return true;
    case MessageId::nothing_to_segment:
      std::printf("0 syllables added\n");
      return true;
    case MessageId::syllable_table_full:
      std::printf("0 syllables added\n");
      print_left_out(n);
      return true;
    case MessageId::syllables_left_out:
      print_left_out(n);
      return true;
    case MessageId::unknown_mora:
      std::fprintf(stderr, "%s: character %d: '%s': %s; nothing was changed\n",
                   text_name != nullptr ? text_name : "the text", n, message.detail.c_str(),
                   message.reason.c_str());
      return true;
    case MessageId::no_morae_given:
    case MessageId::no_syllable_to_fill:
      std::printf("0 syllables filled\n");
      return true;
    case MessageId::syllables_filled:
      std::printf("%d syllable%s filled%s\n", n, plural(n), adjustments.c_str());
      return true;
    case MessageId::syllables_split:
    case MessageId::syllables_merged:
      return true;  // said on the line of the syllables filled
    case MessageId::morae_left_over:
      std::fprintf(stderr, "tavlenor-cli: %d mora%s left over: no syllable for %s\n", n,
                   plural(n, "e"), n == 1 ? "it" : "them");
      return true;
    case MessageId::lyrics_kept:
      std::fprintf(stderr, "tavlenor-cli: %d syllable%s got no mora and keep%s %s lyric%s\n", n,
                   plural(n), n == 1 ? "s" : "", n == 1 ? "its" : "their", plural(n));
      return true;
    case MessageId::left_without_lyric:
      std::fprintf(stderr, "tavlenor-cli: %d syllable%s got no mora and stay%s without a lyric\n",
                   n, plural(n), n == 1 ? "s" : "");
      return true;
    case MessageId::tempo_estimated:
      std::fprintf(stderr, "tavlenor-cli: tempo %d beats per minute (estimated, confidence %s)\n",
                   n, message.detail.c_str());
      return true;
    case MessageId::tempo_not_estimated:
      std::fprintf(stderr,
                   "tavlenor-cli: too few syllables to estimate a tempo; keeping %d beats per "
                   "minute\n",
                   n);
      return true;
    case MessageId::note_of_unvoiced_syllable:
      std::fprintf(stderr,
                   "tavlenor-cli: the syllable has no voiced frame whose F0 could move (it is "
                   "written with the key of the syllable before it); nothing was written\n");
      return true;
    case MessageId::note_out_of_range:
      std::fprintf(stderr,
                   "tavlenor-cli: %s is outside the keys a note can be set to (A#1 to D7); nothing "
                   "was written\n",
                   message.detail.c_str());
      return true;
    case MessageId::note_not_settable:
      std::fprintf(stderr,
                   "tavlenor-cli: the syllable's F0 could not be moved to give %s; nothing was "
                   "written\n",
                   message.detail.c_str());
      return true;
    default:
      return false;
  }
}

}  // namespace

// The tool never undoes: its session keeps no history.
Session::Session(platform::ProgressReporter* progress)
    : progress_(progress != nullptr ? progress : &silent_),
      edit_(DocumentPorts{&dialogs_, progress_, nullptr}, 0) {}

bool Session::open(const EditSession::Load& load) { return report(edit_.open(load)); }

bool Session::open_project(const char* path) {
  return open([path](VoiceDocument& d) {
    d.scan_samples = false;
    return load_project(d, path);
  });
}

bool Session::apply(const Operation& operation, Target& target, const char* text_name) {
  return report(edit_.apply(operation, target).result, text_name);
}

Result Session::apply_quietly(const Operation& operation, Target& target) {
  return edit_.apply(operation, target).result;
}

bool Session::save(const char* path) { return report(edit_.save(path)); }

bool Session::report(const Result& result, const char* text_name) {
  // ", 2 split, 1 merged into the one before": how the filling adjusted the syllables to the text.
  std::string adjustments;
  for (const Message& message : result.messages) {
    if (message.id == MessageId::syllables_split) {
      adjustments += ", " + std::to_string(message.number) + " split";
    } else if (message.id == MessageId::syllables_merged) {
      adjustments += ", " + std::to_string(message.number) + " merged into the one before";
    }
  }
  for (const Message& message : result.messages) {
    if (print_own(message, text_name, adjustments)) continue;
    Result one;
    one.messages.push_back(message);
    show_result(dialogs_, one);
  }
  std::fflush(stdout);
  return result.done;
}

std::optional<int> nth_syllable(const VoiceDocument& document, int n) {
  const std::vector<int> order = syllables_in_time_order(document);
  if (n < 1 || n > static_cast<int>(order.size())) {
    std::fprintf(stderr, "tavlenor-cli: the project has %zu syllable%s, not %d\n", order.size(),
                 order.size() == 1 ? "" : "s", n);
    return std::nullopt;
  }
  return order[static_cast<size_t>(n - 1)];
}

}  // namespace tavlenor::cli
