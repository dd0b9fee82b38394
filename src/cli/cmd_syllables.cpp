// tavlenor-cli syllables IN.tvl LYRICS.txt -o OUT.tvl: registers one syllable per line of a
// lyrics file ("start_seconds end_seconds lyric", the lyric in UTF-8) under the same rules as the
// register button, then saves the project. Blank lines and lines starting with '#' are skipped.
// Every refused line is reported on stderr with its number; the accepted ones are saved all the
// same, and the exit status is 1 when any line was refused.

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/lyrics_file.h"
#include "cli/session.h"
#include "cli/text_file.h"

namespace tavlenor::cli {
namespace {

constexpr const char* kUsage = "syllables IN.tvl LYRICS.txt -o OUT.tvl";

}  // namespace

int run_syllables(Args args) {
  const char* project_in = nullptr;
  const char* lyrics_path = nullptr;
  const char* project_out = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "-o" && i + 1 < args.size() && project_out == nullptr) {
      project_out = args[++i];
    } else if (a.starts_with("-")) {
      return usage_error(kUsage);
    } else if (project_in == nullptr) {
      project_in = args[i];
    } else if (lyrics_path == nullptr) {
      lyrics_path = args[i];
    } else {
      return usage_error(kUsage);
    }
  }
  if (project_in == nullptr || lyrics_path == nullptr || project_out == nullptr) {
    return usage_error(kUsage);
  }

  const std::optional<std::string> text = read_text(lyrics_path);
  if (!text) return 1;
  std::istringstream lyrics(*text);
  Session session;
  if (!session.open_project(project_in)) return 1;
  // The project itself may be rewritten: it has been read whole, and the save is atomic.
  if (!outputs_replace_no_input({{lyrics_path, "the lyrics file"},
                                 {session.document().content.wave_path, "the project's recording"}},
                                {{project_out, "the project to write"}})) {
    return 1;
  }

  const std::vector<RefusedLine> refused = register_lyrics(lyrics, [&session](Target& target) {
    return session.apply_quietly(kRegisterSyllable, target);
  });
  for (const RefusedLine& line : refused) {
    std::fprintf(stderr, "%s:%d: not registered: %s\n", lyrics_path, line.number,
                 line.reason.c_str());
  }
  if (!session.save(project_out)) return 1;
  return refused.empty() ? 0 : 1;
}

}  // namespace tavlenor::cli
