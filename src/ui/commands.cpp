// The command dispatcher: every menu item and push button of the main window.

#include <cstdint>

#include "audio/playback.h"
#include "core/analysis.h"
#include "core/syllables.h"
#include "core/text.h"
#include "core/track_edits.h"
#include "core/wave.h"
#include "edit/show_result.h"
#include "import/audio_import.h"
#include "io/project.h"
#include "io/smf.h"
#include "io/vsq.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "ui/application.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/time_axis.h"

#ifndef TAVLENOR_VERSION
#define TAVLENOR_VERSION "unknown"
#endif

namespace tavlenor::ui {

using platform::Answer;
using platform::Buttons;
using platform::FileDialogSpec;
using platform::Owner;

namespace {

FileDialogSpec dialog_spec(FileDialogSpec::Kind kind, const char* title, const char* filter_text,
                           const char* pattern, const char* extension) {
  FileDialogSpec spec;
  spec.kind = kind;
  spec.title = title;
  spec.filters = {{filter_text, pattern}, {"All Files(*.*)", "*.*"}};
  spec.default_extension = extension;
  spec.must_exist = kind == FileDialogSpec::Kind::open;
  spec.prompt_overwrite = kind == FileDialogSpec::Kind::save;
  return spec;
}

// True, after a message naming both, when writing `path` would replace the open recording or
// (`project_too`, for exports and conversions) the open project file: its work would be lost.
bool replaces_open_file(platform::Dialogs& dialogs, const VoiceDocument* document,
                        const std::string& project_path, const std::string& path,
                        bool project_too) {
  const auto refuse = [&](const char* kind, const std::string& open) {
    dialogs.message_box(Owner::main_window,
                        "保存先が開いている" + std::string(kind) + "と同じファイルです:\n" + path +
                            "\n" + open + "\n\n上書きすると失われるため保存しません",
                        "ファイル保存", Buttons::ok);
    return true;
  };
  if (document != nullptr && document->content.wave_path[0] != '\0' &&
      platform::same_file(path.c_str(), document->content.wave_path)) {
    return refuse("WAVEファイル", document->content.wave_path);
  }
  if (project_too && !project_path.empty() &&
      platform::same_file(path.c_str(), project_path.c_str())) {
    return refuse("tvlファイル", project_path);
  }
  return false;
}

}  // namespace

std::optional<std::string> lyric_box_bytes(std::string_view box_text) {
  const std::optional<std::string> lyric = platform::utf8_to_cp932(box_text);
  if (!lyric) return std::nullopt;
  return platform::cp932_prefix(*lyric, kLyricBoxBytes);
}

FileDialogSpec file_dialog_spec(FileDialogUse use) {
  using Kind = FileDialogSpec::Kind;
  switch (use) {
    case FileDialogUse::open_project:
      return dialog_spec(Kind::open, "打开文件", "Tavlenor files(*.tvl)", "*.tvl", "tvl");
    case FileDialogUse::open_wave:
      return dialog_spec(Kind::open, "WAVE打开", "Wave files(*.wav)", "*.wav", "wav");
    case FileDialogUse::save_converted_wave:
      return dialog_spec(Kind::save, "WAVEファイルに変換して保存", "Wave files(*.wav)", "*.wav",
                         "wav");
    case FileDialogUse::save_project:
      return dialog_spec(Kind::save, "保存工作文件", "Tavlenor files(*.tvl)", "*.tvl", "tvl");
    case FileDialogUse::export_vsq:
      return dialog_spec(Kind::save, "VSQ输出", "vsq files(*.vsq)", "*.vsq", "vsq");
    case FileDialogUse::export_smf:
      return dialog_spec(Kind::save, "SMF输出", "Standered Midi files(*.mid)", "*.mid", "mid");
  }
  return {};
}

const char* confirmation_text(int id) {
  switch (id) {
    case IDM_F0_ZERO:
      return "選択範囲のＦ０の値を0にします\n\nよろしいですか？";
    case IDM_VOLUME_ZERO:
      return "選択範囲の音量の値を0にします\n\nよろしいですか？";
    case IDM_F0_DOUBLE:
      return "選択範囲のＦ０の値を倍にします\n(オクターブを上げる)\n\nよろしいですか？";
    case IDM_F0_HALVE:
      return "選択範囲のＦ０の値を半分にします\n(オクターブを下げる)\n\nよろしいですか？";
    case IDM_RECOMPUTE_VOLUME:
      return "重新计算音量，确定继续？\n\n应用该筛选值吗？";
    default:
      return nullptr;
  }
}

std::optional<PlayRange> play_range(int id, float sel_start, float sel_end, float duration) {
  switch (id) {
    case IDC_PLAY_BEFORE: {
      const double from = sel_start - 1.0;
      return PlayRange{from < 0 ? 0.0f : static_cast<float>(from), sel_start};
    }
    case IDC_PLAY:
      return PlayRange{sel_start < 0 ? 0.0f : sel_start, sel_start == sel_end ? duration : sel_end};
    case IDC_PLAY_AFTER:
      return PlayRange{sel_end, static_cast<float>(sel_end + 1.0)};
    default:
      return std::nullopt;
  }
}

bool changes_content(int id) {
  switch (id) {
    case IDM_F0_ZERO:
    case IDM_VOLUME_ZERO:
    case IDM_F0_DOUBLE:
    case IDM_F0_HALVE:
    case IDM_RECOMPUTE_VOLUME:
    case IDC_REGISTER:
    case IDC_DELETE:
    case IDC_RECOMPUTE:
    case IDC_AUTO:
    case IDM_AUTO_SEGMENT:
    case IDM_FILL_LYRICS:
      return true;
    default:
      return false;
  }
}

std::string recent_file_missing(const std::string& path) {
  return "ファイルが見つかりません\n\n" + path + "\n\n最近使ったファイルの一覧から外しました";
}

std::string about_text() {
  return std::string(kProgramName) + " " + TAVLENOR_VERSION +
         "\n\n把演唱录音变成歌声合成器的乐谱序列（VSQ、SMF）。";
}

void Application::on_command(int id) {
  const UserEvent event(*this);
  switch (id) {
    case IDM_EXIT:
      if (!may_discard_changes()) return;
      exit_confirmed_ = true;
      window().request_close();
      return;
    case IDM_ABOUT:
      show_about();
      return;
    case IDM_OPEN:
      open_project();
      return;
    case IDM_OPEN_WAVE:
      open_wave_file();
      return;
    default:
      if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST) {
        open_recent(id);
        return;
      }
      break;
  }
  // Everything else needs a recording; its buttons and menu items are disabled without one.
  if (!document) return;
  // Every command that changes the content is one step of the undo history.
  std::optional<Content> before;
  if (changes_content(id)) before = document->content;
  switch (id) {
    case IDM_SAVE:
      save();
      break;
    case IDM_SAVE_AS:
      save_as();
      break;
    case IDM_EXPORT_VSQ:
    case IDM_EXPORT_SMF:
      export_file(id);
      break;
    case IDM_F0_ZERO:
    case IDM_VOLUME_ZERO:
    case IDM_F0_DOUBLE:
    case IDM_F0_HALVE:
    case IDM_RECOMPUTE_VOLUME:
      edit_tracks(id);
      break;
    case IDC_ZOOM_IN:
      zoom_in();
      break;
    case IDC_ZOOM_OUT:
      zoom_out();
      break;
    case IDC_PLAY_BEFORE:
    case IDC_PLAY:
    case IDC_PLAY_AFTER:
      play(id);
      break;
    case IDC_STOP:
      stop_playback(*player);
      stop_playing();
      break;
    case IDK_PLAY_STOP:
      if (playing) {
        stop_playback(*player);
        stop_playing();
      } else {
        play(IDC_PLAY);
      }
      break;
    case IDK_SCROLL_LEFT:
    case IDK_SCROLL_RIGHT:
    case IDK_PAGE_LEFT:
    case IDK_PAGE_RIGHT:
    case IDK_SCROLL_HOME:
    case IDK_SCROLL_END:
      scroll_by_key(id);
      break;
    case IDC_REGISTER:
      register_lyric();
      break;
    case IDC_DELETE:
      delete_syllable(*document, selected_syllable);
      selected_syllable = -1;
      render();
      break;
    case IDC_RECOMPUTE:
      recompute_f0();
      render();
      break;
    case IDC_AUTO:
      analyse_automatically();
      break;
    case IDM_AUTO_SEGMENT:
      show_auto_report(segment_automatically());
      break;
    case IDM_FILL_LYRICS:
      show_auto_report(fill_lyrics());
      break;
    case IDM_UNDO:
    case IDM_REDO:
      undo_or_redo(id == IDM_REDO);
      break;
    default:
      break;  // the edit boxes, the follow toggle and the second play button do nothing here
  }
  if (before) note_step(*before);
  show_edit_state();
}

void Application::scroll_by_key(int id) {
  switch (id) {
    case IDK_SCROLL_LEFT:
      on_hscroll(platform::ScrollRequest::line_left, 0);
      break;
    case IDK_SCROLL_RIGHT:
      on_hscroll(platform::ScrollRequest::line_right, 0);
      break;
    case IDK_PAGE_LEFT:
      on_hscroll(platform::ScrollRequest::page_left, 0);
      break;
    case IDK_PAGE_RIGHT:
      on_hscroll(platform::ScrollRequest::page_right, 0);
      break;
    case IDK_SCROLL_HOME:
      view.cache.scroll_to(0);
      break;
    default:
      view.cache.scroll_to(scroll_limit(time_axis()));
      break;
  }
  // The next tick draws the views and moves the scroll bar, as after the scroll bar itself.
}

bool Application::may_discard_changes() {
  if (!modified()) return true;
  switch (dialogs().message_box(Owner::main_window, kUnsavedChangesQuestion, kProgramName,
                                Buttons::save_discard_cancel)) {
    case Answer::save:
      return save();
    case Answer::discard:
      forget_recovery();
      return true;
    default:
      return false;
  }
}

bool Application::on_close_request() {
  const UserEvent event(*this);
  return exit_confirmed_ || may_discard_changes();
}

void Application::undo_or_redo(bool redo) {
  // A drag in progress owns the content until the button is released.
  if (dragging_selection || dragging_syl_start || dragging_syl_end) return;
  const Analysis& a = document->content.analysis;
  const float floor = a.f0_floor;
  const float ceiling = a.f0_ceiling;
  if (!(redo ? history_.redo(document->content) : history_.undo(document->content))) return;
  // What the last automatic step said no longer describes the content.
  if (!auto_note_.empty()) {
    auto_note_.clear();
    show_title(title_path_);
  }
  // The limit boxes name the limits of the analysis shown, as after the re-run itself.
  if (a.f0_floor != floor || a.f0_ceiling != ceiling) {
    show_f0_limits(format_f0_limit(a.f0_floor), format_f0_limit(a.f0_ceiling));
  }
  show_other_content();
}

void Application::show_other_content() {
  if (selected_syllable >= 0 &&
      !document->content.syllables[static_cast<size_t>(selected_syllable)].occupied()) {
    selected_syllable = -1;
  }
  refresh_f0_axis();
  rebuild_view_caches();
  render();
}

std::optional<std::string> Application::ask_path(const FileDialogSpec& spec) {
  std::optional<std::string> path = dialogs().file_dialog(Owner::main_window, spec);
  if (path && path->empty()) return std::nullopt;
  return path;
}

void Application::open_project() {
  if (!may_discard_changes()) return;
  if (const auto path = ask_file(FileDialogUse::open_project)) open_project_at(*path);
}

void Application::open_wave_file() {
  if (!may_discard_changes()) return;
  if (const auto chosen = ask_file(FileDialogUse::open_wave)) open_wave_at(*chosen);
}

bool Application::open_project_at(const std::string& path) {
  if (!path_fits(path)) return false;
  destroy_document();
  if (load_project_file(path)) return true;
  reset_to_no_document();
  return false;
}

bool Application::load_project_file(const std::string& path) {
  project_path = path;
  if (!create_document([this](VoiceDocument& d) {
        return load_project_finding_wave(d, project_path.c_str(), project_path.c_str());
      })) {
    return false;
  }
  enter_loaded_state();
  start_history();
  show_title(project_path);
  remember_recent(RecentKind::project, project_path);
  return true;
}

bool Application::open_wave_at(const std::string& chosen) {
  const std::optional<std::string> path = wave_to_open(chosen);
  if (!path) return false;
  destroy_document();
  if (!create_document([&path](VoiceDocument& d) { return open_wave(d, path->c_str()); })) {
    reset_to_no_document();
    return false;
  }
  enter_loaded_state();
  // The analysis belongs to this recording, not to the project open before: 保存 asks for a
  // name rather than overwrite that project.
  project_path.clear();
  start_history();
  show_title(*path);
  remember_recent(RecentKind::wave, *path);
  return true;
}

std::optional<std::string> Application::wave_to_open(const std::string& chosen) {
  // A pipe or a device is not waited on (the probe would read it), a folder is no recording.
  const platform::PathKind kind = platform::path_kind(chosen.c_str());
  if (kind == platform::PathKind::folder || kind == platform::PathKind::other) {
    show_result(dialogs(), Result::failed(MessageId::wave_not_a_file));
    return std::nullopt;
  }
  const import::AudioProbe probe = import::probe_audio(chosen.c_str());
  if (probe.kind == import::FileKind::wave) return chosen;
  // Another format: nothing is touched until the user has agreed to a converted copy and it is
  // written; the open document stays as it was otherwise.
  if (probe.kind == import::FileKind::unknown) {
    dialogs().message_box(Owner::main_window, import::kUnreadableAudio, "WAVE打开", Buttons::ok);
    return std::nullopt;
  }
  if (dialogs().message_box(Owner::main_window, import::conversion_question(probe), "WAVE打开",
                            Buttons::ok_cancel) != Answer::ok) {
    return std::nullopt;
  }
  const auto target =
      ask_file(FileDialogUse::save_converted_wave, import::default_wave_path(chosen));
  if (!target || !path_fits(*target) ||
      replaces_open_file(dialogs(), document.get(), project_path, *target, true)) {
    return std::nullopt;
  }
  const import::ConversionResult converted =
      import::convert_to_wave(chosen.c_str(), target->c_str());
  if (!converted.ok) {
    dialogs().message_box(Owner::main_window, converted.message, "WAVE打开", Buttons::ok);
    return std::nullopt;
  }
  return target;
}

void Application::enter_loaded_state() {
  enable_document_ui(true);
  window().enable_control(IDC_ZOOM_OUT, false);
  rendered_scroll = 10;
  sel_start = sel_end = 0;
}

void Application::reset_to_no_document() {
  window().invalidate({0, 0, kClientWidth, kClientHeight});
  enable_document_ui(false);
  project_path.clear();
  show_title("");
}

Result Application::load_project_finding_wave(VoiceDocument& d, const char* path,
                                              const char* home_path) {
  Result loaded = load_project(d, path, home_path);
  // The project is read; only its recording is not where it says, or is another recording (what
  // differs is named). The user may point to the right one, as often as it takes.
  for (;;) {
    const MessageId why = loaded.message();
    if (why != MessageId::wave_missing && why != MessageId::wave_differs_from_project) {
      return loaded;
    }
    MessageText question = message_text(loaded.messages.front());
    if (why == MessageId::wave_differs_from_project) question.text += "\n\n探しますか？";
    if (dialogs().message_box(box_owner(question.owner), question.text, question.caption,
                              Buttons::ok_cancel) != Answer::ok) {
      return Result::failed();
    }
    const std::optional<std::string> chosen = ask_file(FileDialogUse::open_wave);
    if (!chosen) return Result::failed();
    loaded = reattach_wave_at(d, chosen->c_str());
  }
}

bool Application::report(const Result& result) {
  show_result(dialogs(), result);
  return result.done;
}

bool Application::save() {
  if (project_path.empty()) return save_as();
  if (replaces_open_file(dialogs(), document.get(), project_path, project_path, false)) {
    return false;
  }
  if (!report(save_project(*document, project_path.c_str()))) return false;
  saved_content_ = document->content;
  forget_recovery();
  show_title(project_path);
  return true;
}

bool Application::save_as() {
  const auto path = ask_file(FileDialogUse::save_project);
  if (!path || !path_fits(*path) ||
      replaces_open_file(dialogs(), document.get(), project_path, *path, false)) {
    return false;
  }
  // A failed save leaves the project it was meant for: 保存 keeps its old target (or asks again).
  if (!report(save_project(*document, path->c_str()))) return false;
  project_path = *path;
  saved_content_ = document->content;
  forget_recovery();
  show_title(project_path);
  remember_recent(RecentKind::project, project_path);
  return true;
}

void Application::export_file(int id) {
  const bool vsq = id == IDM_EXPORT_VSQ;
  const auto path = ask_file(vsq ? FileDialogUse::export_vsq : FileDialogUse::export_smf);
  if (!path || replaces_open_file(dialogs(), document.get(), project_path, *path, true)) return;
  // The document is unchanged either way.
  const bool done =
      report(vsq ? export_vsq(*document, path->c_str()) : export_smf(*document, path->c_str()));
  // Notes the format cannot hold are said, not silently written as others.
  const std::string unwritten = vsq ? vsq_range_report(*document) : smf_range_report(*document);
  if (done && !unwritten.empty()) {
    dialogs().message_box(Owner::main_window, unwritten, kProgramName, Buttons::ok);
  }
}

void Application::edit_tracks(int id) {
  if (dialogs().message_box(Owner::main_window, confirmation_text(id), kProgramName,
                            Buttons::ok_cancel) != Answer::ok) {
    return;
  }
  VoiceDocument& d = *document;
  bool f0_changed = false;
  bool volume_changed = false;
  switch (id) {
    case IDM_F0_ZERO:
      f0_changed = zero_f0(d, sel_start, sel_end);
      break;
    case IDM_VOLUME_ZERO:
      volume_changed = zero_volume(d, sel_start, sel_end);
      break;
    case IDM_F0_DOUBLE:
      f0_changed = double_f0(d, sel_start, sel_end);
      break;
    case IDM_F0_HALVE:
      f0_changed = halve_f0(d, sel_start, sel_end);
      break;
    default:
      recompute_volume(d);
      volume_changed = true;
      break;
  }
  if (f0_changed) refresh_f0_axis();
  if (f0_changed || volume_changed) rebuild_view_caches();
  render();
}

void Application::recompute_f0() {
  const Result rerun =
      rerun_tracker(*document, control_text_bytes(IDC_MIN_F0), control_text_bytes(IDC_MAX_F0));
  if (!report(rerun)) return;  // nothing changed
  // A syllable the shorter analysis left without frames is gone.
  if (selected_syllable >= 0 &&
      !document->content.syllables[static_cast<size_t>(selected_syllable)].occupied()) {
    selected_syllable = -1;
  }
  refresh_f0_axis();
  rebuild_view_caches();
  warn_of_hidden_voice();
}

void Application::zoom_in() {
  const int32_t max_zoom = document->recording.max_zoom;
  const int32_t zoom = view.cache.zoom() + 1;
  if (zoom > max_zoom) {
    if (view.cache.zoom() != max_zoom) view.cache.zoom_to(max_zoom, view_source());
    return;
  }
  if (zoom == max_zoom) window().enable_control(IDC_ZOOM_IN, false);
  window().enable_control(IDC_ZOOM_OUT, true);
  view.cache.zoom_to(zoom, view_source());
  centre_on_selection(sel_start, sel_end);
  mark_views_stale();
}

void Application::zoom_out() {
  const int32_t zoom = view.cache.zoom() - 1;
  if (zoom < 0) {
    if (view.cache.zoom() != 0) view.cache.zoom_to(0, view_source());
    return;
  }
  if (zoom == 0) window().enable_control(IDC_ZOOM_OUT, false);
  window().enable_control(IDC_ZOOM_IN, true);
  view.cache.zoom_to(zoom, view_source());
  centre_on_selection(sel_start, sel_end);
  mark_views_stale();
}

void Application::play(int id) {
  const auto range = play_range(id, sel_start, sel_end, document->recording.duration);
  if (range && start_playback(*player, document->content.wave_path, range->from, range->to)) {
    playing = true;
  }
}

void Application::register_lyric() {
  // The lyric box is read only once there is a selection to register, as registration does.
  if (sel_start != sel_end) {
    const std::optional<std::string> lyric = lyric_box_bytes(window().control_text(IDC_LYRIC));
    if (lyric) {
      const Registration added = register_syllable(*document, sel_start, sel_end, *lyric);
      if (report(added.result)) selected_syllable = added.slot;
    } else {
      dialogs().message_box(Owner::main_window, kUnencodableLyric, kProgramName, Buttons::ok);
    }
  }
  render();
}

void Application::show_about() {
  dialogs().message_box(Owner::main_window, about_text(), std::string("关于") + kProgramName,
                        Buttons::ok);
}

}  // namespace tavlenor::ui
