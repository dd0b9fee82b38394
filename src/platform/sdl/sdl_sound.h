#pragma once
// The sound port on SDL2: every sound buffer is an SDL audio device opened in the recording's own
// PCM format (SDL converts to what the hardware takes), whose callback plays the buffer round and
// round. The play position is where the callback has read up to. SDL's audio does not depend on
// the window, so playback goes on when the window loses the focus.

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
