#pragma once
// The main window's commands, one row each: the id its menu item, button or key sends, its menu
// item's text and shortcut, the keys that send it, when it is enabled, the operation on the
// document it makes (edit/operations.h: its name, question, refresh and function) and otherwise
// the shell's own work. The menu (ui/layout.cpp), the enable states, the undo labels, the key
// table and the dispatch of on_command are all made from these rows; a command without a row
// does nothing and a menu item without one is not built.
//
// To add a command: a row in Application::command_table (src/ui/commands.cpp) with a new id in
// ui/ids.h, and its place in the menu (ui/layout.cpp) or a button there. A command that changes
// the content is an Operation row in src/edit (with its function), which the window row names.

#include <string_view>
#include <vector>

#include "edit/operations.h"

namespace tavlenor::ui {

class Application;
struct Command;

using CommandRun = void (*)(Application& shell, const Command& command);

struct Command {
  int id = 0;
  // The menu item's text with '&' before its mnemonic; null: no menu item (a button or a key).
  const char* menu_text = nullptr;
  const char* shortcut = "";  // the menu item's key sequences, "Ctrl+O"; several with "; "
  const char* keys = "";      // other keys that send it, "Space"; several with "; "
  int key_control = 0;        // the control the keys work in; 0: the whole window
  // Need::nothing: enabled always; anything else: only while a document is open.
  Need need = Need::document;
  bool by_history = false;  // enabled by the undo history instead (撤销, 重做)
  // The change of the content it makes, through the edit session; null for the shell's own work.
  const Operation* operation = nullptr;
  CommandRun run = nullptr;

  // Whether the command may be used now.
  bool enabled(bool document_open, bool can_undo, bool can_redo) const;
};

// The row of command `id`, or null.
const Command* find_command(int id);
// Every row, in the order the menu lists them (then the buttons and the keys).
const std::vector<Command>& commands();

// The text of `command` without its mnemonic and the dots of a command that asks first:
// "F0→0 (&F)" gives "F0→0", "填入歌词…(&L)" gives "填入歌词".
std::string plain_text(std::string_view menu_text);

}  // namespace tavlenor::ui
