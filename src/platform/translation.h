#pragma once
// The language of the texts the program shows. The texts are written in the program's own
// wording, which is what it shows unless a translation is installed: the desktop program installs
// one for the user's language at start-up, before its window exists, and every text read through
// `translate` then reads in that language. A language holds for the whole process, as the C
// library's locale does: one translation, installed once, read from everywhere.
//
// Texts are marked where they are written, so that the tools of the translation (lupdate) find
// them: `translate("context", "text")` where the text is shown, or TAVLENOR_TEXT("context",
// "text") in a table whose entries are shown through `translate` with the same context. The
// contexts: "menu" (menus and their items), "control" (buttons), "label" (the texts drawn in the
// window), "caption" (titles of boxes and dialogs), "message" (what boxes, the status line and the
// readout say), "operation" (the names of the undoable steps).

#include <initializer_list>
#include <string>
#include <string_view>

// The text itself, marked for translation in `context`.
#define TAVLENOR_TEXT(context, text) text

namespace tavlenor::platform {

class Translation {
 public:
  virtual ~Translation() = default;
  // The translation of `text` in `context`; empty when there is none.
  virtual std::string find(const char* context, const char* text) const = 0;
};

// Installs `translation` for the whole program (null: none, the program's own texts); it must
// outlive every use of `translate`.
void install_translation(const Translation* translation);

// `text` (UTF-8) in the installed language: its translation in `context`, or `text` itself.
std::string translate(const char* context, std::string_view text);

// `pattern` with %1 ... %9 replaced by the arguments, in order; "%%" is a plain '%'. A pattern
// is translated as a whole, so that a language may put the arguments where it needs them.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> arguments);

}  // namespace tavlenor::platform
