#pragma once
// The recovery file: while the document has unsaved changes, its content is written every 30 s
// to the user's state folder, so that a crash, a kill or a power cut loses at most the last half
// minute of work. A run that ends cleanly removes its file; the next start offers the file of a
// run that did not.
//
// Each run has its own files, named after the run: recovery-RUN.tvl (the content, the bytes 保存
// would write), recovery-RUN.txt (the project and recording it belongs to) and recovery-RUN.lock,
// locked while the run lives. Another instance running at the same time therefore never offers or
// deletes a live run's file: the lock tells it the run is still there.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "platform/clock.h"
#include "platform/state_folder.h"

namespace tavlenor::ui {

inline constexpr uint32_t kAutosaveIntervalMs = 30'000;

// When the content is written: once it has been modified for 30 s, then at most every 30 s while
// it stays modified, never while a drag runs (the write waits for the release).
class AutosaveSchedule {
 public:
  // Whether to write now, given the state at `now_ms` (the clock's milliseconds).
  bool due(uint32_t now_ms, bool modified, bool dragging);
  // The content was written (or found unchanged) at `now_ms`.
  void written(uint32_t now_ms);
  // How long after `now_ms` a write is due, while modified content waits for one; nothing while
  // none waits.
  std::optional<uint32_t> wait_ms(uint32_t now_ms) const;

 private:
  bool waiting_ = false;  // modified since `since_`
  uint32_t since_ = 0;
};

// What a recovery file says about the work in it.
struct RecoveryNote {
  std::string project_path;  // the project 保存 writes to, absolute; empty when there was none yet
  std::string wave_path;     // the recording, absolute
};

// The note as the .txt file holds it, and read back; nothing when the text is not a note.
std::string note_text(const RecoveryNote& note);
std::optional<RecoveryNote> parse_note(std::string_view text);

// A recovery file a run left behind when it ended without cleaning up.
struct LeftRecovery {
  std::string run;
  std::string content_path;
  std::string note_path;
  RecoveryNote note;  // empty when the note is missing or unreadable
  std::filesystem::file_time_type written;
};

// The offer of a left file's work, naming its project (or recording) and when it was written.
std::string recovery_question(const LeftRecovery& left);

// What the window says, once, when unsaved work cannot be kept for recovery: the folder cannot be
// used, or the recovery file cannot be written (`reason`: the system's words).
std::string recovery_folder_unusable(const std::string& folder);
std::string recovery_file_unwritable(const std::string& path, const std::string& reason);

class RecoveryKeeper {
 public:
  // Keeps the files in `folder`, which must exist; `run` names this run's files (by default the
  // process number and the start time). `clock` times the autosave.
  RecoveryKeeper(std::string folder, const platform::Clock& clock, std::string run = {});
  // Removes this run's files, except the content and note after keep_for_next_start().
  ~RecoveryKeeper();
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  // On every tick of the shell: writes the content when the schedule says so and it changed
  // since the last write; removes the file once the document is no longer modified.
  void tick(const VoiceDocument* document, std::string_view project_path, bool modified,
            bool dragging);
  // How long until tick() writes the content (milliseconds): nothing while there is nothing to
  // write, so that the shell's tick may rest.
  std::optional<uint32_t> next_write_in() const { return schedule_.wait_ms(clock_.milliseconds()); }
  // Writes the content now; false when it could not be written.
  bool write(const VoiceDocument& document, std::string_view project_path);
  // The work was saved or given up: this run's file goes.
  void remove_own();
  // The run ends without the user having chosen so (a signal): what was written stays to be
  // offered at the next start.
  void keep_for_next_start() { keep_ = true; }

  // The files of runs that have ended, the newest first. Each stays locked by this run (so that
  // no other start offers it at the same time) until it is removed, set aside or released.
  std::vector<LeftRecovery> claim_left_recoveries();
  // Discarded: the files go.
  void remove(const LeftRecovery& left);
  // Unreadable: renamed out of the way, so it is not offered again (the content keeps its bytes
  // for whoever wants to look); the new path of the content, or empty when even the rename
  // failed and it was only released.
  std::string set_aside(const LeftRecovery& left);
  // Kept for a later start.
  void release(const LeftRecovery& left);

  const std::string& own_content_path() const { return content_path_; }
  bool has_own_file() const { return own_written_; }

  // Why unsaved work cannot be kept for recovery (the folder cannot be used, or a write of the
  // recovery file failed), for the window to say once: the text the first time there is such a
  // problem, nothing before and ever after.
  std::optional<std::string> take_problem();

 private:
  std::string path_of(std::string_view run, std::string_view suffix) const;
  void report_failure(int error_number);
  void note_problem(std::string text);

  std::string folder_;
  const platform::Clock& clock_;
  std::string run_;
  std::string content_path_;
  std::string note_path_;
  platform::FileLock lock_;
  std::map<std::string, platform::FileLock> claimed_;  // by run
  AutosaveSchedule schedule_;
  std::vector<uint8_t> last_bytes_;
  std::string last_note_;
  bool own_written_ = false;
  bool keep_ = false;
  bool failure_reported_ = false;
  std::string problem_;
  bool problem_told_ = false;
};

}  // namespace tavlenor::ui
