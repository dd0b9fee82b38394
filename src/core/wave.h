#pragma once
// Reading a WAVE file into a document: the RIFF chunk list, the format and the data chunk, the
// zoom geometry, both display envelopes and the tracker's signal, in one pass over the samples
// (two when the channel read by default turns out to be silent). The loader writes the document's
// recording and its content's wave_path, and drops what was measured of the recording before.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/result.h"
#include "core/sample_stream.h"

namespace tavlenor {

// Loads the WAVE file at `path` into a document without a recording. The channel the tracker
// reads is the document's `requested_channel`; the signal is kept unless the document's
// `keep_signal` is false. Not done with the refusal's message otherwise.
Result load_wave(VoiceDocument& document, const char* path);

// Opens the content's `wave_path` again for a project, checks that it is the project's recording
// (its data chunk has the document's `project_data_size` bytes, and its rate and length give the
// content's frame count with the content's frame period and F0 limits) and rebuilds the recording,
// from the header alone when the document does not scan its samples. The tracker is not run. Not
// done with MessageId::wave_missing when the file cannot be opened, or with
// MessageId::wave_differs_from_project (what differs in its detail) when it is another recording:
// the caller may ask the user for another one and hand it to reattach_wave_at.
Result reattach_wave(VoiceDocument& document);
// The same for the file at `path` that the user chose in place of the missing one; it becomes the
// content's `wave_path` (MessageId::wave_cannot_open_other when it cannot be opened either).
Result reattach_wave_at(VoiceDocument& document, const char* path);

// The samples of the tracker's signal read again from a document's recording file, a few at a
// time, for work that loaded only its header (a project opened to edit its syllables): on the
// 16-bit scale of the signal, the only channel of a mono file, the mean of all channels of a file
// of several (which of them the loader would analyse is known only from scanning them all).
class RecordingSamples {
 public:
  // Opens the file of the document's recording (its content's wave_path) again.
  explicit RecordingSamples(const VoiceDocument& document);
  bool is_open() const { return stream_.is_open(); }
  // Reads `count` samples from sample `first` into `out`; those past the data chunk are silence.
  // False when the file cannot be read there (it went away or was cut).
  bool read(int64_t first, int32_t count, int16_t* out);

 private:
  SampleStream stream_;
  WaveChunk chunk_;
  int64_t data_frames_ = 0;
  std::vector<uint8_t> bytes_;
  std::vector<int32_t> sums_;
};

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
// Counts the next `length` bytes as read, as read_samples does, without reading them (their
// values are in a mapping of the file); false when the data ends before them.
bool pass_samples(SampleReader& reader, int32_t length);

// The byte that stands for silence in the recording's samples: 128 for unsigned 8-bit, the
// coding's quietest value for A-law and mu-law, 0 otherwise.
uint8_t silence_byte(const WaveFormat& format);

// What the RIFF header of a WAVE file says, read by walking its chunk list.
struct WaveHeader {
  WaveFormat format;        // wFormatTag: one of the kTag codings (see sample_coding)
  int64_t data_offset = 0;  // file offset of the first sample byte
  // The bytes of sample data the file really holds: the data chunk's size, or (when that size is
  // 0, a streaming writer's placeholder or reaches past the end of the file) the whole sample
  // frames up to the end of the file.
  int64_t data_size = 0;
  uint32_t channel_mask = 0;  // the speakers of an EXTENSIBLE format chunk; 0 when none are named
};

// Reads the header of the open `file`. On failure, nothing and the message to show.
struct WaveHeaderResult {
  bool ok = false;
  std::string message;
  std::string unsupported_coding;  // the name of a coding the loader does not read, when refused so
  WaveHeader header;
};
WaveHeaderResult read_wave_header(std::FILE* file);

// Takes a header into `chunk` (a recording's, or a playback's own): the format, the data size
// (-1 when it exceeds what 32 bits hold) and the data offset. False, touching nothing, when the
// data starts beyond a 32-bit offset.
bool take_wave_header(WaveChunk& chunk, const WaveHeader& header);

// The channel analysed when none is asked for: the only one of a mono file, the centre of a file
// of more than two channels whose speakers include one (where surround mixes put the voice), the
// second otherwise.
int32_t default_channel(const WaveChunk& chunk);

// Whether the first bytes of `file` are those of a RIFF/RF64/BW64 WAVE file.
bool looks_like_wave(std::FILE* file);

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

// The sample rates the tracker and the sound output are both known to take.
inline constexpr uint32_t kLowestSampleRate = 4000;
inline constexpr uint32_t kHighestSampleRate = 768000;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace tavlenor
