// The import of other audio formats on any bytes: the probe tells the file's kind; a conversion
// either refuses with a message and leaves no copy, or writes a PCM WAVE copy whose header says
// what the conversion reported and that the WAVE loader reads as such.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/wave.h"
#include "fuzz_support.h"
#include "import/audio_import.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"

using namespace tavlenor;

// libsndfile's Ogg Vorbis reader leaves libvorbis's stream information behind when a file's
// headers are cut short (vorbis_info_init, called by sf_open, which then fails): the library's
// leak, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

namespace {

void check_copy(const std::string& path, const import::ConversionResult& r) {
  fuzz::require(r.bits == 16 || r.bits == 24, "a copy of neither 16 nor 24 bits");
  fuzz::require(r.channels > 0 && r.sample_rate > 0 && r.frames >= 0, "a copy without a format");
  testing::FakePorts fakes;
  auto d = fakes.started_document();
  d->keep_signal = false;
  const Result loaded = load_wave(*d, path.c_str());
  const WaveFormat& f = d->recording.wave_format;
  // The loader still refuses copies it cannot take (a rate outside its range, too few frames).
  if (!loaded) {
    fuzz::require(loaded.message() != MessageId::wave_header_refused &&
                      loaded.message() != MessageId::wave_not_pcm,
                  "the loader does not take a copy's header");
    return;
  }
  fuzz::require(f.wFormatTag == 1 && f.nChannels == r.channels &&
                    f.nSamplesPerSec == static_cast<uint32_t>(r.sample_rate) &&
                    f.wBitsPerSample == r.bits,
                "the copy's header says another format than the conversion reported");
  fuzz::require(d->recording.data_size == r.frames * r.channels * (r.bits / 8),
                "the copy holds another number of frames than the conversion reported");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const testing::TempDir dir;
  const std::string path =
      dir.write("input", std::string(reinterpret_cast<const char*>(data), size));
  const std::string copy = dir.file("copy.wav");
  std::filesystem::remove(copy);
  const import::AudioProbe probe = import::probe_audio(path.c_str());
  if (probe.kind != import::FileKind::convertible) return 0;
  fuzz::require(!probe.format_name.empty() && probe.channels > 0 && probe.sample_rate > 0,
                "a convertible file without a format");
  const import::ConversionResult r = import::convert_to_wave(path.c_str(), copy.c_str());
  if (!r.ok) {
    fuzz::require(!r.message.empty(), "a conversion refused without a message");
    fuzz::require(!std::filesystem::exists(copy), "a refused conversion left a copy");
    return 0;
  }
  fuzz::require(r.channels == probe.channels && r.sample_rate == probe.sample_rate &&
                    r.bits == probe.output_bits,
                "the conversion wrote another format than the probe offered");
  check_copy(copy, r);
  return 0;
}
