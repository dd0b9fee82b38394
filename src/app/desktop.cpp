#include "app/desktop.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>
#include <clocale>

#include "platform/config_folder.h"
#include "platform/qt/qt_translation.h"
#include "platform/sdl/sound_system.h"
#include "platform/translation.h"
#include "ui/commands.h"
#include "ui/layout.h"
#include "ui/settings_file.h"

namespace tavlenor::app {

void install_desktop_look(QApplication& application, const QString& language) {
  // QApplication adopts the user's locale for the C library too; the program's numbers (ruler
  // and scale labels, the F0 limits it parses) are written with a decimal point everywhere.
  std::setlocale(LC_NUMERIC, "C");
  // The classic 3-D buttons and sunken edit boxes.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
  }
  QApplication::setFont(platform::qt::label_font());
  // One language for the whole run: the texts are read as the window is made.
  static platform::qt::QtTranslation translation;
  if (!language.isEmpty() && translation.load(language)) {
    platform::install_translation(&translation);
  }
  // Qt's own texts are English already.
  if (language == QStringLiteral("en")) return;
  auto* translator = new QTranslator(&application);
  const QString qt_catalog =
      language.isEmpty() ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("qtbase_") + language;
  if (translator->load(qt_catalog, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
}

QString user_language(const std::string& config_folder) {
  constexpr size_t kMaxSettingBytes = 64;
  const std::string setting = ui::read_settings_file(
      ui::settings_path(config_folder, ui::kLanguageFileName), kMaxSettingBytes);
  std::string_view rest = setting;
  return platform::qt::choose_language(ui::next_line(rest), QLocale::system().uiLanguages());
}

DesktopProgram::DesktopProgram(const DesktopOptions& options)
    : clock_(options.clock ? *options.clock : steady_clock_),
      own_sound_(options.sound ? nullptr : platform::make_sound_system(clock_)),
      recovery_(options.recovery_folder.empty()
                    ? nullptr
                    : std::make_unique<ui::RecoveryKeeper>(options.recovery_folder, clock_)),
      window_(ui::main_window_layout()),
      application_(
          {&window_, options.dialogs ? options.dialogs : &qt_dialogs_,
           options.progress ? options.progress : &qt_progress_,
           options.sound ? options.sound : own_sound_.get(), &clock_, &text_,
           options.config_folder.value_or(platform::user_config_folder().value_or(std::string())),
           recovery_.get()}) {
  qt_dialogs_.set_main_window(&window_);
  qt_progress_.set_main_window(&window_);
  window_.set_events(&application_);
}

DesktopProgram::~DesktopProgram() { window_.set_events(nullptr); }

void DesktopProgram::start(std::string_view command_line) { application_.start(command_line); }

void DesktopProgram::end_by_signal() {
  application_.end_by_signal();
  QCoreApplication::exit(0);
}

QImage DesktopProgram::grab_client() {
  return window_.client_area()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace tavlenor::app
