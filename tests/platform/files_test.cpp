// The system's files as the layers above use them, the same on every system: names are UTF-8
// (on Windows converted to the system's UTF-16 names), bytes land as written, and the safe writer
// replaces a file only once everything is written.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/output_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace tavlenor::platform {
namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("tavlenor-files-" + std::to_string(random()));
    fs::create_directory(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return utf8(path_) + "/" + name; }
  // The names in the folder, as UTF-8.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_))
      found.push_back(utf8(entry.path().filename()));
    return found;
  }

 private:
  fs::path path_;
};

std::string contents(const std::string& path) {
  std::ifstream in(native_path(path.c_str()), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool write_all(const std::string& path, const std::string& bytes) {
  OutputFile file;
  if (!file.open(path.c_str())) return false;
  file.write(bytes.data(), bytes.size());
  return file.commit();
}

TEST(Files, NamesAreUtf8AndBytesLandAsWritten) {
  const ScratchFolder folder;
  const std::string name = "かな歌詞 ü.txt";
  const std::string bytes = "line\nnext\r\n\x1A\0end";
  std::FILE* out = open_file(folder.file(name).c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  ASSERT_EQ(std::fclose(out), 0);
  EXPECT_EQ(folder.names(), std::vector<std::string>{name});

  std::FILE* in = open_file(folder.file(name).c_str(), "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(regular_file_size(in), static_cast<int64_t>(bytes.size()));
  ASSERT_TRUE(seek_file(in, 11));
  EXPECT_EQ(std::fgetc(in), 0x1A);
  EXPECT_FALSE(seek_file(in, -1));
  std::fclose(in);
  EXPECT_EQ(contents(folder.file(name)), bytes);
  EXPECT_EQ(open_file(folder.file("none.wav").c_str(), "rb"), nullptr);
  EXPECT_EQ(open_file("\xFF\xFE", "rb"), nullptr);  // not UTF-8: names no file
}

TEST(Files, ReadOnlyFileReadsStretchesFromAnyOffset) {
  const ScratchFolder folder;
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
  ASSERT_TRUE(write_all(folder.file("ß.bin"), bytes));

  ReadOnlyFile file;
  EXPECT_FALSE(file.open(folder.file("none.bin").c_str()));
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.read_some(bytes.data(), 1), -1);
  ASSERT_TRUE(file.open(folder.file("ß.bin").c_str()));
  char chunk[600];
  EXPECT_EQ(file.read_some(chunk, sizeof chunk), 600);
  EXPECT_EQ(std::string(chunk, 600), bytes.substr(0, 600));
  EXPECT_EQ(file.read_some(chunk, sizeof chunk), 400);
  EXPECT_EQ(file.read_some(chunk, sizeof chunk), 0);
  ASSERT_TRUE(file.seek(990));
  EXPECT_EQ(file.read_some(chunk, sizeof chunk), 10);
  EXPECT_EQ(std::string(chunk, 10), bytes.substr(990));
  EXPECT_FALSE(file.seek(-1));
  file.close();
  EXPECT_FALSE(file.is_open());
  EXPECT_FALSE(file.seek(0));
}

#ifndef _WIN32

// A file of `size` bytes, byte i being i * 7 (mod 256).
std::string numbered_bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
  return bytes;
}

TEST(FileMapping, ShowsTheStretchThenZerosAndNothingElseOfTheFile) {
  const ScratchFolder folder;
  const std::string bytes = numbered_bytes(3 * 4096 + 300);
  ASSERT_TRUE(write_all(folder.file("data.bin"), bytes));
  // From an offset inside the first page to one inside the last: the file's bytes after the
  // stretch must not show through the zeros.
  const int64_t offset = 44;
  const int64_t length = 3 * 4096 + 100 - offset;
  const int64_t zeros = 5000;
  FileMapping mapping;
  ASSERT_TRUE(mapping.map(folder.file("data.bin").c_str(), offset, length, zeros));
  const auto* data = static_cast<const char*>(mapping.data());
  EXPECT_EQ(std::string(data, length), bytes.substr(offset, length));
  EXPECT_EQ(std::string(data + length, zeros), std::string(zeros, '\0'));

  // Shorter files, other files and nonsense are refused, leaving nothing mapped.
  EXPECT_FALSE(mapping.map(folder.file("data.bin").c_str(), offset, bytes.size(), 0));
  EXPECT_EQ(mapping.data(), nullptr);
  EXPECT_FALSE(mapping.map(folder.file("none.bin").c_str(), 0, 10, 0));
  EXPECT_FALSE(mapping.map(folder.file("").c_str(), 0, 10, 0));  // the folder itself
  EXPECT_FALSE(mapping.map(folder.file("data.bin").c_str(), -1, 10, 0));
  // A stretch within the first page only: copied, nothing of the file mapped.
  ASSERT_TRUE(mapping.map(folder.file("data.bin").c_str(), 10, 20, 4));
  EXPECT_EQ(std::string(static_cast<const char*>(mapping.data()), 24),
            bytes.substr(10, 20) + std::string(4, '\0'));
}

TEST(FileMapping, AFileCutShortWhileMappedReadsAsZerosPastTheCut) {
  const ScratchFolder folder;
  const std::string bytes = numbered_bytes(16 * 4096);
  ASSERT_TRUE(write_all(folder.file("voice.wav").c_str(), bytes));
  FileMapping mapping;
  ASSERT_TRUE(mapping.map(folder.file("voice.wav").c_str(), 0, bytes.size(), 100));
  const auto* data = static_cast<const volatile char*>(mapping.data());
  // Another program rewrites the file in place, shorter.
  fs::resize_file(fs::u8path(folder.file("voice.wav")), 4096 + 10);
  EXPECT_EQ(data[7 * 4096 + 3], 0);
  EXPECT_EQ(data[15 * 4096], 0);
  EXPECT_EQ(data[4096 + 5], bytes[4096 + 5]);
  EXPECT_EQ(data[100], bytes[100]);
  // A second mapping of the same file sees it as it is now.
  FileMapping again;
  EXPECT_FALSE(again.map(folder.file("voice.wav").c_str(), 0, bytes.size(), 0));
}

TEST(FileMappingDeathTest, ABusErrorElsewhereStillStopsTheProgram) {
  const ScratchFolder folder;
  ASSERT_TRUE(write_all(folder.file("data.bin"), numbered_bytes(3 * 4096)));
  EXPECT_DEATH(
      {
        FileMapping mapping;
        if (mapping.map(folder.file("data.bin").c_str(), 0, 3 * 4096, 0)) std::raise(SIGBUS);
      },
      "");
}

#endif

TEST(Files, CurrentDirectoryIsTheOneRelativeNamesUse) {
  const std::optional<std::string> here = current_directory();
  ASSERT_TRUE(here);
  EXPECT_EQ(fs::path(*here), fs::current_path());
}

TEST(Files, AbsolutePathsStartAtTheCurrentDirectory) {
  const std::string here = *current_directory();
  const std::string joined = here.back() == '/' ? here : here + "/";
#ifdef _WIN32
  EXPECT_EQ(absolute_path("C:\\songs\\a.wav"), "C:\\songs\\a.wav");
  EXPECT_EQ(absolute_path("C:/songs/../a.wav"), "C:\\a.wav");
  EXPECT_EQ(fs::path(*absolute_path("x/./y.wav")), fs::path(here) / "x" / "y.wav");
#else
  EXPECT_EQ(absolute_path("/songs/a.wav"), "/songs/a.wav");
  EXPECT_EQ(absolute_path("x/./y//z.wav"), joined + "x/y/z.wav");
  EXPECT_EQ(absolute_path("../a.wav"), joined + "../a.wav");
#endif
  EXPECT_EQ(absolute_path(""), here);
}

TEST(Files, SameFileIsToldByTheFileNotByItsPath) {
  const ScratchFolder folder;
  ASSERT_TRUE(write_all(folder.file("声.wav"), "voice"));
  ASSERT_TRUE(write_all(folder.file("other.wav"), "voice"));
  fs::create_directory(native_path(folder.file("sub").c_str()));
  const std::string spelled = folder.file("sub/../声.wav");
  EXPECT_TRUE(same_file(folder.file("声.wav").c_str(), spelled.c_str()));
  EXPECT_FALSE(same_file(folder.file("声.wav").c_str(), folder.file("other.wav").c_str()));
  // Not there yet: the same name in the same folder.
  EXPECT_TRUE(same_file(folder.file("new.tvl").c_str(), folder.file("sub/../new.tvl").c_str()));
  EXPECT_FALSE(same_file(folder.file("new.tvl").c_str(), folder.file("sub/new.tvl").c_str()));
  EXPECT_FALSE(same_file(folder.file("new.tvl").c_str(), folder.file("声.wav").c_str()));
  EXPECT_FALSE(same_file(folder.file("none/a").c_str(), folder.file("none/a").c_str()));
#ifndef _WIN32
  ASSERT_EQ(::link(folder.file("声.wav").c_str(), folder.file("hard.wav").c_str()), 0);
  ASSERT_EQ(::symlink(folder.file("声.wav").c_str(), folder.file("soft.wav").c_str()), 0);
  EXPECT_TRUE(same_file(folder.file("hard.wav").c_str(), folder.file("声.wav").c_str()));
  EXPECT_TRUE(same_file(folder.file("soft.wav").c_str(), folder.file("hard.wav").c_str()));
#endif
}

TEST(OutputFile, ReplacesTheTargetOnlyWhenCommitted) {
  const ScratchFolder folder;
  const std::string target = folder.file("曲.vsq");
  ASSERT_TRUE(write_all(target, "old"));
  {
    OutputFile file;
    ASSERT_TRUE(file.open(target.c_str()));
    file.write("new, unfinished", 15);
  }  // dropped without commit
  EXPECT_EQ(contents(target), "old");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"曲.vsq"});  // no temporary file left
  ASSERT_TRUE(write_all(target, "new"));
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"曲.vsq"});
}

TEST(OutputFile, RefusalsCarryTheirErrorNumbers) {
  const ScratchFolder folder;
  fs::create_directory(native_path(folder.file("sub").c_str()));
  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c :
       {Case{folder.file("missing/out.mid"), ENOENT}, Case{folder.file("sub"), EISDIR}}) {
    OutputFile file;
    EXPECT_FALSE(file.open(c.path.c_str())) << c.path;
    EXPECT_EQ(file.error(), c.error) << c.path;
    EXPECT_FALSE(file.commit());
  }
}

TEST(OutputFile, ADeviceIsWrittenInPlace) {
#ifdef _WIN32
  const char* device = "NUL";
#else
  const char* device = "/dev/null";
#endif
  EXPECT_TRUE(write_all(device, "into nothing"));
}

TEST(OutputFile, TemporaryFilesAreToldByTheirNames) {
  struct Case {
    std::string name;
    std::string target;
    std::optional<long> process;
  };
  const std::string long_name(250, 'a');
  const std::vector<Case> cases = {
      {".曲.tvl.tmp123-4", "曲.tvl", 123},
      {"." + long_name.substr(0, 200) + ".tmp9-1", long_name, 9},  // the name is cut to 200 bytes
      {".曲.tvl.tmp123-", "曲.tvl", std::nullopt},
      {".曲.tvl.tmp-4", "曲.tvl", std::nullopt},
      {".曲.tvl.tmp12a-4", "曲.tvl", std::nullopt},
      {".曲.tvl.tmp123-4-5", "曲.tvl", std::nullopt},
      {".曲.tvl.tmp123-4.bak", "曲.tvl", std::nullopt},
      {"曲.tvl.tmp123-4", "曲.tvl", std::nullopt},
      {".别的.tvl.tmp123-4", "曲.tvl", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(temporary_file_process(c.name, c.target), c.process) << c.name;
  }
}

#ifdef _WIN32
// On Windows the read-only attribute binds every user; POSIX permissions do not bind root, so the
// same case is tested there in the project tests, as another user.
TEST(OutputFile, AReadOnlyTargetIsNotReplaced) {
  const ScratchFolder folder;
  const std::string target = folder.file("locked.tvl");
  ASSERT_TRUE(write_all(target, "kept"));
  fs::permissions(native_path(target.c_str()), fs::perms::owner_write, fs::perm_options::remove);
  OutputFile file;
  EXPECT_FALSE(file.open(target.c_str()));
  EXPECT_EQ(file.error(), EACCES);
  EXPECT_EQ(contents(target), "kept");
  fs::permissions(native_path(target.c_str()), fs::perms::owner_write, fs::perm_options::add);
}
#endif

#ifndef _WIN32
// A process number that no running process has: a child's, once it has ended.
long ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void make_older(const std::string& path, int seconds) {
  const timespec now{std::time(nullptr) - seconds, 0};
  const timespec times[2] = {now, now};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(OutputFile, ASaveRemovesWhatKilledSavesLeftAndNothingElse) {
  const ScratchFolder folder;
  const std::string target = folder.file("歌.tvl");
  ASSERT_TRUE(write_all(target, "old"));
  const std::string gone = std::to_string(ended_process());
  struct Case {
    std::string name;
    int age;  // seconds
    bool removed;
    const char* why;
  };
  std::vector<Case> cases = {
      {".歌.tvl.tmp" + gone + "-1", 120, true, "a killed save's"},
      {".歌.tvl.tmp" + gone + "-2", 5, false, "recent: maybe another machine's save in progress"},
      {".歌.tvl.tmp" + std::to_string(::getppid()) + "-1", 120, false, "its process runs"},
      {".歌.tvl.tmp" + std::to_string(::getpid()) + "-77", 120, false, "this process's own"},
      {".别的.tvl.tmp" + gone + "-1", 120, false, "another target's"},
      {".歌.tvl.tmp" + gone + "-x", 120, false, "not the writer's pattern"},
      {"歌.tvl.bak", 120, false, "not a temporary file"},
  };
  for (const Case& c : cases) {
    std::ofstream(native_path(folder.file(c.name).c_str())) << "left";
    make_older(folder.file(c.name), c.age);
  }
  // Neither a link of that name nor a folder is a file the writer made.
  const std::string link = ".歌.tvl.tmp" + gone + "-3";
  ASSERT_EQ(::symlink(target.c_str(), folder.file(link).c_str()), 0);
  make_older(folder.file(link), 120);
  cases.push_back({link, 120, false, "a link"});
  const std::string sub = ".歌.tvl.tmp" + gone + "-4";
  fs::create_directory(native_path(folder.file(sub).c_str()));
  make_older(folder.file(sub), 120);
  cases.push_back({sub, 120, false, "a folder"});
  if (::geteuid() == 0) {
    const std::string foreign = ".歌.tvl.tmp" + gone + "-5";
    std::ofstream(native_path(folder.file(foreign).c_str())) << "someone else's";
    ASSERT_EQ(::chown(folder.file(foreign).c_str(), 65534, 65534), 0);
    make_older(folder.file(foreign), 120);
    cases.push_back({foreign, 120, false, "another user's"});
  }

  ASSERT_TRUE(write_all(target, "new"));
  EXPECT_EQ(contents(target), "new");
  for (const Case& c : cases) {
    EXPECT_EQ(fs::symlink_status(native_path(folder.file(c.name).c_str())).type() ==
                  fs::file_type::not_found,
              c.removed)
        << c.name << ": " << c.why;
  }
}

// SIGKILL at any moment of a save leaves the previous file or the new one, whole, never a part;
// the temporary files the kills leave go with the next save.
TEST(OutputFile, ASaveKilledAnywhereLeavesOneWholeFile) {
  const ScratchFolder folder;
  const std::string target = folder.file("歌.tvl");
  const std::string before(2 << 20, 'o');
  const std::string after(3 << 20, 'n');
  ASSERT_TRUE(write_all(target, before));
  for (int round = 0; round < 10; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        write_all(target, after);
        write_all(target, before);
      }
    }
    ::usleep(static_cast<useconds_t>(2000 + round * 2500));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = contents(target);
    EXPECT_TRUE(now == before || now == after) << "round " << round << ": " << now.size();
  }
  for (const std::string& name : folder.names()) {
    if (name != "歌.tvl") make_older(folder.file(name), 120);
  }
  ASSERT_TRUE(write_all(target, "last"));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"歌.tvl"});
}

TEST(OutputFile, APipeNobodyReadsIsRefusedInsteadOfWaitedOn) {
  const ScratchFolder folder;
  const std::string pipe = folder.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  OutputFile file;
  EXPECT_FALSE(file.open(pipe.c_str()));
  EXPECT_EQ(file.error(), ENXIO);
  // With a reader the bytes go through the pipe, as to any device.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(write_all(pipe, "through"));
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  EXPECT_EQ(std::string(got), "through");
  ::close(reader);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"pipe"});
}
#endif

}  // namespace
}  // namespace tavlenor::platform
