#pragma once
// Reading a PCM WAVE file into a document: header checks, the data chunk, the streaming handle,
// the zoom geometry, both display envelopes and the tracker's signal, in one pass over the samples.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/document.h"

namespace tavlenor {

// Loads the WAVE file at `path` into a started document without a recording.
bool load_wave(VoiceDocument& document, const char* path);

// Opens the document's stored `wave_path` again for a project (asking the user for another file
// when it cannot be opened), checks that its data chunk has `expected_data_size` bytes and rebuilds
// the envelopes and the signal. The tracker is not run.
bool reattach_wave(VoiceDocument& document, int32_t expected_data_size);

// The streaming reader: delivers at most `stream_limit - data_read` bytes from `stream_handle`;
// a short read is completed with silence and reported as false.
bool read_samples(VoiceDocument& document, void* destination, int32_t length);

// Reads the format fields at the fixed offsets of a canonical WAVE header (channels at 22 through
// bits per sample at 34) into `format`, setting the format tag to PCM. Fields that cannot be read
// stay 0.
void read_format_fields(std::FILE* file, WaveFormat& format);

// Scans `wave_file` from offset 36 for the first "data" tag and reads the chunk size after it:
// sets `data_size`, `data_offset` and `data_read` = 0. False when the file ends first.
bool find_data_chunk(VoiceDocument& document);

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

}  // namespace tavlenor
