#pragma once
// The sound port on SDL2: every output is an SDL audio device opened for float samples at the
// output's rate and channel count (SDL converts them to what the hardware takes), whose callback
// asks the output's callback for each block. The frames taken are what SDL's callback has handed
// on. SDL's audio does not depend on the window, so playback goes on when the window loses the
// focus.

#include <memory>
#include <string>

#include "platform/sound.h"

namespace tavlenor::platform {

class SdlSoundSystem final : public SoundSystem {
 public:
  SdlSoundSystem();
  ~SdlSoundSystem() override;
  SdlSoundSystem(const SdlSoundSystem&) = delete;
  SdlSoundSystem& operator=(const SdlSoundSystem&) = delete;

  // Nothing when SDL has no audio driver or the default output cannot be opened.
  std::unique_ptr<SoundDevice> open_default_device() override;

  // SDL's description of its last failure.
  static std::string last_error();

 private:
  bool initialised_ = false;
};

}  // namespace tavlenor::platform
