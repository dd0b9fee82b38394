#include "platform/sdl/sdl_sound.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace tavlenor::platform {
namespace {

// 125 to 250 ms of sample frames per callback (a power of two; 186 ms at 44.1 kHz). The sound
// server sizes its buffer after it and asks for more several times per callback's worth: with
// 45 ms it woke some 400 times a second for our stream, six times as often as for a player's
// default stream; with this, about as often. The play cursor makes up for the delay
// (output_delay_seconds).
Uint16 callback_frames(uint32_t rate) {
  uint32_t frames = 256;
  while (frames < 16384 && frames * 2 <= rate / 4) frames *= 2;
  return static_cast<Uint16>(frames);
}

void SDLCALL play_silence(void*, Uint8* out, int len) {
  std::memset(out, 0, static_cast<size_t>(len));
}

// An SDL audio device opened for one output: float samples at the output's rate and channel
// count, which SDL converts to whatever the hardware takes.
class SdlOutput final : public SoundOutput {
 public:
  // Nothing when SDL cannot open a device for `format`.
  static std::unique_ptr<SdlOutput> open(const OutputFormat& format, SoundCallback& callback) {
    if (format.channels == 0 || format.channels > 8 || format.sample_rate == 0 ||
        format.sample_rate > INT_MAX || format.block_frames > 32768) {
      return nullptr;
    }
    auto output = std::unique_ptr<SdlOutput>(new SdlOutput(callback, format.channels));
    SDL_AudioSpec desired;
    SDL_zero(desired);
    desired.freq = static_cast<int>(format.sample_rate);
    desired.format = AUDIO_F32SYS;
    desired.channels = static_cast<Uint8>(format.channels);
    desired.samples = format.block_frames > 0 ? static_cast<Uint16>(format.block_frames)
                                              : callback_frames(format.sample_rate);
    desired.callback = &SdlOutput::fill;
    desired.userdata = output.get();
    SDL_AudioSpec obtained;
    // No changes allowed: SDL converts our format to whatever the hardware takes.
    output->device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (output->device_ == 0) return nullptr;
    // The server holds about one callback's worth of samples before they are heard.
    if (obtained.freq > 0) output->delay_ = static_cast<double>(obtained.samples) / obtained.freq;
    return output;
  }

  ~SdlOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }

  bool start() override {
    if (!playing_.exchange(true)) SDL_PauseAudioDevice(device_, 0);
    return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
  }

  void stop() override {
    SDL_PauseAudioDevice(device_, 1);
    // A callback already under way finishes before the lock is had; none starts after it.
    SDL_LockAudioDevice(device_);
    playing_.store(false);
    SDL_UnlockAudioDevice(device_);
  }

  uint64_t frames_taken() override { return frames_.load(); }
  double output_delay_seconds() const override { return delay_; }

 private:
  SdlOutput(SoundCallback& callback, uint16_t channels)
      : callback_(callback), channels_(channels) {}

  // On SDL's audio thread, with the device locked.
  static void SDLCALL fill(void* self, Uint8* out, int len) {
    auto& output = *static_cast<SdlOutput*>(self);
    const size_t samples = static_cast<size_t>(len) / sizeof(float);
    if (!output.playing_.load()) {
      std::memset(out, 0, static_cast<size_t>(len));
      return;
    }
    output.callback_.next_block({reinterpret_cast<float*>(out), samples});
    output.frames_.fetch_add(samples / output.channels_);
  }

  SoundCallback& callback_;
  const uint16_t channels_;
  SDL_AudioDeviceID device_ = 0;
  double delay_ = 0;
  std::atomic<bool> playing_{false};
  std::atomic<uint64_t> frames_{0};
};

class SdlDevice final : public SoundDevice {
 public:
  std::unique_ptr<SoundOutput> open_output(const OutputFormat& format,
                                           SoundCallback& callback) override {
    return SdlOutput::open(format, callback);
  }
};

// Whether the default output can be opened at all: SDL opens devices per format, so the
// document's device is only a promise that buffers can be made.
bool default_output_opens() {
  SDL_AudioSpec desired;
  SDL_zero(desired);
  desired.freq = 44100;
  desired.format = AUDIO_S16LSB;
  desired.channels = 2;
  desired.samples = 1024;
  desired.callback = &play_silence;
  SDL_AudioSpec obtained;
  const SDL_AudioDeviceID probe =
      SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (probe == 0) return false;
  SDL_CloseAudioDevice(probe);
  return true;
}

// alsa-lib prints each failed step of its device search to stderr (nine lines on a machine
// without a sound card, before SDL even reports the failure); the program says in one line itself
// when there is no output to play on. SDL loads the same libasound.so.2, so this handler is the
// one its ALSA backend reports through.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

bool initialise_audio() {
  // The program handles SIGINT and SIGTERM itself; SDL's handlers would only queue a quit event
  // nobody reads, and a terminal's Ctrl+C would no longer end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  snd_lib_error_set_handler(&ignore_alsa_error);
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace

SdlSoundSystem::SdlSoundSystem() : initialised_(initialise_audio()) {}

SdlSoundSystem::~SdlSoundSystem() {
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  snd_lib_error_set_handler(nullptr);  // alsa-lib's own printing again
}

std::unique_ptr<SoundDevice> SdlSoundSystem::open_default_device() {
  if (!initialised_ || !default_output_opens()) return nullptr;
  return std::make_unique<SdlDevice>();
}

std::string SdlSoundSystem::last_error() { return SDL_GetError(); }

}  // namespace tavlenor::platform
