#pragma once
// The program's messages shown through the dialogs port: each one with a text in its own box.

#include "core/result.h"
#include "platform/dialogs.h"

namespace tavlenor {

platform::Owner box_owner(BoxOwner owner);

// Shows each message of `result` that has a text, in order, in a box with an OK button.
void show_result(platform::Dialogs& dialogs, const Result& result);

}  // namespace tavlenor
