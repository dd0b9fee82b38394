#pragma once
// Reading a PCM WAVE file into a document: header checks, the data chunk, the zoom geometry, both
// display envelopes and the tracker's signal, in one pass over the samples. The loader writes the
// document's recording and its content's wave_path, nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/document.h"
#include "core/result.h"
#include "core/sample_stream.h"

namespace tavlenor {

// Loads the WAVE file at `path` into a document without a recording. Refusals show their message.
Result load_wave(VoiceDocument& document, const char* path);

// Opens the content's `wave_path` again for a project (asking the user for another file when it
// cannot be opened), checks that its data chunk has `expected_data_size` bytes and rebuilds the
// recording. The tracker is not run.
Result reattach_wave(VoiceDocument& document, int32_t expected_data_size);

// A reader of a data chunk's sample bytes from a streaming handle: at most `stream_limit` bytes in
// all, counted in `data_read`.
struct SampleReader {
  SampleStream stream_handle;
  int32_t data_read = 0;
  int32_t stream_limit = 0;
  uint8_t silence = 0;  // what a short read is completed with
};

// Delivers the next `length` bytes; a short read is completed with silence and reported as false.
bool read_samples(SampleReader& reader, void* destination, int32_t length);

// Reads the format fields at the fixed offsets of a canonical WAVE header (channels at 22 through
// bits per sample at 34) into `format`, setting the format tag to PCM. Fields that cannot be read
// stay 0.
void read_format_fields(std::FILE* file, WaveFormat& format);

// Where the data chunk lies.
struct DataChunk {
  int32_t data_size = 0;
  int32_t data_offset = 0;
};
// Scans `file` from offset 36 for the first "data" tag and reads the chunk size after it. False
// when the file ends first.
bool find_data_chunk(std::FILE* file, DataChunk& chunk);

// The block geometry of a data chunk, derived as the loader does (exposed for tests and tools).
struct EnvelopeGeometry {
  float duration = 0;
  int32_t max_zoom = 0;
  int32_t block_bytes = 0;
  int32_t block_count = 0;
  float block_seconds = 0;
  int64_t sample_capacity = 0;
};

EnvelopeGeometry envelope_geometry(int32_t data_size, uint32_t bytes_per_second,
                                   uint16_t block_align);

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace tavlenor
