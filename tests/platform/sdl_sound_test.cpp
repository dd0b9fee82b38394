#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sound_system.h"
#include "platform/silent_sound.h"
#include "support/manual_clock.h"

namespace tavlenor::platform {
namespace {

TEST(SoundChoice, ReadsTheEnvironmentValue) {
  EXPECT_EQ(sound_choice(nullptr), SoundChoice::automatic);
  EXPECT_EQ(sound_choice(""), SoundChoice::automatic);
  EXPECT_EQ(sound_choice("auto"), SoundChoice::automatic);
  EXPECT_EQ(sound_choice("sdl"), SoundChoice::sdl);
  EXPECT_EQ(sound_choice("silent"), SoundChoice::silent);
  EXPECT_EQ(sound_choice("Silent"), SoundChoice::unknown);
}

TEST(SoundChoice, MakesTheChosenSystem) {
  testing::ManualClock clock;
  struct Case {
    const char* value;
    bool silent, sdl, fallback;
  };
  for (const Case& c : {Case{"silent", true, false, false}, Case{"sdl", false, true, false},
                        Case{"auto", false, false, true}, Case{"loud", false, false, true}}) {
    ASSERT_EQ(setenv("TAVLENOR_SOUND", c.value, 1), 0);
    const auto system = make_sound_system(clock);
    EXPECT_EQ(dynamic_cast<SilentSoundSystem*>(system.get()) != nullptr, c.silent) << c.value;
    EXPECT_EQ(dynamic_cast<SdlSoundSystem*>(system.get()) != nullptr, c.sdl) << c.value;
    EXPECT_EQ(dynamic_cast<SoundWithSilentFallback*>(system.get()) != nullptr, c.fallback)
        << c.value;
  }
  unsetenv("TAVLENOR_SOUND");
  // Whatever this machine has, the automatic choice always gives a device.
  EXPECT_TRUE(make_sound_system(clock)->open_default_device());
}

// A tone of a quarter of full scale, counting the blocks the device asks for.
struct ToneCallback final : SoundCallback {
  void next_block(std::span<float> samples) override {
    for (float& s : samples) s = (phase++ % 64 < 32) ? 0.25f : -0.25f;
    blocks.fetch_add(1);
  }
  uint32_t phase = 0;
  std::atomic<int> blocks{0};
};

// Plays a tone on `device` in `format` until the device has taken some of it.
void play_briefly(SoundDevice& device, const OutputFormat& format) {
  ToneCallback tone;
  auto output = device.open_output(format, tone);
  ASSERT_TRUE(output) << SdlSoundSystem::last_error();
  EXPECT_EQ(output->frames_taken(), 0u);
  EXPECT_EQ(tone.blocks.load(), 0);  // nothing is asked before start
  ASSERT_TRUE(output->start());
  // The callback runs in real time: wait (bounded) until it has taken something.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (output->frames_taken() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(output->frames_taken(), 0u);
  EXPECT_GT(tone.blocks.load(), 0);
  output->stop();
  const uint64_t stopped = output->frames_taken();
  const int blocks = tone.blocks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(output->frames_taken(), stopped);
  EXPECT_EQ(tone.blocks.load(), blocks);  // no call after stop
}

TEST(SdlSound, PlaysOnTheDefaultOutput) {
  SdlSoundSystem system;
  auto device = system.open_default_device();
  if (!device) GTEST_SKIP() << "no sound output here: " << SdlSoundSystem::last_error();
  play_briefly(*device, OutputFormat{44100, 2});
}

// The program handles SIGINT and SIGTERM itself and says in one line when there is no output:
// SDL's start-up takes neither signal over, and alsa-lib's search for a card (on a machine without
// one, nine lines) prints nothing.
TEST(SdlSound, LeavesTheSignalsAndStderrToTheProgram) {
  std::fflush(stderr);
  const int saved_stderr = ::dup(2);
  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  ::dup2(::fileno(capture), 2);
  {
    SdlSoundSystem system;
    for (int number : {SIGINT, SIGTERM}) {
      struct sigaction action {};
      ::sigaction(number, nullptr, &action);
      EXPECT_EQ(action.sa_handler, SIG_DFL) << number;
    }
    system.open_default_device();
  }
  std::fflush(stderr);
  ::dup2(saved_stderr, 2);
  ::close(saved_stderr);
  std::string printed;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) printed += static_cast<char>(c);
  std::fclose(capture);
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

// SDL's dummy driver needs no sound card: it checks what SDL accepts, and that the callback is
// asked for blocks, at every rate and channel count a recording may have.
TEST(SdlSound, OpensEveryPlayableFormatOnTheDummyDriver) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  {
    SdlSoundSystem system;
    auto device = system.open_default_device();
    if (!device) {
      unsetenv("SDL_AUDIODRIVER");
      GTEST_SKIP() << "SDL has no dummy driver: " << SdlSoundSystem::last_error();
    }
    for (const OutputFormat& f :
         {OutputFormat{8000, 1}, OutputFormat{44100, 2}, OutputFormat{22050, 3},
          OutputFormat{48000, 1}, OutputFormat{11025, 8}, OutputFormat{96000, 2, 1024}}) {
      SCOPED_TRACE(::testing::Message() << f.channels << " x " << f.sample_rate << " Hz");
      play_briefly(*device, f);
    }
    struct Bad {
      const char* what;
      OutputFormat format;
    };
    ToneCallback tone;
    for (const Bad& bad :
         {Bad{"nine channels", {8000, 9}}, Bad{"no channels", {8000, 0}}, Bad{"no rate", {0, 1}},
          Bad{"blocks of a second and more", {8000, 1, 40000}}}) {
      EXPECT_FALSE(device->open_output(bad.format, tone)) << bad.what;
    }
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tavlenor::platform
