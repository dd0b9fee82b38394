#pragma once
// A sound device that plays nothing but keeps time: its play position moves through the buffer at
// the format's byte rate, computed from the clock at every query, so it never drifts. It lets the
// program open and "play" recordings on a machine without a sound card.

#include "platform/clock.h"
#include "platform/sound.h"

namespace tavlenor::platform {

class SilentSoundSystem final : public SoundSystem {
 public:
  explicit SilentSoundSystem(const Clock& clock) : clock_(clock) {}
  std::unique_ptr<SoundDevice> open_default_device() override;

 private:
  const Clock& clock_;
};

}  // namespace tavlenor::platform
