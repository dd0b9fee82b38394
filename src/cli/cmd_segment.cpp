// tavlenor-cli segment IN.tvl -o OUT.tvl: proposes syllables (without lyrics) over the voiced
// parts of the recording that no syllable covers yet, one per sung note, and saves the project.
// The syllables already there are kept as they are.

#include <cstdio>
#include <string_view>

#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/session.h"

namespace tavlenor::cli {

int run_segment(Args args) {
  constexpr const char* kUsage = "segment IN.tvl -o OUT.tvl";
  const char* project_in = nullptr;
  const char* project_out = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "-o" && i + 1 < args.size() && project_out == nullptr) {
      project_out = args[++i];
    } else if (a.starts_with("-") || project_in != nullptr) {
      return usage_error(kUsage);
    } else {
      project_in = args[i];
    }
  }
  if (project_in == nullptr || project_out == nullptr) return usage_error(kUsage);

  Session session;
  if (!session.open_project(project_in)) return 1;
  // The project itself may be rewritten: it has been read whole, and the save is atomic.
  if (!outputs_replace_no_input({{session.document().content.wave_path, "the project's recording"}},
                                {{project_out, "the project to write"}})) {
    return 1;
  }
  Target everything;
  if (!session.apply(kSegmentAutomatically, everything)) return 1;
  return session.save(project_out) ? 0 : 1;
}

}  // namespace tavlenor::cli
