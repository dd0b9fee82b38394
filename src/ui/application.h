#pragma once
// The shell: the one Application of the program. Its edit session holds at most one document with
// its undo history; beside it the shell keeps the views, the player, the selection and the
// window's other state. It turns the window's commands (the rows of ui/command_table.h), mouse,
// scroll and tick events into operations on the session and drawing, and shows what they tell.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/playback.h"
#include "core/document.h"
#include "core/result.h"
#include "edit/session.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/sound.h"
#include "platform/text_painter.h"
#include "platform/window.h"
#include "ui/command_table.h"
#include "ui/commands.h"
#include "ui/composition.h"
#include "ui/dialog_folders.h"
#include "ui/export_settings.h"
#include "ui/listening_settings.h"
#include "ui/recent_files.h"
#include "ui/status_line.h"
#include "ui/text_stamps.h"
#include "ui/view_state.h"

namespace tavlenor::ui {

class RecoveryKeeper;
struct LeftRecovery;

struct ShellPorts {
  platform::Window* window = nullptr;
  platform::Dialogs* dialogs = nullptr;
  platform::ProgressReporter* progress = nullptr;  // null: the analysis shows no progress
  platform::SoundSystem* sound = nullptr;
  platform::Clock* clock = nullptr;
  platform::TextPainter* text = nullptr;
  // Where the recent files and the dialogs' folders are kept across runs; empty: only for the
  // session.
  std::string config_folder;
  // Null: no recovery file is kept (tests, screenshots).
  RecoveryKeeper* recovery = nullptr;
};

// Paths are kept in 256-byte fields (the project file stores the WAVE path that way).
inline constexpr size_t kMaxPathBytes = 255;

// What the title adds about the analysed channel of a recording of several channels: that the
// default one was silent or held no voice and which one was analysed instead, that a mix cancels
// out, that the analysis has no voiced frame; empty when there is nothing to say.
std::string channel_note(const VoiceDocument& document);

class Application final : public platform::WindowEvents, public DocumentListener {
 public:
  // Every port must outlive the Application.
  explicit Application(const ShellPorts& ports);
  // Stops playback, then closes the document.
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The creation of the main window: grays the document menu items, loads the project named by
  // `command_line` (possibly in double quotes) if there is one, then starts the tick.
  void start(std::string_view command_line);

  // Once the window shows: offers, one by one, the unsaved work of runs that ended without
  // cleaning up (restore / discard / keep for later), until one is restored.
  void offer_recovery();
  // The program is being ended by a signal: unsaved work goes to the recovery file, which stays
  // for the next start; the caller then quits without asking.
  void end_by_signal();

  // The selection start..end (seconds; equal: none) as a drag in a curve panel leaves it; the
  // next tick draws it.
  void select(float start, float end);
  // Selects syllable entry `index` (-1: none) as a press on it does, and draws it.
  void select_syllable(int32_t index);
  // Scrolls the views to `scroll_pos` as the scroll bar's thumb would, kept on the recording; the
  // next tick draws them.
  void scroll_to(int32_t scroll_pos);

  // What the window shows.
  const VoiceDocument* document() const { return session_.document(); }
  const ViewState& view() const { return view_; }
  struct Selection {
    float start = 0;
    float end = 0;  // may lie before start while a drag runs
  };
  Selection selection() const { return {sel_start_, sel_end_}; }
  int32_t selected_syllable() const { return selected_syllable_; }
  bool playing() const { return playing_; }
  // The play cursor's client x while playing.
  int32_t cursor_x() const { return cursor_x_; }
  // The sound device and the stream of the open document; null without one.
  const Player* player() const { return player_.get(); }
  // First the command line's path, then the project file that Save writes to; empty: none.
  const std::string& project_path() const { return project_path_; }
  // Whether the mouse is dragging the selection, a syllable's edge, a whole syllable or a note bar.
  bool dragging() const {
    return dragging_selection_ || dragging_syl_start_ || dragging_syl_end_ || moving_syllable_ ||
           note_drag_.syllable >= 0;
  }
  // The syllable whose lyric is being typed in place (-1: none).
  int32_t editing_syllable() const { return editing_syllable_; }
  // The keys the exporters give the syllables now, indexed like the table (as the F0 panel draws
  // them).
  const std::vector<SyllableKey>& syllable_keys();
  // Whether the document's content differs from what was last loaded or saved.
  bool modified() const;
  bool can_undo() const { return session_.can_undo(); }
  bool can_redo() const { return session_.can_redo(); }
  // The views' time axis now.
  TimeAxis time_axis() const;
  // The frame under client x, on the document's frame clock.
  int32_t frame_under(int x) const;
  // Whether the views show what they are to show: the next tick need not draw them.
  bool views_current() const { return rendered_scroll_ == view_.cache.scroll_pos(); }
  // The recent files, newest first, as the 文件 menu shows them.
  const RecentFiles& recent_files() const { return recent_; }
  // The status line's fields as they are shown.
  const StatusLine& status() const { return status_; }

  // platform::WindowEvents
  void on_command(int id) override;
  void on_mouse_move(int x, int y) override;
  void on_button_down() override;
  void on_button_up() override;
  void on_double_click() override;
  void on_edit_in_place_done(bool accepted, const std::string& text) override;
  void on_hscroll(platform::ScrollRequest request, int position) override;
  void on_tick() override;
  void on_paint(platform::Raster& client, const platform::Rect& area) override;
  bool on_close_request() override;
  void on_drop_files(const std::vector<std::string>& paths) override;
  void on_wheel(int notches, bool ctrl) override;
  void on_resize(int width, int height, int scale) override;

  // DocumentListener
  void show_f0_limits(std::string_view min_text, std::string_view max_text) override;

 private:
  // The command table's rows run the shell's work through these.
  friend const std::vector<Command>& commands();

  // Commands (commands.cpp).
  void exit();
  void open_project();
  void open_wave_file();
  // Open a file the user named (by a dialog, a drop, the recent list or the command line) without
  // asking about unsaved changes first; the caller has. True when it is the document now; on
  // failure or cancel (reported) the document that was open stays as it was.
  bool open_project_at(const std::string& path);
  // `chosen` may be another audio format; it is offered for conversion as 打开WAVE does. A
  // declined or failed conversion, or a failed or cancelled open, leaves the document as it was.
  bool open_wave_at(const std::string& chosen);
  // Loads a project in place of the open document; on failure nothing changes (without a
  // document project_path keeps the path, as after a failed command line).
  bool load_project_file(const std::string& path);
  // load_project, and when the project's recording is missing, the question whether to look for
  // it and the file dialog to do so.
  Result load_project_finding_wave(VoiceDocument& d, const char* path, const char* home_path);
  // Shows the messages of `result`; whether it is done.
  bool report(const Result& result);
  // Menu items IDM_RECENT_FIRST..IDM_RECENT_LAST.
  void open_recent(int id);
  // A successful open or save names a file to list first.
  void remember_recent(RecentKind kind, const std::string& path);
  void reload_recent_files();
  void show_recent_files();
  // A file dialog for `use` that starts in the folder last used for its kind (or on
  // `initial_path` when given) and remembers the folder of the file chosen.
  std::optional<std::string> ask_file(FileDialogUse use, const std::string& initial_path = {});
  std::optional<std::string> ask_file(FileDialogUse use, platform::FileDialogSpec spec);
  // The WAVE file to open for the chosen file: itself, or (for another audio format, with the
  // user's consent) a converted copy; nothing when there is none to open.
  std::optional<std::string> wave_to_open(const std::string& chosen);
  // Both true when the project was written.
  bool save();
  bool save_as();
  // The content now is what a file holds: nothing to ask about, nothing to undo.
  void start_history();
  // Runs the operation of `command` through the edit session, with what it needs asked for and
  // gathered first, then draws what changed and shows what it tells.
  void apply_operation(const Command& command);
  // Runs `operation` on `target` through the edit session, then draws what changed and shows what
  // it tells. True when it was done (not refused).
  bool apply_to(const Operation& operation, Target& target);
  // 分割音节: the syllable around the pointer split there (from the menu, where the pointer is not
  // on the views: around the selection's start).
  void split_here();
  // Opens the edit box of syllable `index`'s lyric over its box in the lane (scrolling it into
  // view first).
  void begin_lyric_edit(int32_t index);
  // A press in the F0 panel on a note bar starts dragging it to another key; false elsewhere.
  bool press_note_bar();
  // The note bar drawn under client point x, y, or null.
  const NoteBar* note_bar_at(int x, int y) const;
  void drag_note_bar();
  // A press on a syllable's box in the lane (not on its edges) may start moving it whole.
  void drag_syllable();
  // What the window asks for and holds for `operation`: the selection, the syllable, the boxes.
  std::optional<Target> gather_target(const Operation& operation);
  // After an operation or an undo changed the content: what `refresh` names is drawn anew.
  void show_changed_content(Refresh refresh);
  void undo_or_redo(bool redo);
  // The arrow keys, Page Up/Down, Home and End: the time axis as the scroll bar moves it.
  void scroll_by_key(int id);
  // The title's modified mark and the undo/redo menu items, after anything that may change them.
  void show_edit_state();
  void export_file(int id);
  // 乐谱设置…: asks for the score's grid and time signature and keeps them.
  void ask_score_settings();
  // 输出SMF时写入歌词, 输出VSQ/SMF/UST时对齐网格: turns that export setting on or off and keeps it.
  void toggle_export_setting(bool ExportSettings::*setting);
  // Their menu items' check marks as the settings are.
  void show_export_toggles();
  // Listening: looping the selection on and off, the tone with the voice or alone, its share.
  void toggle_loop();
  void toggle_tone_with_voice();
  void ask_tone_share();
  void show_listening_toggles();
  // The language of the next start (帮助's language items), kept in the config folder.
  void choose_language(int id);
  void show_language_items();
  void zoom_in();
  void zoom_out();
  // One zoom step in or out, with the buttons' enable states; false when the zoom was at its end
  // already. The caller places the view.
  bool step_zoom(bool in);
  void play(int id);
  void stop();
  // A press in the syllable lane away from the selected syllable's edges.
  void select_syllable_under(int x);
  void show_about();
  // After a successful Open or Open WAVE.
  void enter_loaded_state();
  // After a failed Open or Open WAVE while no document was open.
  void reset_to_no_document();
  std::optional<std::string> ask_path(const platform::FileDialogSpec& spec);
  // The recovery file: kept current on every tick, dropped once the work is saved or given up.
  void keep_recovery_current();
  // Arms the tick for what waits for it: at its pace while something plays, moves or waits to be
  // drawn, when the recovery file is due while there is unsaved work, otherwise not at all.
  void arm_tick();
  // modified(), worked out again only when the content may have changed since the last tick.
  bool modified_for_tick();
  void forget_recovery();
  // False when the work was not restored (the user kept the document open, or the file could
  // not be loaded; the file is then kept or set aside).
  bool restore_recovery(const LeftRecovery& left);
  bool path_fits(const std::string& path);
  // Asks about unsaved changes before they would be lost: true when the work may go on (nothing
  // was modified, the user saved successfully, or chose not to save), false to stay.
  bool may_discard_changes();

  using LoadOperation = std::function<Result(VoiceDocument&)>;
  // Makes a fresh document and runs one load operation on it; done, it replaces the open one. On
  // any failure (its message shown) or cancel the new one is thrown away, the open one stays and
  // the result is false.
  bool create_document(const LoadOperation& load);
  // The controls and the menu items that need a document.
  void enable_document_ui(bool enabled);
  void enable_document_menu(bool enabled);
  bool build_document(const LoadOperation& load);
  void stop_playing();
  void move_play_cursor();
  void invalidate_cursor();
  void invalidate_cursor_at(int32_t x);
  // Moves the play cursor to client x `x`, repainting its columns only when it moves.
  void place_cursor(int32_t x);
  void update_scroll_bar();
  void centre_on_selection(float a, float b);
  void render();
  // The status line's readout for the pointer, the selection and the syllables as they are now.
  void show_readout();
  void mark_views_stale();
  // The F0 display range and its scale anew, after the F0 track changed.
  void refresh_f0_axis();
  void rebuild_view_caches();
  // What the view cache is built from: the open document's recording and analysis.
  ViewSource view_source() const;
  void show_title(std::string_view path);
  std::string title_text() const;
  // A control's text as a 20-byte buffer would hold it.
  std::string control_text_bytes(int id) const;

  platform::Window& window() const { return *ports_.window; }
  platform::Dialogs& dialogs() const { return *ports_.dialogs; }

  ShellPorts ports_;
  // The document, its undo history and the content last saved.
  EditSession session_;
  // Beside the document, made and dropped with it: the sound device and the stream.
  std::unique_ptr<Player> player_;
  // The client area's size and scale, as the window last reported them.
  WindowGeometry geometry_ = kSmallestGeometry;
  // The views of the document; meaningful while there is one.
  ViewState view_;
  ClientComposer composer_;
  // The label font through a cache of drawn texts, for the views redrawn at every scroll.
  StampedText stamped_text_{ports_.text};
  // What the pointer is over and what the last operation did (ui/status_line.h).
  StatusLine status_{*ports_.window, ports_.text};

  int32_t mouse_x_ = 0;
  int32_t mouse_y_ = 0;
  int32_t selected_syllable_ = -1;  // the table entry drawn in red, -1 for none
  bool playing_ = false;
  int32_t rendered_scroll_ = 0;
  float sel_start_ = 0;
  float sel_end_ = 0;  // may lie before sel_start_ while a drag runs
  bool dragging_selection_ = false;
  int32_t drag_render_x_ = 0;
  int32_t cursor_x_ = 0;
  // Whether the window was asked to show the cursor at cursor_x_ since playback started.
  bool cursor_shown_ = false;
  bool dragging_syl_start_ = false;
  bool dragging_syl_end_ = false;
  // A press on a syllable's box: it moves whole once the mouse has moved a few pixels.
  struct SyllablePress {
    int32_t syllable = -1;
    int32_t x = 0;
    int32_t frame = 0;               // the frame under the press
    int32_t start_frame = 0;         // the syllable's start at the press
    bool selection_follows = false;  // the selection was the syllable's span
  };
  SyllablePress syllable_press_;
  static constexpr int kSyllableDragPixels = 3;
  bool moving_syllable_ = false;
  // A note bar being dragged to another key.
  struct NoteDrag {
    int32_t syllable = -1;
    int32_t from_key = 0;
    int32_t key = 0;
    int32_t press_y = 0;
  };
  NoteDrag note_drag_;
  // The time Ctrl+wheel keeps under the pointer, and the view it left (a turn that finds the
  // pointer and the view as they were keeps the same time).
  struct ZoomAnchor {
    int32_t x = -1;
    int32_t scroll_pos = 0;
    int32_t zoom = -1;
    float seconds = 0;
  };
  ZoomAnchor zoom_anchor_;
  int32_t editing_syllable_ = -1;
  std::string project_path_;
  // A drag ended before the tick drew its last mouse position.
  bool drag_ended_ = false;
  bool loading_ = false;
  // The path the title names; empty for none.
  std::string title_path_;
  std::string shown_title_;
  // 退出 asked already; the window's close needs no second question.
  bool exit_confirmed_ = false;
  // What was last typed into 填入歌词…'s box in this session, offered again the next time.
  std::string typed_lyrics_;
  // The voice's range the last 自动 found in the open document (voiced 0: none yet), so that
  // typed limits that would hide part of it are warned about.
  const VoiceDocument* surveyed_document_ = nullptr;
  float surveyed_low_ = 0;
  float surveyed_high_ = 0;
  RecentFiles recent_;
  DialogFolders folders_;
  // The exports' settings that are not the project's (the score's grid and time signature, the
  // SMF's lyrics), kept in the config folder.
  ExportSettings export_settings_;
  // How the second 播放 plays, kept in the config folder; whether the selection loops, for the run.
  ListeningSettings listening_;
  // The config folder's language setting as read at the start or last chosen ("": the system's).
  std::string language_setting_;
  bool loop_ = false;
  // A signal is ending the program: no more questions.
  bool ending_ = false;

  // The content changes only in answer to the user (a command, a mouse button, a drop, the wheel,
  // a restore), so the tick compares the whole content with the saved one again only after such
  // an event, or while one is still being handled (an analysis lets the tick run). Mouse moves and
  // scrolling, the frequent events, change no content the autosave would write.
  class UserEvent {
   public:
    explicit UserEvent(Application& shell) : shell_(shell) { ++shell_.user_events_running_; }
    ~UserEvent() {
      --shell_.user_events_running_;
      shell_.content_may_have_changed_ = true;
      shell_.arm_tick();
    }
    UserEvent(const UserEvent&) = delete;
    UserEvent& operator=(const UserEvent&) = delete;

   private:
    Application& shell_;
  };
  int user_events_running_ = 0;
  bool content_may_have_changed_ = true;
  bool modified_at_tick_ = false;
};

}  // namespace tavlenor::ui
