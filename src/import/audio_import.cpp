#include "import/audio_import.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/wave.h"
#include "import/channel_order.h"
#include "import/flac_decoder.h"
#include "io/output_file.h"
#include "platform/translation.h"

namespace tavlenor::import {
namespace {

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr const char* kConversionTooLarge =
    TAVLENOR_TEXT("message", "変換するとWAVEファイルのデータが大きすぎます");

std::string format_name(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  const int sub = format & SF_FORMAT_SUBMASK;
  switch (major) {
    case SF_FORMAT_FLAC:
      return "FLAC";
    case SF_FORMAT_OGG:
      return sub == SF_FORMAT_OPUS ? "Ogg Opus" : sub == SF_FORMAT_VORBIS ? "Ogg Vorbis" : "Ogg";
    case SF_FORMAT_MPEG:
      return "MP3";
    case SF_FORMAT_AIFF:
      return "AIFF";
    case SF_FORMAT_CAF:
      return "CAF";
    case SF_FORMAT_W64:
      return "W64";
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
      return "WAVE";
    default:
      break;
  }
  SF_FORMAT_INFO info{};
  info.format = major;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr) {
    return info.name;
  }
  return "audio";
}

// More than 16 bits of resolution: wide integers, floats and the lossless codings that keep them.
bool wider_than_16_bits(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32:
      return true;
    default:
      return false;
  }
}

// Whether the WAVE loader should have the file: it cannot be opened (the loader says so), or it
// is a RIFF file of some form, little- or big-endian (the loader reads WAVE and names what else
// it is not).
bool for_the_wave_loader(const char* path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
  if (!f) return true;
  char id[4] = {};
  if (std::fread(id, 1, 4, f.get()) != 4) return false;
  return std::memcmp(id, "RIFF", 4) == 0 || std::memcmp(id, "RF64", 4) == 0 ||
         std::memcmp(id, "BW64", 4) == 0 || std::memcmp(id, "RIFX", 4) == 0;
}

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xff));
}

// The header of the copy: the plain 16-byte format chunk for one or two channels (the canonical
// 44-byte header), WAVE_FORMAT_EXTENSIBLE with the speaker mask for more.
std::vector<uint8_t> wave_header(int channels, int rate, int bits, uint32_t mask,
                                 uint32_t data_bytes) {
  const auto align = static_cast<uint32_t>(channels * bits / 8);
  const bool extensible = channels > 2;
  const uint32_t format_bytes = extensible ? 40 : 16;
  std::vector<uint8_t> h;
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  put_le(h, 4 + 8 + format_bytes + 8 + data_bytes + (data_bytes & 1), 4);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le(h, format_bytes, 4);
  put_le(h, extensible ? 0xFFFE : 1, 2);
  put_le(h, static_cast<uint32_t>(channels), 2);
  put_le(h, static_cast<uint32_t>(rate), 4);
  put_le(h, static_cast<uint32_t>(rate) * align, 4);
  put_le(h, align, 2);
  put_le(h, static_cast<uint32_t>(bits), 2);
  if (extensible) {
    put_le(h, 22, 2);                           // the extension's size
    put_le(h, static_cast<uint32_t>(bits), 2);  // valid bits
    put_le(h, mask, 4);                         // the speakers
    static constexpr uint8_t kPcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    h.insert(h.end(), std::begin(kPcmGuid), std::end(kPcmGuid));
  }
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put_le(h, data_bytes, 4);
  return h;
}

// The WAVE speaker of one of libsndfile's channel positions; 0 for those WAVE has none for.
uint32_t wave_speaker(int position) {
  switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
      return kFrontLeft;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
      return kFrontRight;
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
      return kFrontCentre;
    case SF_CHANNEL_MAP_LFE:
      return kLowFrequency;
    case SF_CHANNEL_MAP_REAR_LEFT:
      return kBackLeft;
    case SF_CHANNEL_MAP_REAR_RIGHT:
      return kBackRight;
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
      return kFrontLeftOfCentre;
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
      return kFrontRightOfCentre;
    case SF_CHANNEL_MAP_REAR_CENTER:
      return kBackCentre;
    case SF_CHANNEL_MAP_SIDE_LEFT:
      return kSideLeft;
    case SF_CHANNEL_MAP_SIDE_RIGHT:
      return kSideRight;
    case SF_CHANNEL_MAP_TOP_CENTER:
      return kTopCentre;
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
      return kTopFrontLeft;
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
      return kTopFrontCentre;
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
      return kTopFrontRight;
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
      return kTopBackLeft;
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
      return kTopBackCentre;
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
      return kTopBackRight;
    default:
      return 0;
  }
}

// The order the copy's channels take: by the speakers the source names where it names them all,
// else by its format's own order. One or two channels stay as they are.
WaveChannelOrder channel_order(SNDFILE* in, const SF_INFO& info) {
  const int channels = info.channels;
  if (channels <= 2) return unchanged_order(channels);
  std::vector<int> positions(static_cast<size_t>(channels));
  if (sf_command(in, SFC_GET_CHANNEL_MAP_INFO, positions.data(),
                 static_cast<int>(positions.size() * sizeof(int))) == SF_TRUE) {
    std::vector<uint32_t> speakers;
    for (const int p : positions) speakers.push_back(wave_speaker(p));
    if (const auto by_speakers = order_of_speakers(speakers)) return *by_speakers;
  }
  const int sub = info.format & SF_FORMAT_SUBMASK;
  switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_OGG:
      return sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS ? vorbis_order(channels)
                                                              : unchanged_order(channels);
    case SF_FORMAT_FLAC:
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
      return wave_order(channels);
    default:
      return unchanged_order(channels);
  }
}

bool same_file(const char* a, const char* b) {
  struct stat sa;
  struct stat sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The most sample bytes a copy may hold: what a WAVE file the program opens can have.
constexpr size_t kMaxSampleBytes = static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 68;

// Decodes every frame into little-endian samples of `bits` bits, the channels in `order`; false
// when the data would not fit a WAVE file the program can open. libsndfile gives every coding as
// doubles at full scale 1, exact for integer sources, so 16- and 24-bit sources come back bit for
// bit.
bool decode_samples(SNDFILE* in, const WaveChannelOrder& order, int bits, std::vector<uint8_t>& out,
                    int64_t& frames) {
  constexpr sf_count_t kFramesPerRead = 4096;
  const auto channels = static_cast<int>(order.source.size());
  const double full = bits == 24 ? 8388608.0 : 32768.0;
  std::vector<double> block(static_cast<size_t>(kFramesPerRead * channels));
  frames = 0;
  for (;;) {
    const sf_count_t got = sf_readf_double(in, block.data(), kFramesPerRead);
    if (got <= 0) break;
    frames += got;
    const auto values = static_cast<size_t>(got * channels);
    if (out.size() + values * static_cast<size_t>(bits / 8) > kMaxSampleBytes) return false;
    for (size_t frame = 0; frame < values; frame += static_cast<size_t>(channels)) {
      for (const int channel : order.source) {
        const double value = block[frame + static_cast<size_t>(channel)];
        const double x = std::isfinite(value) ? std::round(value * full) : 0.0;
        const auto v = static_cast<uint32_t>(static_cast<int32_t>(std::clamp(x, -full, full - 1)));
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
        if (bits == 24) out.push_back(static_cast<uint8_t>(v >> 16));
      }
    }
  }
  return true;
}

// The coding of a WAVE file that the loader refuses for its coding alone; empty otherwise.
std::string unread_wave_coding(const char* path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
  if (!f) return {};
  return read_wave_header(f.get()).unsupported_coding;
}

// The name of a source format as the program says it: a WAVE file's unread coding after "WAVE, ".
std::string source_format_name(int format, const std::string& wave_coding) {
  return wave_coding.empty() ? format_name(format) : "WAVE, " + wave_coding;
}

}  // namespace

AudioProbe probe_audio(const char* path) {
  AudioProbe probe;
  // A WAVE file in a coding the loader does not read (ADPCM, GSM, MP3 inside WAVE, ...) is
  // offered for conversion too, when libsndfile decodes it.
  const std::string wave_coding = unread_wave_coding(path);
  if (for_the_wave_loader(path) && wave_coding.empty()) {
    probe.kind = FileKind::wave;
    probe.format_name = "WAVE";
    return probe;
  }
  SF_INFO info{};
  Sndfile in(sf_open(path, SFM_READ, &info));
  if (!in || info.channels <= 0 || info.samplerate <= 0) {
    // FLAC of a width libsndfile does not read goes to libFLAC.
    if (const std::optional<FlacInfo> flac = read_flac_info(path)) {
      probe.kind = FileKind::convertible;
      probe.format_name = "FLAC";
      probe.channels = flac->channels;
      probe.sample_rate = flac->sample_rate;
      probe.output_bits = flac->bits_per_sample > 16 ? 24 : 16;
      return probe;
    }
    // What libsndfile cannot decode either: the WAVE loader names the coding.
    if (!wave_coding.empty()) probe.kind = FileKind::wave;
    return probe;
  }
  probe.kind = FileKind::convertible;
  probe.format_name = source_format_name(info.format, wave_coding);
  probe.wave_coding = wave_coding;
  probe.channels = info.channels;
  probe.sample_rate = info.samplerate;
  probe.output_bits = wider_than_16_bits(info.format) ? 24 : 16;
  return probe;
}

bool conversion_available() { return true; }

namespace {

// The source decoded into the copy's samples, with what the result reports of it; a message when
// it cannot be.
struct Decoded {
  std::string message;
  WaveChannelOrder order;
  std::vector<uint8_t> samples;
};

void decode_with_sndfile(SNDFILE* in, const SF_INFO& info, const char* source,
                         ConversionResult& result, Decoded& decoded) {
  result.bits = wider_than_16_bits(info.format) ? 24 : 16;
  result.format_name = source_format_name(info.format, unread_wave_coding(source));
  result.channels = info.channels;
  result.sample_rate = info.samplerate;
  decoded.order = channel_order(in, info);
  if (!decode_samples(in, decoded.order, result.bits, decoded.samples, result.frames)) {
    decoded.message = platform::translate("message", kConversionTooLarge);
  }
}

void decode_with_libflac(const FlacInfo& flac, const char* source, ConversionResult& result,
                         Decoded& decoded) {
  result.bits = flac.bits_per_sample > 16 ? 24 : 16;
  result.format_name = "FLAC";
  result.channels = flac.channels;
  result.sample_rate = flac.sample_rate;
  decoded.order = flac.channels <= 2 ? unchanged_order(flac.channels) : wave_order(flac.channels);
  const FlacDecoding d =
      decode_flac(source, result.bits, decoded.order, kMaxSampleBytes, decoded.samples);
  result.frames = d.frames;
  if (d.too_large) {
    decoded.message = platform::translate("message", kConversionTooLarge);
  } else if (!d.ok) {
    decoded.message = platform::fill(
        platform::translate("message", "FLACファイルを復号できません(%1)"), {d.problem});
  }
}

}  // namespace

ConversionResult convert_to_wave(const char* source, const char* target) {
  ConversionResult result;
  SF_INFO info{};
  Sndfile in(sf_open(source, SFM_READ, &info));
  const bool by_sndfile = in && info.channels > 0 && info.samplerate > 0 && info.channels <= 65535;
  const std::optional<FlacInfo> flac = by_sndfile ? std::nullopt : read_flac_info(source);
  if (!by_sndfile && !flac) {
    result.message = platform::translate("message", kUnreadableAudio);
    return result;
  }
  if (same_file(source, target)) {
    result.message = platform::translate("message", "変換先が変換元と同じファイルです");
    return result;
  }
  Decoded decoded;
  if (by_sndfile) {
    decode_with_sndfile(in.get(), info, source, result, decoded);
  } else {
    decode_with_libflac(*flac, source, result, decoded);
  }
  if (!decoded.message.empty()) {
    result.message = decoded.message;
    return result;
  }
  const std::vector<uint8_t>& samples = decoded.samples;
  const std::vector<uint8_t> header =
      wave_header(result.channels, result.sample_rate, result.bits, decoded.order.mask,
                  static_cast<uint32_t>(samples.size()));
  OutputFile out;
  if (out.open(target)) {
    out.write(header.data(), header.size());
    out.write(samples.data(), samples.size());
    constexpr uint8_t kPad = 0;  // the pad byte after an odd-sized chunk
    if (samples.size() % 2 != 0) out.write(&kPad, 1);
    if (out.commit()) {
      result.ok = true;
      return result;
    }
  }
  result.message =
      out.folder_not_writable()
          ? message_text({MessageId::folder_not_writable, out.error(), out.folder(), {}, {}}).text
          : platform::translate("message", "WAVEファイルを書き込めません") + "\n\n" +
                std::strerror(out.error());
  return result;
}

}  // namespace tavlenor::import
