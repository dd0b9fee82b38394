#include "cli/lyrics_file.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/syllables.h"
#include "platform/cp932.h"

namespace tavlenor::cli {
namespace {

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

// Puts the collector in place of the document's dialogs for as long as it lives.
class CollectedMessages {
 public:
  explicit CollectedMessages(VoiceDocument& d) : d_(d), saved_(d.ports.dialogs) {
    d.ports.dialogs = &collector;
  }
  ~CollectedMessages() { d_.ports.dialogs = saved_; }
  CollectedMessages(const CollectedMessages&) = delete;
  CollectedMessages& operator=(const CollectedMessages&) = delete;

  MessageCollector collector;

 private:
  VoiceDocument& d_;
  platform::Dialogs* saved_;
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

std::vector<RefusedLine> register_lyrics(VoiceDocument& d, std::istream& lyrics) {
  CollectedMessages messages(d);
  std::vector<RefusedLine> refused;
  std::string text;
  for (int number = 1; std::getline(lyrics, text); ++number) {
    std::string_view line = text;
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // UTF-8 mark
    line = trim(line);
    if (line.empty() || line.starts_with("#")) continue;
    std::string why = register_line(d, messages.collector, line);
    if (!why.empty()) refused.push_back({number, std::move(why)});
  }
  return refused;
}

}  // namespace tavlenor::cli
