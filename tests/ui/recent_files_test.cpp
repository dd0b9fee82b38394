// The recent-files list and the dialogs' folders as values and as files: order, repeats, the cap
// of eight, round trips, and files that were damaged or written by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/config_folder.h"
#include "support/temp_dir.h"
#include "ui/dialog_folders.h"
#include "ui/recent_files.h"

namespace tavlenor::testing {
namespace {

using namespace std::string_literals;
using ui::DialogFolders;
using ui::FileDialogUse;
using ui::RecentFile;
using ui::RecentFiles;
using ui::RecentKind;

std::vector<std::string> paths_of(const RecentFiles& files) {
  std::vector<std::string> paths;
  for (const RecentFile& f : files.entries()) paths.push_back(f.path);
  return paths;
}

TEST(RecentFiles, NewestFirstEachPathOnceAtMostEight) {
  RecentFiles files;
  EXPECT_TRUE(files.add(RecentKind::project, "/a.tvl"));
  EXPECT_TRUE(files.add(RecentKind::wave, "/b.wav"));
  EXPECT_TRUE(files.add(RecentKind::project, "/c.tvl"));
  EXPECT_EQ(paths_of(files), (std::vector<std::string>{"/c.tvl", "/b.wav", "/a.tvl"}));
  // Opening a listed file again moves it to the front, with the kind it was opened as.
  files.add(RecentKind::wave, "/a.tvl");
  EXPECT_EQ(paths_of(files), (std::vector<std::string>{"/a.tvl", "/c.tvl", "/b.wav"}));
  EXPECT_EQ(files.entries().front().kind, RecentKind::wave);
  for (int i = 0; i < 10; ++i) files.add(RecentKind::project, "/" + std::to_string(i) + ".tvl");
  ASSERT_EQ(files.entries().size(), RecentFiles::kCapacity);
  EXPECT_EQ(files.entries().front().path, "/9.tvl");
  EXPECT_EQ(files.entries().back().path, "/2.tvl");
  EXPECT_TRUE(files.remove("/5.tvl"));
  EXPECT_FALSE(files.remove("/5.tvl"));
  EXPECT_EQ(files.entries().size(), 7u);
}

TEST(RecentFiles, PathsTheFileCannotHoldAreNotListed) {
  RecentFiles files;
  files.add(RecentKind::project, "/kept.tvl");
  for (const std::string& path :
       {std::string(), std::string(256, 'p'), std::string("/a\nb.tvl"), std::string("/a\rb.tvl"),
        std::string("/tab\t.tvl"), "/nul\0.tvl"s}) {
    EXPECT_FALSE(files.add(RecentKind::project, path)) << path;
  }
  EXPECT_TRUE(files.add(RecentKind::project, "/" + std::string(254, 'p')));
  EXPECT_TRUE(files.add(RecentKind::wave, "/日本語 & space/歌.wav"));
  EXPECT_EQ(files.entries().size(), 3u);
}

TEST(RecentFiles, MenuTextsNumberTheEntriesAndShowAmpersands) {
  EXPECT_EQ(ui::recent_menu_text(0, {RecentKind::project, "/home/u/take.tvl"}),
            "&1 /home/u/take.tvl");
  EXPECT_EQ(ui::recent_menu_text(7, {RecentKind::wave, "/R&B/a&&b.wav"}), "&8 /R&&B/a&&&&b.wav");
}

TEST(RecentFiles, TextRoundTripsAndTheFileIsWrittenIntoAFolderMadeForIt) {
  RecentFiles files;
  files.add(RecentKind::wave, "/rec/take 1.wav");
  files.add(RecentKind::project, "/proj/日本語.tvl");
  EXPECT_EQ(files.text(), "tvl /proj/日本語.tvl\nwav /rec/take 1.wav\n");
  EXPECT_EQ(RecentFiles::parse(files.text()), files);

  TempDir dir;
  const std::string folder = dir.file("config/tavlenor");  // neither level exists yet
  EXPECT_TRUE(ui::load_recent_files(folder).entries().empty());
  ASSERT_TRUE(ui::save_recent_files(folder, files));
  EXPECT_EQ(read_file(folder + "/recent-files"), files.text());
  EXPECT_EQ(ui::load_recent_files(folder), files);
  // No folder keeps nothing.
  EXPECT_FALSE(ui::save_recent_files("", files));
  EXPECT_TRUE(ui::load_recent_files("").entries().empty());
  // A folder that cannot be made (a file stands in its place) is no error the user sees.
  dir.write("plain", "x");
  EXPECT_FALSE(ui::save_recent_files(dir.file("plain/tavlenor"), files));
}

struct DamagedCase {
  const char* name;
  std::string text;
  std::vector<std::string> paths;
};

TEST(RecentFiles, ADamagedFileGivesTheEntriesThatAreWhole) {
  std::string many;
  for (int i = 0; i < 100; ++i) many += "tvl /" + std::to_string(i) + ".tvl\n";
  const DamagedCase cases[] = {
      {"empty", "", {}},
      {"binary", "\x00\xff\xfe\x01tvl\x00/x"s, {}},
      {"unknown marks", "mp3 /a.mp3\nTVL /b.tvl\ntvl/c.tvl\n /d.tvl\ntvl /e.tvl\n", {"/e.tvl"}},
      {"empty and over-long paths",
       "tvl \nwav " + std::string(300, 'x') + "\nwav /ok.wav\n",
       {"/ok.wav"}},
      {"windows line ends, no final break", "tvl /a.tvl\r\nwav /b.wav", {"/a.tvl", "/b.wav"}},
      {"repeats", "tvl /a.tvl\nwav /a.tvl\ntvl /b.tvl\n", {"/a.tvl", "/b.tvl"}},
      {"control characters", "tvl /a\tb.tvl\ntvl /c.tvl\n", {"/c.tvl"}},
      {"more than eight",
       many,
       {"/0.tvl", "/1.tvl", "/2.tvl", "/3.tvl", "/4.tvl", "/5.tvl", "/6.tvl", "/7.tvl"}},
  };
  for (const DamagedCase& c : cases) {
    EXPECT_EQ(paths_of(RecentFiles::parse(c.text)), c.paths) << c.name;
  }
}

TEST(RecentFiles, AnOverLongFileIsReadOnlyAsFarAsTheListCanUse) {
  TempDir dir;
  const std::string folder = dir.file("cfg");
  std::filesystem::create_directory(folder);
  // Eight megabytes of one line: the list reads its start and finds nothing.
  dir.write("cfg/recent-files", "tvl /" + std::string(8 << 20, 'a'));
  EXPECT_TRUE(ui::load_recent_files(folder).entries().empty());
  // A folder where the file should be reads as an empty list too.
  std::filesystem::remove(folder + "/recent-files");
  std::filesystem::create_directory(folder + "/recent-files");
  EXPECT_TRUE(ui::load_recent_files(folder).entries().empty());
}

TEST(DialogFolders, EachKindReopensItsFolderAndAFreshKindTheLastOne) {
  DialogFolders folders;
  EXPECT_EQ(folders.folder_for(FileDialogUse::open_project), "");
  EXPECT_TRUE(folders.remember(FileDialogUse::open_project, "/songs/p/take.tvl"));
  // Not used yet: where the last dialog was.
  EXPECT_EQ(folders.folder_for(FileDialogUse::open_wave), "/songs/p");
  EXPECT_EQ(folders.folder_for(FileDialogUse::export_sequence), "/songs/p");
  EXPECT_TRUE(folders.remember(FileDialogUse::open_wave, "/rec/take.wav"));
  EXPECT_EQ(folders.folder_for(FileDialogUse::open_project), "/songs/p");
  EXPECT_EQ(folders.folder_for(FileDialogUse::save_project), "/songs/p");
  EXPECT_EQ(folders.folder_for(FileDialogUse::save_converted_wave), "/rec");
  EXPECT_EQ(folders.folder_for(FileDialogUse::export_sequence), "/rec");
  EXPECT_TRUE(folders.remember(FileDialogUse::export_sequence, "/out/take.mid"));
  EXPECT_EQ(folders.folder_for(FileDialogUse::export_sequence), "/out");
  EXPECT_TRUE(folders.remember(FileDialogUse::save_project, "/root.tvl"));
  EXPECT_EQ(folders.folder_for(FileDialogUse::open_project), "/");
  // A name without a folder, or one with a line break, changes nothing.
  EXPECT_FALSE(folders.remember(FileDialogUse::open_wave, "take.wav"));
  EXPECT_FALSE(folders.remember(FileDialogUse::open_wave, "/a\nb/take.wav"));
  EXPECT_EQ(folders.folder_for(FileDialogUse::open_wave), "/rec");

  EXPECT_EQ(folders.text(), "projects=/\nrecordings=/rec\nexports=/out\nlast=/\n");
  EXPECT_EQ(DialogFolders::parse(folders.text()), folders);
  TempDir dir;
  ASSERT_TRUE(ui::save_dialog_folders(dir.file("cfg"), folders));
  EXPECT_EQ(ui::load_dialog_folders(dir.file("cfg")), folders);
}

TEST(DialogFolders, ADamagedFileKeepsTheLinesThatAreWhole) {
  const DialogFolders folders = DialogFolders::parse(
      "garbage\nprojects=\nvideos=/v\nrecordings=/r\r\nexports=/e\x01x\n\0last"s);
  EXPECT_EQ(folders.folder_for(FileDialogUse::open_wave), "/r");
  EXPECT_EQ(folders.folder_for(FileDialogUse::open_project), "");
  EXPECT_EQ(folders.folder_for(FileDialogUse::export_sequence), "");
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ConfigFolder, XdgConfigHomeThenHome) {
  {
    ScopedVariable config("XDG_CONFIG_HOME", "/x/conf");
    ScopedVariable home("HOME", "/home/u");
    EXPECT_EQ(platform::user_config_folder(), "/x/conf/tavlenor");
  }
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/conf"}) {
    ScopedVariable config("XDG_CONFIG_HOME", unusable);
    ScopedVariable home("HOME", "/home/u");
    EXPECT_EQ(platform::user_config_folder(), "/home/u/.config/tavlenor");
  }
  ScopedVariable config("XDG_CONFIG_HOME", nullptr);
  ScopedVariable home("HOME", nullptr);
  EXPECT_EQ(platform::user_config_folder(), std::nullopt);
}

}  // namespace
}  // namespace tavlenor::testing
