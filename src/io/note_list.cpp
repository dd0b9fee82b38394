#include "io/note_list.h"

#include <cstdio>
#include <string>
#include <vector>

#include "io/midi_file.h"
#include "io/performance.h"

namespace tavlenor {

Result export_note_list(const VoiceDocument& document, const char* path, const ExportOptions&) {
  const FrameClock clock = frame_clock(document);
  std::string text;
  for (int index : syllables_in_time_order(document)) {
    const Syllable& s = document.content.syllables[static_cast<size_t>(index)];
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.2f ",
                  static_cast<double>(clock.seconds(s.start_frame)),
                  static_cast<double>(clock.seconds(s.end_frame)));
    text += line;
    text += s.lyric;
    text += '\n';
  }
  return write_export(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace tavlenor
