/*
 * Converts the listening settings between their file text, the share box's text and the two
 * playback gains. Parsing starts from the defaults and overwrites just the values that read, so a
 * damaged file still gives usable settings. The file and the box share percent_from_text(), and so
 * accept the same percentages.
 */
#include "ui/listening_settings.h"

#include <charconv>

#include "ui/settings_file.h"

namespace tavlenor::ui {
namespace {

constexpr std::string_view kWithVoice = "tone-with-voice=";
constexpr std::string_view kShare = "tone-share=";

// A whole percentage 0..100 and nothing else (blanks around it and a "%" after it aside).
std::optional<int32_t> percent_from_text(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.ends_with('%')) text.remove_suffix(1);
  int32_t value = -1;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Requiring `stop` to reach the end refuses "12.5" and "50x", which from_chars would otherwise
  // read as 12 and 50.
  if (text.empty() || error != std::errc() || stop != end || value < 0 || value > 100) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

ListeningSettings ListeningSettings::parse(std::string_view text) {
  ListeningSettings s;
  while (!text.empty()) {
    // The loop ends because next_line() takes the line it returns off the front of `text`.
    const std::string_view line = next_line(text);
    if (const auto with_voice = setting_value(line, kWithVoice)) {
      read_flag(*with_voice, s.tone_with_voice);
    } else if (const auto share = setting_value(line, kShare)) {
      // When the name occurs twice, the last share that reads wins.
      if (const std::optional<int32_t> p = percent_from_text(*share)) s.tone_share = *p;
    }
  }
  return s;
}

std::string ListeningSettings::text() const {
  return std::string(kWithVoice) + (tone_with_voice ? "1" : "0") + "\n" + std::string(kShare) +
         share_text() + "\n";
}

// A share of 30 gives the voice 0.7 and the tone 0.3; without the voice the gains are 0 and 1
// whatever the share, which is kept.
float ListeningSettings::voice_gain() const {
  return tone_with_voice ? static_cast<float>(100 - tone_share) / 100.0f : 0.0f;
}

float ListeningSettings::tone_gain() const {
  return tone_with_voice ? static_cast<float>(tone_share) / 100.0f : 1.0f;
}

std::string ListeningSettings::share_text() const { return std::to_string(tone_share); }

std::optional<ListeningSettings> ListeningSettings::with_share_text(std::string_view typed) const {
  const std::optional<int32_t> share = percent_from_text(typed);
  if (!share) return std::nullopt;
  ListeningSettings s = *this;
  s.tone_share = *share;
  return s;
}

ListeningSettings load_listening_settings(const std::string& folder) {
  return load_settings<ListeningSettings>(folder, kListeningSettingsName);
}

bool save_listening_settings(const std::string& folder, const ListeningSettings& settings) {
  return save_settings(folder, kListeningSettingsName, settings);
}

}  // namespace tavlenor::ui
