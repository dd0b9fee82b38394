// Long work on a two-hour recording, on a slow machine: opening it, 重计算 and 自动 each show one
// progress box from their first moment, ask whether to stop often enough that a cancel at any
// point of any of their passes is honoured within 0.2 s, and stop there, leaving everything as
// it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "auto/sung_voice.h"
#include "support/document_fixture.h"
#include "support/fake_text_painter.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"
#include "ui/application.h"
#include "ui/commands.h"
#include "ui/ids.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;

// A slow machine: a whole piece of long work takes kWorkSeconds on it, spread over the work as
// its bar moves, so that the time at any moment is the bar's fraction of kWorkSeconds. (On the
// machine the bench measures, a two-hour recording's 自动 takes about 4 s.)
constexpr double kWorkSeconds = 60;
constexpr double kMostLatency = 0.2;

class SlowMachine final : public platform::ProgressReporter {
 public:
  void begin(std::string_view, std::string_view) override {
    ++boxes;
    open = true;
    fraction_ = 0;
    asked_at_ = 0;
  }
  void advance(double fraction) override {
    if (cancel_given) ++advances_after_cancel;
    fraction_ = std::max(fraction_, fraction);
  }
  void end() override {
    open = false;
    // Work that ends on its own is done: whatever it did after the last question took the rest
    // of the time, which a cancel there would wait for.
    if (!cancel_given) fraction_ = 1;
    longest_gap = std::max(longest_gap, now() - asked_at_);
  }
  bool cancelled() const override {
    longest_gap = std::max(longest_gap, now() - asked_at_);
    asked_at_ = now();
    ++questions;
    if (!cancel_given && cancel_at >= 0 && now() >= cancel_at) {
      cancel_given = true;
      cancelled_at = now();
    }
    return cancel_given;
  }

  double now() const { return fraction_ * kWorkSeconds; }
  // The user cancels at this time of the work (seconds); negative: never.
  void cancel_from(double seconds) {
    cancel_at = seconds;
    cancel_given = false;
    cancelled_at = -1;
    advances_after_cancel = 0;
    longest_gap = 0;
    questions = 0;
    boxes = 0;
  }

  double cancel_at = -1;
  mutable bool cancel_given = false;
  mutable double cancelled_at = -1;
  mutable double longest_gap = 0;
  mutable int64_t questions = 0;
  int advances_after_cancel = 0;
  int boxes = 0;
  bool open = false;

 private:
  double fraction_ = 0;
  mutable double asked_at_ = 0;
};

// Two hours at 8 kHz: a minute of sung phrases (with rests) over and over.
std::string write_two_hours(const TempDir& dir) {
  constexpr int32_t kRate = 8000;
  const SungMelody melody = make_melody(150, 500, 60, 7);
  std::vector<int16_t> minute;
  for (const float s : render_melody(melody, kRate, Room::dry, 7)) {
    minute.push_back(static_cast<int16_t>(std::clamp(std::lround(s), -32768L, 32767L)));
  }
  minute.resize(60 * kRate, 0);
  constexpr int kMinutes = 120;
  const auto data_bytes = static_cast<uint32_t>(minute.size() * 2 * kMinutes);
  WaveSpec spec;
  spec.with_sample_rate(kRate).with_data_size(data_bytes);
  const std::string path = dir.file("two-hours.wav");
  std::ofstream out(path, std::ios::binary);
  out << wave_bytes(spec, {});
  for (int m = 0; m < kMinutes; ++m) {
    out.write(reinterpret_cast<const char*>(minute.data()),
              static_cast<std::streamsize>(minute.size() * 2));
  }
  return path;
}

class LongWork : public ::testing::Test {
 protected:
  LongWork()
      : app(ShellPorts{&window, &fakes.dialogs, &slow, &fakes.sound, &fakes.clock, &text,
                       dir.file("config"), nullptr}) {
    app.start("");
  }

  // 打开WAVE of the two-hour recording (its changes not saved).
  void open() {
    if (app.modified()) fakes.dialogs.answers.push_back(platform::Answer::discard);
    fakes.dialogs.chosen_paths.push_back(wave);
    app.on_command(IDM_OPEN_WAVE);
  }
  // The command `run` with a cancel at `at` seconds of it (negative: none): one box, questions
  // never more than kMostLatency apart, and nothing done past a cancel.
  void expect_responsive(const std::function<void()>& run, double at, const std::string& what) {
    slow.cancel_from(at);
    fakes.dialogs.messages.clear();
    run();
    EXPECT_EQ(slow.boxes, 1) << what;
    EXPECT_FALSE(slow.open) << what;
    EXPECT_GT(slow.questions, 0) << what;
    EXPECT_LE(slow.longest_gap, kMostLatency) << what;
    if (at < 0) return;
    ASSERT_TRUE(slow.cancel_given) << what;
    EXPECT_LE(slow.cancelled_at - at, kMostLatency) << what;
    EXPECT_EQ(slow.advances_after_cancel, 0) << what;  // it stopped where it was told
    // Nothing said but the question before an open that would drop the changes.
    for (const MessageCall& m : fakes.dialogs.messages) {
      EXPECT_EQ(m.text, kUnsavedChangesQuestion) << what;
    }
  }

  FakePorts fakes;
  FakeWindow window;
  FakeTextPainter text;
  TempDir dir;
  SlowMachine slow;
  std::string wave = write_two_hours(dir);
  Application app;
};

TEST_F(LongWork, EveryPassOfOpenRecomputeAndAutoHonoursACancelWithinAFifthOfASecond) {
  // Opened, re-run and analysed automatically to the end, each asking often enough.
  expect_responsive([this] { open(); }, -1, "open");
  ASSERT_NE(app.document(), nullptr);
  window.texts[IDC_MIN_F0] = "80";
  window.texts[IDC_MAX_F0] = "600";
  expect_responsive([this] { app.on_command(IDC_RECOMPUTE); }, -1, "重计算");
  expect_responsive([this] { app.on_command(IDC_AUTO); }, -1, "自动");
  ASSERT_TRUE(app.can_undo());
  const Content analysed = app.document()->content;

  // Cancelled in each part of 自动 (the survey, its held notes, the pass, the checks after it)
  // and of 重计算: the analysis stays, and there is nothing more to undo.
  app.on_command(IDM_UNDO);
  const Content before = app.document()->content;
  for (const double share_middle : {0.19, 0.40, 0.67, 0.96}) {
    expect_responsive([this] { app.on_command(IDC_AUTO); }, share_middle * kWorkSeconds,
                      "自动 cancelled at " + std::to_string(share_middle));
    EXPECT_TRUE(app.document()->content == before);
  }
  expect_responsive([this] { app.on_command(IDC_RECOMPUTE); }, 0.5 * kWorkSeconds, "重计算");
  EXPECT_TRUE(app.document()->content == before);
  app.on_command(IDM_REDO);
  EXPECT_TRUE(app.document()->content == analysed);

  // An open cancelled while it reads the recording, while the tracker runs or while the volume
  // is derived leaves the document that was open.
  for (const double at : {0.02, 0.5, 0.99}) {
    expect_responsive([this] { open(); }, at * kWorkSeconds,
                      "open cancelled at " + std::to_string(at));
    ASSERT_NE(app.document(), nullptr);
    EXPECT_TRUE(app.document()->content == analysed);
  }
}

}  // namespace
}  // namespace tavlenor::testing
