#pragma once
// The shell: the one Application of the program, owning at most one document with its view state
// and its player, turning the window's commands, mouse, scroll and tick events into document
// operations and drawing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/playback.h"
#include "core/document.h"
#include "core/history.h"
#include "core/result.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/sound.h"
#include "platform/text_painter.h"
#include "platform/window.h"
#include "ui/commands.h"
#include "ui/composition.h"
#include "ui/dialog_folders.h"
#include "ui/recent_files.h"
#include "ui/text_stamps.h"
#include "ui/view_state.h"

namespace tavlenor::ui {

class RecoveryKeeper;
struct LeftRecovery;

// What an automatic step did, for the window to say: the syllables added (自动分割) or filled
// (填入歌词…), those the fill split or merged, and the line that says so.
struct AutoStepReport {
  int added = 0;
  int filled = 0;
  int adjusted = 0;
  std::string line;
};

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
  // Stops playback, then destroys the document.
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  int32_t mouse_x = 0;
  int32_t mouse_y = 0;
  std::unique_ptr<VoiceDocument> document;
  // Beside the document, made and dropped with it: the sound device and the stream.
  std::unique_ptr<Player> player;
  // The views of the document; meaningful while there is one.
  ViewState view;
  int32_t selected_syllable = -1;  // the table entry drawn in red, -1 for none
  bool playing = false;
  int32_t rendered_scroll = 0;
  float sel_start = 0;
  float sel_end = 0;  // may lie before sel_start while a drag runs
  bool dragging_selection = false;
  int32_t drag_render_x = 0;
  int32_t cursor_x = 0;
  // Whether the window was asked to show the cursor at cursor_x since playback started.
  bool cursor_shown_ = false;
  bool dragging_syl_start = false;
  bool dragging_syl_end = false;
  // First the command line's path, then the project file that Save writes to; empty = none.
  std::string project_path;

  // The creation of the main window: grays the document menu items, loads the project named by
  // `command_line` (possibly in double quotes) if there is one, then starts the tick.
  void start(std::string_view command_line);

  // Once the window shows: offers, one by one, the unsaved work of runs that ended without
  // cleaning up (restore / discard / keep for later), until one is restored.
  void offer_recovery();
  // The program is being ended by a signal: unsaved work goes to the recovery file, which stays
  // for the next start; the caller then quits without asking.
  void end_by_signal();

  using LoadOperation = std::function<Result(VoiceDocument&)>;
  // Makes a fresh document and runs one load operation on it; on any failure (its message shown)
  // the document is thrown away and the result is false.
  bool create_document(const LoadOperation& load);
  // Controls 200..217 and the document menu items (106..114, 117..118).
  void enable_document_ui(bool enabled);

  // Whether the document's content differs from what was last loaded or saved.
  bool modified() const;
  // Asks about unsaved changes before they would be lost: true when the work may go on (nothing
  // was modified, the user saved successfully, or chose not to save), false to stay.
  bool may_discard_changes();
  bool can_undo() const { return history_.can_undo(); }
  bool can_redo() const { return history_.can_redo(); }

  void update_scroll_bar();
  void centre_on_selection(float a, float b);

  // The views' time axis now.
  TimeAxis time_axis() const;
  // The frame under client x, on the document's frame clock.
  int32_t frame_under(int x) const;

  // platform::WindowEvents
  void on_command(int id) override;
  void on_mouse_move(int x, int y) override;
  void on_button_down() override;
  void on_button_up() override;
  void on_hscroll(platform::ScrollRequest request, int position) override;
  void on_tick() override;
  void on_paint(platform::Raster& client, const platform::Rect& area) override;
  bool on_close_request() override;
  void on_drop_files(const std::vector<std::string>& paths) override;
  void on_wheel(int notches, bool ctrl) override;

  // The recent files, newest first, as the 文件 menu shows them.
  const RecentFiles& recent_files() const { return recent_; }

  // DocumentListener
  void show_f0_limits(std::string_view min_text, std::string_view max_text) override;

 private:
  // Commands.
  void open_project();
  void open_wave_file();
  // Open a file the user named (by a dialog, a drop, the recent list or the command line) without
  // asking about unsaved changes first; the caller has. True when it is the document now; on
  // failure (reported) there is no document.
  bool open_project_at(const std::string& path);
  // `chosen` may be another audio format; it is offered for conversion as 打开WAVE does. A
  // declined or failed conversion leaves the document as it was.
  bool open_wave_at(const std::string& chosen);
  // Loads a project while there is no document; on failure nothing else changes (project_path
  // keeps the path, as after a failed command line).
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
  // The WAVE file to open for the chosen file: itself, or (for another audio format, with the
  // user's consent) a converted copy; nothing when there is none to open.
  std::optional<std::string> wave_to_open(const std::string& chosen);
  // Both true when the project was written.
  bool save();
  bool save_as();
  // The content now is what a file holds: nothing to ask about, nothing to undo.
  void start_history();
  // Records a step from `before` when the content changed since.
  void note_step(const Content& before);
  void undo_or_redo(bool redo);
  // After the content was replaced (an undo, a new analysis): a selected syllable that is gone
  // is no longer selected, and the F0 axis, the caches and the views are made anew.
  void show_other_content();
  // The arrow keys, Page Up/Down, Home and End: the time axis as the scroll bar moves it.
  void scroll_by_key(int id);
  // The title's modified mark and the undo/redo menu items, after anything that may change them.
  void show_edit_state();
  void export_file(int id);
  void edit_tracks(int id);
  void zoom_in();
  void zoom_out();
  void play(int id);
  void register_lyric();
  // A press in the syllable lane away from the selected syllable's edges.
  void select_syllable_under(int x);
  void recompute_f0();
  // The automatic steps (auto_commands.cpp): 自动, 自动分割 and 填入歌词…. The last two report
  // what they did (empty when they did nothing).
  void analyse_automatically();
  // After a re-run with typed limits: one line when they would hide part of the voice 自动 found.
  void warn_of_hidden_voice();
  AutoStepReport segment_automatically();
  AutoStepReport fill_lyrics();
  // Shows a step's report in the title until the next step, undo, redo or file.
  void show_auto_report(const AutoStepReport& report);
  void show_about();
  // After a successful Open or Open WAVE.
  void enter_loaded_state();
  // After a failed Open or Open WAVE.
  void reset_to_no_document();
  std::optional<std::string> ask_path(const platform::FileDialogSpec& spec);
  // The recovery file: kept current on every tick, dropped once the work is saved or given up.
  void keep_recovery_current();
  // modified(), worked out again only when the content may have changed since the last tick.
  bool modified_for_tick();
  void forget_recovery();
  // False when the work was not restored (the user kept the document open, or the file could
  // not be loaded; the file is then kept or set aside).
  bool restore_recovery(const LeftRecovery& left);
  bool path_fits(const std::string& path);

  void enable_document_menu(bool enabled);
  bool build_document(const LoadOperation& load);
  void destroy_document();
  void stop_playing();
  void move_play_cursor();
  void invalidate_cursor();
  void invalidate_cursor_at(int32_t x);
  // Moves the play cursor to client x `x`, repainting its columns only when it moves.
  void place_cursor(int32_t x);
  void render();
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
  ClientComposer composer_;
  // The label font through a cache of drawn texts, for the views redrawn at every scroll.
  StampedText stamped_text_{ports_.text};
  // A drag ended before the tick drew its last mouse position.
  bool drag_ended_ = false;
  bool loading_ = false;
  // What the content was when it was last loaded or saved.
  Content saved_content_;
  ContentHistory history_;
  // The content when a syllable edge drag began.
  Content drag_before_;
  // The path the title names; empty for none.
  std::string title_path_;
  std::string shown_title_;
  // The last automatic step's report, shown after the path.
  std::string auto_note_;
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
