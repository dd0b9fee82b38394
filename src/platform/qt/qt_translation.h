#pragma once
// The program's translations with Qt's translation system: the catalogs lrelease compiles from
// translations/tavlenor_*.ts, built into the program, and the choice of one for the user.

#include <QStringList>
#include <QTranslator>
#include <string>
#include <string_view>

#include "platform/translation.h"

namespace tavlenor::platform::qt {

// The languages the program has a translation for ("en", "ja").
QStringList translated_languages();

// The language of the program's texts: `setting` when it names one of `translated_languages`
// ("ja", "en"), the program's own texts when it says "original"; otherwise the first of the
// user's languages (`ui_languages`, as QLocale gives them: "ja-JP", "en-US", ...) that has a
// translation. Empty: the program's own texts.
QString choose_language(std::string_view setting, const QStringList& ui_languages);

class QtTranslation final : public Translation {
 public:
  // Loads the catalog of `language`; false when there is none.
  bool load(const QString& language);
  std::string find(const char* context, const char* text) const override;

 private:
  QTranslator translator_;
};

}  // namespace tavlenor::platform::qt
