/*
 * Builds the program's sound system from an environment variable: the value is parsed to a choice,
 * and the choice decides which implementation is made. Automatic and unrecognised values share the
 * path after the switch, SDL with a silent fallback.
 */
#include "platform/sdl/sound_system.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_sound.h"
#include "platform/silent_sound.h"

namespace tavlenor::platform {

SoundChoice sound_choice(const char* value) {
  const std::string_view v = value == nullptr ? std::string_view() : std::string_view(value);
  if (v.empty() || v == "auto") return SoundChoice::automatic;
  if (v == "sdl") return SoundChoice::sdl;
  if (v == "silent") return SoundChoice::silent;
  return SoundChoice::unknown;
}

std::unique_ptr<SoundSystem> make_sound_system(const Clock& clock) {
  const char* value = std::getenv("TAVLENOR_SOUND");
  switch (sound_choice(value)) {
    case SoundChoice::silent:
      return std::make_unique<SilentSoundSystem>(clock);
    case SoundChoice::sdl:
      return std::make_unique<SdlSoundSystem>();
    case SoundChoice::unknown:
      // The value can be printed with %s because null has already been parsed as automatic.
      std::fprintf(stderr, "tavlenor: TAVLENOR_SOUND=%s is not auto, sdl or silent; using auto\n",
                   value);
      break;
    case SoundChoice::automatic:
      break;
  }
  // The lambda runs when the fallback is taken, not here, so it reads SDL's error at that moment.
  return std::make_unique<SoundWithSilentFallback>(std::make_unique<SdlSoundSystem>(), clock, [] {
    std::fprintf(stderr,
                 "tavlenor: no sound output could be opened (%s); playing silently. "
                 "TAVLENOR_SOUND=sdl refuses instead.\n",
                 SdlSoundSystem::last_error().c_str());
  });
}

}  // namespace tavlenor::platform
