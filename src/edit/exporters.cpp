#include "edit/exporters.h"

#include <algorithm>

#include "io/smf.h"
#include "io/vsq.h"

namespace tavlenor {
namespace {

constexpr const char* kVsqExtensions[] = {"vsq"};
constexpr const char* kSmfExtensions[] = {"mid", "midi"};

// To add a format: its writer in a file of its own under src/io (and in src/io/CMakeLists.txt),
// then a row here with a menu id from 130..149 that no other row has.
const Exporter kExporters[] = {
    {108, "输出VSQ(&V)", "VSQ输出", "vsq files(*.vsq)", kVsqExtensions, "export-vsq", export_vsq},
    {109, "输出SMF(&M)", "SMF输出", "Standered Midi files(*.mid)", kSmfExtensions, "export-smf",
     export_smf},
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
    if (e.menu_id == id) return &e;
  }
  return nullptr;
}

const Exporter* exporter_for_path(std::string_view path) {
  for (const Exporter& e : kExporters) {
    for (const char* extension : e.extensions) {
      if (ends_with_extension(path, extension)) return &e;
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

std::string output_names() {
  std::string names;
  for (const Exporter& e : kExporters) {
    if (!names.empty()) names += '|';
    names += std::string("OUT.") + e.extensions.front();
  }
  return names;
}

}  // namespace tavlenor
