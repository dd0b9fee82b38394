#include "platform/sdl/sdl_sound.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/sdl/ring_reader.h"

namespace tavlenor::platform {
namespace {

// The SDL sample format for a sample format, and how the callback converts the buffer's samples
// for it; no format when SDL cannot play it. SDL has no 24-bit, 64-bit float, A-law or mu-law
// formats: the callback widens, narrows or expands those.
struct DeviceFormat {
  SDL_AudioFormat format = 0;
  RingCoding coding = RingCoding::copy;
};

DeviceFormat device_format(const PcmFormat& pcm) {
  if (pcm.channels == 0 || pcm.channels > 8 || pcm.block_align % pcm.channels != 0) return {};
  const uint32_t width = pcm.block_align / pcm.channels;
  if (pcm.bits_per_sample == 0 || pcm.bits_per_sample > width * 8) return {};
  switch (pcm.kind) {
    case SampleKind::ieee_float:
      if (width == 4) return {AUDIO_F32LSB, RingCoding::copy};
      if (width == 8) return {AUDIO_F32LSB, RingCoding::double_to_float};
      return {};
    case SampleKind::alaw:
    case SampleKind::mulaw:
      if (width != 1) return {};
      return {AUDIO_S16LSB, pcm.kind == SampleKind::alaw ? RingCoding::alaw : RingCoding::mulaw};
    case SampleKind::integer:
      break;
  }
  switch (width) {
    case 1:
      return {AUDIO_U8, RingCoding::copy};
    case 2:
      return {AUDIO_S16LSB, RingCoding::copy};
    case 3:
      return {AUDIO_S32LSB, RingCoding::widen24};
    case 4:
      return {AUDIO_S32LSB, RingCoding::copy};
    default:
      return {};
  }
}

// About 45 ms of sample frames per callback, a power of two. The sound server asks for more
// several times per callback's worth: a shorter one wakes the audio thread hundreds of times a
// second. The play cursor makes up for the delay (output_delay_seconds).
Uint16 callback_frames(uint32_t rate) {
  uint32_t frames = 256;
  while (frames < 4096 && frames * 2 <= rate / 20) frames *= 2;
  return static_cast<Uint16>(frames);
}

void SDLCALL play_silence(void*, Uint8* out, int len) {
  std::memset(out, 0, static_cast<size_t>(len));
}

class SdlBuffer final : public SoundBuffer {
 public:
  // Opens an SDL device for `format` with a looping buffer of `bytes` bytes; nothing on failure.
  static std::unique_ptr<SdlBuffer> open(const PcmFormat& format, uint32_t bytes) {
    const DeviceFormat device = device_format(format);
    if (device.format == 0 || bytes == 0 || bytes % format.block_align != 0 ||
        format.samples_per_second == 0 || format.samples_per_second > INT_MAX) {
      return nullptr;
    }
    auto buffer = std::unique_ptr<SdlBuffer>(new SdlBuffer(bytes, device.coding));
    SDL_AudioSpec desired;
    SDL_zero(desired);
    desired.freq = static_cast<int>(format.samples_per_second);
    desired.format = device.format;
    desired.channels = static_cast<Uint8>(format.channels);
    desired.samples = callback_frames(format.samples_per_second);
    desired.callback = &SdlBuffer::callback;
    desired.userdata = buffer.get();
    SDL_AudioSpec obtained;
    // No changes allowed: SDL converts our format to whatever the hardware takes.
    buffer->device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (buffer->device_ == 0) return nullptr;
    buffer->silence_ = obtained.silence;
    // The server holds about one callback's worth of samples before they are heard.
    if (obtained.freq > 0) buffer->delay_ = static_cast<double>(obtained.samples) / obtained.freq;
    return buffer;
  }

  ~SdlBuffer() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }

  LockStatus lock(uint32_t offset, uint32_t bytes, BufferSpan& first, BufferSpan& second) override {
    return lock_region(staging_, offset, bytes, first, second);
  }

  // The parts were written in a staging copy; they go into the ring while the callback is held
  // off, so that it never reads half-written bytes.
  void unlock(const BufferSpan& first, const BufferSpan& second) override {
    SDL_LockAudioDevice(device_);
    for (const BufferSpan& part : {first, second}) {
      if (part.bytes == 0) continue;
      const auto offset = static_cast<size_t>(part.data - staging_.data());
      std::memcpy(ring_.data() + offset, part.data, part.bytes);
    }
    SDL_UnlockAudioDevice(device_);
  }

  bool restore() override { return true; }  // SDL never takes the memory away

  bool play_looping() override {
    if (!playing_.exchange(true)) {
      position_.store(0);
      SDL_PauseAudioDevice(device_, 0);
    }
    return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
  }

  void stop() override {
    SDL_PauseAudioDevice(device_, 1);
    playing_.store(false);
  }

  uint32_t play_position() override { return position_.load(); }
  double output_delay_seconds() const override { return delay_; }

 private:
  SdlBuffer(uint32_t bytes, RingCoding coding) : ring_(bytes), staging_(bytes), coding_(coding) {}

  static void SDLCALL callback(void* self, Uint8* out, int len) {
    static_cast<SdlBuffer*>(self)->fill(out, static_cast<uint32_t>(len));
  }

  // On SDL's audio thread, with the device locked.
  void fill(Uint8* out, uint32_t len) {
    if (!playing_.load()) {
      std::memset(out, silence_, len);
      return;
    }
    const uint32_t next = read_ring(ring_.data(), static_cast<uint32_t>(ring_.size()),
                                    position_.load(), coding_, out, len);
    position_.store(next);
  }

  std::vector<uint8_t> ring_;     // what the callback plays
  std::vector<uint8_t> staging_;  // what lock hands out
  const RingCoding coding_;
  SDL_AudioDeviceID device_ = 0;
  Uint8 silence_ = 0;
  double delay_ = 0;
  std::atomic<bool> playing_{false};
  std::atomic<uint32_t> position_{0};
};

class SdlDevice final : public SoundDevice {
 public:
  bool set_cooperative_level() override { return true; }
  std::unique_ptr<SoundBuffer> create_buffer(const PcmFormat& format, uint32_t bytes) override {
    return SdlBuffer::open(format, bytes);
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
