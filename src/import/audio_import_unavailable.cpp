// The import layer of a build without libsndfile: WAVE files go to the WAVE loader, which reads
// them or says why not; nothing else is read or converted.

#include <cstdio>
#include <cstring>
#include <memory>

#include "import/audio_import.h"
#include "platform/files.h"

namespace tavlenor::import {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A RIFF file of some form, little- or big-endian, or one that cannot be opened (the loader says
// so).
bool for_the_wave_loader(const char* path) {
  std::unique_ptr<std::FILE, FileCloser> f(platform::open_file(path, "rb"));
  if (!f) return true;
  char id[4] = {};
  if (std::fread(id, 1, 4, f.get()) != 4) return false;
  return std::memcmp(id, "RIFF", 4) == 0 || std::memcmp(id, "RF64", 4) == 0 ||
         std::memcmp(id, "BW64", 4) == 0 || std::memcmp(id, "RIFX", 4) == 0;
}

}  // namespace

AudioProbe probe_audio(const char* path) {
  AudioProbe probe;
  if (for_the_wave_loader(path)) {
    probe.kind = FileKind::wave;
    probe.format_name = "WAVE";
  }
  return probe;
}

bool conversion_available() { return false; }

ConversionResult convert_to_wave(const char*, const char*) {
  ConversionResult result;
  result.message = "converting other audio formats is not available in this build";
  return result;
}

}  // namespace tavlenor::import
