#include "ui/export_settings.h"

#include "ui/settings_file.h"

namespace tavlenor::ui {
namespace {

constexpr std::string_view kGrid = "grid=";
constexpr std::string_view kTime = "time=";
constexpr std::string_view kLyrics = "lyrics-in-smf=";
constexpr std::string_view kOnGrid = "sequences-on-grid=";

bool score_can_be_written(const ExportSettings& s) {
  ExportOptions options;
  options.grid = s.score_grid;
  options.time_signature = s.time_signature;
  return !score_options_refusal(options);
}

}  // namespace

ExportSettings ExportSettings::parse(std::string_view text) {
  ExportSettings s;
  while (!text.empty()) {
    const std::string_view line = next_line(text);
    if (const auto grid = setting_value(line, kGrid)) {
      if (const std::optional<Grid> g = grid_from_text(*grid)) s.score_grid = *g;
    } else if (const auto time = setting_value(line, kTime)) {
      if (const std::optional<TimeSignature> t = time_signature_from_text(*time)) {
        s.time_signature = *t;
      }
    } else if (const auto lyrics = setting_value(line, kLyrics)) {
      read_flag(*lyrics, s.lyrics_in_smf);
    } else if (const auto on_grid = setting_value(line, kOnGrid)) {
      read_flag(*on_grid, s.sequences_on_grid);
    }
  }
  // A grid and time signature that cannot make a score together (a file edited by hand) give way
  // to the defaults.
  if (!score_can_be_written(s)) {
    s.score_grid = kScoreGrid;
    s.time_signature = {};
  }
  return s;
}

std::string ExportSettings::text() const {
  return std::string(kGrid) + grid_text(score_grid) + "\n" + std::string(kTime) +
         time_signature_text(time_signature) + "\n" + std::string(kLyrics) +
         (lyrics_in_smf ? "1" : "0") + "\n" + std::string(kOnGrid) +
         (sequences_on_grid ? "1" : "0") + "\n";
}

ExportOptions ExportSettings::options(bool score) const {
  ExportOptions options;
  if (score || sequences_on_grid) options.grid = score_grid;
  options.time_signature = time_signature;
  options.lyrics_in_smf = lyrics_in_smf;
  return options;
}

std::string ExportSettings::score_text() const {
  return std::string(grid_text(score_grid)) + " " + time_signature_text(time_signature);
}

std::optional<ExportSettings> ExportSettings::with_score_text(std::string_view typed) const {
  ExportSettings s = *this;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!typed.empty()) {
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    size_t length = 0;
    while (length < typed.size() && !blank(typed[length])) ++length;
    const std::string_view word = typed.substr(0, length);
    typed.remove_prefix(length);
    if (word.empty()) break;
    if (const std::optional<Grid> g = grid_from_text(word)) {
      s.score_grid = *g;
    } else if (const std::optional<TimeSignature> t = time_signature_from_text(word)) {
      s.time_signature = *t;
    } else {
      return std::nullopt;
    }
  }
  if (!score_can_be_written(s)) return std::nullopt;
  return s;
}

ExportSettings load_export_settings(const std::string& folder) {
  return load_settings<ExportSettings>(folder, kExportSettingsName);
}

bool save_export_settings(const std::string& folder, const ExportSettings& settings) {
  return save_settings(folder, kExportSettingsName, settings);
}

}  // namespace tavlenor::ui
