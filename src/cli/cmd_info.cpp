// tavlenor-cli info FILE.wav: what the loader makes of a WAVE file.

#include <cstdio>

#include "cli/commands.h"
#include "cli/session.h"
#include "cli/wave_input.h"
#include "core/wave.h"

namespace tavlenor::cli {

int run_info(Args args) {
  if (args.size() != 1) return usage_error("info FILE.wav");
  Session session;
  const char* path = args[0];
  if (!accept_wave_input(session, path) ||
      !session.open([path](VoiceDocument& d) { return load_wave(d, path); })) {
    return 1;
  }
  report_channel_choice(session.document());
  const Recording& d = session.document().recording;
  const WaveFormat& f = d.wave_format;
  const EnvelopeGeometry g = envelope_geometry(d.data_size, f.nAvgBytesPerSec, f.nBlockAlign);
  std::printf("duration: %.6f\n", d.duration);
  std::printf("max_zoom: %d\n", d.max_zoom);
  std::printf("block_bytes: %d\n", g.block_bytes);
  std::printf("block_count: %d\n", d.block_count);
  std::printf("block_seconds: %.8f\n", d.block_seconds);
  std::printf("sample_rate: %u\n", f.nSamplesPerSec);
  std::printf("channels: %u\n", f.nChannels);
  std::printf("block_align: %u\n", f.nBlockAlign);
  std::printf("bits: %u\n", f.wBitsPerSample);
  std::printf("data_size: %d\n", d.data_size);
  std::printf("data_offset: %d\n", d.data_offset);
  std::printf("sample_count: %d\n", d.signal.sample_count);
  std::printf("coding: %s\n", sample_coding_name(sample_coding(f)));
  if (d.analysed_channel == kMixedChannels) {
    std::printf("analysed_channel: mix\n");
  } else {
    std::printf("analysed_channel: %d\n", d.analysed_channel);
  }
  return 0;
}

}  // namespace tavlenor::cli
