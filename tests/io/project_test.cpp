#include "io/project.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/wave.h"
#include "io/file_size_limit.h"
#include "io/project_bytes.h"
#include "io/smf.h"
#include "io/vsq.h"
#include "support/document_fixture.h"
#include "support/result_texts.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using platform::Owner;
using testing::FakePorts;
using testing::ProjectImage;
using testing::SyllableRecord;
using testing::TempDir;

// Keeps every report of the F0 limits in order. A refused load must leave the list empty, and a
// successful one adds exactly one entry.
class RecordingListener final : public DocumentListener {
 public:
  void show_f0_limits(std::string_view min_text, std::string_view max_text) override {
    // The texts are copied because a string_view doesn't own its characters, and the tests read
    // them after the call has returned.
    limits.emplace_back(std::string(min_text), std::string(max_text));
  }
  std::vector<std::pair<std::string, std::string>> limits;
};

// One second of a 16-bit mono recording at 8000 Hz: 16000 data bytes, and the frames the tracker
// makes of it (116).
const int kFrames = testing::frames_of_recording(8000, 16000);

// The recording of the tests.
std::string one_second_wave() {
  // 8000 samples of two bytes give the 16000 data bytes that valid_image() states as data_size.
  std::vector<int16_t> samples(8000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>((i % 40) * 500 - 10000);
  // A loaded project is compared with this size, so a longer or shorter signal would make the
  // valid image fail.
  return testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(8000), testing::pcm16(samples));
}

class ProjectFile : public ::testing::Test {
 protected:
  // Runs before each test body, so wave_path already names an existing file when valid_image() or
  // analysed_document() uses it.
  void SetUp() override { wave_path = dir.write("voice.wav", one_second_wave()); }

  // A document as an analysis leaves it: the WAVE attached, a tracker, both tracks, with edits.
  std::unique_ptr<VoiceDocument> analysed_document() {
    auto d = fakes.started_document();
    // Really opens the recording, which fills in the path and data size that save_project writes
    // later.
    EXPECT_TRUE(load_wave(*d, wave_path.c_str()));
    d->content.analysis.frame_count = kFrames;
    testing::default_limits(d->content.analysis);
    d->content.analysis.f0_track.resize(kFrames);
    d->content.analysis.volume_track.resize(kFrames);
    for (int f = 0; f < kFrames; ++f) {
      // Every seventh frame is 0, so the tracks hold unvoiced frames as well. Frame 50 isn't one
      // of them: it gets 262.5, and the edit below doubles it to 525.
      d->content.analysis.f0_track[f] = f % 7 == 0 ? 0.0f : 100.0f + 3.25f * static_cast<float>(f);
      // The remainder keeps volumes within 0 to 72, the range the loader accepts. Frame 73 starts
      // again at 0.
      d->content.analysis.volume_track[f] = static_cast<int8_t>(f % 73);
    }
    d->content.analysis.f0_track[50] *= 2;  // an octave edit
    // Frame 60 had volume 60, so the edit is visible in a round trip.
    d->content.analysis.volume_track[60] = 0;
    return d;
  }

  void add_syllable(VoiceDocument& d, int entry, int32_t start, int32_t end, const char* lyric) {
    testing::put_syllable(d, entry, start, end, lyric);
  }

  // A valid image of the test recording, to be damaged by the refusal tests.
  ProjectImage valid_image() const {
    // Starts from the image's defaults (limits 100 and 800, period 0.01) and adds what must agree
    // with the recording on disk.
    ProjectImage image;
    image.wave_path = wave_path;
    image.data_size = 16000;
    image.f0.assign(kFrames, 220.0f);
    image.volume.assign(kFrames, 40);
    // The two syllables touch at frame 20. An end frame is exclusive, so this isn't an overlap,
    // and refusal tests can move either one to create a real one.
    image.syllables = {{10, 20, "\x82\xA9"}, {20, 30, "\x82\xA0"}};
    return image;
  }

  std::unique_ptr<VoiceDocument> load(const std::string& path) {
    auto d = fakes.started_document(&listener);
    last = load_project(*d, path.c_str());
    loaded = last.done;
    return d;
  }
  bool save(const VoiceDocument& d, const char* path) {
    last = save_project(d, path);
    return last.done;
  }
  // The boxes the shell shows for the last load or save; the file code itself shows none.
  std::vector<MessageText> shown() const {
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    return testing::boxes(last);
  }

  TempDir dir;
  FakePorts fakes;
  RecordingListener listener;
  std::string wave_path;
  bool loaded = false;
  Result last;
};

// Reads four bytes, lowest first, whatever the byte order of the machine. It doesn't check the
// offset, so the tests assert the size of the file before they call it.
uint32_t u32_at(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  // The cast to uint8_t matters where char is signed: a byte such as 0x80 would otherwise be
  // extended with ones and spoil the higher bytes.
  for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(bytes[offset + i])} << (8 * i);
  return v;
}

TEST_F(ProjectFile, SavesTheStatedLayout) {
  auto d = analysed_document();
  add_syllable(*d, 1, 10, 20, "\x82\xA9");
  add_syllable(*d, 2, 5, 8, "\x82\xAB\x82\xE1");
  const std::string path = dir.file("p.tvl");
  ASSERT_TRUE(save(*d, path.c_str()));
  EXPECT_TRUE(shown().empty());
  const std::string bytes = testing::read_file(path);
  ASSERT_EQ(bytes.size(), 290u + 8 * kFrames + 18 * 2);
  EXPECT_EQ(bytes.substr(0, 10), std::string("tvl00.01\0\0", 10));
  EXPECT_EQ(std::string(bytes.c_str() + 10), wave_path);
  EXPECT_EQ(bytes.substr(10 + wave_path.size(), 256 - wave_path.size()),
            std::string(256 - wave_path.size(), '\0'));
  EXPECT_EQ(u32_at(bytes, 266), 16000u);
  float f0_floor, f0_ceiling, period, f0_of_50;
  std::memcpy(&f0_floor, bytes.data() + 270, 4);
  std::memcpy(&f0_ceiling, bytes.data() + 274, 4);
  std::memcpy(&period, bytes.data() + 278, 4);
  EXPECT_EQ(f0_floor, 100.0f);
  EXPECT_EQ(f0_ceiling, 800.0f);
  EXPECT_EQ(period, 0.01f);
  EXPECT_EQ(u32_at(bytes, 282), static_cast<uint32_t>(kFrames));
  // Frame 50: its F0, its volume and the volumes of frames 51 to 53.
  std::memcpy(&f0_of_50, bytes.data() + 286 + 8 * 50, 4);
  EXPECT_EQ(f0_of_50, d->content.analysis.f0_track[50]);
  EXPECT_EQ(bytes.substr(286 + 8 * 50 + 4, 4), std::string("\x32\x33\x34\x35"));
  // The last three records carry 0 for the frames that do not exist.
  const size_t last = 286 + 8 * static_cast<size_t>(kFrames - 1);
  const auto volume = [](int f) { return static_cast<char>(f % 73); };
  const int n = kFrames;
  EXPECT_EQ(bytes.substr(last - 16 + 4, 4),
            std::string({volume(n - 3), volume(n - 2), volume(n - 1), '\0'}));
  EXPECT_EQ(bytes.substr(last - 8 + 4, 4), std::string({volume(n - 2), volume(n - 1), '\0', '\0'}));
  EXPECT_EQ(bytes.substr(last + 4, 4), std::string({volume(n - 1), '\0', '\0', '\0'}));
  // Syllables in table order (entries 1 and 2), not in time order.
  const size_t m = 286 + 8 * kFrames;
  EXPECT_EQ(u32_at(bytes, m), 2u);
  EXPECT_EQ(u32_at(bytes, m + 4), 10u);
  EXPECT_EQ(u32_at(bytes, m + 8), 20u);
  EXPECT_EQ(bytes.substr(m + 12, 10), std::string("\x82\xA9\0\0\0\0\0\0\0\0", 10));
  EXPECT_EQ(u32_at(bytes, m + 22), 5u);
  EXPECT_EQ(u32_at(bytes, m + 26), 8u);
  EXPECT_EQ(bytes.substr(m + 30, 10), std::string("\x82\xAB\x82\xE1\0\0\0\0\0\0", 10));
}

TEST_F(ProjectFile, WithoutSyllablesTheFileHas290Plus8NBytes) {
  auto d = analysed_document();
  const std::string path = dir.file("p.tvl");
  ASSERT_TRUE(save(*d, path.c_str()));
  const std::string bytes = testing::read_file(path);
  ASSERT_EQ(bytes.size(), 290u + 8 * kFrames);
  EXPECT_EQ(u32_at(bytes, 286 + 8 * kFrames), 0u);
}

TEST_F(ProjectFile, RoundTripKeepsEveryEdit) {
  auto original = analysed_document();
  // Limits of another analysis that makes as many frames of the recording.
  original->content.analysis.f0_floor = 90.0f;
  original->content.analysis.f0_ceiling = 1200.0f;
  add_syllable(*original, 1, 40, 55, "\x82\xA9");
  add_syllable(*original, 2, 10, 40, "\x82\xF1\x82\xC9\x82\xE1");  // adjacent to entry 1
  add_syllable(*original, 7, 70, 99, "abcdefghi");                 // nine bytes, the longest lyric
  const std::string path = dir.file("p.tvl");
  ASSERT_TRUE(save_project(*original, path.c_str()));

  auto d = load(path);
  ASSERT_TRUE(loaded) << ::testing::PrintToString(testing::texts(last));
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(d->content.analysis.f0_track, original->content.analysis.f0_track);
  EXPECT_EQ(d->content.analysis.volume_track, original->content.analysis.volume_track);
  EXPECT_EQ(frame_count(*d), kFrames);
  EXPECT_EQ(d->content.analysis.f0_floor, 90.0f);
  EXPECT_EQ(d->content.analysis.f0_ceiling, 1200.0f);
  EXPECT_EQ(d->content.analysis.frame_period, 0.01f);
  ASSERT_EQ(listener.limits.size(), 1u);
  EXPECT_EQ(listener.limits[0].first, " 90");
  EXPECT_EQ(listener.limits[0].second, "1200");
  EXPECT_STREQ(d->content.wave_path, wave_path.c_str());
  EXPECT_EQ(d->recording.data_size, 16000);
  EXPECT_GT(d->recording.block_count, 0);  // the WAVE file re-attached
  // The syllables land in entries 0..M-1 in the order of the file.
  const int32_t expected[][2] = {{40, 55}, {10, 40}, {70, 99}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d->content.syllables[i].start_frame, expected[i][0]) << i;
    EXPECT_EQ(d->content.syllables[i].end_frame, expected[i][1]) << i;
  }
  EXPECT_STREQ(d->content.syllables[1].lyric, "\x82\xF1\x82\xC9\x82\xE1");
  EXPECT_STREQ(d->content.syllables[2].lyric, "abcdefghi");
  for (int i = 3; i < kSyllableCapacity; ++i)
    ASSERT_EQ(d->content.syllables[i].start_frame, -1) << i;
  // The whole analysis came back.
  EXPECT_EQ(d->content.analysis, original->content.analysis);

  // Saving the loaded project again gives the same bytes.
  const std::string again = dir.file("again.tvl");
  ASSERT_TRUE(save(*d, again.c_str()));
  EXPECT_EQ(testing::read_file(again), testing::read_file(path));
}

// Registration now takes only kana of the kana table, but projects saved with other lyrics
// (letters, katakana, two morae) open, save and export as they did: the loader checks only that a
// lyric can be stored, and the export sings each such lyric as "a".
TEST_F(ProjectFile, LyricsTheKanaTableDoesNotKnowStillOpenSaveAndExportAsBefore) {
  auto original = analysed_document();
  add_syllable(*original, 0, 10, 20, "abc");
  add_syllable(*original, 1, 20, 30, "\x83\x94");          // ヴ
  add_syllable(*original, 2, 30, 40, "\x82\xA9\x82\xC8");  // かな
  const std::string path = dir.file("p.tvl");
  ASSERT_TRUE(save_project(*original, path.c_str()));
  auto d = load(path);
  ASSERT_TRUE(loaded) << ::testing::PrintToString(testing::texts(last));
  EXPECT_STREQ(d->content.syllables[1].lyric, "\x83\x94");
  const std::string again = dir.file("again.tvl");
  ASSERT_TRUE(save(*d, again.c_str()));
  EXPECT_EQ(testing::read_file(again), testing::read_file(path));
  ASSERT_TRUE(export_vsq(*d, dir.file("p.vsq").c_str()));
  const std::string vsq = testing::read_file(dir.file("p.vsq"));
  // (The text is cut into the sequence's text events; these two lines lie whole in one.)
  for (const char* lyric : {"abc", "\x83\x94"}) {
    EXPECT_NE(vsq.find("L0=\"" + std::string(lyric) + "\",\"a\",1.000000,0,0\n"), std::string::npos)
        << lyric;
  }
}

TEST_F(ProjectFile, DefaultLimitsAreShownWithoutDecimals) {
  auto original = analysed_document();
  const std::string path = dir.file("p.tvl");
  ASSERT_TRUE(save_project(*original, path.c_str()));
  auto d = load(path);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(listener.limits.size(), 1u);
  EXPECT_EQ(listener.limits[0], std::make_pair(std::string("100"), std::string("800")));
}

// Starts the document without a listener, so a load must not depend on having someone to report
// the limits to.
TEST_F(ProjectFile, LoadsWithoutAListener) {
  const std::string path = dir.write("p.tvl", valid_image().bytes());
  auto d = fakes.started_document();
  EXPECT_TRUE(load_project(*d, path.c_str()));
}

TEST_F(ProjectFile, AValidImageLoads) {
  auto d = load(dir.write("p.tvl", valid_image().bytes()));
  ASSERT_TRUE(loaded) << ::testing::PrintToString(testing::texts(last));
  EXPECT_EQ(d->content.syllables[0].start_frame, 10);
  EXPECT_EQ(d->content.syllables[1].end_frame, 30);
  EXPECT_EQ(d->content.syllables[2].start_frame, -1);
}

TEST_F(ProjectFile, MissingFileReportsTheErrorNumber) {
  auto d = load(dir.file("absent.tvl"));
  EXPECT_FALSE(loaded);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "ファイルが読み込めません:2\n" + dir.file("absent.tvl"));
  EXPECT_EQ(shown()[0].caption, "ファイル読込");
  EXPECT_EQ(shown()[0].owner, BoxOwner::main_window);
}

TEST_F(ProjectFile, OtherVersionIsRefusedWithTheVersionMessage) {
  ProjectImage image = valid_image();
  image.identification = std::string("tvl01.00\0\0", 10);
  const std::string path = dir.write("p.tvl", image.bytes());
  auto d = load(path);
  EXPECT_FALSE(loaded);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "tvlファイルのバージョンが違います\n" + path);
  EXPECT_EQ(shown()[0].caption, "ファイル読込");
  EXPECT_EQ(shown()[0].owner, BoxOwner::main_window);
}

// Only the first eight bytes identify the file, so anything in the two that follow must be
// accepted.
TEST_F(ProjectFile, BytesEightAndNineAreNotChecked) {
  ProjectImage image = valid_image();
  image.identification = std::string("tvl00.01xy", 10);
  load(dir.write("p.tvl", image.bytes()));
  EXPECT_TRUE(loaded);
}

// The tempo sits in the identification's last byte, which readers before it never looked at: at
// the default tempo the file is the same as ever, at another only that byte differs.
TEST_F(ProjectFile, TheTempoIsKeptInTheLastByteOfTheIdentification) {
  auto d = analysed_document();
  add_syllable(*d, 0, 10, 20, "\x82\xA9");
  ASSERT_TRUE(save_project(*d, dir.file("default.tvl").c_str()));
  d->content.tempo = 120;
  ASSERT_TRUE(save_project(*d, dir.file("120.tvl").c_str()));
  const std::string at_default = dir.read("default.tvl");
  std::string at_120 = dir.read("120.tvl");
  EXPECT_EQ(at_default[9], '\0');
  EXPECT_EQ(static_cast<uint8_t>(at_120[9]), 120);
  at_120[9] = '\0';
  EXPECT_EQ(at_120, at_default);
  EXPECT_EQ(load(dir.file("120.tvl"))->content.tempo, 120);
  EXPECT_EQ(load(dir.file("default.tvl"))->content.tempo, kDefaultTempo);

  // Bytes this program does not write there read as the default tempo.
  for (const auto& [byte, tempo] : {std::pair{0, kDefaultTempo},
                                    {1, kDefaultTempo},
                                    {19, kDefaultTempo},
                                    {20, 20},
                                    {255, 255}}) {
    ProjectImage image = valid_image();
    image.identification[9] = static_cast<char>(byte);
    auto loaded_document = load(dir.write("p.tvl", image.bytes()));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(loaded_document->content.tempo, tempo) << byte;
  }
}

// Every damaged file is refused with the kind message before anything in the document changes.
struct Damage {
  const char* name;
  std::function<void(ProjectImage&)> apply;
  size_t cut = 0;  // when non-zero: the file is cut to this many bytes
  // The file ends before a record it announces: told as cut short, not as another kind of file.
  bool truncated = false;
};

// Test names already say which damage it is; the function object would print as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Joins the project fixture with a parameter, so each damage runs as a separate test with its own
// folder, fakes and listener.
class DamagedProject : public ProjectFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedProject, IsRefusedAsNotAProjectOrAsCutShort) {
  ProjectImage image = valid_image();
  if (GetParam().apply) GetParam().apply(image);
  std::string bytes = image.bytes();
  if (GetParam().cut != 0) bytes.resize(GetParam().cut);
  const std::string path = dir.write("p.tvl", bytes);
  auto d = load(path);
  EXPECT_FALSE(loaded);
  ASSERT_EQ(shown().size(), 1u) << ::testing::PrintToString(testing::texts(last));
  EXPECT_EQ(shown()[0].text,
            GetParam().truncated
                ? "tvlファイルが途中で切れています\n" + path +
                      "\n\n保存かコピーが途中で止まったファイルのため読み込めません"
                : "Tavlenor用ファイルではありません\n" + path);
  EXPECT_EQ(shown()[0].caption, "ファイル読込");
  EXPECT_EQ(shown()[0].owner, BoxOwner::main_window);
  // Nothing was taken over and the WAVE file was never opened.
  EXPECT_STREQ(d->content.wave_path, "");
  EXPECT_EQ(d->content.analysis, Analysis{});
  EXPECT_TRUE(d->content.analysis.f0_track.empty());
  EXPECT_EQ(d->recording.block_count, 0);
  EXPECT_TRUE(listener.limits.empty());
  for (const Syllable& s : d->content.syllables) ASSERT_EQ(s.start_frame, -1);
}

const auto kNoFloat = std::numeric_limits<float>::quiet_NaN();
const auto kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Refusals, DamagedProject,
    ::testing::Values(
        Damage{"OtherKind", [](ProjectImage& p) { p.identification = std::string("xyz00.01\0\0", 10); }},
        Damage{"FewerThanTenBytes", nullptr, 9, true},
        Damage{"OnlyPartOfTheIdentification", nullptr, 5},
        Damage{"EndsInThePathField", nullptr, 100, true},
        Damage{"EndsBeforeTheFrameCount", nullptr, 284, true},
        Damage{"EndsInTheFrames", nullptr, 286 + 8 * 50, true},
        Damage{"EndsBeforeTheSyllableCount", nullptr, 286 + 8 * static_cast<size_t>(kFrames) + 2, true},
        Damage{"EndsInTheSyllables", nullptr, 290 + 8 * static_cast<size_t>(kFrames) + 20, true},
        Damage{"PathWithoutTerminator", [](ProjectImage& p) { p.path_terminated = false; }},
        Damage{"NegativeFrameCount", [](ProjectImage& p) { p.frame_count = -1; }},
        Damage{"MoreFramesThanTheFileHolds", [](ProjectImage& p) { p.frame_count = kFrames + 3; }},
        Damage{"HugeFrameCount", [](ProjectImage& p) { p.frame_count = 0x7fffffff; }, 0, true},
        Damage{"NotANumberF0", [](ProjectImage& p) { p.f0[7] = kNoFloat; }},
        Damage{"InfiniteF0", [](ProjectImage& p) { p.f0[99] = -kInfinity; }},
        Damage{"NegativeVolume", [](ProjectImage& p) { p.volume[3] = -5; }},
        Damage{"ZeroFramePeriod", [](ProjectImage& p) { p.frame_period = 0.0f; }},
        Damage{"NegativeFramePeriod", [](ProjectImage& p) { p.frame_period = -0.01f; }},
        Damage{"TooLongFramePeriod", [](ProjectImage& p) { p.frame_period = 0.2f; }},
        // Frames closer than a tick would share ticks in the exports (at 6e-33 s notes of no
        // length).
        Damage{"FramePeriodUnderOneMillisecond", [](ProjectImage& p) { p.frame_period = 0.0009f; }},
        Damage{"FramePeriodOf6e33", [](ProjectImage& p) { p.frame_period = 6e-33f; }},
        Damage{"NotANumberFramePeriod", [](ProjectImage& p) { p.frame_period = kNoFloat; }},
        Damage{"NegativeSyllableCount", [](ProjectImage& p) { p.syllable_count = -1; }},
        Damage{"TooManySyllables", [](ProjectImage& p) { p.syllable_count = 1001; }},
        Damage{"MoreSyllablesThanTheFileHolds", [](ProjectImage& p) { p.syllable_count = 3; }, 0, true},
        Damage{"EmptySyllable", [](ProjectImage& p) { p.syllables[1] = {30, 30, "a"}; }},
        Damage{"BackwardSyllable", [](ProjectImage& p) { p.syllables[1] = {40, 35, "a"}; }},
        Damage{"NegativeStart", [](ProjectImage& p) { p.syllables[0] = {-1, 5, "a"}; }},
        Damage{"EndsAtFrameN", [](ProjectImage& p) { p.syllables[1] = {90, kFrames, "a"}; }},
        Damage{"EndsAfterFrameN", [](ProjectImage& p) { p.syllables[1] = {90, 5000, "a"}; }},
        Damage{"LyricWithoutTerminator", [](ProjectImage& p) { p.syllables[1].terminated = false; }},
        Damage{"OverlappingSyllables", [](ProjectImage& p) { p.syllables[1] = {5, 11, "a"}; }},
        Damage{"SyllableInsideAnother",
               [](ProjectImage& p) { p.syllables.push_back({12, 14, "a"}); }},
        Damage{"NegativeF0", [](ProjectImage& p) { p.f0[5] = -440.0f; }},
        Damage{"SmallestNegativeF0", [](ProjectImage& p) { p.f0[5] = -1e-45f; }},
        Damage{"VolumeAbove72", [](ProjectImage& p) { p.volume[3] = 73; }},
        Damage{"Volume127", [](ProjectImage& p) { p.volume[99] = 127; }},
        Damage{"NotANumberF0Floor", [](ProjectImage& p) { p.f0_floor = kNoFloat; }},
        Damage{"InfiniteF0Ceiling", [](ProjectImage& p) { p.f0_ceiling = kInfinity; }},
        Damage{"NegativeF0Floor", [](ProjectImage& p) { p.f0_floor = -5.0f; }},
        Damage{"ZeroF0Floor", [](ProjectImage& p) { p.f0_floor = 0.0f; }},
        Damage{"NegativeF0Ceiling", [](ProjectImage& p) { p.f0_ceiling = -800.0f; }},
        Damage{"TrailingByte", [](ProjectImage& p) { p.trailing = std::string(1, '\0'); }},
        Damage{"TrailingBytesWithoutSyllables",
               [](ProjectImage& p) {
                 p.syllables.clear();
                 p.trailing = "more";
               }},
        Damage{"DoubleQuoteInALyric", [](ProjectImage& p) { p.syllables[0].lyric = "a\"b"; }},
        Damage{"CommaInALyric", [](ProjectImage& p) { p.syllables[1].lyric = "\x82\xa9,"; }},
        Damage{"LineFeedInALyric", [](ProjectImage& p) { p.syllables[1].lyric = "\x82\xa9\n"; }},
        Damage{"ControlCharacterInALyric", [](ProjectImage& p) { p.syllables[0].lyric = "\x01"; }},
        Damage{"LyricNotShiftJis", [](ProjectImage& p) { p.syllables[0].lyric = "\x82\xa9\x82"; }},
        Damage{"LyricWithAnUnassignedPair",
               [](ProjectImage& p) { p.syllables[0].lyric = "\x85\x40"; }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

// The recording must give the project's frames: another one is refused with a message naming
// what differs, the rest of the project in the document for the caller to look for the right
// recording.
TEST_F(ProjectFile, ARecordingThatGivesOtherFramesIsNamedWithWhatDiffers) {
  const std::string head = "Waveファイルがtvlファイルの.wavと異なります\n\n";
  struct Case {
    const char* what;
    std::function<void(ProjectImage&)> change;
    std::string difference;
  };
  const std::string frames = std::to_string(kFrames);
  const std::vector<Case> cases = {
      {"no frames", [](ProjectImage& p) { p.f0.clear(), p.volume.clear(), p.syllables.clear(); },
       "フレーム数: " + frames + "(8000Hz、1.00秒)(tvlファイルでは0)"},
      {"one frame more", [](ProjectImage& p) { p.f0.push_back(0), p.volume.push_back(0); },
       "フレーム数: " + frames + "(8000Hz、1.00秒)(tvlファイルでは" + std::to_string(kFrames + 1) +
           ")"},
      {"another size", [](ProjectImage& p) { p.data_size = 16002; },
       "データのサイズ: 16000バイト(tvlファイルでは16002バイト)"},
      // Half the rate and twice the length: the same bytes, other frames.
      {"another rate",
       [this](ProjectImage& p) {
         p.wave_path =
             dir.write("slow.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(4000),
                                                       std::vector<uint8_t>(16000, 0)));
       },
       "フレーム数: " + std::to_string(testing::frames_of_recording(4000, 16000)) +
           "(4000Hz、2.00秒)(tvlファイルでは" + frames + ")"},
  };
  for (const Case& c : cases) {
    ProjectImage image = valid_image();
    c.change(image);
    auto d = load(dir.write("p.tvl", image.bytes()));
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(last.message(), MessageId::wave_differs_from_project) << c.what;
    EXPECT_EQ(testing::texts(last),
              std::vector<std::string>{testing::about_file(head + c.difference, image.wave_path)})
        << c.what;
    EXPECT_EQ(testing::boxes(last)[0].caption, "Tavlenor");
  }
}

// The right recording, handed over as the user would choose it, is checked and attached.
TEST_F(ProjectFile, TheRightRecordingCanBeAttachedAfterTheRefusal) {
  ProjectImage image = valid_image();
  const std::string right = image.wave_path;
  image.wave_path =
      dir.write("other take.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(4000),
                                                      std::vector<uint8_t>(16000, 0)));
  auto d = load(dir.write("p.tvl", image.bytes()));
  ASSERT_EQ(last.message(), MessageId::wave_differs_from_project);
  EXPECT_TRUE(reattach_wave_at(*d, right.c_str()));
  EXPECT_EQ(std::string(d->content.wave_path), right);
  EXPECT_EQ(d->content.syllables.occupied_count(), 2);
}

// The edges of what the program itself writes still load.
TEST_F(ProjectFile, TheLimitsOfStoredValuesAreAccepted) {
  ProjectImage image = valid_image();
  image.f0[0] = 0.0f;
  image.f0[1] = -0.0f;  // unvoiced all the same
  image.f0[2] = 1e30f;  // reachable by doubling a selection again and again
  image.volume[3] = 0;
  image.volume[4] = 72;
  image.syllables[0].lyric = "";
  image.syllables[1].lyric = "\x82\xab\x82\xe1\xb6";  // kana and a half-width katakana
  auto d = load(dir.write("p.tvl", image.bytes()));
  ASSERT_TRUE(loaded) << ::testing::PrintToString(testing::texts(last));
  EXPECT_EQ(d->content.analysis.f0_track[2], 1e30f);
  EXPECT_EQ(d->content.analysis.volume_track[4], 72);
  EXPECT_STREQ(d->content.syllables[1].lyric, "\x82\xab\x82\xe1\xb6");
}

// Frame periods from 1 ms (frames at least a tick of the exports apart at every rate) to 0.1 s.
TEST_F(ProjectFile, FramePeriodsFromOneMillisecondToOneTenthAreAccepted) {
  for (const float period : {0.001f, 0.1f}) {
    ProjectImage image = valid_image();
    image.frame_period = period;
    pitch::PitchParams params;
    params.frame_period = period;
    const auto frames = static_cast<size_t>(testing::frames_of_recording(8000, 16000, 2, params));
    image.f0.assign(frames, 0.0f);
    image.volume.assign(frames, 0);
    image.syllables.clear();
    load(dir.write("p.tvl", image.bytes()));
    EXPECT_TRUE(loaded) << period << ::testing::PrintToString(testing::texts(last));
  }
}

// The file keeps the tracker's frame period (0.01) and the recording its rate: a loaded project
// counts in the frames it was analysed in, 220 samples at 22.05 kHz, and saves the same bytes.
TEST_F(ProjectFile, ALoadedProjectCountsInTheFramesOfItsRecordingsRate) {
  struct Case {
    uint32_t rate;
    int32_t step;
  };
  for (const Case& c : {Case{8000, 80}, Case{11025, 110}, Case{16000, 160}, Case{22050, 220},
                        Case{44100, 441}, Case{48000, 480}}) {
    const uint32_t data_size = c.rate * 2;  // one second, 16-bit mono
    ProjectImage image = valid_image();
    image.wave_path = dir.write("voice-" + std::to_string(c.rate) + ".wav",
                                testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(c.rate),
                                                    std::vector<uint8_t>(data_size, 0)));
    image.data_size = data_size;
    const auto frames = static_cast<size_t>(testing::frames_of_recording(c.rate, data_size));
    image.f0.assign(frames, 220.0f);
    image.volume.assign(frames, 40);
    const std::string path = dir.write("p.tvl", image.bytes());
    auto d = load(path);
    ASSERT_TRUE(loaded) << c.rate << ::testing::PrintToString(testing::texts(last));
    const FrameClock clock = frame_clock(*d);
    EXPECT_EQ(clock.step(), c.step) << c.rate;
    EXPECT_EQ(clock.interval(), static_cast<float>(c.step / static_cast<double>(c.rate)));
    EXPECT_EQ(clock.ten_milliseconds(), c.step * 100 == static_cast<int32_t>(c.rate)) << c.rate;
    const std::string again = dir.file("again.tvl");
    ASSERT_TRUE(save(*d, again.c_str()));
    EXPECT_EQ(testing::read_file(again), testing::read_file(path)) << c.rate;
  }
}

// Loading asks nothing: a missing recording is a result the caller may act on. The project's
// content is then in the document, waiting for the recording the user may point to.
TEST_F(ProjectFile, AMissingWaveFailsTheLoadWithItsOwnMessage) {
  ProjectImage image = valid_image();
  image.wave_path = dir.file("moved.wav");
  auto d = load(dir.write("p.tvl", image.bytes()));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(last.message(), MessageId::wave_missing);
  // The question names the recording looked for.
  EXPECT_EQ(testing::texts(last), std::vector<std::string>{"WAVEファイルが見つかりません\n" +
                                                           image.wave_path + "\n\n探しますか？"});
  EXPECT_EQ(d->content.syllables.occupied_count(), 2);
}

TEST_F(ProjectFile, MovedWaveChosenByTheUserIsAttachedAndRemembered) {
  ProjectImage image = valid_image();
  image.wave_path = dir.file("moved.wav");
  auto d = load(dir.write("p.tvl", image.bytes()));
  ASSERT_EQ(last.message(), MessageId::wave_missing);
  ASSERT_TRUE(reattach_wave_at(*d, wave_path.c_str()));
  EXPECT_STREQ(d->content.wave_path, wave_path.c_str());
  EXPECT_EQ(d->content.analysis.frame_count, kFrames);
  EXPECT_EQ(d->content.syllables.occupied_count(), 2);
}

// ---------------------------------------------------------------------------------------------
// Where the recording is stored and found.

// Runs in another working folder and returns to the previous one afterwards.
class WorkingFolder {
 public:
  // The old folder is noted in the initialiser, before the body changes it. The working folder
  // belongs to the whole process, so relative paths mean something else everywhere while this
  // object lives.
  explicit WorkingFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous_); }
  // A copy would switch the folder back a second time, possibly in the middle of another test's
  // work.
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

class WaveLocation : public ProjectFile {
 protected:
  std::string stored_path(const std::string& project) {
    return testing::read_file(project).substr(10, 256).c_str();
  }
  // A project of the test recording saved after opening it as `wave` from `folder`.
  std::string save_opened_from(const std::filesystem::path& folder, const std::string& wave,
                               const std::string& project) {
    const WorkingFolder in(folder);
    auto d = fakes.started_document();
    EXPECT_TRUE(load_wave(*d, wave.c_str()));
    testing::default_limits(d->content.analysis);
    d->content.analysis.frame_count = kFrames;
    d->content.analysis.f0_track.assign(static_cast<size_t>(kFrames), 0.0f);
    d->content.analysis.volume_track.assign(static_cast<size_t>(kFrames), 0);
    EXPECT_TRUE(save(*d, project.c_str())) << ::testing::PrintToString(testing::texts(last));
    return project;
  }
};

TEST_F(WaveLocation, ARelativePathIsStoredAbsolute) {
  const std::filesystem::path sub = dir.path() / "sub";
  // Needed by the paths that go through "sub/..": the system can only follow them if the folder
  // exists.
  std::filesystem::create_directory(sub);
  const std::pair<const char*, std::string> cases[] = {
      {"voice.wav", wave_path},
      {"./voice.wav", wave_path},
      {"sub/.././voice.wav", dir.file("sub/../voice.wav")},  // ".." stays: "sub" may be a link
      {"sub//../voice.wav", dir.file("sub/../voice.wav")},
  };
  for (const auto& [typed, expected] : cases) {
    const std::string project = save_opened_from(dir.path(), typed, dir.file("p.tvl"));
    // Single dots and doubled slashes disappear from the stored path while ".." is kept, so the
    // third and fourth case end up with the same text.
    EXPECT_EQ(stored_path(project), expected) << typed;
  }
  // An absolute path is stored as it is.
  EXPECT_EQ(stored_path(save_opened_from("/", wave_path, dir.file("p.tvl"))), wave_path);
}

TEST_F(WaveLocation, AProjectSavedInOneFolderOpensFromAnother) {
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::string project = save_opened_from(dir.path(), "voice.wav", "p.tvl");
  const WorkingFolder in(elsewhere);
  auto d = load(dir.file("p.tvl"));
  ASSERT_TRUE(loaded) << ::testing::PrintToString(testing::texts(last));
  EXPECT_STREQ(d->content.wave_path, wave_path.c_str());
}

TEST_F(WaveLocation, AProjectMovedWithItsRecordingFindsItBesideItself) {
  const std::filesystem::path before = dir.path() / "before";
  const std::filesystem::path after = dir.path() / "after";
  std::filesystem::create_directory(before);
  std::filesystem::rename(wave_path, before / "voice.wav");
  save_opened_from(before, "voice.wav", (before / "p.tvl").string());
  std::filesystem::rename(before, after);
  for (const std::filesystem::path& folder : {dir.path(), after}) {
    const WorkingFolder in(folder);
    // Named as the user would: absolute from the test folder, relative from the project's.
    auto d = load(folder == after ? "p.tvl" : (after / "p.tvl").string());
    ASSERT_TRUE(loaded) << ::testing::PrintToString(testing::texts(last));
    EXPECT_STREQ(d->content.wave_path, (after / "voice.wav").c_str());
    // Saved again, the project remembers where the recording is now.
    ASSERT_TRUE(save(*d, (after / "again.tvl").c_str()));
    EXPECT_EQ(stored_path((after / "again.tvl").string()), (after / "voice.wav").string());
  }
}

TEST_F(WaveLocation, TheStoredPathComesFirstAndABackslashPathIsLookedUpByItsName) {
  const std::filesystem::path other = dir.path() / "other";
  std::filesystem::create_directory(other);
  // A different recording of the same name beside the project: the stored path still wins.
  std::ofstream(other / "voice.wav") << "not this one";
  ProjectImage image = valid_image();
  auto d = load(dir.write("other/p.tvl", image.bytes()));
  EXPECT_TRUE(loaded) << ::testing::PrintToString(testing::texts(last));
  EXPECT_STREQ(d->content.wave_path, wave_path.c_str());
  // A path written on Windows finds the file of its last name beside the project.
  image.wave_path = "C:\\takes\\voice.wav";
  d = load(dir.write("p2.tvl", image.bytes()));
  EXPECT_TRUE(loaded) << ::testing::PrintToString(testing::texts(last));
  EXPECT_STREQ(d->content.wave_path, wave_path.c_str());
}

TEST_F(WaveLocation, WithNeitherTheStoredPathNorAFileBesideTheRecordingIsMissing) {
  ProjectImage image = valid_image();
  image.wave_path = "/nowhere/voice2.wav";
  auto d = load(dir.write("p.tvl", image.bytes()));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(testing::texts(last),
            std::vector<std::string>{
                "WAVEファイルが見つかりません\n/nowhere/voice2.wav\n\n探しますか？"});
}

TEST_F(WaveLocation, AnAbsolutePathLongerThanTheFieldRefusesTheSave) {
  // A folder deep enough that the short relative name only fits the field before it is made
  // absolute.
  std::filesystem::path deep = dir.path();
  while (deep.string().size() < 250) deep /= "folder";
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(wave_path, deep / "voice.wav");
  const std::string project = dir.write("p.tvl", "the previous project");
  const WorkingFolder in(deep);
  auto d = fakes.started_document();
  ASSERT_TRUE(load_wave(*d, "voice.wav"));
  EXPECT_FALSE(save(*d, project.c_str()));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text,
            "WAVEファイルの絶対パスが長すぎます(255バイトまで)\n\nファイルが保存できません");
  EXPECT_EQ(shown()[0].caption, "ファイル保存");
  EXPECT_EQ(testing::read_file(project), "the previous project");
}

// ---------------------------------------------------------------------------------------------
// Failed saves.

class FailedSave : public ProjectFile {
 protected:
  // `text` with the file's name after it.
  void expect_save_message(const std::string& text, const std::string& path) {
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, text + "\n" + path);
    EXPECT_EQ(shown()[0].caption, "ファイル保存");
    EXPECT_EQ(shown()[0].owner, BoxOwner::none);
  }
  std::vector<std::string> directory_entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FailedSave, MissingDirectoryReportsErrorTwo) {
  auto d = analysed_document();
  EXPECT_FALSE(save(*d, dir.file("no/such/dir/p.tvl").c_str()));
  expect_save_message("ファイルが保存できません:2", dir.file("no/such/dir/p.tvl"));
}

TEST_F(FailedSave, FullDeviceIsReportedInsteadOfSuccess) {
  auto d = analysed_document();
  EXPECT_FALSE(save(*d, "/dev/full"));
  expect_save_message("ファイルが保存できません:28", "/dev/full");  // no space left on device
}

TEST_F(FailedSave, DirectoryAsTargetIsRefused) {
  auto d = analysed_document();
  EXPECT_FALSE(save(*d, dir.path().c_str()));
  expect_save_message("ファイルが保存できません:21", dir.path());
}

// A write that fails half-way (here: past the process's file size limit, which also binds root)
// leaves the previous project in place and no temporary file behind.
TEST_F(FailedSave, WriteFailureKeepsThePreviousFile) {
  auto d = analysed_document();
  const std::string path = dir.write("p.tvl", "the previous project");
  const auto before = directory_entries();

  bool saved_ok = true;
  {
    const testing::FileSizeLimit limit(300);  // less than the 290 + 8 * 116 bytes of the project
    ASSERT_TRUE(limit.in_force());
    saved_ok = static_cast<bool>(save(*d, path.c_str()));
  }
  EXPECT_FALSE(saved_ok);
  expect_save_message("ファイルが保存できません:27", path);  // file too large
  EXPECT_EQ(testing::read_file(path), "the previous project");
  EXPECT_EQ(directory_entries(), before);
}

TEST_F(FailedSave, ReadOnlyTargetIsNotReplaced) {
  auto d = analysed_document();
  const std::string path = dir.write("p.tvl", "read only");
  testing::hand_to_unprivileged(path);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const int status = testing::run_unprivileged([&] {
    const bool saved = save(*d, path.c_str());
    return !saved && testing::texts(last) ==
                         std::vector<std::string>{"ファイルが保存できません:13\n" + path}
               ? 0
               : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testing::read_file(path), "read only");
}

// A folder that takes no new file: every save into it is refused with a message that says so, and
// a writable file there is not rewritten in place either (a full disk or a kill in the middle
// would leave it broken); the file stays as it was and nothing is added to the folder.
TEST_F(FailedSave, AFolderThatTakesNoNewFileRefusesEverySaveAndKeepsTheFile) {
  auto d = analysed_document();
  const std::filesystem::path locked = dir.path() / "locked";
  std::filesystem::create_directory(locked);
  const std::string existing = (locked / "p.tvl").string();
  std::ofstream(existing) << "old";
  ASSERT_EQ(chmod(existing.c_str(), 0666), 0);
  testing::hand_to_unprivileged(existing);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  const std::string folder_message = "保存先のフォルダに書き込めません:13\n" + locked.string() +
                                     "\n\n元のファイルはそのまま残っています";
  struct Case {
    const char* name;
    std::function<Result(const char*)> save;
  };
  const std::vector<Case> cases = {
      {"project", [&](const char* path) { return save_project(*d, path); }},
      {"vsq", [&](const char* path) { return export_vsq(*d, path); }},
      {"smf", [&](const char* path) { return export_smf(*d, path); }},
  };
  for (const Case& c : cases) {
    for (const std::string& target : {existing, (locked / "new.out").string()}) {
      const int status = testing::run_unprivileged([&] {
        const Result saved = c.save(target.c_str());
        if (saved) return 1;
        const std::vector<MessageText> boxes = testing::boxes(saved);
        if (boxes.size() != 1 || !fakes.dialogs.messages.empty()) return 2;
        const MessageText& m = boxes[0];
        return m.text == folder_message && m.caption == "ファイル保存" && m.owner == BoxOwner::none
                   ? 0
                   : 3;
      });
      EXPECT_EQ(status, 0) << c.name << " " << target;
      EXPECT_EQ(testing::read_file(existing), "old") << c.name;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked),
                              std::filesystem::directory_iterator()),
                1)
          << c.name;
    }
  }
  chmod(locked.c_str(), 0755);
}

TEST_F(ProjectFile, SavingThroughALinkReplacesTheFileItPointsTo) {
  auto d = analysed_document();
  const std::string target = dir.write("real.tvl", "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const std::string link = dir.file("link.tvl");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(save(*d, link.c_str()));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testing::read_file(target).size(), 290u + 8 * kFrames);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the file keeps its permissions
}

}  // namespace
}  // namespace tavlenor
