// tavlenor-cli syllables IN.tvl LYRICS.txt -o OUT.tvl: registers one syllable per line of a
// lyrics file ("start_seconds end_seconds lyric", the lyric in UTF-8) under the same rules as the
// register button, then saves the project. Blank lines and lines starting with '#' are skipped.
// Every refused line is reported on stderr with its number; the accepted ones are saved all the
// same, and the exit status is 1 when any line was refused.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/session.h"
#include "core/syllables.h"
#include "io/project.h"
#include "platform/cp932.h"
#include "platform/files.h"

namespace tavlenor::cli {
namespace {

constexpr const char* kUsage = "syllables IN.tvl LYRICS.txt -o OUT.tvl";

// Keeps the messages of one registration, so that they can be reported with the line number.
class MessageCollector final : public platform::Dialogs {
 public:
  platform::Answer message_box(platform::Owner, std::string_view text, std::string_view caption,
                               platform::Buttons buttons) override {
    std::string line(caption);
    line += ": ";
    bool in_break = false;
    for (char c : text) {
      if (c != '\n') line += c;
      else if (!in_break) line += ' ';
      in_break = c == '\n';
    }
    messages.push_back(line);
    return buttons == platform::Buttons::ok ? platform::Answer::ok : platform::Answer::cancel;
  }
  std::optional<std::string> file_dialog(platform::Owner, const platform::FileDialogSpec&) override {
    return std::nullopt;
  }
  void show_progress(std::string_view, std::string_view) override {}
  void update_progress(double) override {}
  void close_progress() override {}

  std::vector<std::string> messages;
};

struct LyricLine {
  float start = 0;
  float end = 0;
  std::string lyric;  // UTF-8
};

constexpr std::string_view kBlanks = " \t\r";

std::string_view trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Splits off the next blank-separated field.
std::string_view next_field(std::string_view& rest) {
  rest = trim(rest);
  const size_t end = std::min(rest.find_first_of(kBlanks), rest.size());
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

std::optional<float> seconds(std::string_view field) {
  double value = 0;
  const auto [rest, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc{} || rest != field.data() + field.size() || !std::isfinite(value) ||
      std::fabs(value) > 1e7) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

std::optional<LyricLine> parse_line(std::string_view text) {
  std::string_view rest = text;
  const std::optional<float> start = seconds(next_field(rest));
  const std::optional<float> end = seconds(next_field(rest));
  if (!start || !end) return std::nullopt;
  return LyricLine{*start, *end, std::string(trim(rest))};
}

int occupied_entries(const VoiceDocument& d) {
  int n = 0;
  for (const Syllable& s : d.syllables) n += s.occupied() ? 1 : 0;
  return n;
}

// Registers one line; an empty string when it was accepted, otherwise why not.
std::string register_line(VoiceDocument& d, MessageCollector& messages, std::string_view text) {
  const std::optional<LyricLine> line = parse_line(text);
  if (!line) return "expected 'start_seconds end_seconds lyric'";
  const std::optional<std::string> lyric = platform::utf8_to_cp932(line->lyric);
  if (!lyric) return "the lyric '" + line->lyric + "' has no Shift-JIS (CP932) form";
  const int before = occupied_entries(d);
  messages.messages.clear();
  register_syllable(d, line->start, line->end, *lyric);
  if (occupied_entries(d) > before) return {};
  if (!messages.messages.empty()) return messages.messages.front();
  return "the range holds no frame of the recording";
}

}  // namespace

int run_syllables(Args args) {
  const char* project_in = nullptr;
  const char* lyrics_path = nullptr;
  const char* project_out = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "-o" && i + 1 < args.size() && project_out == nullptr) {
      project_out = args[++i];
    } else if (a.starts_with("-")) {
      return usage_error(kUsage);
    } else if (project_in == nullptr) {
      project_in = args[i];
    } else if (lyrics_path == nullptr) {
      lyrics_path = args[i];
    } else {
      return usage_error(kUsage);
    }
  }
  if (project_in == nullptr || lyrics_path == nullptr || project_out == nullptr) {
    return usage_error(kUsage);
  }

  std::ifstream lyrics(platform::native_path(lyrics_path), std::ios::binary);
  if (!lyrics) {
    std::fprintf(stderr, "tavlenor-cli: cannot read %s\n", lyrics_path);
    return 1;
  }
  Session session;
  auto document = session.new_document();
  if (!document || !load_project(*document, project_in)) return 1;
  VoiceDocument& d = *document;

  MessageCollector messages;
  platform::Dialogs* const console = d.ports.dialogs;
  d.ports.dialogs = &messages;
  int refused = 0;
  std::string text;
  for (int number = 1; std::getline(lyrics, text); ++number) {
    std::string_view line = text;
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // UTF-8 mark
    line = trim(line);
    if (line.empty() || line.starts_with("#")) continue;
    const std::string why = register_line(d, messages, line);
    if (why.empty()) continue;
    ++refused;
    std::fprintf(stderr, "%s:%d: not registered: %s\n", lyrics_path, number, why.c_str());
  }
  d.ports.dialogs = console;
  if (lyrics.bad()) {
    std::fprintf(stderr, "tavlenor-cli: could not read all of %s\n", lyrics_path);
    return 1;
  }
  if (!save_project(d, project_out)) return 1;
  return refused > 0 ? 1 : 0;
}

}  // namespace tavlenor::cli
