// The desktop program on Linux through the journey the Windows program's test takes (open →
// 自动 → 自动分割 → 填入歌词… → 输出VSQ), in its real Qt window on the offscreen platform with the
// dialogs answered by a script: the VSQ the Windows program must write byte for byte.
// Usage: tavlenor_journey_reference WAVE.wav LYRICS.txt OUT.vsq
// Exit status 0 when every step went through without a message.

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/desktop.h"
#include "platform/silent_sound.h"
#include "support/fake_dialogs.h"
#include "ui/ids.h"

int main(int argc, char** argv) {
  using namespace tavlenor;
  if (argc != 4) {
    std::fprintf(stderr, "usage: tavlenor_journey_reference WAVE LYRICS OUT.vsq\n");
    return 2;
  }
  std::ifstream lyrics_file(argv[2], std::ios::binary);
  std::ostringstream lyrics;
  lyrics << lyrics_file.rdbuf();

  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  app::install_desktop_look(qt);
  testing::FakeDialogs dialogs;
  dialogs.chosen_paths = {argv[1], argv[3]};
  dialogs.typed_texts = {lyrics.str()};
  platform::SteadyClock clock;
  platform::SilentSoundSystem silence(clock);
  app::DesktopOptions options;
  options.dialogs = &dialogs;
  options.sound = &silence;
  options.config_folder = std::string();
  app::DesktopProgram program(options);
  program.start("");
  program.window().show();
  auto& window = program.window();
  window.menu_action(ui::IDM_OPEN_WAVE)->trigger();
  qobject_cast<QPushButton*>(window.control(ui::IDC_AUTO))->click();
  window.menu_action(ui::IDM_AUTO_SEGMENT)->trigger();
  window.menu_action(ui::IDM_FILL_LYRICS)->trigger();
  window.menu_action(ui::IDM_EXPORT_VSQ)->trigger();
  for (const std::string& text : dialogs.texts())
    std::fprintf(stderr, "message: %s\n", text.c_str());
  std::printf("%s\n", window.windowTitle().toStdString().c_str());
  return dialogs.messages.empty() && dialogs.chosen_paths.empty() && dialogs.typed_texts.empty()
             ? 0
             : 1;
}
