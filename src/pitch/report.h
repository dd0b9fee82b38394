#pragma once
// How the tracker's routines tell the user about a failure: a message of their own.

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/progress.h"

namespace tavlenor::pitch {

// Thrown after a routine has shown its own message for a failure that leaves no sound result
// (scratch memory that could not be had); the driver turns it into a failed run.
struct AnalysisAborted {};

inline void report(platform::MessageSink& messages, std::string_view text,
                   std::string_view caption = "") {
  messages.show_message(text, caption);
}

// A message with printf-style numbers filled in.
template <typename... Numbers>
std::string format_message(const char* format, Numbers... numbers) {
  char text[256];
  std::snprintf(text, sizeof text, format, numbers...);
  return text;
}

}  // namespace tavlenor::pitch
