#pragma once
// A sound device that plays nothing but keeps time: the frames it has taken follow the clock from
// the start of the output at the format's rate, computed from the clock at every query, so they
// never drift. Block k is due at start + k blocks; whenever the device is asked how far it is, it
// takes the blocks that have come due from the callback (and drops what lies more than a second
// behind, as a device that was held up would). It lets the program open and "play" recordings on
// a machine without a sound card.

#include <functional>
#include <memory>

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

// Opens the default device of `primary`; where it has none, the silent device instead, after
// telling `on_fallback` once (for a note to the user).
class SoundWithSilentFallback final : public SoundSystem {
 public:
  using Notice = std::function<void()>;
  SoundWithSilentFallback(std::unique_ptr<SoundSystem> primary, const Clock& clock,
                          Notice on_fallback = {})
      : primary_(std::move(primary)), silent_(clock), on_fallback_(on_fallback) {}
  std::unique_ptr<SoundDevice> open_default_device() override;

 private:
  std::unique_ptr<SoundSystem> primary_;
  SilentSoundSystem silent_;
  Notice on_fallback_;
  bool noticed_ = false;
};

}  // namespace tavlenor::platform
