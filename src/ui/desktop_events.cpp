// What a desktop program is expected to do besides its menus: open a file dropped on the window,
// list the recently opened files in 文件, scroll and zoom with the mouse wheel, and start its file
// dialogs in the folder last used.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/numeric.h"
#include "import/audio_import.h"
#include "platform/files.h"
#include "platform/translation.h"
#include "ui/application.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/render.h"
#include "ui/time_axis.h"

namespace tavlenor::ui {

using platform::translate;

using platform::Buttons;
using platform::Owner;

static_assert(IDM_RECENT_LAST - IDM_RECENT_FIRST + 1 == RecentFiles::kCapacity);

namespace {

enum class DroppedKind { project, audio, other };

bool has_project_extension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".tvl";
}

// A project by its name; a recording (or another audio format to convert) by its content.
DroppedKind dropped_kind(const std::string& path) {
  if (has_project_extension(path)) return DroppedKind::project;
  std::error_code error;
  if (!std::filesystem::is_regular_file(platform::native_path(path.c_str()), error)) {
    return DroppedKind::other;
  }
  return import::probe_audio(path.c_str()).kind == import::FileKind::unknown ? DroppedKind::other
                                                                             : DroppedKind::audio;
}

bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(platform::native_path(path.c_str()), error);
}

// The list keeps absolute paths, so an entry opens the same file from wherever the program runs.
std::string listed_path(const std::string& path) {
  return platform::absolute_path(path).value_or(path);
}

}  // namespace

void Application::on_drop_files(const std::vector<std::string>& paths) {
  const UserEvent event(*this);
  // A drop that arrives while a file is being analysed waits for nobody: it is dropped.
  if (loading_ || paths.empty()) return;
  if (paths.size() > 1) {
    dialogs().message_box(Owner::main_window, translate("message", kDropOneFile), kProgramName,
                          Buttons::ok);
    return;
  }
  const std::string& path = paths.front();
  const DroppedKind kind = dropped_kind(path);
  if (kind == DroppedKind::other) {
    dialogs().message_box(Owner::main_window, translate("message", kDropUnknownFile), kProgramName,
                          Buttons::ok);
    return;
  }
  if (!may_discard_changes()) return;
  if (kind == DroppedKind::project) {
    open_project_at(path);
  } else {
    open_wave_at(path);
  }
}

void Application::on_wheel(int notches, bool ctrl) {
  const UserEvent event(*this);
  if (!document() || loading_ || notches == 0) return;
  // A flick of a fast wheel is a few dozen notches at most; more is no use to anybody.
  const int count = std::min(std::abs(notches), 100);
  if (ctrl) {
    // The wheel turned away from the user (towards earlier times) zooms in, as the + button.
    // Over the panels' columns the time under the pointer stays where it is; elsewhere the zoom
    // centres on the selection, as the buttons do.
    if (!in_press_columns(geometry_, mouse_x_)) {
      for (int i = 0; i < count; ++i) on_command(notches < 0 ? IDC_ZOOM_IN : IDC_ZOOM_OUT);
      return;
    }
    // Turns in a row at the same place keep the time of the first: each view can only come as
    // near to it as the scroll units allow, and taking the time from that view would drift.
    ZoomAnchor& anchor = zoom_anchor_;
    if (anchor.x != mouse_x_ || anchor.scroll_pos != view_.cache.scroll_pos() ||
        anchor.zoom != view_.cache.zoom()) {
      anchor.seconds = x_to_seconds(time_axis(), mouse_x_);
      anchor.x = mouse_x_;
    }
    bool zoomed = false;
    for (int i = 0; i < count; ++i) zoomed = step_zoom(notches < 0) || zoomed;
    if (zoomed) {
      view_.cache.scroll_to(scroll_keeping(time_axis(), anchor.seconds, mouse_x_));
      mark_views_stale();
    }
    anchor.scroll_pos = view_.cache.scroll_pos();
    anchor.zoom = view_.cache.zoom();
    return;
  }
  // Each notch moves the view as kWheelLineSteps steps of the scroll bar's arrows would, and as
  // they do the wheel stops at the start of the recording and at the last scroll position.
  const TimeAxis axis = time_axis();
  const int64_t pos = view_.cache.scroll_pos();
  const int64_t step = int64_t{scroll_line_step(axis)} * kWheelLineSteps * count;
  view_.cache.scroll_to(scroll_on_recording(axis, notches > 0 ? pos + step : pos - step));
  // The next tick draws the views and moves the scroll bar, as after the scroll bar itself.
}

void Application::open_recent(int id) {
  const auto index = static_cast<size_t>(id - IDM_RECENT_FIRST);
  if (loading_ || index >= recent_.entries().size()) return;
  const RecentFile file = recent_.entries()[index];
  // A file that is gone is said so before anything else happens: the open document stays.
  if (!file_exists(file.path)) {
    dialogs().message_box(Owner::main_window, recent_file_missing(file.path), kProgramName,
                          Buttons::ok);
    reload_recent_files();
    recent_.remove(file.path);
    save_recent_files(ports_.config_folder, recent_);
    show_recent_files();
    return;
  }
  if (!may_discard_changes()) return;
  if (file.kind == RecentKind::project) {
    open_project_at(file.path);
  } else {
    open_wave_at(file.path);
  }
}

void Application::remember_recent(RecentKind kind, const std::string& path) {
  reload_recent_files();
  if (recent_.add(kind, listed_path(path))) save_recent_files(ports_.config_folder, recent_);
  show_recent_files();
}

void Application::reload_recent_files() {
  // Another instance may have opened files since: its entries stay in the list.
  if (!ports_.config_folder.empty()) recent_ = load_recent_files(ports_.config_folder);
}

void Application::show_recent_files() {
  const std::vector<RecentFile>& files = recent_.entries();
  for (size_t i = 0; i < RecentFiles::kCapacity; ++i) {
    const int id = IDM_RECENT_FIRST + static_cast<int>(i);
    const bool used = i < files.size();
    if (used) window().set_menu_item_text(id, recent_menu_text(i, files[i]));
    window().show_menu_item(id, used);
  }
}

std::optional<std::string> Application::ask_file(FileDialogUse use,
                                                 const std::string& initial_path) {
  platform::FileDialogSpec spec = file_dialog_spec(use);
  spec.initial_path = initial_path;
  return ask_file(use, std::move(spec));
}

std::optional<std::string> Application::ask_file(FileDialogUse use, platform::FileDialogSpec spec) {
  spec.initial_folder = folders_.folder_for(use);
  std::optional<std::string> path = ask_path(spec);
  if (path && folders_.remember(use, listed_path(*path))) {
    save_dialog_folders(ports_.config_folder, folders_);
  }
  return path;
}

void Application::on_resize(int width, int height, int scale) {
  const WindowGeometry g = window_geometry(width, height, scale);
  if (g == geometry_) return;
  geometry_ = g;
  stamped_text_.set_scale(g.scale);
  for (const platform::ControlSpec& control : main_window_layout().controls) {
    window().place_control(control.id, control_place(control, g));
  }
  status_.set_geometry(g);
  if (document()) {
    if (lay_out_views(view_, g)) rebuild_view_caches();
    draw_f0_scale(view_, stamped_text_, window());
    // The view keeps its start and zoom: a wider window shows more of the recording after it.
    render();
    update_scroll_bar();
    rendered_scroll_ = view_.cache.scroll_pos();
    if (playing_) move_play_cursor();
  }
  window().invalidate({0, 0, g.width, g.height});
}

}  // namespace tavlenor::ui
