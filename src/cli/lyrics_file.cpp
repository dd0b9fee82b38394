#include "cli/lyrics_file.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "core/text.h"
#include "platform/console_dialogs.h"
#include "platform/cp932.h"

namespace tavlenor::cli {
namespace {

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
  const std::optional<double> value = parse_number(field);
  if (!value || std::fabs(*value) > 1e7) return std::nullopt;
  return static_cast<float>(*value);
}

std::optional<LyricLine> parse_line(std::string_view text) {
  std::string_view rest = text;
  const std::optional<float> start = seconds(next_field(rest));
  const std::optional<float> end = seconds(next_field(rest));
  if (!start || !end) return std::nullopt;
  return LyricLine{*start, *end, std::string(trim(rest))};
}

// Registers one line; an empty string when it was accepted, otherwise why not (a refusal's
// message on one line, as the console shows messages).
std::string register_line(std::string_view text, const RegisterSyllable& register_syllable) {
  const std::optional<LyricLine> line = parse_line(text);
  if (!line) return "expected 'start_seconds end_seconds lyric'";
  Target target;
  target.start = line->start;
  target.end = line->end;
  target.text = line->lyric;
  const Result added = register_syllable(target);
  if (added) return {};
  if (added.message() == MessageId::lyric_box_not_shift_jis) {
    return "the lyric '" + line->lyric + "' has no Shift-JIS (CP932) form";
  }
  if (added.message() == MessageId::lyric_not_kana) {
    return "the lyric '" + line->lyric + "' is no kana of the kana table";
  }
  if (!added.messages.empty()) {
    const MessageText why = message_text(added.messages.front());
    if (!why.text.empty()) return platform::console_line(why.caption, why.text);
  }
  return "the range holds no frame of the recording";
}

}  // namespace

std::vector<RefusedLine> register_lyrics(std::istream& lyrics,
                                         const RegisterSyllable& register_syllable) {
  std::vector<RefusedLine> refused;
  std::string text;
  for (int number = 1; std::getline(lyrics, text); ++number) {
    std::string_view line = text;
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // UTF-8 mark
    line = trim(line);
    if (line.empty() || line.starts_with("#")) continue;
    std::string why = register_line(line, register_syllable);
    if (!why.empty()) refused.push_back({number, std::move(why)});
  }
  return refused;
}

}  // namespace tavlenor::cli
