#pragma once
// Chooses the desktop program's sound system from the environment variable TAVLENOR_SOUND:
//   (unset), "auto"  SDL's default output, or a silent device when none can be opened (noted once
//                    on standard error), so that recordings open on a machine without sound;
//   "sdl"            SDL only: without an output device a recording cannot be opened;
//   "silent"         the silent device: playback runs, with its cursor, but makes no sound.

#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/sound.h"

namespace tavlenor::platform {

enum class SoundChoice { automatic, sdl, silent, unknown };

// The choice a value of TAVLENOR_SOUND stands for; null or empty is automatic.
SoundChoice sound_choice(const char* value);

std::unique_ptr<SoundSystem> make_sound_system(const Clock& clock);

}  // namespace tavlenor::platform
