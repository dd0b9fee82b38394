// tavlenor-cli convert IN OUT.wav: a PCM WAVE copy of a recording in any format libsndfile reads
// With --lyrics or -o it is instead the one-command pipeline of cmd_pipeline.cpp.
// (FLAC, Ogg Vorbis/Opus, MP3, AIFF, CAF, W64, WAVE codings the loader does not read, ...).

#include <cstdio>

#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/session.h"
#include "cli/wave_input.h"
#include "import/audio_import.h"
#include "platform/translation.h"

namespace tavlenor::cli {

int run_convert(Args args) {
  if (is_pipeline_form(args)) return run_pipeline(args);
  if (args.size() != 2) return usage_error("convert IN OUT.wav");
  if (!import::conversion_available()) {
    std::fprintf(stderr,
                 "tavlenor-cli: convert is not available in this build, which reads WAVE files "
                 "only\n");
    return 1;
  }
  if (!outputs_replace_no_input({{args[0], "the recording to convert"}},
                                {{args[1], "the WAVE copy to write"}})) {
    return 1;
  }
  Session session;
  if (!names_a_file(session, args[0])) return 1;
  const import::ConversionResult r = import::convert_to_wave(args[0], args[1]);
  if (!r.ok) {
    session.dialogs().message_box(platform::Owner::none, r.message,
                                  platform::translate("caption", "WAVE打开"),
                                  platform::Buttons::ok);
    return 1;
  }
  std::printf("%s: %s -> %d-bit PCM WAVE, %d channel(s), %d Hz, %lld frames\n", args[1],
              r.format_name.c_str(), r.bits, r.channels, r.sample_rate,
              static_cast<long long>(r.frames));
  return 0;
}

}  // namespace tavlenor::cli
