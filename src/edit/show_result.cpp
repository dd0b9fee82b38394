#include "edit/show_result.h"

namespace tavlenor {

platform::Owner box_owner(BoxOwner owner) {
  return owner == BoxOwner::main_window ? platform::Owner::main_window : platform::Owner::none;
}

void show_result(platform::Dialogs& dialogs, const Result& result) {
  for (const Message& message : result.messages) {
    const MessageText m = message_text(message);
    if (m.text.empty()) continue;
    dialogs.message_box(box_owner(m.owner), m.text, m.caption, platform::Buttons::ok);
  }
}

}  // namespace tavlenor
