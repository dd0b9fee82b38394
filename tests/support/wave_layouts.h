#pragma once
// WAVE files as real writers make them, built in a few lines each for tests: any coding, plain or
// EXTENSIBLE format chunks, RF64, extra chunks wherever they stand, placeholder data sizes. The
// samples are a steady harmonic tone followed by silence, so that an analysis can be checked.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavlenor::testing {

enum class Coding { u8, s16, s24, s32, f32, f64, alaw, mulaw };

struct ToneSpec {
  Coding coding = Coding::s16;
  uint16_t channels = 1;
  uint32_t rate = 16000;
  double f0 = 220.0;
  double tone_seconds = 0.6;
  double silence_seconds = 0.6;
  int voice_channel = -1;  // the only channel that carries the tone; -1: every channel
  double level = 0.5;      // peak of the tone, full scale 1
};

// The sample bytes (interleaved frames) of the tone followed by silence.
std::vector<uint8_t> tone_samples(const ToneSpec& tone);
// Bytes per sample of a coding.
int coding_width(Coding coding);

struct LayoutSpec {
  ToneSpec tone;
  bool extensible = false;
  std::optional<uint16_t> format_tag;  // default: the coding's own (1, 3, 6 or 7)
  std::string before_format;           // raw chunks between the RIFF header and the format chunk
  std::string before_data;             // raw chunks between the format chunk and the data chunk
  std::string after_data;              // raw chunks after the data chunk
  std::optional<uint32_t> data_size;   // the data chunk's size field; default: the true size
  bool rf64 = false;                   // RF64 with a ds64 chunk and 0xFFFFFFFF sizes
  std::string riff_id = "RIFF";
  std::string form = "WAVE";
  bool omit_format = false;  // no format chunk
  bool omit_data = false;    // no data chunk (and no samples)
};

struct BuiltLayout {
  std::string bytes;
  int64_t data_offset = 0;  // where the samples start
  int64_t data_bytes = 0;   // how many sample bytes were written
};

BuiltLayout build_layout(const LayoutSpec& spec);

}  // namespace tavlenor::testing
