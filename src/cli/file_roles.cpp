#include "cli/file_roles.h"

#include <cstdio>
#include <vector>

#include "platform/files.h"

namespace tavlenor::cli {

bool outputs_replace_no_input(std::initializer_list<CommandFile> inputs,
                              std::initializer_list<CommandFile> outputs) {
  std::vector<CommandFile> taken;
  for (const CommandFile& in : inputs) {
    if (in.path != nullptr) taken.push_back(in);
  }
  for (const CommandFile& out : outputs) {
    if (out.path == nullptr) continue;
    for (const CommandFile& other : taken) {
      if (!platform::same_file(out.path, other.path)) continue;
      std::fprintf(stderr,
                   "tavlenor-cli: %s (%s) is the same file as %s (%s); nothing was written\n",
                   out.path, out.role, other.path, other.role);
      return false;
    }
    taken.push_back(out);
  }
  return true;
}

}  // namespace tavlenor::cli
