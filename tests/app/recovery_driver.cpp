// Drives the desktop program for the end-to-end tests of the recovery file: the real Qt window,
// sound system, state folder and signal handling, with scripted dialogs and a clock the driver
// can move on. Prints what the test waits for and checks on stdout.
//
//   recovery_driver edit PROJECT EXPECTED.tvl [--autosave]
//     Opens PROJECT, registers a syllable, writes what 保存 would write to EXPECTED.tvl and prints
//     "edited"; with --autosave it moves the clock on 30 s, waits for the recovery file and prints
//     "autosaved". Then runs until a signal ends it.
//   recovery_driver restore
//     Starts with no document, answers 恢复 to the offer, prints the messages shown and the
//     document's state, saves with 保存 and prints "saved".

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/desktop.h"
#include "app/quit_on_signals.h"
#include "io/project.h"
#include "platform/state_folder.h"
#include "support/fake_dialogs.h"
#include "ui/ids.h"

namespace {

using namespace tavlenor;

// The steady clock, moved on at the driver's word.
class MovableClock final : public platform::Clock {
 public:
  bool has_performance_counter() const override { return true; }
  int64_t performance_frequency() const override { return 1'000'000'000; }
  int64_t performance_counter() const override {
    return steady_.performance_counter() + shift_ms_.load() * 1'000'000;
  }
  uint32_t milliseconds() const override {
    return steady_.milliseconds() + static_cast<uint32_t>(shift_ms_.load());
  }
  void sleep_ms(uint32_t ms) override { steady_.sleep_ms(ms); }
  void yield() override { steady_.yield(); }
  void move_on(int64_t ms) { shift_ms_ += ms; }

 private:
  platform::SteadyClock steady_;
  std::atomic<int64_t> shift_ms_{0};
};

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A message on one line: its buttons, caption and text with line breaks as "\n".
std::string message_line(const testing::MessageCall& m) {
  std::string text;
  for (char c : m.text) text += c == '\n' ? std::string("\\n") : std::string(1, c);
  return "message " + std::to_string(static_cast<int>(m.buttons)) + " " + m.caption + " " + text;
}

int edit(app::DesktopProgram& program, MovableClock& clock, const char* project,
         const char* expected, bool autosave) {
  program.start(project);
  program.window().show();
  program.offer_recovery();
  ui::Application& shell = program.application();
  if (!shell.document()) return 1;
  shell.select(0.3f, 0.6f);
  program.window().set_control_text(ui::IDC_LYRIC, "あ");
  shell.on_command(ui::IDC_REGISTER);
  if (!shell.modified() || !save_project(*shell.document(), expected)) return 1;
  say("edited");
  if (autosave) {
    shell.on_tick();  // the first tick that sees the change starts the wait
    clock.move_on(ui::kAutosaveIntervalMs);
    auto* poll = new QTimer(&program.window());
    QObject::connect(poll, &QTimer::timeout, [&program, poll] {
      if (!program.recovery()->has_own_file()) return;
      poll->stop();
      say("autosaved " + program.recovery()->own_content_path());
    });
    poll->start(10);
  }
  return QApplication::exec();
}

int restore(app::DesktopProgram& program, testing::FakeDialogs& dialogs) {
  program.start("");
  program.window().show();
  dialogs.answers.push_back(platform::Answer::restore);
  program.offer_recovery();
  for (const testing::MessageCall& m : dialogs.messages) say(message_line(m));
  ui::Application& shell = program.application();
  if (!shell.document()) return 1;
  say(std::string("modified ") + (shell.modified() ? "yes" : "no"));
  say("project " + shell.project_path());
  say("title " + program.window().windowTitle().toStdString());
  shell.on_command(ui::IDM_SAVE);
  if (shell.modified()) return 1;
  say("saved");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!(mode == "edit" && (argc == 4 || argc == 5)) && !(mode == "restore" && argc == 2)) {
    std::fprintf(stderr, "usage: recovery_driver edit PROJECT EXPECTED [--autosave] | restore\n");
    return 2;
  }
  QApplication qt(argc, argv);
  app::DesktopProgram* running = nullptr;
  const app::QuitOnSignals quit([&running] {
    if (running) running->end_by_signal();
  });
  MovableClock clock;
  testing::FakeDialogs dialogs;
  app::DesktopOptions options;
  options.dialogs = &dialogs;
  options.progress = &dialogs;
  options.clock = &clock;
  options.recovery_folder = platform::user_state_folder().value_or("");
  if (options.recovery_folder.empty()) return 1;
  app::DesktopProgram program(options);
  running = &program;
  if (mode == "restore") return restore(program, dialogs);
  return edit(program, clock, argv[2], argv[3],
              argc == 5 && std::strcmp(argv[4], "--autosave") == 0);
}
