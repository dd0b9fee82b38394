#pragma once
// Where the program keeps the user's settings (recently opened files, the folders its file
// dialogs last showed).

#include <optional>
#include <string>

namespace tavlenor::platform {

// The program's folder among the user's configuration: $XDG_CONFIG_HOME/tavlenor, or
// $HOME/.config/tavlenor when XDG_CONFIG_HOME is unset, empty or relative (on Windows
// %APPDATA%\tavlenor). Nothing when neither names a folder. The folder need not exist yet.
std::optional<std::string> user_config_folder();

}  // namespace tavlenor::platform
