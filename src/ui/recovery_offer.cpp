// The shell's side of the recovery file: keeping it current, dropping it once the work is saved
// or given up, and offering the work of a run that ended without cleaning up.

#include <chrono>
#include <ctime>

#include "io/project.h"
#include "platform/translation.h"
#include "ui/application.h"
#include "ui/layout.h"
#include "ui/recovery.h"

namespace tavlenor::ui {

using platform::fill;
using platform::translate;

using platform::Answer;
using platform::Buttons;
using platform::Owner;

namespace {

std::string local_time_text(std::filesystem::file_time_type written) {
  const auto since_epoch = std::chrono::file_clock::to_sys(written);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(since_epoch));
  char text[32] = {};
  if (const std::tm* local = std::localtime(&seconds)) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
  }
  return text;
}

// The recovery file itself could not be read (as opposed to its recording, which may come back).
bool recovery_file_unreadable(const Result& loaded) {
  const MessageId why = loaded.message();
  return why == MessageId::project_not_read || why == MessageId::not_a_project ||
         why == MessageId::project_truncated || why == MessageId::wrong_project_version;
}

// Says, once in a run, that unsaved work cannot be kept for recovery.
void tell_recovery_problem(platform::Dialogs& dialogs, RecoveryKeeper& keeper) {
  if (const std::optional<std::string> problem = keeper.take_problem()) {
    dialogs.message_box(Owner::main_window, *problem, kProgramName, Buttons::ok);
  }
}

}  // namespace

std::string recovery_folder_unusable(const std::string& folder) {
  return fill(translate("message",
                        "无法使用保存恢复文件的文件夹：\n%1\n\n"
                        "未保存的修改不会自动保存，程序异常结束时将会丢失。"),
              {folder});
}

std::string recovery_file_unwritable(const std::string& path, const std::string& reason) {
  return fill(translate("message",
                        "无法写入恢复文件：\n%1\n（%2）\n\n"
                        "未保存的修改可能没有自动保存，程序异常结束时将会丢失。"),
              {path, reason});
}

std::string recovery_question(const LeftRecovery& left) {
  std::string text =
      translate("message", "上次运行没有正常结束，恢复文件中留有未保存的修改。") + "\n\n";
  if (!left.note.project_path.empty()) {
    text += fill(translate("message", "工作文件：%1"), {left.note.project_path}) + "\n";
  } else if (!left.note.wave_path.empty()) {
    text +=
        fill(translate("message", "录音：%1（尚未保存为工作文件）"), {left.note.wave_path}) + "\n";
  }
  text += fill(translate("message", "自动保存于 %1"), {local_time_text(left.written)}) + "\n\n" +
          translate("message", "要恢复这些修改吗？");
  return text;
}

void Application::offer_recovery() {
  const UserEvent event(*this);
  if (!ports_.recovery) return;
  RecoveryKeeper& keeper = *ports_.recovery;
  tell_recovery_problem(dialogs(), keeper);
  bool restored = false;
  for (const LeftRecovery& left : keeper.claim_left_recoveries()) {
    // One restored document at a time; the others wait for the next start, as do all once a
    // signal is ending the program.
    if (restored || ending_) {
      keeper.release(left);
      continue;
    }
    switch (dialogs().message_box(Owner::main_window, recovery_question(left), kProgramName,
                                  Buttons::restore_discard_later)) {
      case Answer::restore:
        restored = restore_recovery(left);
        break;
      case Answer::discard:
        keeper.remove(left);
        break;
      default:
        keeper.release(left);
        break;
    }
  }
}

bool Application::restore_recovery(const LeftRecovery& left) {
  RecoveryKeeper& keeper = *ports_.recovery;
  if (!may_discard_changes()) {
    keeper.release(left);
    return false;
  }
  std::string home = left.note.project_path;
  if (home.size() > kMaxPathBytes) home.clear();
  Result loaded;
  const bool opened = create_document([&](VoiceDocument& d) {
    loaded = load_project_finding_wave(d, left.content_path.c_str(),
                                       home.empty() ? left.content_path.c_str() : home.c_str());
    return loaded;
  });
  if (!opened) {
    if (!document()) reset_to_no_document();
    // The loader has said what failed; this says what became of the work.
    std::string text;
    if (recovery_file_unreadable(loaded)) {
      const std::string aside = keeper.set_aside(left);
      text =
          aside.empty()
              ? fill(translate("message", "恢复文件无法读取，已保留在原处：\n\n%1"),
                     {left.content_path})
              : fill(translate("message", "恢复文件无法读取，已改名移到一边，不会再提供：\n\n%1"),
                     {aside});
    } else {
      keeper.release(left);
      text = translate("message", "修改未能恢复。恢复文件已保留，下次启动时会再次提供。");
    }
    dialogs().message_box(Owner::main_window, text, kProgramName, Buttons::ok);
    return false;
  }
  project_path_ = home;
  enter_loaded_state();
  start_history();
  // The work is in no file but the recovery file: modified until saved.
  session_.mark_unsaved();
  show_title(project_path_.empty() ? std::string(document()->content.wave_path) : project_path_);
  // This run keeps the work from now on; the other run's file goes once this run's copy exists.
  if (keeper.write(*document(), project_path_)) {
    keeper.remove(left);
  } else {
    keeper.release(left);
  }
  return true;
}

void Application::end_by_signal() {
  ending_ = true;
  if (!ports_.recovery) return;
  if (modified()) {
    ports_.recovery->write(*document(), project_path_);
    ports_.recovery->keep_for_next_start();
  } else {
    ports_.recovery->remove_own();
  }
}

void Application::keep_recovery_current() {
  if (!ports_.recovery) return;
  ports_.recovery->tick(document(), project_path_, modified_for_tick(), dragging());
  if (!ending_) tell_recovery_problem(dialogs(), *ports_.recovery);
}

bool Application::modified_for_tick() {
  if (content_may_have_changed_ || user_events_running_ > 0) {
    modified_at_tick_ = modified();
    if (user_events_running_ == 0) content_may_have_changed_ = false;
  }
  return modified_at_tick_;
}

void Application::forget_recovery() {
  if (ports_.recovery) ports_.recovery->remove_own();
}

}  // namespace tavlenor::ui
