#pragma once
// The export formats, one row each: what the 文件 menu, its file dialog and the command-line tool
// need to offer the format, and the function that writes it. A new format is a file of its own
// under src/io plus one row in exporters.cpp: the menu item, the dialog, the CLI command
// (export-NAME IN.tvl OUT.EXT) and the choice by extension in convert's pipeline all come from
// the row.

#include <span>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/result.h"
#include "io/export_options.h"

namespace tavlenor {

using ExportWriter = Result (*)(const VoiceDocument& document, const char* path,
                                const ExportOptions& options);

// The settings of ExportOptions a format uses besides the tempo, as flags: the CLI offers the
// options for them (--grid, --time, --lyrics-in-smf).
enum ExportSetting : unsigned {
  kGridSetting = 1,
  kTimeSignatureSetting = 2,
  kLyricsInSmfSetting = 4,
};

struct Exporter {
  // The 文件 menu item's command id (108..109, 130..149) and text; 0 and null: the format has no
  // menu item (yet), only its CLI command.
  int menu_id = 0;
  const char* menu_text = nullptr;     // "输出VSQ(&V)"
  const char* dialog_title = nullptr;  // the save dialog's title, "VSQ输出"
  const char* filter_text = nullptr;   // the dialog's filter, "vsq files(*.vsq)"
  // The file names' extensions without the dot, lower case, as usage lines name them; the first
  // is the one a name gets. `aliases` are taken as well without being named.
  std::span<const char* const> extensions = {};
  std::span<const char* const> aliases = {};
  const char* cli_command = nullptr;  // "export-vsq"
  unsigned settings = 0;              // ExportSetting flags
  ExportWriter write = nullptr;
  // What the format cannot write of the notes as sung (notes out of its range), in a line for a
  // report; empty when it writes them all. Null: nothing to say.
  std::string (*notes_report)(const VoiceDocument& document) = nullptr;
};

// The rows, in the order of the menu.
std::span<const Exporter> exporters();
// The exporter of menu item `id`, or null.
const Exporter* exporter_with_id(int id);
// The exporter whose extension `path` ends with (in any case), or null.
const Exporter* exporter_for_path(std::string_view path);
// The exporter of CLI command `command`, or null.
const Exporter* exporter_for_command(std::string_view command);
// "OUT.vsq|OUT.mid|...": the outputs of every format, or of `exporter` alone, for usage lines.
std::string output_names();
std::string output_names(const Exporter& exporter);
// " [--tempo BPM|auto] [--grid G]...": the options of `settings`, for usage lines.
std::string settings_usage(unsigned settings);

}  // namespace tavlenor
