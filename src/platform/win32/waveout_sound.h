#pragma once
// The sound port on the Windows waveform audio interface (waveOut), which every Windows has and
// which takes 16-bit PCM at any rate and channel count through the system's mapper. Each output
// keeps a few blocks queued on the device; a thread of its own refills each block the device has
// played from the output's callback. Where no output device exists, or none opens, the program
// plays on the silent device instead (sound_system_win32.h).

#include <memory>

#include "platform/sound.h"

namespace tavlenor::platform::win32 {

class WaveOutSoundSystem final : public SoundSystem {
 public:
  // Nothing when the system has no output device or the default one refuses CD-quality PCM.
  std::unique_ptr<SoundDevice> open_default_device() override;
};

// The blocks queued on the device at once, and the frames of one block at `rate` (about 23 ms).
inline constexpr int kWaveOutBlocks = 4;
uint32_t waveout_block_frames(uint32_t rate);

// Full-scale floats as 16-bit samples, clamped and rounded.
void floats_to_pcm16(const float* in, int16_t* out, size_t samples);

}  // namespace tavlenor::platform::win32
