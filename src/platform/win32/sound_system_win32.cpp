#include "platform/win32/sound_system_win32.h"

#include <cstdlib>
#include <string>

#include "platform/silent_sound.h"
#include "platform/win32/waveout_sound.h"

namespace tavlenor::platform::win32 {

SoundChoice sound_choice(const char* value) {
  const std::string_view v = value == nullptr ? std::string_view() : std::string_view(value);
  if (v.empty() || v == "auto") return SoundChoice::automatic;
  if (v == "waveout") return SoundChoice::waveout;
  if (v == "silent") return SoundChoice::silent;
  return SoundChoice::unknown;
}

std::unique_ptr<SoundSystem> make_sound_system(const Clock& clock,
                                               std::function<void()> on_fallback) {
  switch (sound_choice(std::getenv("TAVLENOR_SOUND"))) {
    case SoundChoice::silent:
      return std::make_unique<SilentSoundSystem>(clock);
    case SoundChoice::waveout:
      return std::make_unique<WaveOutSoundSystem>();
    case SoundChoice::unknown:
    case SoundChoice::automatic:
      break;
  }
  return std::make_unique<SoundWithSilentFallback>(std::make_unique<WaveOutSoundSystem>(), clock,
                                                   std::move(on_fallback));
}

}  // namespace tavlenor::platform::win32
