// A four-minute recording at 22.05 kHz through the whole command-line pipeline (analyze, syllables,
// export-vsq, export-smf): the exported notes sit where they were sung, to the end of the
// recording, and a sung C6 stays a C6 in both files.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/export_fixture.h"
#include "io/project.h"
#include "run_cli.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 241.0;

struct SungNote {
  double start;  // seconds
  double end;
  double hz;
  int key;  // MIDI
  const char* lyric;
};
constexpr SungNote kSong[] = {{1.00, 1.60, 440.0, 69, "か"},
                              {238.50, 239.30, 1046.50, 84, "ら"},  // C6
                              {239.50, 240.20, 659.26, 76, "す"}};

// Three harmonics with 10 ms ramps at either end of every note, silence between them.
int16_t sung_sample(int frame, int) {
  const double t = static_cast<double>(frame) / kRate;
  for (const SungNote& n : kSong) {
    if (t < n.start || t >= n.end) continue;
    const double ramp = std::min({1.0, (t - n.start) / 0.01, (n.end - t) / 0.01});
    const double phase = 2 * std::numbers::pi * n.hz * (t - n.start);
    const double v = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
    return static_cast<int16_t>(std::lround(9000 * ramp * v));
  }
  return 0;
}

std::string in_quotes(const std::string& path) { return "'" + path + "'"; }

class SungTimes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new testing::TempDir;
    const std::string wave =
        dir->write("song-22050-1-16.wav",
                   testing::wave_bytes(
                       testing::WaveSpec{}.with_sample_rate(kRate),
                       testing::pcm16_frames(static_cast<int>(kSeconds * kRate), 1, sung_sample)));
    project = dir->file("song.tvl");
    run({"analyze " + in_quotes(wave) + " --max-f0 1200 -o " + in_quotes(project) + " --csv " +
         in_quotes(dir->file("song.csv"))});
    // Syllables as typed from the song's own times, and syllables marked where the CSV shows
    // the tracked notes: "sung" and "tracked".
    std::string typed;
    for (const SungNote& n : kSong) typed += lyric_line(n.start, n.end, n.lyric);
    std::string tracked;
    for (const SungNote& n : kSong) {
      const auto [start, end] = tracked_span(dir->read("song.csv"), n);
      tracked += lyric_line(start, end, n.lyric);
    }
    for (const std::string name : {"sung", "tracked"}) {
      const std::string lyrics = dir->write(name + ".txt", name == "sung" ? typed : tracked);
      const std::string out = in_quotes(dir->file(name));
      run({"syllables " + in_quotes(project) + " " + in_quotes(lyrics) + " -o " + out + ".tvl",
           "export-vsq " + out + ".tvl " + out + ".vsq",
           "export-smf " + out + ".tvl " + out + ".mid"});
    }
  }
  static void run(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      const testing::CliResult r = testing::run_cli(step, *dir);
      ASSERT_EQ(r.status, 0) << step << "\n" << r.err;
    }
  }
  static std::string lyric_line(double start, double end, const char* lyric) {
    char line[64];
    std::snprintf(line, sizeof line, "%.4f %.4f %s\n", start, end, lyric);
    return line;
  }
  // From the first CSV row whose F0 is the note's to the row after its last one.
  static std::pair<double, double> tracked_span(const std::string& csv, const SungNote& n) {
    double start = -1;
    double end = -1;
    bool inside = false;
    std::istringstream rows(csv);
    for (std::string row; std::getline(rows, row);) {
      int frame = 0;
      double time = 0;
      double f0 = 0;
      if (std::sscanf(row.c_str(), "%d,%lf,%lf", &frame, &time, &f0) != 3) continue;
      const bool on = std::fabs(f0 - n.hz) < n.hz * 0.03;
      if (on && start < 0) start = time;
      if (!on && inside) end = time;
      inside = on;
    }
    return {start, end};
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  static testing::TempDir* dir;
  static std::string project;
};

testing::TempDir* SungTimes::dir = nullptr;
std::string SungTimes::project;

// Within one frame (10 ms) of where each note was sung, start and end, in both files: for
// syllables typed in seconds and for syllables marked on the tracked notes in the CSV.
TEST_F(SungTimes, ExportedNotesStartAndEndWhereTheyWereSung) {
  for (const std::string name : {"sung", "tracked"}) {
    const std::vector<testing::SequenceNote> vsq =
        testing::vsq_notes(testing::vsq_text(dir->read(name + ".vsq")));
    const std::vector<testing::SequenceNote> smf =
        testing::smf_notes(testing::smf_events(dir->read(name + ".mid")));
    ASSERT_EQ(vsq.size(), std::size(kSong)) << name;
    ASSERT_EQ(smf.size(), std::size(kSong)) << name;
    for (size_t j = 0; j < std::size(kSong); ++j) {
      const SungNote& n = kSong[j];
      const double vsq_start = static_cast<double>(vsq[j].tick - 7680) / 1200;  // 1200 ticks/s
      const double smf_start = static_cast<double>(smf[j].tick) / 1200;
      const double vsq_end = vsq_start + static_cast<double>(vsq[j].length) / 1200;
      const double smf_end = smf_start + static_cast<double>(smf[j].length) / 1200;
      EXPECT_NEAR(vsq_start, n.start, 0.010) << name << " " << n.lyric;
      EXPECT_NEAR(vsq_end, n.end, 0.010) << name << " " << n.lyric;
      EXPECT_NEAR(smf_start, n.start, 0.010) << name << " " << n.lyric;
      EXPECT_NEAR(smf_end, n.end, 0.010) << name << " " << n.lyric;
      EXPECT_EQ(vsq[j].key, n.key) << name << " " << n.lyric;
      EXPECT_EQ(smf[j].key, n.key) << name << " " << n.lyric;
    }
  }
}

// The curves are placed by the same clock: the tracked F0 and the volume rise where the note
// begins, not half a second later.
TEST_F(SungTimes, TheTracksFollowTheRecordingToItsEnd) {
  testing::FakePorts fakes;
  auto d = fakes.started_document();
  ASSERT_TRUE(load_project(*d, project.c_str()));
  const FrameClock clock = frame_clock(*d);
  EXPECT_EQ(clock.step(), 220);
  for (const SungNote& n : kSong) {
    int32_t first_voiced = -1;
    int32_t first_loud = -1;
    for (int32_t f = clock.frame_at(static_cast<float>(n.start - 0.2)); f < frame_count(*d); ++f) {
      if (first_voiced < 0 && std::fabs(d->content.analysis.f0_track[f] - n.hz) < n.hz * 0.03)
        first_voiced = f;
      if (first_loud < 0 && d->content.analysis.volume_track[f] > 40) first_loud = f;
      if (first_voiced >= 0 && first_loud >= 0) break;
    }
    ASSERT_GE(first_voiced, 0) << n.lyric;
    EXPECT_NEAR(clock.seconds(first_voiced), n.start, 0.030) << n.lyric;
    EXPECT_NEAR(clock.seconds(first_loud), n.start, 0.030) << n.lyric;
  }
}

}  // namespace
}  // namespace tavlenor
