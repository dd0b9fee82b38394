#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/ring_reader.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sound_system.h"
#include "platform/silent_sound.h"
#include "support/manual_clock.h"

namespace tavlenor::platform {
namespace {

TEST(RingReader, CopiesFromThePositionAndWrapsRound) {
  const std::vector<uint8_t> ring = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<uint8_t> out(7);
  EXPECT_EQ(read_ring(ring.data(), 10, 6, 2, out.data(), 7), 3u);
  EXPECT_EQ(out, (std::vector<uint8_t>{6, 7, 8, 9, 0, 1, 2}));
  std::vector<uint8_t> long_out(25);  // more than the whole ring
  EXPECT_EQ(read_ring(ring.data(), 10, 0, 1, long_out.data(), 25), 5u);
  EXPECT_EQ(long_out[24], 4);
}

TEST(RingReader, WidensTwentyFourBitSamplesToThirtyTwo) {
  // Two 24-bit samples, -2 and 0x123456, in a six-byte ring.
  const std::vector<uint8_t> ring = {0xFE, 0xFF, 0xFF, 0x56, 0x34, 0x12};
  std::vector<uint8_t> out(12, 0xAA);
  EXPECT_EQ(read_ring(ring.data(), 6, 3, 3, out.data(), 12), 0u);
  EXPECT_EQ(out,
            (std::vector<uint8_t>{0, 0x56, 0x34, 0x12, 0, 0xFE, 0xFF, 0xFF, 0, 0x56, 0x34, 0x12}));
}

TEST(RingReader, ConvertsWhatSdlHasNoFormatFor) {
  // 64-bit floats narrowed to 32-bit ones, across the ring's end.
  const double values[2] = {0.5, -0.25};
  std::vector<uint8_t> ring(16);
  std::memcpy(ring.data(), values, 16);
  std::vector<uint8_t> out(12);
  EXPECT_EQ(read_ring(ring.data(), 16, 8, RingCoding::double_to_float, out.data(), 12), 0u);
  float got[3];
  std::memcpy(got, out.data(), 12);
  EXPECT_EQ(got[0], -0.25f);
  EXPECT_EQ(got[1], 0.5f);
  EXPECT_EQ(got[2], -0.25f);
  // A-law and mu-law expanded to 16-bit samples.
  const std::vector<uint8_t> codes = {0xAA, 0x80};
  std::vector<uint8_t> pcm(4);
  EXPECT_EQ(read_ring(codes.data(), 2, 0, RingCoding::alaw, pcm.data(), 4), 0u);
  EXPECT_EQ(pcm, (std::vector<uint8_t>{0x00, 0x7E, 0x80, 0x15}));  // 32256, 5504
  EXPECT_EQ(read_ring(codes.data(), 2, 1, RingCoding::mulaw, pcm.data(), 2), 0u);
  EXPECT_EQ(pcm[0] | (pcm[1] << 8), 32124);
}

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

// Plays a quarter second of a tone on `device` and checks that the callback consumes the buffer.
void play_briefly(SoundDevice& device, const PcmFormat& format) {
  const uint32_t bytes = 2 * format.bytes_per_second;
  auto buffer = device.create_buffer(format, bytes);
  ASSERT_TRUE(buffer) << SdlSoundSystem::last_error();
  BufferSpan a, b;
  ASSERT_EQ(buffer->lock(0, bytes, a, b), LockStatus::ok);
  for (uint32_t i = 0; i < a.bytes; ++i) a.data[i] = static_cast<uint8_t>((i * 37) & 0x3f);
  buffer->unlock(a, b);
  EXPECT_EQ(buffer->play_position(), 0u);
  ASSERT_TRUE(buffer->play_looping());
  // The callback runs in real time: wait (bounded) until it has consumed something.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (buffer->play_position() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const uint32_t played = buffer->play_position();
  EXPECT_GT(played, 0u);
  EXPECT_EQ(played % format.block_align, 0u);
  buffer->stop();
  const uint32_t stopped = buffer->play_position();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(buffer->play_position(), stopped);
}

TEST(SdlSound, PlaysOnTheDefaultOutput) {
  SdlSoundSystem system;
  auto device = system.open_default_device();
  if (!device) GTEST_SKIP() << "no sound output here: " << SdlSoundSystem::last_error();
  EXPECT_TRUE(device->set_cooperative_level());
  play_briefly(*device, PcmFormat{2, 44100, 176400, 4, 16});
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

// SDL's dummy driver needs no sound card: it checks what SDL accepts, and that the callback
// plays the buffer, in each sample width.
TEST(SdlSound, OpensEveryPlayableFormatOnTheDummyDriver) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  {
    SdlSoundSystem system;
    auto device = system.open_default_device();
    if (!device) {
      unsetenv("SDL_AUDIODRIVER");
      GTEST_SKIP() << "SDL has no dummy driver: " << SdlSoundSystem::last_error();
    }
    for (const PcmFormat& f :
         {PcmFormat{1, 8000, 8000, 1, 8}, PcmFormat{2, 44100, 176400, 4, 16},
          PcmFormat{3, 22050, 198450, 9, 24}, PcmFormat{1, 48000, 192000, 4, 32},
          PcmFormat{8, 11025, 176400, 16, 16}, PcmFormat{1, 44100, 88200, 2, 12},
          PcmFormat{2, 48000, 384000, 8, 32, SampleKind::ieee_float},
          PcmFormat{1, 44100, 352800, 8, 64, SampleKind::ieee_float},
          PcmFormat{1, 8000, 8000, 1, 8, SampleKind::alaw},
          PcmFormat{2, 8000, 16000, 2, 8, SampleKind::mulaw}}) {
      SCOPED_TRACE(::testing::Message() << f.channels << " x " << f.bits_per_sample << " bit");
      play_briefly(*device, f);
    }
    struct Bad {
      const char* what;
      PcmFormat format;
    };
    for (const Bad& bad :
         {Bad{"nine channels", {9, 8000, 72000, 9, 8}}, Bad{"no channels", {0, 8000, 8000, 1, 8}},
          Bad{"frame not whole samples", {2, 8000, 24000, 3, 8}},
          Bad{"bits wider than the slot", {1, 8000, 16000, 2, 24}},
          Bad{"five-byte samples", {1, 8000, 40000, 5, 40}}, Bad{"no rate", {1, 0, 0, 1, 8}},
          Bad{"16-bit float", {1, 8000, 16000, 2, 16, SampleKind::ieee_float}},
          Bad{"16-bit A-law", {1, 8000, 16000, 2, 16, SampleKind::alaw}}}) {
      EXPECT_FALSE(device->create_buffer(bad.format, 14400)) << bad.what;  // whole frames in all
    }
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tavlenor::platform
