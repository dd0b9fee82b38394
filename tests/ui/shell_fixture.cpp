#include "ui/shell_fixture.h"

#include <algorithm>
#include <filesystem>

#include "io/project_bytes.h"
#include "support/wave_builder.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/render.h"

namespace tavlenor::testing {
namespace {

constexpr uint32_t kRate = 8000;

int16_t tone(int frame, int) {
  // A square wave of a quarter of full scale, 200 Hz.
  return (frame / 20) % 2 == 0 ? 8000 : -8000;
}

}  // namespace

std::string write_test_wave(const TempDir& dir, double seconds, const std::string& name) {
  const int frames = static_cast<int>(seconds * kRate);
  WaveSpec spec;
  spec.with_sample_rate(kRate);
  return dir.write(name, wave_bytes(spec, pcm16_frames(frames, 1, tone)));
}

std::string write_test_project(const TempDir& dir, const ProjectSpec& spec,
                               const std::string& name) {
  ProjectImage image;
  image.wave_path = write_test_wave(dir, spec.seconds, name + ".wav");
  image.data_size = static_cast<uint32_t>(static_cast<int>(spec.seconds * kRate) * 2);
  // The frames the tracker makes of the recording, as a project of it holds them.
  const int frames = frames_of_recording(kRate, 2 * static_cast<int32_t>(spec.seconds * kRate));
  for (int f = 0; f < frames; ++f) {
    const bool voiced = f >= 10 && f < frames - 10;
    const float rise = static_cast<float>(f - 10) / static_cast<float>(std::max(frames - 21, 1));
    image.f0.push_back(voiced ? 150.0f + 270.0f * rise : 0.0f);
    image.volume.push_back(static_cast<int8_t>(voiced ? 40 : 0));
  }
  for (const ProjectSyllable& s : spec.syllables) {
    image.syllables.push_back({s.start_frame, s.end_frame, s.lyric, true});
  }
  return dir.write(name, image.bytes());
}

namespace {

std::unique_ptr<ui::RecoveryKeeper> test_keeper(const TempDir& dir, const platform::Clock& clock) {
  std::filesystem::create_directory(dir.path() / "state");
  return std::make_unique<ui::RecoveryKeeper>(dir.file("state"), clock, "test");
}

}  // namespace

ShellTest::ShellTest(bool with_recovery)
    : recovery(with_recovery ? test_keeper(dir, fakes.clock) : nullptr),
      app(ui::ShellPorts{&window, &fakes.dialogs, &fakes.dialogs, &fakes.sound, &fakes.clock, &text,
                         dir.file("config"), recovery.get()}) {}

std::string ShellTest::write_wave(double seconds, const std::string& name) {
  return write_test_wave(dir, seconds, name);
}

std::string ShellTest::write_project(const ProjectSpec& spec, const std::string& name) {
  return write_test_project(dir, spec, name);
}

void ShellTest::start(const std::string& command_line) {
  app.start(command_line);
  app.on_tick();
}

const VoiceDocument& ShellTest::start_loaded(const ProjectSpec& spec) {
  start(write_project(spec));
  if (!app.document()) throw std::runtime_error("the project did not load");
  return *app.document();
}

void ShellTest::register_lyric(float from, float to) {
  app.select(from, to);
  window.texts[ui::IDC_LYRIC] = "あ";
  app.on_command(ui::IDC_REGISTER);
}

void ShellTest::render_now() {
  app.select(app.selection().start, app.selection().end);
  app.on_tick();
}

bool ShellTest::views_current() const { return app.document() && app.views_current(); }

bool ShellTest::invalidated(const platform::Rect& area) const {
  return std::find(window.invalidated.begin(), window.invalidated.end(), area) !=
         window.invalidated.end();
}

void ShellTest::expect_no_document_ui() const {
  EXPECT_EQ(window.title, "Tavlenor");
  EXPECT_TRUE(invalidated({0, 0, ui::kClientWidth, ui::kClientHeight}));
  for (const platform::ControlSpec& control : ui::main_window_layout().controls) {
    EXPECT_FALSE(window.control_enabled(control.id)) << control.id;
  }
  for (const ui::Command& command : ui::commands()) {
    if (command.menu_text == nullptr || command.need == Need::nothing) continue;
    EXPECT_FALSE(window.menu_item_enabled(command.id)) << command.id;
  }
  EXPECT_TRUE(window.menu_item_enabled(ui::IDM_OPEN));
}

bool ShellTest::repainted_within(const platform::Rect& area) const {
  return std::any_of(window.invalidated.begin(), window.invalidated.end(),
                     [&area](const platform::Rect& r) {
                       return r.left < r.right && r.top < r.bottom && r.left >= area.left &&
                              r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
                     });
}

}  // namespace tavlenor::testing
