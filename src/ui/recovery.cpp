#include "ui/recovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "io/output_file.h"
#include "io/project.h"
#include "io/wave_location.h"
#include "platform/files.h"

namespace tavlenor::ui {

namespace fs = std::filesystem;

bool AutosaveSchedule::due(uint32_t now_ms, bool modified, bool dragging) {
  if (!modified) {
    waiting_ = false;
    return false;
  }
  if (!waiting_) {
    waiting_ = true;
    since_ = now_ms;
  }
  // Unsigned difference: right across the clock's wrap.
  return !dragging && now_ms - since_ >= kAutosaveIntervalMs;
}

void AutosaveSchedule::written(uint32_t now_ms) { since_ = now_ms; }

std::optional<uint32_t> AutosaveSchedule::wait_ms(uint32_t now_ms) const {
  if (!waiting_) return std::nullopt;
  const uint32_t waited = now_ms - since_;
  return waited >= kAutosaveIntervalMs ? 0 : kAutosaveIntervalMs - waited;
}

namespace {

constexpr std::string_view kNoteHeading = "tavlenor recovery 1\n";
constexpr std::string_view kPrefix = "recovery-";
constexpr std::string_view kContentSuffix = ".tvl";
constexpr std::string_view kNoteSuffix = ".txt";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kSetAsideSuffix = ".damaged";

// "KEY LENGTH\nBYTES\n": a path may hold any byte but the terminator.
void put_field(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += ' ';
  out += std::to_string(value.size());
  out += '\n';
  out += value;
  out += '\n';
}

std::optional<std::string> take_field(std::string_view& text, std::string_view key) {
  if (text.substr(0, key.size()) != key || text.size() <= key.size() || text[key.size()] != ' ') {
    return std::nullopt;
  }
  text.remove_prefix(key.size() + 1);
  const size_t end_of_length = text.find('\n');
  if (end_of_length == std::string_view::npos || end_of_length == 0 || end_of_length > 4) {
    return std::nullopt;
  }
  size_t length = 0;
  for (char c : text.substr(0, end_of_length)) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + static_cast<size_t>(c - '0');
  }
  text.remove_prefix(end_of_length + 1);
  if (text.size() < length + 1 || text[length] != '\n') return std::nullopt;
  std::string value(text.substr(0, length));
  text.remove_prefix(length + 1);
  return value;
}

std::string default_run() {
  return std::to_string(platform::process_id()) + "-" +
         std::to_string(static_cast<long long>(std::time(nullptr)));
}

// The run a file of the folder belongs to, when its name is recovery-RUN`suffix`.
std::optional<std::string> run_of(const std::string& name, std::string_view suffix) {
  if (name.size() <= kPrefix.size() + suffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(suffix)) {
    return std::nullopt;
  }
  return name.substr(kPrefix.size(), name.size() - kPrefix.size() - suffix.size());
}

// The run a temporary file of the safe writer belongs to (.recovery-RUN.tvl.tmp..., left by a
// kill in the middle of a write).
std::optional<std::string> run_of_temporary(const std::string& name) {
  if (!name.starts_with(".") || name.compare(1, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  const size_t start = 1 + kPrefix.size();
  const size_t dot = name.find('.', start);
  if (dot == std::string::npos || dot == start) return std::nullopt;
  return name.substr(start, dot - start);
}

std::string read_small_file(const std::string& path) {
  std::string text;
  // Never waited on: a pipe in the note's place reads as no note.
  if (std::FILE* file = platform::open_regular_file(path.c_str())) {
    char buffer[1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < 4096) {
      text.append(buffer, n);
    }
    std::fclose(file);
  }
  return text;
}

bool write_whole(const std::string& path, const void* bytes, size_t count, int& error) {
  OutputFile file;
  if (file.open(path.c_str())) {
    file.write(bytes, count);
    if (file.commit()) return true;
  }
  error = file.error();
  return false;
}

// Absolute, so that a restore from another working folder saves to the same project.
std::string absolute_or_empty(const std::string& path) {
  if (path.empty()) return path;
  return absolute_path(path).value_or(path);
}

void remove_quietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

std::string note_text(const RecoveryNote& note) {
  std::string text(kNoteHeading);
  put_field(text, "project", note.project_path);
  put_field(text, "recording", note.wave_path);
  return text;
}

std::optional<RecoveryNote> parse_note(std::string_view text) {
  if (!text.starts_with(kNoteHeading)) return std::nullopt;
  text.remove_prefix(kNoteHeading.size());
  RecoveryNote note;
  std::optional<std::string> project = take_field(text, "project");
  std::optional<std::string> wave = project ? take_field(text, "recording") : std::nullopt;
  if (!wave || !text.empty()) return std::nullopt;
  note.project_path = std::move(*project);
  note.wave_path = std::move(*wave);
  return note;
}

RecoveryKeeper::RecoveryKeeper(std::string folder, const platform::Clock& clock, std::string run)
    : folder_(std::move(folder)), clock_(clock), run_(run.empty() ? default_run() : run) {
  content_path_ = path_of(run_, kContentSuffix);
  note_path_ = path_of(run_, kNoteSuffix);
  // Without the lock another start would take this run's file for a left one; nothing is
  // written then.
  if (!lock_.try_lock(path_of(run_, kLockSuffix))) {
    std::fprintf(stderr, "tavlenor: no recovery file can be kept in %s\n", folder_.c_str());
    note_problem(recovery_folder_unusable(folder_));
  }
}

RecoveryKeeper::~RecoveryKeeper() {
  if (!keep_) remove_own();
  claimed_.clear();
  if (lock_.held()) {
    // Removed first, then unlocked: whoever opens the name now makes a new, unlocked file, which
    // is right, since this run is ending.
    remove_quietly(path_of(run_, kLockSuffix));
    lock_.release();
  }
}

std::string RecoveryKeeper::path_of(std::string_view run, std::string_view suffix) const {
  std::string name(kPrefix);
  name += run;
  name += suffix;
  return (fs::path(folder_) / name).string();
}

void RecoveryKeeper::tick(const VoiceDocument* document, std::string_view project_path,
                          bool modified, bool dragging) {
  if (!document || !modified) {
    // Saved, undone back to the saved state, or closed: the file would only offer stale work.
    if (own_written_) remove_own();
    schedule_.due(clock_.milliseconds(), false, dragging);
    return;
  }
  const uint32_t now = clock_.milliseconds();
  if (!schedule_.due(now, modified, dragging)) return;
  write(*document, project_path);
  // A failed write is tried again after the next interval, not on every tick.
  schedule_.written(now);
}

bool RecoveryKeeper::write(const VoiceDocument& document, std::string_view project_path) {
  if (!lock_.held()) return false;
  const ProjectImage image = project_image(document);
  if (!image.result) return false;
  RecoveryNote note;
  note.project_path = absolute_or_empty(std::string(project_path));
  note.wave_path = absolute_or_empty(document.content.wave_path);
  const std::string text = note_text(note);
  if (own_written_ && image.bytes == last_bytes_ && text == last_note_) return true;
  int error = 0;
  // The note first: a content whose note is older still names the right project, since a
  // change of project path (another save-as) goes through a save, which removes both.
  if (!write_whole(note_path_, text.data(), text.size(), error) ||
      !write_whole(content_path_, image.bytes.data(), image.bytes.size(), error)) {
    report_failure(error);
    return false;
  }
  last_bytes_ = image.bytes;
  last_note_ = text;
  own_written_ = true;
  return true;
}

void RecoveryKeeper::report_failure(int error_number) {
  if (failure_reported_) return;
  failure_reported_ = true;
  std::fprintf(stderr, "tavlenor: the recovery file %s cannot be written: %s\n",
               content_path_.c_str(), std::strerror(error_number));
  note_problem(recovery_file_unwritable(content_path_, std::strerror(error_number)));
}

void RecoveryKeeper::note_problem(std::string text) {
  if (problem_.empty()) problem_ = std::move(text);
}

std::optional<std::string> RecoveryKeeper::take_problem() {
  if (problem_.empty() || problem_told_) return std::nullopt;
  problem_told_ = true;
  return problem_;
}

void RecoveryKeeper::remove_own() {
  remove_quietly(content_path_);
  remove_quietly(note_path_);
  own_written_ = false;
  last_bytes_.clear();
  last_note_.clear();
}

std::vector<LeftRecovery> RecoveryKeeper::claim_left_recoveries() {
  std::vector<LeftRecovery> left;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    const std::optional<std::string> content_run = run_of(name, kContentSuffix);
    const std::optional<std::string> lock_run = run_of(name, kLockSuffix);
    const std::optional<std::string> temporary_run = run_of_temporary(name);
    const std::string& run = content_run     ? *content_run
                             : lock_run      ? *lock_run
                             : temporary_run ? *temporary_run
                                             : run_;
    if (run == run_ || claimed_.contains(run)) continue;
    platform::FileLock lock;
    if (!lock.try_lock(path_of(run, kLockSuffix))) continue;   // that run is alive
    if (temporary_run) remove_quietly(entry.path().string());  // an ended run's unfinished write
    if (!content_run) {
      // The lock of a run that ended without a recovery file (killed while nothing was
      // modified, or in the middle of its first write): nothing to offer, nobody else needs it.
      if (!fs::exists(path_of(run, kContentSuffix), error)) {
        remove_quietly(path_of(run, kLockSuffix));
      }
      continue;
    }
    LeftRecovery found;
    found.run = run;
    found.content_path = path_of(run, kContentSuffix);
    found.note_path = path_of(run, kNoteSuffix);
    found.note = parse_note(read_small_file(found.note_path)).value_or(RecoveryNote{});
    found.written = fs::last_write_time(found.content_path, error);
    claimed_.emplace(run, std::move(lock));
    left.push_back(std::move(found));
  }
  std::sort(left.begin(), left.end(),
            [](const LeftRecovery& a, const LeftRecovery& b) { return a.written > b.written; });
  return left;
}

void RecoveryKeeper::remove(const LeftRecovery& left) {
  remove_quietly(left.content_path);
  remove_quietly(left.note_path);
  remove_quietly(path_of(left.run, kLockSuffix));
  claimed_.erase(left.run);
}

std::string RecoveryKeeper::set_aside(const LeftRecovery& left) {
  const std::string aside = left.content_path + std::string(kSetAsideSuffix);
  std::error_code error;
  fs::rename(left.content_path, aside, error);
  if (error) {
    release(left);  // kept where it is; never destroyed without the user's word
    return {};
  }
  fs::rename(left.note_path, left.note_path + std::string(kSetAsideSuffix), error);
  remove_quietly(path_of(left.run, kLockSuffix));
  claimed_.erase(left.run);
  return aside;
}

void RecoveryKeeper::release(const LeftRecovery& left) { claimed_.erase(left.run); }

}  // namespace tavlenor::ui
