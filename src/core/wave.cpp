#include "core/wave.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/analysis_constants.h"
#include "core/block_scan.h"
#include "core/channel_choice.h"
#include "pitch/tracker.h"
#include "platform/files.h"
#include "platform/g711.h"
#include "platform/translation.h"

namespace tavlenor {

using platform::fill;
using platform::translate;

namespace {

// The header reader's refusals, which it words itself (the coding's name goes into one of them).
// Read when shown, in the language of the moment.
std::string not_pcm_text() { return message_text(MessageId::wave_not_pcm).text; }
std::string bad_format_text() { return message_text(MessageId::wave_bad_format).text; }

constexpr uint16_t kTagExtensible = 0xFFFE;

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint64_t le64(const unsigned char* p) { return le32(p) | (uint64_t{le32(p + 4)} << 32); }

bool read_at(std::FILE* f, int64_t offset, void* out, size_t bytes) {
  return platform::seek_file(f, offset) && std::fread(out, 1, bytes, f) == bytes;
}

// Four printable ASCII characters, as every chunk id is.
bool plausible_chunk_id(const unsigned char* id) {
  return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

// The ids of the chunks WAVE writers put around the samples.
bool known_chunk_id(const unsigned char* id) {
  static constexpr const char* kIds[] = {
      "fmt ", "data", "fact", "LIST", "JUNK", "junk", "PAD ", "FLLR", "bext", "iXML", "axml",
      "cue ", "PEAK", "levl", "ds64", "smpl", "inst", "acid", "id3 ", "ID3 ", "umid", "cart",
      "DISP", "plst", "chna", "_PMX", "minf", "elm1", "regn", "ovwf", "SyLp", "afsp", "strc"};
  return std::any_of(std::begin(kIds), std::end(kIds),
                     [id](const char* known) { return std::memcmp(id, known, 4) == 0; });
}

// How much a position looks like the start of a chunk: 2 for a known id, 1 for a printable id
// whose size stays within the file, 0 otherwise.
int chunk_start_score(std::FILE* f, int64_t pos, int64_t file_size) {
  unsigned char head[8];
  if (pos + 8 > file_size || !read_at(f, pos, head, sizeof head)) return 0;
  if (known_chunk_id(head)) return 2;
  return plausible_chunk_id(head) && pos + 8 + int64_t{le32(head + 4)} <= file_size ? 1 : 0;
}

// The names of the codings that WAVE files are known to carry and that the program does not read.
std::string coding_name(uint16_t tag) {
  switch (tag) {
    case 0x0002:
      return "Microsoft ADPCM";
    case 0x0011:
      return "IMA ADPCM";
    case 0x0022:
      return "TrueSpeech";
    case 0x0031:
      return "GSM 6.10";
    case 0x0040:
      return "G.721 ADPCM";
    case 0x0050:
      return "MPEG";
    case 0x0055:
      return "MPEG Layer 3 (MP3)";
    case 0x0064:
      return "G.726 ADPCM";
    case 0x00FF:
    case 0x1610:
    case 0x4143:
    case 0xA106:
      return "AAC";
    case 0x0160:
    case 0x0161:
    case 0x0162:
    case 0x0163:
      return "Windows Media Audio";
    case 0x2000:
      return "AC-3";
    case 0xF1AC:
      return "FLAC";
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "0x%04X", tag);
      return fill(translate("message", "形式番号%1"), {text});
    }
  }
}

std::string unsupported_coding(const std::string& name) {
  return fill(translate("message", "WAVEファイルの形式(%1)には対応していません"), {name});
}

// What a RIFF file of a form other than WAVE holds, by the form's id.
std::string riff_form_name(const unsigned char* form) {
  static constexpr struct {
    const char* id;
    const char* name;
  } kForms[] = {{"AVI ", TAVLENOR_TEXT("message", "AVI動画")},
                {"AVIX", TAVLENOR_TEXT("message", "AVI動画")},
                {"WEBP", TAVLENOR_TEXT("message", "WebP画像")},
                {"RMID", "MIDI"},
                {"sfbk", "SoundFont"},
                {"DLS ", TAVLENOR_TEXT("message", "DLS音色")},
                {"ACON", TAVLENOR_TEXT("message", "アニメーションカーソル")},
                {"CDXA", "CD-XA"}};
  for (const auto& known : kForms) {
    if (std::memcmp(form, known.id, 4) == 0) return translate("message", known.name);
  }
  if (plausible_chunk_id(form)) {
    return fill(translate("message", "RIFF形式「%1」"), {std::string(form, form + 4)});
  }
  return translate("message", "RIFF形式");
}

// The refusal of a file that starts like a RIFF file but is no little-endian WAVE file, or
// nothing when it does not start so.
WaveHeaderResult refuse_other_riff(std::FILE* f) {
  WaveHeaderResult result;
  unsigned char head[12];
  if (!read_at(f, 0, head, sizeof head)) return result;
  if (std::memcmp(head, "RIFX", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    result.unsupported_coding = translate("message", "ビッグエンディアンのRIFX");
    result.message = unsupported_coding(result.unsupported_coding);
  } else if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) != 0) {
    result.message = fill(translate("message", "このファイルはWAVEではありません(%1)"),
                          {riff_form_name(head + 8)});
  }
  return result;
}

// Reads a format chunk's payload into `format`; the message of a refusal, or empty.
std::string parse_format_chunk(const unsigned char* p, uint32_t size, WaveFormat& format,
                               std::string& unsupported) {
  if (size < 16) return bad_format_text();
  uint16_t tag = le16(p);
  if (tag == kTagExtensible) {
    // The sub-format GUID's first two bytes are a format tag; the other fourteen are the same
    // for every coding that has a plain tag as well.
    static constexpr unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (size < 40) return bad_format_text();
    if (std::memcmp(p + 26, kGuidTail, sizeof kGuidTail) != 0) {
      unsupported = translate("message", "EXTENSIBLE, 不明なサブフォーマット");
      return unsupported_coding(unsupported);
    }
    tag = le16(p + 24);
  }
  if (tag != kTagPcm && tag != kTagFloat && tag != kTagAlaw && tag != kTagMulaw) {
    unsupported = coding_name(tag);
    return unsupported_coding(unsupported);
  }
  format.wFormatTag = tag;
  format.nChannels = le16(p + 2);
  format.nSamplesPerSec = le32(p + 4);
  format.nAvgBytesPerSec = le32(p + 8);
  format.nBlockAlign = le16(p + 12);
  format.wBitsPerSample = le16(p + 14);
  format.cbSize = 18;
  if (tag == kTagFloat && format.wBitsPerSample != 32 && format.wBitsPerSample != 64) {
    return bad_format_text();
  }
  return {};
}

}  // namespace

bool looks_like_wave(std::FILE* f) {
  unsigned char head[12];
  if (!read_at(f, 0, head, sizeof head)) return false;
  const bool riff = std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0 ||
                    std::memcmp(head, "BW64", 4) == 0;
  return riff && std::memcmp(head + 8, "WAVE", 4) == 0;
}

WaveHeaderResult read_wave_header(std::FILE* f) {
  WaveHeaderResult result;
  const auto refuse_with = [&result](std::string message) {
    result.message = std::move(message);
    return result;
  };
  const int64_t size = platform::regular_file_size(f);
  if (size < 0) return refuse_with(not_pcm_text());
  if (!looks_like_wave(f)) {
    WaveHeaderResult other = refuse_other_riff(f);
    if (other.message.empty()) other.message = not_pcm_text();
    return other;
  }
  unsigned char riff[4];
  read_at(f, 0, riff, 4);
  const bool rf64 = std::memcmp(riff, "RIFF", 4) != 0;

  bool have_format = false;
  std::string format_problem;
  bool have_data = false;
  int64_t data_offset = 0;
  uint64_t claimed = 0;
  uint64_t ds64_data_size = 0;
  bool have_ds64 = false;
  bool have_peaks = false;
  uint32_t channel_mask = 0;
  WaveFormat format;
  // Chunk by chunk: an id, a 32-bit size, the payload and a pad byte after an odd size.
  int64_t pos = 12;
  while (pos + 8 <= size) {
    unsigned char head[8];
    if (!read_at(f, pos, head, sizeof head)) break;
    const uint32_t chunk_size = le32(head + 4);
    const int64_t body = pos + 8;
    if (std::memcmp(head, "fmt ", 4) == 0 && !have_format) {
      unsigned char payload[40] = {};
      const size_t wanted = std::min<uint32_t>(chunk_size, sizeof payload);
      if (body + static_cast<int64_t>(wanted) > size || !read_at(f, body, payload, wanted)) break;
      have_format = true;
      format_problem = parse_format_chunk(payload, chunk_size, format, result.unsupported_coding);
      if (le16(payload) == kTagExtensible && chunk_size >= 40) channel_mask = le32(payload + 20);
    } else if (std::memcmp(head, "ds64", 4) == 0 && rf64 && chunk_size >= 16) {
      unsigned char payload[16];
      if (!read_at(f, body, payload, sizeof payload)) break;
      ds64_data_size = le64(payload + 8);
      have_ds64 = true;
    } else if (std::memcmp(head, "levl", 4) == 0) {
      have_peaks = true;
    } else if (std::memcmp(head, "data", 4) == 0 && !have_data) {
      have_data = true;
      data_offset = body;
      claimed = rf64 && chunk_size == 0xFFFFFFFFu && have_ds64 ? ds64_data_size : chunk_size;
      // The data usually comes last; a format chunk after it is looked for only when the data
      // chunk's size can be stepped over.
      if (have_format || claimed == 0 || claimed > static_cast<uint64_t>(size - body)) break;
      pos = body + static_cast<int64_t>(claimed) + static_cast<int64_t>(claimed & 1);
      continue;
    }
    int64_t next = body + chunk_size + (chunk_size & 1);
    // Some writers leave out the pad byte after an odd size: follow them when the unpadded
    // position looks more like the next chunk than the padded one. A known id decides, so that
    // the bytes after a data chunk's id (its size) never do.
    if ((chunk_size & 1) != 0 &&
        chunk_start_score(f, next - 1, size) > chunk_start_score(f, next, size)) {
      next -= 1;
    }
    pos = next;
  }
  if (!have_format && !have_data && have_peaks) {
    // What a writer of peak files only (ffmpeg's -write_peak only) leaves.
    return refuse_with(translate(
        "message", "このWAVEファイルにはピーク値(levlチャンク)しかなく、音声データがありません"));
  }
  if (!have_format) return refuse_with(not_pcm_text());
  if (!format_problem.empty()) return refuse_with(format_problem);
  if (!have_data) return refuse_with(not_pcm_text());

  // The data reaches as far as the file holds it: a size of 0, a streaming writer's placeholder
  // or any size past the end of the file means every whole sample frame up to the end.
  const auto available = static_cast<uint64_t>(size - data_offset);
  uint64_t data_size = claimed;
  if (claimed == 0 || claimed > available) {
    data_size = available;
    if (format.nBlockAlign > 0) data_size -= data_size % format.nBlockAlign;
  }
  result.ok = true;
  result.header.format = format;
  result.header.data_offset = data_offset;
  result.header.data_size = static_cast<int64_t>(data_size);
  result.header.channel_mask = channel_mask;
  return result;
}

namespace {

bool copy_path(char (&target)[256], const char* path) {
  const size_t length = std::strlen(path);
  if (length > 255) return false;
  std::memcpy(target, path, length + 1);
  return true;
}

// The loader's transient state: the header file and the streaming reader of one load.
struct Loader {
  VoiceDocument& document;
  CFile wave_file;
  SampleReader reader;
  // The read of the samples: how far it has come over how many blocks (a second pass over
  // another channel counts again), and whether the user stopped it.
  int64_t blocks_done = 0;
  int64_t blocks_total = 1;
  bool cancelled = false;
};

// The read of a recording this large shows a box of its own (within an analysis it fills the
// analysis' box); a shorter one, which is over at once, shows none.
constexpr int32_t kShownReadBytes = 32 << 20;
constexpr const char* kReadingText = TAVLENOR_TEXT("message", "正在读取WAVE文件");

Result refuse(MessageId id, std::string detail = {}) {
  return Result::failed(id, 0, std::move(detail));
}

// Reads the header of the open `wave_file` into the recording: format, data size and offset.
Result read_header_fields(Loader& loader) {
  const WaveHeaderResult r = read_wave_header(loader.wave_file.get());
  if (!r.ok) return refuse(MessageId::wave_header_refused, r.message);
  if (!take_wave_header(loader.document.recording, r.header)) {
    return refuse(MessageId::wave_too_large);
  }
  return Result::ok();
}

// How one value is read from a channel's slot in a sample frame.
enum class Decoder { u8, s16, f32, f64, alaw, mulaw };

// The bytes of each sample frame that the loader reads.
struct SampleLayout {
  Decoder decoder = Decoder::s16;
  int width = 2;       // bytes of one channel's slot
  int msb_offset = 0;  // where in the slot the value starts (the top 16 bits of wide integers)
  int shift = 15;      // envelope scale: 2^shift is full scale
};

SampleLayout sample_layout(const WaveFormat& format) {
  SampleLayout layout;
  switch (sample_coding(format)) {
    case SampleCoding::ieee_float:
      layout.width = format.wBitsPerSample / 8;
      layout.decoder = layout.width == 8 ? Decoder::f64 : Decoder::f32;
      return layout;
    case SampleCoding::alaw:
    case SampleCoding::mulaw:
      layout.width = 1;
      layout.decoder = sample_coding(format) == SampleCoding::alaw ? Decoder::alaw : Decoder::mulaw;
      return layout;
    case SampleCoding::integer:
      break;
  }
  if (format.wBitsPerSample > 16) {
    // Wide integer samples: the most significant 16 bits of each channel's slot.
    layout.width = (format.wBitsPerSample + 7) / 8;
    layout.msb_offset = layout.width - 2;
    return layout;
  }
  // One byte per channel makes 8-bit samples, whatever the number of channels.
  if (format.nChannels > 0 && format.nBlockAlign == format.nChannels) {
    layout.decoder = Decoder::u8;
    layout.width = 1;
    layout.shift = 7;
  }
  return layout;
}

// Refusals made before any of the divisions of the geometry.
Result format_is_usable(const VoiceDocument& document) {
  const WaveFormat& f = document.recording.wave_format;
  if (f.nChannels == 0 || f.nSamplesPerSec == 0 || f.nAvgBytesPerSec == 0 || f.nBlockAlign == 0) {
    return refuse(MessageId::wave_bad_format);
  }
  if (f.nSamplesPerSec < kLowestSampleRate || f.nSamplesPerSec > kHighestSampleRate) {
    return refuse(MessageId::wave_bad_rate);
  }
  if (f.nAvgBytesPerSec > static_cast<uint32_t>(std::numeric_limits<int32_t>::max() / 2) ||
      f.nBlockAlign < f.nChannels * sample_layout(f).width) {
    return refuse(MessageId::wave_bad_format);
  }
  if (document.requested_channel >= f.nChannels) {
    return refuse(MessageId::wave_no_such_channel);
  }
  if (document.recording.data_size < 0) return refuse(MessageId::wave_too_large);
  return Result::ok();
}

// Floating-point samples on the 16-bit scale of integer ones: floor(x * 32768), the value a
// 24- or 32-bit integer sample of the same level gives, clipped; NaN and infinities are silence.
int float_sample(double x) {
  if (!std::isfinite(x)) return 0;
  const double scaled = std::floor(x * 32768.0);
  return static_cast<int>(std::clamp(scaled, -32768.0, 32767.0));
}

template <Decoder D>
int decode(const uint8_t* p) {
  if constexpr (D == Decoder::u8) {
    return static_cast<int>(p[0]) - 128;
  } else if constexpr (D == Decoder::s16) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  } else if constexpr (D == Decoder::f32) {
    float x;
    std::memcpy(&x, p, sizeof x);
    return float_sample(x);
  } else if constexpr (D == Decoder::f64) {
    double x;
    std::memcpy(&x, p, sizeof x);
    return float_sample(x);
  } else if constexpr (D == Decoder::alaw) {
    return platform::alaw_to_linear(p[0]);
  } else {
    return platform::mulaw_to_linear(p[0]);
  }
}

// Which values of each frame the block loop reads: the first channel for the envelope, the
// analysed channel (or the mean of all) for the envelope and the signal, and, while the default
// channel is still to be judged or a mix is to be checked, the energy of every channel (and then
// of the mix, after them).
struct ChannelReading {
  int channels = 1;
  int first_offset = 0;
  int analysed_offset = 0;
  bool mix = false;
  bool measure = false;
};

// One channel's values of `frames` frames, `align` bytes apart from `at`, into `out`.
template <Decoder D>
void decode_channel(const uint8_t* at, int32_t frames, int align, int16_t* out) {
  for (int32_t i = 0; i < frames; ++i) out[i] = static_cast<int16_t>(decode<D>(at + i * align));
}

// How a channel's pass treats the per-frame sums of a mix.
enum class Sum { none, first, add };

// One channel's sum of squares over `frames` frames, its values stored in `out` when it is not
// null, and added to the mix's `sums` (stored there, for the first channel).
template <Decoder D, Sum kSum, bool kStore>
int64_t channel_pass(const uint8_t* at, int32_t frames, int align, int32_t* sums, int16_t* out) {
  int64_t energy = 0;
  for (int32_t i = 0; i < frames; ++i) {
    const int v = decode<D>(at + i * align);
    energy += int64_t{v} * v;
    if constexpr (kSum == Sum::first) {
      sums[i] = v;
    } else if constexpr (kSum == Sum::add) {
      sums[i] += v;
    }
    if constexpr (kStore) out[i] = static_cast<int16_t>(v);
  }
  return energy;
}

template <Decoder D, Sum kSum>
int64_t channel_pass(const uint8_t* at, int32_t frames, int align, int32_t* sums, int16_t* out) {
  return out != nullptr ? channel_pass<D, kSum, true>(at, frames, align, sums, out)
                        : channel_pass<D, kSum, false>(at, frames, align, sums, out);
}

#if defined(__SSE2__)
// Little-endian stereo 16-bit frames, eight at a time: the first channel's values into `left`, the
// second's into `right`, and each channel's sum of squares added to energy[0] and energy[1]. The
// number of frames done; the rest (fewer than eight) is left to the caller.
int32_t split_stereo16(const uint8_t* bytes, int32_t frames, int16_t* left, int16_t* right,
                       int64_t* energy) {
  const __m128i zero = _mm_setzero_si128();
  __m128i left_energy = zero;  // two 64-bit sums each
  __m128i right_energy = zero;
  // A pair of squares is at most 2^31: the 32-bit sums madd gives are read as unsigned.
  const auto widened = [zero](__m128i pairs) {
    return _mm_add_epi64(_mm_unpacklo_epi32(pairs, zero), _mm_unpackhi_epi32(pairs, zero));
  };
  int32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    const auto* at = reinterpret_cast<const __m128i*>(bytes + static_cast<size_t>(i) * 4);
    const __m128i a = _mm_loadu_si128(at);
    const __m128i b = _mm_loadu_si128(at + 1);
    const __m128i l = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                      _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
    const __m128i r = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left + i), l);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right + i), r);
    left_energy = _mm_add_epi64(left_energy, widened(_mm_madd_epi16(l, l)));
    right_energy = _mm_add_epi64(right_energy, widened(_mm_madd_epi16(r, r)));
  }
  int64_t sums[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), left_energy);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 2), right_energy);
  energy[0] += sums[0] + sums[1];
  energy[1] += sums[2] + sums[3];
  return i;
}
#endif

// Decodes `frames` whole frames: the analysed value of each (the mean of all channels when
// mixing, through `sums`) into `analysed`, the first channel's into `first` (left untouched when
// `first_differs` is false: it is then the analysed value itself), and every channel's energy when
// measuring. Channel by channel, so that each loop runs over one channel's values alone.
template <Decoder D>
void decode_frames(const uint8_t* bytes, int32_t frames, int align, const SampleLayout& layout,
                   const ChannelReading& r, bool first_differs, int16_t* analysed, int16_t* first,
                   int32_t* sums, int64_t* energy) {
  if (!r.mix && !r.measure) {
    decode_channel<D>(bytes + r.analysed_offset, frames, align, analysed);
    if (first_differs) decode_channel<D>(bytes + r.first_offset, frames, align, first);
    return;
  }
  int32_t done = 0;
#if defined(__SSE2__)
  if constexpr (D == Decoder::s16 && std::endian::native == std::endian::little) {
    // The usual stereo file read with the default channel: both channels split and measured at
    // once, the last few frames by the loop below.
    if (!r.mix && r.channels == 2 && align == 4 && r.first_offset == 0 && r.analysed_offset == 2) {
      done = split_stereo16(bytes, frames, first, analysed, energy);
    }
  }
#endif
  const int32_t rest = frames - done;
  for (int c = 0; c < r.channels; ++c) {
    const int offset = c * layout.width + layout.msb_offset;
    const uint8_t* at = bytes + static_cast<size_t>(done) * align + offset;
    int16_t* out = !r.mix && offset == r.analysed_offset       ? analysed + done
                   : first_differs && offset == r.first_offset ? first + done
                                                               : nullptr;
    const int64_t e = !r.mix   ? channel_pass<D, Sum::none>(at, rest, align, sums, out)
                      : c == 0 ? channel_pass<D, Sum::first>(at, rest, align, sums, out)
                               : channel_pass<D, Sum::add>(at, rest, align, sums, out);
    if (r.measure) energy[c] += e;
  }
  if (r.mix) {
    // Every decoder gives a value on the 16-bit scale, and so does the mean of several; the sum
    // of at most 65535 of them fits in 32 bits.
    int64_t mix_energy = 0;
    for (int32_t i = 0; i < frames; ++i) {
      analysed[i] = static_cast<int16_t>(sums[i] / r.channels);
      mix_energy += int64_t{analysed[i]} * analysed[i];
    }
    if (r.measure) energy[r.channels] += mix_energy;
  }
}

// Bytes read from the file at a time: whole blocks, about this many.
constexpr int32_t kReadBytes = 1 << 20;

template <Decoder D>
void build_envelope_with(Loader& loader, int32_t block_bytes, const SampleLayout& layout,
                         const ChannelReading& reading, std::vector<int64_t>& energy) {
  Recording& recording = loader.document.recording;
  const int align = recording.wave_format.nBlockAlign;
  const int32_t block_frames = block_bytes / align;
  const int32_t blocks_per_read = std::max<int32_t>(1, kReadBytes / block_bytes);
  const size_t read_bytes = static_cast<size_t>(blocks_per_read) * block_bytes;
  const size_t read_frames = static_cast<size_t>(blocks_per_read) * block_frames;
  const bool first_differs = reading.mix || reading.first_offset != reading.analysed_offset;
  // Mono 16-bit samples in this machine's byte order are already the values: they are read in
  // place, straight into the signal when it is kept.
  const bool in_place = D == Decoder::s16 && std::endian::native == std::endian::little &&
                        !reading.mix && !reading.measure && !first_differs && align == 2;
  const bool keep = loader.document.keep_signal;
  // Samples left in a mapping of the file (mono 16-bit ones only): nothing is read or copied,
  // only the envelopes are scanned.
  const int16_t* const mapped = in_place && keep ? recording.signal.mapped_samples : nullptr;
  auto& signal = recording.signal.whole_samples;
  // Every sample of the signal is written below, so its storage is not cleared first: each page
  // is touched once, by the samples that land in it.
  if (keep && mapped == nullptr) signal.resize(static_cast<size_t>(recording.signal.sample_count));
  // The file's bytes go into 16-bit storage, so that in-place values are aligned.
  std::vector<int16_t> raw(in_place && keep ? 0 : (read_bytes + 1) / 2);
  std::vector<int16_t> analysed(in_place || keep ? 0 : read_frames);
  std::vector<int16_t> first(first_differs ? read_frames : 0);
  std::vector<int32_t> sums(reading.mix ? read_frames : 0);
  // The envelopes of the analysed values alone, for their peaks, when the display shows more.
  std::vector<uint8_t> analysed_high(first_differs ? blocks_per_read : 0);
  std::vector<uint8_t> analysed_low(analysed_high.size());
  if (first_differs) {
    recording.analysed_peaks.assign(static_cast<size_t>(recording.block_count), 0);
  } else {
    recording.analysed_peaks = {};
  }
  size_t frames_done = 0;
  for (int32_t first_block = 0; first_block < recording.block_count;
       first_block += blocks_per_read) {
    const int32_t blocks = std::min(blocks_per_read, recording.block_count - first_block);
    int16_t* const values = mapped != nullptr ? nullptr
                            : keep            ? signal.data() + frames_done
                            : in_place        ? raw.data()
                                              : analysed.data();
    auto* const bytes = reinterpret_cast<uint8_t*>(in_place ? values : raw.data());
    const int32_t before = loader.reader.data_read;
    const bool complete = mapped != nullptr
                              ? pass_samples(loader.reader, blocks * block_bytes)
                              : read_samples(loader.reader, bytes, blocks * block_bytes);
    const int16_t* const scanned_values = mapped != nullptr ? mapped + frames_done : values;
    // A short read ends the data: the block holding its first missing byte is still scanned
    // (completed with silence), the blocks after it are not.
    const int32_t scanned =
        complete ? blocks : std::min(blocks, (loader.reader.data_read - before) / block_bytes + 1);
    const int32_t frames = scanned * block_frames;
    if (!in_place) {
      decode_frames<D>(bytes, frames, align, layout, reading, first_differs, values, first.data(),
                       sums.data(), energy.data());
    }
    uint8_t* const high = recording.envelope_high.data() + first_block;
    uint8_t* const low = recording.envelope_low.data() + first_block;
    if (first_differs) {
      // The analysed values' envelopes and the first channel's, each alone; the display shows the
      // wider of the two.
      scan_blocks(scanned_values, nullptr, block_frames, scanned, layout.shift,
                  analysed_high.data(), analysed_low.data());
      scan_blocks(first.data(), nullptr, block_frames, scanned, layout.shift, high, low);
      widen_envelopes(analysed_high.data(), analysed_low.data(), scanned, high, low,
                      recording.analysed_peaks.data() + first_block);
    } else {
      scan_blocks(scanned_values, nullptr, block_frames, scanned, layout.shift, high, low);
    }
    frames_done += static_cast<size_t>(frames);
    loader.blocks_done += blocks;
    platform::ProgressReporter& progress = document_reporting(loader.document).progress;
    progress.advance(static_cast<double>(loader.blocks_done) /
                     static_cast<double>(loader.blocks_total));
    if (progress.cancelled()) {
      loader.cancelled = true;
      return;
    }
    if (!complete) {
      // The blocks never read are silence, which is the zero line in the envelopes; a zero there
      // would draw as full scale and derive the loudest volume.
      std::fill(recording.envelope_high.begin() + first_block + scanned,
                recording.envelope_high.end(), kEnvelopeZeroLevel);
      std::fill(recording.envelope_low.begin() + first_block + scanned,
                recording.envelope_low.end(), kEnvelopeZeroLevel);
      break;
    }
  }
  // The samples after the data (the capacity's margin) are silence (in a mapping already).
  if (keep && mapped == nullptr)
    std::fill(signal.begin() + static_cast<ptrdiff_t>(frames_done), signal.end(), 0);
}

// Calls `work.template operator()<D>()` with the decoder D that `decoder` names.
template <typename Work>
void with_decoder(Decoder decoder, Work&& work) {
  switch (decoder) {
    case Decoder::u8:
      return work.template operator()<Decoder::u8>();
    case Decoder::s16:
      return work.template operator()<Decoder::s16>();
    case Decoder::f32:
      return work.template operator()<Decoder::f32>();
    case Decoder::f64:
      return work.template operator()<Decoder::f64>();
    case Decoder::alaw:
      return work.template operator()<Decoder::alaw>();
    case Decoder::mulaw:
      return work.template operator()<Decoder::mulaw>();
  }
}

// One pass over the data: both envelopes and the signal, block by block; `energy` receives the
// sum of squares of every channel when the reading measures them.
void build_envelope(Loader& document, int32_t block_bytes, const ChannelReading& reading,
                    std::vector<int64_t>& energy) {
  const SampleLayout layout = sample_layout(document.document.recording.wave_format);
  with_decoder(layout.decoder, [&]<Decoder D>() {
    build_envelope_with<D>(document, block_bytes, layout, reading, energy);
  });
}

// The reading of `channel` (a channel, kMixedChannels, or the default channel `otherwise`).
ChannelReading channel_reading(const WaveFormat& format, int32_t channel, int32_t otherwise) {
  const SampleLayout layout = sample_layout(format);
  ChannelReading r;
  r.channels = format.nChannels;
  r.first_offset = layout.msb_offset;
  r.mix = channel == kMixedChannels && format.nChannels > 1;
  const int analysed = channel >= 0 ? channel : otherwise;
  r.analysed_offset = analysed * layout.width + layout.msb_offset;
  return r;
}

// One channel's values of `frames` frames of `bytes` into `out`.
void decode_one_channel(const SampleLayout& layout, const uint8_t* bytes, int32_t frames, int align,
                        int channel, int16_t* out) {
  const uint8_t* at = bytes + channel * layout.width + layout.msb_offset;
  with_decoder(layout.decoder, [&]<Decoder D>() { decode_channel<D>(at, frames, align, out); });
}

// The voiced frames the tracker finds in the survey's excerpts of channels `a` and `b`, read from
// the file at the windows where the display envelopes peak highest, a tenth of a second of
// silence between excerpts.
std::pair<int32_t, int32_t> survey_voicing(Loader& loader, int32_t block_bytes, int a, int b) {
  const Recording& r = loader.document.recording;
  const WaveFormat& format = r.wave_format;
  const SampleLayout layout = sample_layout(format);
  const int align = format.nBlockAlign;
  const auto window_blocks = static_cast<int32_t>(kSurveySeconds / r.block_seconds);
  const std::vector<int32_t> windows =
      survey_windows(r.envelope_high, r.envelope_low, window_blocks, kSurveyExcerpts);
  const auto gap = static_cast<size_t>(format.nSamplesPerSec / 10);
  std::vector<uint8_t> bytes(static_cast<size_t>(window_blocks) * block_bytes);
  std::vector<int16_t> first;
  std::vector<int16_t> second;
  for (const int32_t window : windows) {
    const int64_t offset = int64_t{window} * block_bytes;
    const int64_t wanted =
        std::min<int64_t>(static_cast<int64_t>(bytes.size()), int64_t{r.data_size} - offset);
    if (wanted <= 0 || !loader.reader.stream_handle.seek(r.data_offset + offset)) break;
    const size_t got = loader.reader.stream_handle.read(bytes.data(), static_cast<size_t>(wanted));
    const auto frames = static_cast<int32_t>(got / static_cast<size_t>(align));
    for (auto* channel : {&first, &second}) {
      const size_t at = channel->size();
      channel->resize(at + static_cast<size_t>(frames) + gap, 0);
      decode_one_channel(layout, bytes.data(), frames, align, channel == &first ? a : b,
                         channel->data() + at);
    }
  }
  const auto rate = static_cast<int32_t>(format.nSamplesPerSec);
  return {voiced_frames(first, rate), voiced_frames(second, rate)};
}

// The channel to read instead of the default one, and whether for lack of a voice rather than
// of any sound; -1 when the default stands.
struct Replacement {
  int channel = -1;
  bool unvoiced = false;
};

Replacement replacement_for_default(Loader& loader, int32_t block_bytes,
                                    const std::vector<int64_t>& energy, int default_channel) {
  const int loudest = loudest_channel(energy);
  if (default_channel_is_silent(energy, default_channel, loudest)) return {loudest, false};
  const int other = loudest_other_channel(energy, default_channel);
  const auto [default_voiced, other_voiced] =
      survey_voicing(loader, block_bytes, default_channel, other);
  if (!lacks_voice(default_voiced, other_voiced)) return {};
  return {other, true};
}

// The block loop with the channel the document asks for; with the default channel on a file of
// several channels, a second pass over the loudest one when the default turned out silent or
// without a voice.
void read_channels(Loader& loader, int32_t block_bytes) {
  Recording& r = loader.document.recording;
  const WaveFormat& format = r.wave_format;
  const int32_t requested = loader.document.requested_channel;
  const int32_t by_default = default_channel(r);
  ChannelReading reading = channel_reading(format, requested, by_default);
  const bool judge = requested == kDefaultChannel && format.nChannels > 1;
  reading.measure = judge || reading.mix;
  // Every channel's energy, and the mix's after them.
  std::vector<int64_t> energy(reading.measure ? format.nChannels + 1 : 1, 0);
  r.analysed_channel = reading.mix ? kMixedChannels : requested >= 0 ? requested : by_default;
  r.replaced_silent_channel = -1;
  r.replaced_unvoiced_channel = false;
  r.mix_cancels = false;
  loader.blocks_total = int64_t{std::max(r.block_count, 1)} * (judge ? 2 : 1);
  build_envelope(loader, block_bytes, reading, energy);
  if (loader.cancelled) return;
  if (reading.mix) {
    r.mix_cancels =
        mix_cancels(energy.back(), std::span(energy).first(static_cast<size_t>(format.nChannels)));
  }
  if (!judge) return;
  energy.pop_back();
  const Replacement replacement = replacement_for_default(loader, block_bytes, energy, by_default);
  if (replacement.channel < 0 || !loader.reader.stream_handle.seek(r.data_offset)) return;
  loader.reader.data_read = 0;
  r.replaced_silent_channel = by_default;
  r.replaced_unvoiced_channel = replacement.unvoiced;
  r.analysed_channel = replacement.channel;
  build_envelope(loader, block_bytes,
                 channel_reading(format, replacement.channel, replacement.channel), energy);
}

// Mono 16-bit samples in this machine's byte order, aligned in the file, are left where the file
// has them: a read-only mapping of its data followed by the capacity's margin of silence, the
// signal's storage. The mapping costs neither a copy nor memory the system has to clear first,
// which for a long recording is most of a load; a file that shrinks while mapped reads as
// silence where it was cut. False (the samples are read into memory then) for other files, or
// when the file cannot be mapped.
bool map_samples(const std::string& path, const Recording& r, const EnvelopeGeometry& g,
                 pitch::SignalBuffer& signal) {
  const WaveFormat& format = r.wave_format;
  if (sample_layout(format).decoder != Decoder::s16 || format.nChannels != 1 ||
      format.nBlockAlign != 2 || std::endian::native != std::endian::little ||
      r.data_offset % 2 != 0 || r.data_size <= 0) {
    return false;
  }
  auto mapping = std::make_shared<platform::FileMapping>();
  const int64_t capacity_bytes = g.sample_capacity * 2;
  if (!mapping->map(path.c_str(), r.data_offset, r.data_size,
                    std::max<int64_t>(0, capacity_bytes - r.data_size))) {
    return false;
  }
  signal.mapped_samples = static_cast<const int16_t*>(mapping->data());
  signal.mapped_count = static_cast<size_t>(g.sample_capacity);
  signal.mapping = std::move(mapping);
  return true;
}

// The progress of a long read, shown from its start to its end however it ends.
class ReadingShown {
 public:
  ReadingShown(platform::ProgressReporter& progress, bool shown)
      : progress_(progress), shown_(shown) {
    if (shown_) progress_.begin(pitch::kProgressCaption, kReadingText);
  }
  ~ReadingShown() {
    if (shown_) progress_.end();
  }
  ReadingShown(const ReadingShown&) = delete;
  ReadingShown& operator=(const ReadingShown&) = delete;

 private:
  platform::ProgressReporter& progress_;
  bool shown_;
};

// Opening the streaming handle, the envelope geometry and the block loop.
Result attach_and_scan(Loader& loader) {
  VoiceDocument& document = loader.document;
  // What was measured of the recording before is not of this one.
  document.note_evidence.reset();
  Recording& r = document.recording;
  const WaveFormat& format = r.wave_format;
  SampleReader& reader = loader.reader;
  const bool opened =
      !document.scan_samples || (reader.stream_handle.open(document.content.wave_path) &&
                                 reader.stream_handle.seek(r.data_offset));
  loader.wave_file.reset();
  if (!opened) return Result::failed();

  const EnvelopeGeometry g =
      envelope_geometry(r.data_size, format.nAvgBytesPerSec, format.nBlockAlign);
  if (g.block_bytes == 0) return refuse(MessageId::wave_too_short);
  if (g.sample_capacity > std::numeric_limits<int32_t>::max()) {
    return refuse(MessageId::wave_too_large);
  }
  r.duration = g.duration;
  r.max_zoom = g.max_zoom;
  r.block_count = g.block_count;
  r.block_seconds = g.block_seconds;
  reader.stream_limit = r.data_size;
  reader.silence = silence_byte(format);
  if (!document.scan_samples) {
    // The header's account of the samples, none of them read.
    r.envelope_high.clear();
    r.envelope_low.clear();
    pitch::SignalBuffer& signal = r.signal;
    signal = pitch::SignalBuffer{};
    signal.sample_rate = static_cast<int32_t>(format.nSamplesPerSec);
    signal.last_sample = signal.sample_count = static_cast<int32_t>(g.sample_capacity);
    // No channel is chosen: none is read.
    r.replaced_silent_channel = -1;
    return Result::ok();
  }
  try {
    r.envelope_high.assign(static_cast<size_t>(g.block_count), 0);
    r.envelope_low.assign(static_cast<size_t>(g.block_count), 0);
    pitch::SignalBuffer& signal = r.signal;
    signal.sample_rate = static_cast<int32_t>(format.nSamplesPerSec);
    signal.first_sample = 0;
    signal.last_sample = signal.sample_count = static_cast<int32_t>(g.sample_capacity);
    signal.samples.clear();
    signal.whole_samples.clear();
    signal.whole_samples.shrink_to_fit();
    signal.mapped_samples = nullptr;
    signal.mapped_count = 0;
    signal.mapping.reset();
    if (document.keep_signal && !map_samples(document.content.wave_path, r, g, signal)) {
      // Filled in one pass, block by block, its pages given to it at once.
      signal.whole_samples.reserve(static_cast<size_t>(g.sample_capacity));
      platform::populate_pages(signal.whole_samples.data(),
                               signal.whole_samples.capacity() * sizeof(int16_t));
    }
    const ReadingShown shown(document_reporting(document).progress, r.data_size >= kShownReadBytes);
    read_channels(loader, g.block_bytes);
  } catch (const std::bad_alloc&) {
    return refuse(MessageId::wave_out_of_memory);
  }
  if (loader.cancelled) return Result::failed(MessageId::analysis_cancelled);
  return Result::ok();
}

// Only a regular file is opened, and nothing is waited on: a pipe or a device where the recording
// should be is refused.
bool open_wave_file(Loader& loader, const char* path) {
  loader.wave_file.reset(platform::open_regular_file(path));
  return loader.wave_file != nullptr;
}

bool names_no_file(const char* path) {
  const platform::PathKind kind = platform::path_kind(path);
  return kind == platform::PathKind::folder || kind == platform::PathKind::other;
}

}  // namespace

bool take_wave_header(WaveChunk& chunk, const WaveHeader& header) {
  if (header.data_offset > std::numeric_limits<int32_t>::max()) return false;
  chunk.wave_format = header.format;
  // A size the document cannot hold is kept as -1 and refused as too large.
  chunk.data_size = header.data_size > std::numeric_limits<int32_t>::max()
                        ? -1
                        : static_cast<int32_t>(header.data_size);
  chunk.data_offset = static_cast<int32_t>(header.data_offset);
  chunk.channel_mask = header.channel_mask;
  return true;
}

int32_t default_channel(const WaveChunk& chunk) {
  const int channels = chunk.wave_format.nChannels;
  if (channels <= 1) return 0;
  constexpr uint32_t kFrontCentre = 0x4;
  if (channels > 2 && (chunk.channel_mask & kFrontCentre) != 0) {
    // The speakers come in the order of the mask's bits: the centre follows those below it.
    const int centre = std::popcount(chunk.channel_mask & (kFrontCentre - 1));
    if (centre < channels) return centre;
  }
  return 1;
}

uint8_t silence_byte(const WaveFormat& format) {
  switch (sample_coding(format)) {
    case SampleCoding::alaw:
      return 0xD5;
    case SampleCoding::mulaw:
      return 0xFF;
    case SampleCoding::ieee_float:
      return 0;
    case SampleCoding::integer:
      break;
  }
  return format.wBitsPerSample == 8 ? 128 : 0;
}

EnvelopeGeometry envelope_geometry(int32_t data_size, uint32_t bytes_per_second,
                                   uint16_t block_align) {
  EnvelopeGeometry g;
  if (bytes_per_second == 0 || block_align == 0 || data_size < 0) return g;
  g.duration = static_cast<float>(data_size) / static_cast<float>(bytes_per_second);
  float x = g.duration / static_cast<float>(kEnvelopeUnits);
  while (x > kLongestUnitSeconds) {
    x = x * 0.5f;
    ++g.max_zoom;
  }
  const int64_t blocks = int64_t{kEnvelopeUnits} << g.max_zoom;
  g.block_bytes = static_cast<int32_t>(block_align * ((data_size / blocks) / block_align));
  if (g.block_bytes == 0) return g;
  g.block_count = data_size / g.block_bytes + 1;
  g.block_seconds = static_cast<float>(g.block_bytes) / static_cast<float>(bytes_per_second);
  // Silence after the data, so that the tracker's frames reach the end of the recording: its
  // last frame needs about 37 ms after its start. 1500 samples are that up to 48 kHz; above, the
  // same time as at 44.1 kHz.
  const int64_t rate = bytes_per_second / block_align;
  const int64_t padding = rate > 48000 ? (1500 * rate + 44099) / 44100 : 1500;
  g.sample_capacity = int64_t{g.block_count} * g.block_bytes / block_align + padding;
  return g;
}

namespace {

Result read_wave(VoiceDocument& document, const char* path) {
  Loader loader{document, {}, {}};
  document.recording.wave_format = WaveFormat{};
  if (!copy_path(document.content.wave_path, path)) {
    return refuse(MessageId::wave_path_too_long);
  }
  if (!open_wave_file(loader, path)) {
    return refuse(names_no_file(path) ? MessageId::wave_not_a_file : MessageId::wave_not_found);
  }
  if (Result r = read_header_fields(loader); !r) return r;
  if (Result r = format_is_usable(document); !r) return r;
  return attach_and_scan(loader);
}

}  // namespace

Result load_wave(VoiceDocument& document, const char* path) {
  return std::move(read_wave(document, path).about_file(path));
}

namespace {

// What tells the recording whose header was just read from the one the project was made of: its
// data size, or the frames the tracker makes of it with the project's parameters (which follow
// from its rate and length). One line per difference; empty when it is the project's recording.
std::string difference_from_project(const VoiceDocument& document) {
  const Recording& r = document.recording;
  const Analysis& a = document.content.analysis;
  std::string lines;
  if (r.data_size != document.project_data_size) {
    lines += fill(translate("message", "データのサイズ: %1バイト(tvlファイルでは%2バイト)"),
                  {std::to_string(r.data_size), std::to_string(document.project_data_size)});
  }
  const EnvelopeGeometry g =
      envelope_geometry(r.data_size, r.wave_format.nAvgBytesPerSec, r.wave_format.nBlockAlign);
  // Without an analysis there are no frames to compare; a recording too short for any is refused
  // as such when it is scanned.
  if (a.frame_period > 0 && g.block_bytes > 0 &&
      g.sample_capacity <= std::numeric_limits<int32_t>::max()) {
    pitch::PitchParams params;
    params.f0_floor = a.f0_floor;
    params.f0_ceiling = a.f0_ceiling;
    params.frame_period = a.frame_period;
    const auto capacity = static_cast<int32_t>(g.sample_capacity);
    const int32_t frames = pitch::frames_of_run(
        params, static_cast<int32_t>(r.wave_format.nSamplesPerSec), 0, capacity, capacity);
    if (frames != a.frame_count) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(g.duration));
      if (!lines.empty()) lines += "\n";
      lines += fill(translate("message", "フレーム数: %1(%2Hz、%3秒)(tvlファイルでは%4)"),
                    {std::to_string(frames), std::to_string(r.wave_format.nSamplesPerSec), seconds,
                     std::to_string(a.frame_count)});
    }
  }
  return lines;
}

// Reads the header of the file `loader` has open and rebuilds the recording from it, after
// checking that it is the project's recording: another take of the same size, or one of another
// rate or length, would put the project's frames at the wrong times.
Result reattach_opened(Loader& loader) {
  VoiceDocument& document = loader.document;
  if (Result r = read_header_fields(loader); !r) return r;
  if (Result r = format_is_usable(document); !r) return r;
  if (std::string difference = difference_from_project(document); !difference.empty()) {
    return refuse(MessageId::wave_differs_from_project, std::move(difference));
  }
  return attach_and_scan(loader);
}

}  // namespace

Result reattach_wave(VoiceDocument& document) {
  Loader loader{document, {}, {}};
  document.recording.wave_format = WaveFormat{};
  const std::string path = document.content.wave_path;
  if (!open_wave_file(loader, path.c_str())) {
    // Something that is no file at all is not looked for elsewhere.
    return std::move(
        refuse(names_no_file(path.c_str()) ? MessageId::wave_not_a_file : MessageId::wave_missing)
            .about_file(path));
  }
  return std::move(reattach_opened(loader).about_file(path));
}

Result reattach_wave_at(VoiceDocument& document, const char* path) {
  Loader loader{document, {}, {}};
  document.recording.wave_format = WaveFormat{};
  if (std::strlen(path) > 255 || !open_wave_file(loader, path)) {
    return std::move(refuse(MessageId::wave_cannot_open_other).about_file(path));
  }
  copy_path(document.content.wave_path, path);
  return std::move(reattach_opened(loader).about_file(path));
}

namespace {

// Frames of a chunk decoded at a time by RecordingSamples.
constexpr int32_t kDecodeFrames = 8192;

// `frames` frames of `bytes` into `out`, the channels mixed when there are several.
void decode_analysed(const uint8_t* bytes, int32_t frames, int align, const SampleLayout& layout,
                     const ChannelReading& reading, int16_t* out, int32_t* sums) {
  with_decoder(layout.decoder, [&]<Decoder D>() {
    decode_frames<D>(bytes, frames, align, layout, reading, false, out, nullptr, sums, nullptr);
  });
}

}  // namespace

RecordingSamples::RecordingSamples(const VoiceDocument& document) : chunk_(document.recording) {
  const int align = chunk_.wave_format.nBlockAlign;
  if (align <= 0 || chunk_.data_size <= 0) return;
  data_frames_ = chunk_.data_size / align;
  stream_.open(document.content.wave_path);
}

bool RecordingSamples::read(int64_t first, int32_t count, int16_t* out) {
  if (!stream_.is_open() || first < 0 || count < 0) return false;
  const WaveFormat& format = chunk_.wave_format;
  const int align = format.nBlockAlign;
  const SampleLayout layout = sample_layout(format);
  const ChannelReading reading =
      channel_reading(format, format.nChannels > 1 ? kMixedChannels : 0, 0);
  const int64_t in_data = std::clamp<int64_t>(data_frames_ - first, 0, count);
  std::fill(out + in_data, out + count, int16_t{0});
  if (in_data > 0 && !stream_.seek(chunk_.data_offset + first * align)) return false;
  for (int64_t done = 0; done < in_data;) {
    const auto frames = static_cast<int32_t>(std::min<int64_t>(kDecodeFrames, in_data - done));
    bytes_.resize(static_cast<size_t>(frames) * static_cast<size_t>(align));
    if (stream_.read(bytes_.data(), bytes_.size()) != bytes_.size()) return false;
    sums_.resize(static_cast<size_t>(frames));
    decode_analysed(bytes_.data(), frames, align, layout, reading, out + done, sums_.data());
    done += frames;
  }
  return true;
}

bool pass_samples(SampleReader& reader, int32_t length) {
  if (length <= 0) return true;
  const int64_t remaining = int64_t{reader.stream_limit} - reader.data_read;
  const int64_t passed = std::max<int64_t>(0, std::min<int64_t>(length, remaining));
  reader.data_read += static_cast<int32_t>(passed);
  return passed == length;
}

bool read_samples(SampleReader& reader, void* destination, int32_t length) {
  if (length <= 0) return true;
  const int64_t remaining = int64_t{reader.stream_limit} - reader.data_read;
  const int64_t wanted = std::max<int64_t>(0, std::min<int64_t>(length, remaining));
  const size_t delivered =
      wanted > 0 ? reader.stream_handle.read(destination, static_cast<size_t>(wanted)) : 0;
  reader.data_read += static_cast<int32_t>(delivered);
  if (delivered < static_cast<size_t>(length)) {
    std::memset(static_cast<uint8_t*>(destination) + delivered, reader.silence,
                static_cast<size_t>(length) - delivered);
    return false;
  }
  return true;
}

}  // namespace tavlenor
