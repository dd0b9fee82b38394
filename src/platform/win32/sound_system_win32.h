#pragma once
// Chooses the desktop program's sound system from the environment variable TAVLENOR_SOUND:
//   (unset), "auto"  the system's default output (waveOut), or a silent device when none can be
//                    opened, so that recordings open on a machine without sound;
//   "waveout"        the default output only: without one a recording cannot be opened;
//   "silent"         the silent device: playback runs, with its cursor, but makes no sound.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/sound.h"

namespace tavlenor::platform::win32 {

enum class SoundChoice { automatic, waveout, silent, unknown };

// The choice a value of TAVLENOR_SOUND stands for; null or empty is automatic.
SoundChoice sound_choice(const char* value);

// `on_fallback` hears once that the silent device took over.
std::unique_ptr<SoundSystem> make_sound_system(const Clock& clock,
                                               std::function<void()> on_fallback = {});

}  // namespace tavlenor::platform::win32
