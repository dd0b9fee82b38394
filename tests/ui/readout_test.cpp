// The status line's readout: the time and F0 under the pointer, the syllable there or the
// selection; as the shell keeps it while the pointer moves.

#include "ui/readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "shell_fixture.h"
#include "support/built_document.h"
#include "ui/geometry.h"
#include "ui/ids.h"
#include "ui/time_axis.h"

namespace tavlenor::testing {
namespace {

using ui::clock_time;
using ui::pitch_text;
using ui::readout_lines;

TEST(ReadoutTexts, TimesAsMinutesSecondsAndMilliseconds) {
  EXPECT_EQ(clock_time(0.0f), "00:00.000");
  EXPECT_EQ(clock_time(1.2345f), "00:01.235");
  EXPECT_EQ(clock_time(61.5f), "01:01.500");
  EXPECT_EQ(clock_time(59.9996f), "01:00.000");
  EXPECT_EQ(clock_time(6000.25f), "100:00.250");
  EXPECT_EQ(clock_time(-0.5f), "-00:00.500");
}

TEST(ReadoutTexts, F0AsHzNoteAndCents) {
  EXPECT_EQ(pitch_text(440.0f), "440.0Hz A4 +0¢");
  EXPECT_EQ(pitch_text(261.63f * std::exp2(0.12f / 12)), "263.4Hz C4 +12¢");
  EXPECT_EQ(pitch_text(220.0f * std::exp2(-0.3f / 12)), "216.2Hz A3 -30¢");
  EXPECT_EQ(pitch_text(0.0f), "無声");
}

TEST(ReadoutLines, PointerThenTheSyllableThereOrTheSelection) {
  FakePorts fakes;
  auto d = document_with_tracks(fakes, 300, 100, 0.0004f);
  d->content.analysis.f0_track.assign(300, 0.0f);
  for (int f = 100; f < 150; ++f) d->content.analysis.f0_track[static_cast<size_t>(f)] = 440.0f;
  Syllable s;
  s.start_frame = 100;
  s.end_frame = 150;
  std::memcpy(s.lyric, "\x82\xa9", 2);
  d->content.syllables.put(3, s);
  std::vector<SyllableKey> keys(kSyllableCapacity);
  keys[3] = {69, 69};
  struct Case {
    std::optional<float> pointer;
    float sel_start, sel_end;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1.2f, 0, 0, {"00:01.200  440.0Hz A4 +0¢", "か A4 1.000–1.500"}},
      {1.2f, 0.5f, 0.25f, {"00:01.200  440.0Hz A4 +0¢", "か A4 1.000–1.500"}},
      {0.5f, 0.5f, 0.25f, {"00:00.500  無声", "選択 0.250–0.500 (0.250)"}},
      {0.5f, 0, 0, {"00:00.500  無声"}},
      {9.0f, 0, 0, {"00:09.000"}},  // past the analysis
      {-1.0f, 0, 0, {"-00:01.000"}},
      {std::nullopt, 2.0f, 2.5f, {"選択 2.000–2.500 (0.500)"}},
      {std::nullopt, 2.0f, 2.0f, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readout_lines({*d, keys, c.pointer, c.sel_start, c.sel_end}), c.lines)
        << c.pointer.value_or(-99);
  }
  // Without a lyric the syllable says so.
  d->content.syllables.set_lyric(3, "");
  EXPECT_EQ(readout_lines({*d, keys, 1.2f, 0, 0})[1], "(歌詞なし) A4 1.000–1.500");
}

// The shell keeps the readout current: as the pointer moves over the panels, as it leaves them,
// and after a change under it.
TEST_F(ShellTest, TheReadoutFollowsThePointerAndTheContent) {
  start_loaded({2.0, {{100, 150, "\x82\xa9"}}});
  const auto readout = [this] { return app.status().lines(ui::StatusField::readout); };
  EXPECT_TRUE(readout().empty());
  int x = ui::kSmallestGeometry.first_data_x();
  while (app.frame_under(x) < 120) ++x;
  app.on_mouse_move(x, ui::kSmallestGeometry.f0.y + 20);
  ASSERT_EQ(readout().size(), 2u);
  EXPECT_TRUE(readout()[0].starts_with(ui::clock_time(ui::x_to_seconds(app.time_axis(), x))));
  EXPECT_NE(readout()[0].find("Hz"), std::string::npos);
  const std::string note = key_name(app.syllable_keys()[0].key);
  EXPECT_TRUE(readout()[1].starts_with("か " + note + " 1.000–1.500")) << readout()[1];
  app.select_syllable(0);
  app.on_command(ui::IDM_NOTE_UP);
  EXPECT_TRUE(readout()[1].starts_with("か " + key_name(app.syllable_keys()[0].key)));
  EXPECT_NE(key_name(app.syllable_keys()[0].key), note);
  // Off the panels only the selection is read.
  app.select(0.25f, 0.5f);
  app.on_mouse_move(x, 5);
  EXPECT_EQ(readout(), (std::vector<std::string>{"選択 0.250–0.500 (0.250)"}));
}

}  // namespace
}  // namespace tavlenor::testing
