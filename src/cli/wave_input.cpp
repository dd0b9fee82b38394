#include "cli/wave_input.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/channel_choice.h"
#include "core/result.h"
#include "import/audio_import.h"
#include "platform/files.h"
#include "platform/translation.h"

namespace tavlenor::cli {

bool names_a_file(Session& session, const char* path) {
  const platform::PathKind kind = platform::path_kind(path);
  if (kind != platform::PathKind::folder && kind != platform::PathKind::other) return true;
  return session.report(Result::failed(MessageId::wave_not_a_file));
}

bool accept_wave_input(Session& session, const char* path) {
  if (!names_a_file(session, path)) return false;
  const import::AudioProbe probe = import::probe_audio(path);
  switch (probe.kind) {
    case import::FileKind::wave:
      return true;
    case import::FileKind::convertible:
      std::fprintf(stderr,
                   "tavlenor-cli: %s is %s, which the analysis does not read; make a PCM WAVE "
                   "copy first:\n"
                   "  tavlenor-cli convert '%s' OUT.wav\n",
                   path, probe.format_name.c_str(), path);
      return false;
    case import::FileKind::unknown:
      break;
  }
  if (!import::conversion_available()) {
    std::fprintf(stderr,
                 "tavlenor-cli: %s is not a WAVE file; other audio formats are not available in "
                 "this build\n",
                 path);
    return false;
  }
  session.dialogs().message_box(platform::Owner::none,
                                platform::translate("message", import::kUnreadableAudio),
                                platform::translate("caption", "WAVE打开"), platform::Buttons::ok);
  return false;
}

std::optional<int32_t> parse_channel(const char* text) {
  if (std::strcmp(text, "mix") == 0) return kMixedChannels;
  int32_t value = -1;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  if (error != std::errc{} || rest != end || value < 0 || value > 65535) return std::nullopt;
  return value;
}

void report_channel_choice(const VoiceDocument& d) {
  const Recording& r = d.recording;
  if (r.mix_cancels) {
    std::fprintf(stderr,
                 "tavlenor-cli: the channels cancel each other out in the mix (opposite phase); "
                 "--channel N analyses one of them\n");
  }
  if (r.replaced_silent_channel < 0) return;
  if (r.replaced_unvoiced_channel) {
    std::fprintf(stderr,
                 "tavlenor-cli: channel %d holds no voice; analysing channel %d, which does "
                 "(--channel N or --channel mix chooses)\n",
                 r.replaced_silent_channel, r.analysed_channel);
    return;
  }
  std::fprintf(stderr,
               "tavlenor-cli: channel %d is silent; analysing channel %d, the loudest "
               "(--channel N or --channel mix chooses)\n",
               r.replaced_silent_channel, r.analysed_channel);
}

void report_unvoiced_analysis(const VoiceDocument& d, std::span<const float> f0_track) {
  const Recording& r = d.recording;
  // A mono recording has no other channel to offer; a mix that cancels out has been told.
  if (r.wave_format.nChannels < 2 || r.mix_cancels || has_voiced_frame(f0_track)) return;
  if (r.analysed_channel == kMixedChannels) {
    std::fprintf(stderr,
                 "tavlenor-cli: the mix of the channels gives no voiced frame (--channel N "
                 "chooses one of them)\n");
    return;
  }
  std::fprintf(stderr,
               "tavlenor-cli: channel %d gives no voiced frame (--channel N or --channel mix "
               "chooses another)\n",
               r.analysed_channel);
}

}  // namespace tavlenor::cli
