#pragma once
// The files one command reads and writes, checked before it changes anything: no output may be
// one of the command's inputs (the recording, the lyrics file, the project it exports) or another
// of its outputs, by the file itself, so a link or another spelling of the path counts too.

#include <initializer_list>

namespace tavlenor::cli {

struct CommandFile {
  const char* path = nullptr;  // null: not given
  const char* role = "";       // what the file is to the command: "the recording", ...
};

// False, after a message naming both files and their roles, when an output is the same file as
// an input or as an earlier output.
bool outputs_replace_no_input(std::initializer_list<CommandFile> inputs,
                              std::initializer_list<CommandFile> outputs);

}  // namespace tavlenor::cli
