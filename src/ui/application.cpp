#include "ui/application.h"

#include <algorithm>

#include "core/channel_choice.h"
#include "core/text.h"
#include "io/project.h"
#include "platform/translation.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/play_cursor.h"
#include "ui/readout.h"
#include "ui/recovery.h"
#include "ui/render.h"
#include "ui/settings_file.h"
#include "ui/time_axis.h"
#include "ui/view_cache.h"

namespace tavlenor::ui {

using platform::fill;
using platform::translate;

Application::Application(const ShellPorts& ports)
    : ports_(ports), session_(DocumentPorts{ports.dialogs, ports.progress, this}) {}

Application::~Application() {
  player_.reset();
  session_.close();
}

namespace {

// The tick's pace while something plays or moves (the play cursor's steps).
constexpr uint32_t kTickMs = 10;

// The path of a command line: the text between a leading double quote and the next one (or the
// end), otherwise the whole text.
std::string command_line_path(std::string_view command_line) {
  if (command_line.empty() || command_line.front() != '"') return std::string(command_line);
  command_line.remove_prefix(1);
  return std::string(command_line.substr(0, command_line.find('"')));
}

}  // namespace

void Application::start(std::string_view command_line) {
  const UserEvent event(*this);
  enable_document_menu(false);
  window().enable_menu_item(IDM_UNDO, false);
  window().enable_menu_item(IDM_REDO, false);
  recent_ = load_recent_files(ports_.config_folder);
  folders_ = load_dialog_folders(ports_.config_folder);
  export_settings_ = load_export_settings(ports_.config_folder);
  listening_ = load_listening_settings(ports_.config_folder);
  {
    const std::string setting =
        read_settings_file(settings_path(ports_.config_folder, kLanguageFileName), 64);
    std::string_view rest = setting;
    language_setting_ = std::string(next_line(rest));
  }
  show_recent_files();
  show_export_toggles();
  show_listening_toggles();
  show_language_items();
  const std::string path = command_line_path(command_line);
  if (!path.empty() && path_fits(path)) load_project_file(path);
  // The tick runs once the start is over (the UserEvent arms it).
}

bool Application::path_fits(const std::string& path) {
  if (path.size() <= kMaxPathBytes) return true;
  dialogs().message_box(platform::Owner::main_window,
                        translate("message", "ファイルのパスが長すぎます(255バイトまで)"),
                        kProgramName, platform::Buttons::ok);
  return false;
}

bool Application::create_document(const LoadOperation& load) {
  // Dialogs shown during the load (the progress box, a search for a moved WAVE file) let the
  // tick run; it must not draw a document that is still being built.
  loading_ = true;
  const bool loaded = build_document(load);
  loading_ = false;
  return loaded;
}

bool Application::build_document(const LoadOperation& load) {
  // The open document plays no more while another is opened; it stays open, as it is drawn,
  // until the new one is there, and stays if that fails.
  if (player_) stop();
  auto player = std::make_unique<Player>(PlayerPorts{ports_.sound, ports_.clock});
  if (!report(player->open_result())) return false;
  if (!report(session_.open(load))) return false;
  player_ = std::move(player);
  view_ = ViewState{};
  lay_out_views(view_, geometry_);
  selected_syllable_ = -1;
  editing_syllable_ = -1;
  note_drag_ = {};
  zoom_anchor_ = {};
  syllable_press_ = {};
  moving_syllable_ = false;
  refresh_f0_axis();
  rebuild_view_caches();
  return true;
}

bool Application::modified() const {
  // A document still being built is nobody's work yet (a close during the analysis asks nothing).
  return !loading_ && session_.modified();
}

void Application::start_history() {
  // What was done to the document before says nothing about this one.
  status_.clear(StatusField::last_operation);
  show_edit_state();
}

void Application::show_edit_state() {
  window().enable_menu_item(IDM_UNDO, session_.can_undo());
  window().enable_menu_item(IDM_REDO, session_.can_redo());
  window().set_menu_item_text(IDM_UNDO, undo_item_text(session_.undo_name()));
  window().set_menu_item_text(IDM_REDO, redo_item_text(session_.redo_name()));
  // Only a change of the mark sets the title again.
  if (document() && title_text() != shown_title_) show_title(title_path_);
}

void Application::enable_document_ui(bool enabled) {
  for (const platform::ControlSpec& control : main_window_layout().controls) {
    window().enable_control(control.id, enabled);
  }
  enable_document_menu(enabled);
}

void Application::enable_document_menu(bool enabled) {
  for (const Command& command : commands()) {
    if (command.menu_text != nullptr && command.need != Need::nothing && !command.by_history) {
      window().enable_menu_item(command.id, enabled);
    }
  }
}

namespace {

// A channel as the notes name it: left or right of a stereo recording, else by number from 1.
std::string channel_name(const Recording& r, int32_t channel) {
  if (channel == kMixedChannels) return translate("message", "チャンネルの平均");
  if (r.wave_format.nChannels == 2) {
    return channel == 0 ? translate("message", "左チャンネル")
                        : translate("message", "右チャンネル");
  }
  return fill(translate("message", "チャンネル%1"), {std::to_string(channel + 1)});
}

}  // namespace

std::string channel_note(const VoiceDocument& document) {
  const Recording& r = document.recording;
  if (r.wave_format.nChannels < 2) return {};
  if (r.mix_cancels) return translate("message", "チャンネルの平均は打ち消し合って無音です");
  std::string note;
  if (r.replaced_silent_channel >= 0) {
    note = fill(r.replaced_unvoiced_channel
                    ? translate("message", "%1に声がないため、%2を解析しました")
                    : translate("message", "%1が無音のため、%2を解析しました"),
                {channel_name(r, r.replaced_silent_channel), channel_name(r, r.analysed_channel)});
  }
  const std::vector<float>& f0 = document.content.analysis.f0_track;
  if (!f0.empty() && !has_voiced_frame(f0)) {
    if (!note.empty()) note += " - ";
    note += fill(translate("message", "%1に有声のフレームがありません"),
                 {channel_name(r, r.analysed_channel)});
  }
  return note;
}

void Application::show_title(std::string_view path) {
  title_path_ = path;
  shown_title_ = title_text();
  window().set_title(shown_title_);
}

std::string Application::title_text() const {
  if (title_path_.empty()) return kProgramName;
  std::string title = std::string(kProgramName) + " [" + title_path_ + "]";
  // A recording whose voice is not where it was looked for says so here, without stopping the
  // user with a box.
  const std::string note = document() ? channel_note(*document()) : std::string();
  if (!note.empty()) title += " - " + note;
  if (modified()) title += " *";
  return title;
}

void Application::on_tick() {
  // The event that loads arms the tick again once the document is there.
  if (loading_) return;
  if (playing_ && document()) {
    // The playing ends when the last sample has been heard: the cursor goes then, and Space plays
    // again at once. The stream is left to end by itself: the sound server may hold more of the
    // sound than the device said (it lengthens its buffer when it falls behind), and closing the
    // stream would cut that off.
    if (stream_finished(*player_)) {
      stop_playback(*player_);
      stop_playing();
    } else if (heard_time(player_->timing).ended) {
      stop_playing();
    } else {
      move_play_cursor();
    }
  }
  if (document()) {
    // A scroll and a drag's move in the same tick are drawn by one render.
    const bool scrolled = rendered_scroll_ != view_.cache.scroll_pos();
    const bool drag_moved = (dragging() || drag_ended_) && drag_render_x_ != mouse_x_;
    if (scrolled || drag_moved) render();
    if (scrolled) {
      update_scroll_bar();
      rendered_scroll_ = view_.cache.scroll_pos();
    }
    if (drag_moved) drag_render_x_ = mouse_x_;
  }
  drag_ended_ = false;
  keep_recovery_current();
  arm_tick();
}

void Application::arm_tick() {
  if (loading_) return;
  // While something plays, moves or waits to be drawn, the tick runs at its pace; otherwise it
  // rests until the recovery file is due, or until the next event.
  const bool recovery_to_look = ports_.recovery != nullptr && content_may_have_changed_;
  if (playing_ || dragging() || drag_ended_ || recovery_to_look ||
      (document() && !views_current())) {
    window().start_tick(kTickMs);
    return;
  }
  if (!ports_.recovery) return;
  if (const std::optional<uint32_t> wait = ports_.recovery->next_write_in()) {
    window().start_tick(
        static_cast<int>(std::clamp<uint32_t>(*wait, kTickMs, kAutosaveIntervalMs)));
  }
}

void Application::move_play_cursor() {
  const CursorPlace place =
      play_column(player_->timing, time_axis(), window().is_checked(IDC_FOLLOW));
  view_.cache.scroll_to(place.scroll_pos);
  place_cursor(place.column + geometry_.first_data_x());
}

void Application::place_cursor(int32_t x) {
  // A paint shows the cursor wherever it stands; unmoved, its columns look the same.
  if (cursor_shown_ && x == cursor_x_) return;
  invalidate_cursor();
  cursor_x_ = x;
  cursor_shown_ = true;
  invalidate_cursor();
}

TimeAxis Application::time_axis() const { return ui::time_axis(document()->recording, view_); }

int32_t Application::frame_under(int x) const {
  return frame_under_x(time_axis(), frame_clock(*document()), x);
}

void Application::invalidate_cursor() { invalidate_cursor_at(cursor_x_); }

void Application::invalidate_cursor_at(int32_t x) {
  for (const ClientRect& column : cursor_rects(geometry_, x)) {
    window().invalidate({column.l, column.t, column.r, column.b});
  }
}

void Application::stop_playing() {
  if (!playing_) return;
  playing_ = false;
  cursor_shown_ = false;
  invalidate_cursor();
}

const std::vector<SyllableKey>& Application::syllable_keys() {
  if (view_.keys_revision != session_.revision()) {
    view_.keys = document() ? tavlenor::syllable_keys(*document()) : std::vector<SyllableKey>{};
    view_.keys_revision = session_.revision();
  }
  return view_.keys;
}

void Application::show_readout() {
  if (!document()) {
    status_.clear(StatusField::readout);
    return;
  }
  const bool on_views =
      in_press_columns(geometry_, mouse_x_) &&
      (in_curve_panel(geometry_, mouse_y_) || in_syllable_lane(geometry_, mouse_y_));
  std::optional<float> pointer;
  if (on_views) pointer = x_to_seconds(time_axis(), mouse_x_);
  status_.show(StatusField::readout,
               readout_lines({*document(), syllable_keys(), pointer, sel_start_, sel_end_}));
}

void Application::render() {
  syllable_keys();
  view_.hits =
      render_views(*document(), view_, stamped_text_, window(),
                   {sel_start_, sel_end_, selected_syllable_, note_drag_.syllable, note_drag_.key});
  show_readout();
  // The window moved the play cursor's line along with the curves: it is repainted where the
  // line went and where it stands.
  if (playing_ && view_.curves_moved != 0) {
    invalidate_cursor_at(cursor_x_ - view_.curves_moved);
    invalidate_cursor();
  }
}

void Application::mark_views_stale() {
  // Any value other than the scroll position makes the next tick redraw.
  rendered_scroll_ = ~view_.cache.scroll_pos();
}

void Application::refresh_f0_axis() {
  view_.cache.refresh_f0_axis(document()->content.analysis);
  draw_f0_scale(view_, stamped_text_, window());
}

void Application::rebuild_view_caches() { view_.cache.rebuild(view_source()); }

ViewSource Application::view_source() const {
  return {document()->recording, document()->content.analysis};
}

void Application::on_paint(platform::Raster& client, const platform::Rect& area) {
  composer_.compose(client, *ports_.text,
                    {document() ? &view_ : nullptr, playing_, cursor_x_, &status_, &geometry_},
                    area);
}

void Application::show_f0_limits(std::string_view min_text, std::string_view max_text) {
  window().set_control_text(IDC_MIN_F0, min_text);
  window().set_control_text(IDC_MAX_F0, max_text);
}

std::string Application::control_text_bytes(int id) const {
  return std::string(edit_box_prefix(window().control_text(id)));
}

}  // namespace tavlenor::ui
