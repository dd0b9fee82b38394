// tavlenor-cli on recordings as people have them: other audio formats through `convert`, the
// channel that carries the voice, and files whose header claims far more than they hold.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "run_cli.h"
#include "support/takes.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"
#include "support/wave_layouts.h"

namespace tavlenor {
namespace {

using testing::CliResult;
using testing::run_cli;

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Writes one second of 44.1 kHz mono in `format`, a libsndfile container and codec combined. False
// means that libsndfile could not open the file for writing in that format or took fewer samples
// than given, so the result must be checked before the file is used.
bool write_tone(const std::string& path, int format) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  std::vector<float> samples(44100);
  for (size_t n = 0; n < samples.size(); ++n) {
    // 26460 samples are 0.6 s of tone, the rest silence, so frame 30, at 0.30 s, sits in the
    // middle of the tone.
    samples[n] = n < 26460
                     ? static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 220 * n / 44100.0))
                     : 0.0f;
  }
  const bool ok = sf_writef_float(f, samples.data(), 44100) == 44100;
  // Closing lets the encoder write out what it still holds, so the file is complete only after
  // this; it also has to happen when the write fell short.
  sf_close(f);
  return ok;
}

// What a program that reads WAVE files only says about another format, and about `convert`.
std::string refused_as_not_wave(const std::string& path) {
  return "tavlenor-cli: " + path +
         " is not a WAVE file; other audio formats are not available "
         "in this build\n";
}
constexpr const char* kNoConversion =
    "tavlenor-cli: convert is not available in this build, which reads WAVE files only\n";

// The F0 of frame 30 of an `analyze` CSV.
double f0_of_frame_30(const std::string& csv) {
  // The newline ties the match to the start of a row. The pattern is 9 characters long, so row + 9
  // is where the F0 begins, and atof stops at the comma after it: a row `30,0.30,220.5,1` gives
  // 220.5.
  const size_t row = csv.find("\n30,0.30,");
  // A missing row gives -1, which no check here accepts, while 0 stands for an unvoiced frame.
  if (row == std::string::npos) return -1;
  return std::atof(csv.c_str() + row + 9);
}

TEST(CliConvert, FlacAndMp3RoundTripIntoAWaveFileThatAnalyses) {
  testing::TempDir dir;
  struct Case {
    const char* file;
    int format;
    const char* name;
  };
  for (const Case& c : {Case{"take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "FLAC"},
                        Case{"take.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "MP3"},
                        Case{"take.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis"}}) {
    SCOPED_TRACE(c.file);
    const std::string source = dir.file(c.file);
    ASSERT_TRUE(write_tone(source, c.format));

    // analyze refuses it and says how to convert it.
    const CliResult refused = run_cli("analyze " + quoted(source), dir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // A program that reads WAVE only must fail both commands and leave no target; the conversion
    // checks further down do not apply to it.
    if (testing::cli_reads_wave_only()) {
      EXPECT_EQ(refused.err, refused_as_not_wave(source));
      const std::string target = dir.file("take.wav");
      const CliResult converted = run_cli("convert " + quoted(source) + " " + quoted(target), dir);
      EXPECT_EQ(converted.status, 1);
      EXPECT_EQ(converted.err, kNoConversion);
      EXPECT_FALSE(std::filesystem::exists(target));
      continue;
    }
    EXPECT_NE(refused.err.find(std::string("is ") + c.name + ", which the analysis does not read"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("tavlenor-cli convert " + quoted(source) + " OUT.wav"),
              std::string::npos)
        << refused.err;

    // The passes share this target, so from the second one on `convert` has to replace a file that
    // already exists.
    const std::string target = dir.file("take.wav");
    const CliResult converted = run_cli("convert " + quoted(source) + " " + quoted(target), dir);
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_NE(
        converted.out.find(std::string(c.name) + " -> 16-bit PCM WAVE, 1 channel(s), 44100 Hz"),
        std::string::npos)
        << converted.out;
    const CliResult info = run_cli("info " + quoted(target), dir);
    // 44 is the size of the plainest WAVE header: 12 bytes of RIFF header, 24 of fmt chunk and 8
    // of data chunk header, with no other chunk before the samples.
    EXPECT_NE(info.out.find("data_offset: 44\n"), std::string::npos) << info.out;
    const CliResult analysed = run_cli("analyze " + quoted(target), dir);
    ASSERT_EQ(analysed.status, 0) << analysed.err;
    EXPECT_NEAR(f0_of_frame_30(analysed.out), 220.0, 2.2);
  }
}

TEST(CliConvert, RefusesWhatItCannotReadNamingWhatWorks) {
  testing::TempDir dir;
  // The length of 16 is given because the text holds zero bytes, at which a plain C string would
  // end. The literal is split after \x20 because the f of ftyp is a hex digit and would join the
  // escape. The 300 bytes after it are filler.
  const std::string m4a = dir.write("take.m4a", std::string("\0\0\0\x20"
                                                            "ftypM4A \0\0\0\0",
                                                            16) +
                                                    std::string(300, '\x11'));
  const std::string known =
      "WAVE打开: このファイルは読めません "
      "開けるのはWAVE、FLAC、Ogg Vorbis、Ogg Opus、MP3、AIFF、CAF、W64のファイルです\n";
  const bool wave_only = testing::cli_reads_wave_only();
  for (const std::string& command :
       {"analyze " + quoted(m4a), "info " + quoted(m4a), "f0 " + quoted(m4a),
        "convert " + quoted(m4a) + " " + quoted(dir.file("x.wav"))}) {
    const CliResult r = run_cli(command, dir);
    EXPECT_EQ(r.status, 1) << command;
    const bool converting = command.starts_with("convert");
    // A full build gives one message for all four commands. A WAVE-only build refuses `convert` as
    // a whole, whatever the file, and the other commands name the file.
    EXPECT_EQ(r.err, !wave_only   ? known
                     : converting ? kNoConversion
                                  : refused_as_not_wave(m4a))
        << command;
  }
  EXPECT_EQ(run_cli("convert " + quoted(m4a), dir).status, 2);
}

TEST(CliChannel, SilentDefaultChannelIsReplacedAndSaidOnce) {
  testing::TempDir dir;
  testing::LayoutSpec left_only;
  left_only.tone.channels = 2;
  left_only.tone.voice_channel = 0;
  const std::string path = dir.write("left.wav", testing::build_layout(left_only).bytes);

  const CliResult automatic = run_cli("analyze " + quoted(path), dir);
  ASSERT_EQ(automatic.status, 0) << automatic.err;
  EXPECT_EQ(automatic.err,
            "tavlenor-cli: channel 1 is silent; analysing channel 0, the loudest "
            "(--channel N or --channel mix chooses)\n");
  EXPECT_NEAR(f0_of_frame_30(automatic.out), 220.0, 2.2);

  // Chosen channels: the silent one gives no voice, which is said; the mix carries the tone.
  const CliResult right = run_cli("analyze " + quoted(path) + " --channel 1", dir);
  // An explicit choice is kept even when that channel is silent, and finding no voice is a notice,
  // not a failure, so the status stays 0.
  ASSERT_EQ(right.status, 0) << right.err;
  EXPECT_EQ(right.err,
            "tavlenor-cli: channel 1 gives no voiced frame (--channel N or --channel mix chooses "
            "another)\n");
  EXPECT_EQ(f0_of_frame_30(right.out), 0.0);
  const CliResult mix = run_cli("analyze " + quoted(path) + " --channel mix", dir);
  ASSERT_EQ(mix.status, 0) << mix.err;
  EXPECT_NEAR(f0_of_frame_30(mix.out), 220.0, 2.2);
  const CliResult f0 = run_cli("f0 " + quoted(path) + " --channel 0", dir);
  ASSERT_EQ(f0.status, 0) << f0.err;
  EXPECT_EQ(f0.err, "");

  // Channels count from 0, so 2 is out of range in a stereo file: a well-formed argument that the
  // loader refuses with status 1. The word `left` is already a usage error, status 2.
  const CliResult none = run_cli("analyze " + quoted(path) + " --channel 2", dir);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "WAVE: 指定されたチャンネルがWAVEファイルにありません " + path + "\n");
  EXPECT_EQ(run_cli("analyze " + quoted(path) + " --channel left", dir).status, 2);

  const CliResult info = run_cli("info " + quoted(path), dir);
  EXPECT_NE(info.out.find("analysed_channel: 0\n"), std::string::npos) << info.out;
}

TEST(CliChannel, AChannelWithoutAVoiceAMixThatCancelsAndAnAnalysisWithoutVoiceAreSaid) {
  using testing::Part;
  using testing::take_wave;
  testing::TempDir dir;
  const std::string kNoVoice =
      "tavlenor-cli: channel 1 holds no voice; analysing channel 0, which does (--channel N or "
      "--channel mix chooses)\n";
  struct Case {
    const char* name;
    std::string take;
    const char* command;  // then the file and these options
    const char* options;
    std::string err;
    bool voiced;  // frame 30 (in the first note) voiced
  };
  // Parts are listed by channel from 0, and a stereo file is analysed on channel 1 by default. The
  // program moves to channel 0 where only that one holds a voice; a soft voice on 1 is kept, and
  // with hiss on both it stays on 1 and says so. Opposite phases sum to zero, so the mix has no
  // tone though each channel does. The notices all suggest another choice of channel, and the mono
  // take gets none.
  const Case cases[] = {
      {"sox's 8-bit dither on the empty right channel", take_wave({Part::voice, Part::dither}, 8),
       "analyze", "", kNoVoice, true},
      {"hiss 35 dB down on the right", take_wave({Part::voice, Part::hiss}), "f0", "", kNoVoice,
       true},
      {"a backing drone on the right that the tracker finds no voice in",
       take_wave({Part::voice, Part::drone}), "analyze", "", kNoVoice, true},
      {"a soft second microphone on the right", take_wave({Part::voice, Part::soft_voice}),
       "analyze", "", "", true},
      {"the voice on the right, dither on the left", take_wave({Part::dither, Part::voice}, 8),
       "analyze", "", "", true},
      {"anti-phase stereo, mixed", take_wave({Part::voice, Part::inverted_voice}), "analyze",
       "--channel mix",
       "tavlenor-cli: the channels cancel each other out in the mix (opposite phase); --channel N "
       "analyses one of them\n",
       false},
      {"anti-phase stereo, one channel", take_wave({Part::voice, Part::inverted_voice}), "analyze",
       "--channel 1", "", true},
      {"hiss on both channels", take_wave({Part::hiss, Part::hiss}), "analyze", "",
       "tavlenor-cli: channel 1 gives no voiced frame (--channel N or --channel mix chooses "
       "another)\n",
       false},
      {"hiss on both channels, mixed", take_wave({Part::hiss, Part::hiss}), "f0", "--channel mix",
       "tavlenor-cli: the mix of the channels gives no voiced frame (--channel N chooses one of "
       "them)\n",
       false},
      {"a silent mono recording", take_wave({Part::silence}), "analyze", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("take.wav", c.take);
    const CliResult r = run_cli(std::string(c.command) + " " + quoted(path) + " " + c.options, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    if (c.voiced) {
      EXPECT_NEAR(f0_of_frame_30(r.out), 220.0, 2.2);
    } else {
      EXPECT_EQ(f0_of_frame_30(r.out), 0.0);
    }
  }
}

// Runs tavlenor-cli with `args` and returns its peak resident memory in kilobytes.
long peak_memory_kb(const std::vector<std::string>& args) {
  // The program is started directly, not through run_cli's shell, so that wait4 reports the usage
  // of this one process. Arguments reach it as they are and must not be quoted.
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    std::string program = TAVLENOR_CLI;
    argv.push_back(program.data());
    // execv wants writable char pointers, so the constant arguments are copied. argv points into
    // `program` and `copies`, which must stay unchanged until the call.
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program's stdout would otherwise land in the test's own output. _exit ends the child at
    // once, without running the test process's exit handlers or flushing its buffers a second
    // time.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // A killed program or a status other than 0, including the child's own 127, gives -1, so a run
  // that broke off early cannot pass as a small one.
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

TEST(CliMemory, AHugeClaimedDataSizeCostsOnlyWhatTheFileHolds) {
  // One second of samples under a data chunk claiming 1.2 GB: the recording is one second long,
  // and reading and analysing it takes the memory of one second, not of 1.2 GB.
  testing::TempDir dir;
  testing::LayoutSpec spec;
  spec.data_size = 1200000000u;
  const std::string path = dir.write("claims.wav", testing::build_layout(spec).bytes);
  const CliResult info = run_cli("info " + quoted(path), dir);
  // `info` gives the bytes that are there, 38400, not the 1200000000 claimed.
  EXPECT_NE(info.out.find("data_size: 38400\n"), std::string::npos) << info.out;
  const std::string project = dir.file("claims.tvl");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", path},
        std::vector<std::string>{"analyze", path, "-o", project}}) {
    const long kb = peak_memory_kb(args);
    // Without this, the -1 of a failed run would pass the upper limit below, which is 204800 kB.
    ASSERT_GT(kb, 0) << args[0];
    // 1.2 GB of claimed samples would take over 2 GB as the tracker's signal alone.
    EXPECT_LT(kb, 200 * 1024) << args[0];
  }
  // The project is smaller than the 38400 bytes of samples, so it cannot hold a plain copy of
  // them.
  EXPECT_LT(std::filesystem::file_size(project), 10000u);
}

}  // namespace
}  // namespace tavlenor
