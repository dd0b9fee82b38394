// The readers of the small files the desktop program keeps for itself, on any bytes: the recent
// files and the dialogs' folders (read from the config folder as the program reads them, cut at
// their limits), and the recovery note with the offer of the work a run left behind (from the
// state folder). Whatever they read gives a valid value, and that value is written and read back
// unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "ui/dialog_folders.h"
#include "ui/recent_files.h"
#include "ui/recovery.h"

using namespace tavlenor;

namespace {

struct Scratch {
  testing::TempDir dir;
  std::string config = make("config");
  std::string state = make("state");
  testing::ManualClock clock;

  std::string make(const char* name) {
    std::filesystem::create_directory(dir.path() / name);
    return dir.file(name);
  }
};

void check_recent_files(const Scratch& s, std::string_view text) {
  s.dir.write("config/" + std::string(ui::kRecentFilesName), std::string(text));
  const ui::RecentFiles files = ui::load_recent_files(s.config);
  const auto& entries = files.entries();
  fuzz::require(entries.size() <= ui::RecentFiles::kCapacity,
                "more recent files than the menu has");
  for (size_t i = 0; i < entries.size(); ++i) {
    fuzz::require(ui::fits_recent_list(entries[i].path), "a recent file the list cannot hold");
    for (size_t j = i + 1; j < entries.size(); ++j) {
      fuzz::require(entries[i].path != entries[j].path, "a recent file listed twice");
    }
  }
  fuzz::require(ui::RecentFiles::parse(files.text()) == files,
                "the recent files change when written and read again");
  fuzz::require(ui::save_recent_files(s.config, files) && ui::load_recent_files(s.config) == files,
                "the recent files change when saved and loaded again");
}

void check_dialog_folders(const Scratch& s, std::string_view text) {
  s.dir.write("config/" + std::string(ui::kDialogFoldersName), std::string(text));
  const ui::DialogFolders folders = ui::load_dialog_folders(s.config);
  fuzz::require(ui::DialogFolders::parse(folders.text()) == folders,
                "the dialogs' folders change when written and read again");
  fuzz::require(
      ui::save_dialog_folders(s.config, folders) && ui::load_dialog_folders(s.config) == folders,
      "the dialogs' folders change when saved and loaded again");
}

void check_recovery_note(Scratch& s, std::string_view text) {
  const std::optional<ui::RecoveryNote> note = ui::parse_note(text);
  if (note) {
    const std::optional<ui::RecoveryNote> again = ui::parse_note(ui::note_text(*note));
    fuzz::require(
        again && again->project_path == note->project_path && again->wave_path == note->wave_path,
        "a recovery note reads otherwise once written");
  }
  // The work of a run that ended, with this note: offered with what the note names, or with an
  // empty note when it is none.
  s.dir.write("state/recovery-left.tvl", "tvl00.01");
  s.dir.write("state/recovery-left.txt", std::string(text));
  ui::RecoveryKeeper keeper(s.state, s.clock, "fuzz");
  const std::vector<ui::LeftRecovery> left = keeper.claim_left_recoveries();
  fuzz::require(left.size() == 1 && left[0].run == "left", "a left run is not offered");
  const ui::RecoveryNote& offered = left[0].note;
  fuzz::require(
      note ? offered.project_path == note->project_path && offered.wave_path == note->wave_path
           : offered.project_path.empty() && offered.wave_path.empty(),
      "the offer names other files than the note");
  fuzz::require(!ui::recovery_question(left[0]).empty(), "an offer without a question");
  keeper.release(left[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_recent_files(scratch, text);
  check_dialog_folders(scratch, text);
  check_recovery_note(scratch, text);
  return 0;
}
