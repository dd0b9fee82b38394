/*
 * Reduces the setting or the user's language list to a catalog code, loads that catalog from the
 * program's resources into one translator, and answers lookups from it.
 */
#include "platform/qt/qt_translation.h"

namespace tavlenor::platform::qt {

QStringList translated_languages() { return {QStringLiteral("en"), QStringLiteral("ja")}; }

QString choose_language(std::string_view setting, const QStringList& ui_languages) {
  // Trimming and lower-casing let " JA " match "ja".
  const QString chosen =
      QString::fromUtf8(setting.data(), static_cast<qsizetype>(setting.size())).trimmed().toLower();
  if (chosen == QStringLiteral("original")) return {};
  if (translated_languages().contains(chosen)) return chosen;
  // With "de-DE" then "ja_JP", "de" has no catalog and is passed over, so "ja" is returned.
  for (const QString& language : ui_languages) {
    // "ja-JP", "ja_JP", "en-Latn-US": the language is the first part.
    const QString code =
        language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (translated_languages().contains(code)) return code;
  }
  return {};
}

bool QtTranslation::load(const QString& language) {
  return translator_.load(QStringLiteral(":/translations/tavlenor_") + language +
                          QStringLiteral(".qm"));
}

// A text the loaded catalog lacks gives an empty string.
std::string QtTranslation::find(const char* context, const char* text) const {
  return translator_.translate(context, text).toStdString();
}

}  // namespace tavlenor::platform::qt
