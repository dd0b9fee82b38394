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
#include "io/smfbuf.h"

namespace tavlenor {

using ExportWriter = Result (*)(const VoiceDocument& document, const char* path,
                                const ExportOptions& options);

struct Exporter {
  int menu_id = 0;                     // the 文件 menu item's command id (108..109, 130..149)
  const char* menu_text = nullptr;     // "输出VSQ(&V)"
  const char* dialog_title = nullptr;  // the save dialog's title, "VSQ输出"
  const char* filter_text = nullptr;   // the dialog's filter, "vsq files(*.vsq)"
  // The file names' extensions without the dot, lower case; the first is the one a name gets.
  std::span<const char* const> extensions;
  const char* cli_command = nullptr;  // "export-vsq"
  ExportWriter write = nullptr;
};

// The rows, in the order of the menu.
std::span<const Exporter> exporters();
// The exporter of menu item `id`, or null.
const Exporter* exporter_with_id(int id);
// The exporter whose extension `path` ends with (in any case), or null.
const Exporter* exporter_for_path(std::string_view path);
// The exporter of CLI command `command`, or null.
const Exporter* exporter_for_command(std::string_view command);
// "OUT.vsq|OUT.mid": an output of each format, for usage lines.
std::string output_names();

}  // namespace tavlenor
