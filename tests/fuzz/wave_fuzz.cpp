// The WAVE loader on any bytes: it either refuses the file with a message or leaves a document
// whose envelopes, signal and views are consistent; a short recording is then analysed too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/analysis.h"
#include "core/wave.h"
#include "fuzz_support.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "ui/view_cache.h"

using namespace tavlenor;

namespace {

// Recordings up to this many signal samples are analysed as well (the tracker is slow on more).
constexpr int32_t kAnalysedSamples = 48000;

void check_loaded(const VoiceDocument& d) {
  fuzz::require(d.recording.envelope_high.size() == static_cast<size_t>(d.recording.block_count) &&
                    d.recording.envelope_low.size() == static_cast<size_t>(d.recording.block_count),
                "envelopes do not have one value per block");
  for (int32_t b = 0; b < d.recording.block_count; ++b) {
    const uint8_t high = d.recording.envelope_high[static_cast<size_t>(b)];
    const uint8_t low = d.recording.envelope_low[static_cast<size_t>(b)];
    fuzz::require(high >= 1 && high <= 65 && low >= 65 && low <= 130, "envelope outside its band");
  }
  fuzz::require(d.recording.max_zoom >= 0 && d.recording.block_seconds > 0, "zoom geometry");
  fuzz::require(d.recording.signal.sample_count >= 0 &&
                    d.recording.signal.held() == d.recording.signal.sample_count,
                "signal shorter than its sample count");
}

// A refusal carries the message that tells why (a failure of the tracker is one it words itself).
bool succeeded(const Result& result) {
  fuzz::require(result.done || result.message() != MessageId::none,
                "a WAVE file refused without a message");
  return result.done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const testing::TempDir dir;
  const std::string path =
      dir.write("input.wav", std::string(reinterpret_cast<const char*>(data), size));
  testing::FakePorts fakes;
  auto document = fakes.started_document();
  if (!succeeded(load_wave(*document, path.c_str()))) return 0;
  check_loaded(*document);
  ui::ViewCache views;
  views.refresh_f0_axis(document->content.analysis);
  for (int32_t zoom : {0, document->recording.max_zoom}) {
    views.zoom_to(zoom, {document->recording, document->content.analysis});
  }
  if (document->recording.signal.sample_count <= kAnalysedSamples) {
    auto analysed = fakes.started_document();
    if (succeeded(open_wave(*analysed, path.c_str()))) {
      const Analysis& a = analysed->content.analysis;
      fuzz::require(a.f0_track.size() == static_cast<size_t>(frame_count(*analysed)) &&
                        a.volume_track.size() == a.f0_track.size(),
                    "tracks of another length than the frame count");
      for (int8_t v : a.volume_track) fuzz::require(v >= 0 && v <= 72, "volume outside 0..72");
    }
  }
  return 0;
}
