#include "edit/exporters.h"

#include <algorithm>

#include "io/musicxml.h"
#include "io/smf.h"
#include "io/ust.h"
#include "io/vsq.h"
#include "platform/translation.h"

namespace tavlenor {
namespace {

constexpr const char* kVsqExtensions[] = {"vsq"};
constexpr const char* kSmfExtensions[] = {"mid"};
constexpr const char* kSmfAliases[] = {"midi"};
constexpr const char* kMusicXmlExtensions[] = {"musicxml", "mxl"};
constexpr const char* kUstExtensions[] = {"ust"};

// To add a format: its writer in a file of its own under src/io (and in src/io/CMakeLists.txt),
// then a row here; with a menu item, a menu id from 130..149 that no other row has.
const Exporter kExporters[] = {
    {.menu_id = 108,
     .menu_text = TAVLENOR_TEXT("menu", "输出VSQ(&V)"),
     .dialog_title = TAVLENOR_TEXT("caption", "VSQ输出"),
     .filter_text = "vsq files(*.vsq)",
     .extensions = kVsqExtensions,
     .cli_command = "export-vsq",
     .settings = kGridSetting,
     .write = export_vsq,
     .notes_report = vsq_range_report},
    {.menu_id = 109,
     .menu_text = TAVLENOR_TEXT("menu", "输出SMF(&M)"),
     .dialog_title = TAVLENOR_TEXT("caption", "SMF输出"),
     .filter_text = "Standered Midi files(*.mid)",
     .extensions = kSmfExtensions,
     .aliases = kSmfAliases,
     .cli_command = "export-smf",
     .settings = kGridSetting | kLyricsInSmfSetting,
     .write = export_smf,
     .notes_report = smf_range_report},
    {.menu_id = 130,
     .menu_text = TAVLENOR_TEXT("menu", "输出MusicXML(&X)"),
     .dialog_title = TAVLENOR_TEXT("caption", "MusicXML输出"),
     .filter_text = "MusicXML files(*.musicxml *.mxl)",
     .extensions = kMusicXmlExtensions,
     .cli_command = "export-musicxml",
     .settings = kGridSetting | kTimeSignatureSetting,
     .write = export_musicxml,
     .notes_report = smf_range_report},
    {.menu_id = 131,
     .menu_text = TAVLENOR_TEXT("menu", "输出UST(&U)"),
     .dialog_title = TAVLENOR_TEXT("caption", "UST输出"),
     .filter_text = "UST files(*.ust)",
     .extensions = kUstExtensions,
     .cli_command = "export-ust",
     .settings = kGridSetting,
     .write = export_ust,
     .notes_report = smf_range_report},
};

bool ends_with_extension(std::string_view path, std::string_view extension) {
  if (path.size() <= extension.size() + 1) return false;
  const std::string_view tail = path.substr(path.size() - extension.size() - 1);
  return tail.front() == '.' &&
         std::equal(tail.begin() + 1, tail.end(), extension.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

}  // namespace

std::span<const Exporter> exporters() { return kExporters; }

const Exporter* exporter_with_id(int id) {
  for (const Exporter& e : kExporters) {
    if (e.menu_id != 0 && e.menu_id == id) return &e;
  }
  return nullptr;
}

const Exporter* exporter_for_path(std::string_view path) {
  for (const Exporter& e : kExporters) {
    for (const std::span<const char* const> names : {e.extensions, e.aliases}) {
      for (const char* extension : names) {
        if (ends_with_extension(path, extension)) return &e;
      }
    }
  }
  return nullptr;
}

const Exporter* exporter_for_command(std::string_view command) {
  for (const Exporter& e : kExporters) {
    if (command == e.cli_command) return &e;
  }
  return nullptr;
}

std::string output_names(const Exporter& exporter) {
  std::string names;
  for (const char* extension : exporter.extensions) {
    if (!names.empty()) names += '|';
    names += std::string("OUT.") + extension;
  }
  return names;
}

std::string output_names() {
  std::string names;
  for (const Exporter& e : kExporters) {
    if (!names.empty()) names += '|';
    names += output_names(e);
  }
  return names;
}

std::string settings_usage(unsigned settings) {
  std::string usage = " [--tempo BPM|auto]";
  if (settings & kGridSetting) usage += " [--grid G]";
  if (settings & kTimeSignatureSetting) usage += " [--time N/M]";
  if (settings & kLyricsInSmfSetting) usage += " [--lyrics-in-smf]";
  return usage;
}

}  // namespace tavlenor
