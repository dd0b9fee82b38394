#pragma once
// The window's settings of the exports that are not the project's: the grid and time signature
// of the MusicXML score, whether the Standard MIDI File carries the lyrics and whether the other
// sequences go to the score's grid too. They last from run to run in the config folder's
// "export-settings", a "name=value" line each (grid=1/16, time=4/4, lyrics-in-smf=1,
// sequences-on-grid=1); a line that does not read keeps the default.

#include <string>
#include <string_view>

#include "io/export_options.h"
#include "io/musicxml.h"

namespace tavlenor::ui {

inline constexpr const char* kExportSettingsName = "export-settings";

struct ExportSettings {
  Grid score_grid = kScoreGrid;
  TimeSignature time_signature;
  bool lyrics_in_smf = false;
  // The VSQ, the Standard MIDI File and the UTAU sequence on score_grid (off: at the sung times).
  bool sequences_on_grid = false;

  static constexpr size_t kMaxFileBytes = 4096;
  static ExportSettings parse(std::string_view text);
  std::string text() const;
  // What an export of the window runs with: a score (`score`) on the score's grid, every other
  // format at the sung times unless sequences_on_grid puts it on that grid too.
  ExportOptions options(bool score) const;
  // The grid and time signature as the score settings' box shows them: "1/16 4/4".
  std::string score_text() const;
  // The settings with the score's grid and time signature as typed into that box (a grid, a time
  // signature or both, in any order, blanks between); nothing when a word reads as neither or the
  // score cannot be written so.
  std::optional<ExportSettings> with_score_text(std::string_view typed) const;

  bool operator==(const ExportSettings&) const = default;
};

ExportSettings load_export_settings(const std::string& folder);
bool save_export_settings(const std::string& folder, const ExportSettings& settings);

}  // namespace tavlenor::ui
