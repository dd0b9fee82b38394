#include "import/flac_decoder.h"
#include "platform/translation.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tavlenor::import {
namespace {

struct DecoderDeleter {
  void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};
using Decoder = std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter>;

// What the callbacks of one run share.
struct Run {
  std::optional<FlacInfo> info;
  // Decoding only:
  std::vector<uint8_t>* out = nullptr;
  const WaveChannelOrder* order = nullptr;
  int bits = 16;
  size_t max_bytes = 0;
  bool too_large = false;
  bool failed = false;
  std::string problem;
  int64_t frames = 0;
};

// One sample of a stream `width` bits wide as a value `bits` wide.
int32_t rescaled(FLAC__int32 v, int width, int bits) {
  if (width <= bits) return static_cast<int32_t>(static_cast<uint32_t>(v) << (bits - width));
  const double full = std::ldexp(1.0, bits - 1);
  const double x = std::round(std::ldexp(static_cast<double>(v), bits - width));
  return static_cast<int32_t>(std::clamp(x, -full, full - 1));
}

FLAC__StreamDecoderWriteStatus on_frame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const buffer[], void* data) {
  Run& run = *static_cast<Run*>(data);
  if (run.out == nullptr) return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  const auto& source = run.order->source;
  const int width = static_cast<int>(frame->header.bits_per_sample);
  const unsigned count = frame->header.blocksize;
  if (frame->header.channels != source.size() || width < 1 || width > 32) {
    run.failed = true;
    run.problem =
        platform::translate("message", "チャンネル数またはビット数がフレームの途中で変わります");
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  const size_t bytes =
      static_cast<size_t>(count) * source.size() * static_cast<size_t>(run.bits / 8);
  if (run.out->size() + bytes > run.max_bytes) {
    run.too_large = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  for (unsigned i = 0; i < count; ++i) {
    for (const int channel : source) {
      const auto v = static_cast<uint32_t>(rescaled(buffer[channel][i], width, run.bits));
      run.out->push_back(static_cast<uint8_t>(v));
      run.out->push_back(static_cast<uint8_t>(v >> 8));
      if (run.bits == 24) run.out->push_back(static_cast<uint8_t>(v >> 16));
    }
  }
  run.frames += count;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void on_metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  const FLAC__StreamMetadata_StreamInfo& s = metadata->data.stream_info;
  static_cast<Run*>(data)->info =
      FlacInfo{static_cast<int>(s.channels), static_cast<int>(s.sample_rate),
               static_cast<int>(s.bits_per_sample)};
}

// What went wrong, in words for the message box.
std::string problem_of(FLAC__StreamDecoderErrorStatus status) {
  switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
      return platform::translate("message", "ストリームが途中で途切れているか壊れています");
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
      return platform::translate("message", "フレームのヘッダーが壊れています");
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
      return platform::translate("message", "フレームのデータがCRCと合いません");
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
      return platform::translate("message", "このFLACストリームの符号化には対応していません");
    default:
      return FLAC__StreamDecoderErrorStatusString[status];
  }
}

void on_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
  Run& run = *static_cast<Run*>(data);
  run.failed = true;
  if (run.problem.empty()) run.problem = problem_of(status);
}

// A decoder on `path` whose callbacks report to `run`; null when libFLAC does not take the file.
Decoder open_decoder(const char* path, Run& run) {
  Decoder decoder(FLAC__stream_decoder_new());
  if (!decoder) return nullptr;
  if (FLAC__stream_decoder_init_file(decoder.get(), path, on_frame, on_metadata, on_error, &run) !=
      FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    return nullptr;
  }
  return decoder;
}

}  // namespace

std::optional<FlacInfo> read_flac_info(const char* path) {
  Run run;
  const Decoder decoder = open_decoder(path, run);
  if (!decoder || !FLAC__stream_decoder_process_until_end_of_metadata(decoder.get()) ||
      run.failed || !run.info || run.info->channels <= 0 || run.info->sample_rate <= 0) {
    return std::nullopt;
  }
  return run.info;
}

FlacDecoding decode_flac(const char* path, int bits, const WaveChannelOrder& order,
                         size_t max_bytes, std::vector<uint8_t>& out) {
  Run run;
  run.out = &out;
  run.order = &order;
  run.bits = bits;
  run.max_bytes = max_bytes;
  FlacDecoding result;
  const Decoder decoder = open_decoder(path, run);
  if (!decoder) {
    result.problem = platform::translate("message", "FLACファイルとして開けません");
    return result;
  }
  const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get()) != 0;
  result.frames = run.frames;
  result.too_large = run.too_large;
  if (run.too_large) return result;
  if (!processed || run.failed) {
    result.problem =
        !run.problem.empty()
            ? run.problem
            : FLAC__StreamDecoderStateString[FLAC__stream_decoder_get_state(decoder.get())];
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace tavlenor::import
