#include "support/wave_layouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/g711.h"
#include "support/wave_builder.h"

namespace tavlenor::testing {
namespace {

void put_le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void put_le(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xff));
}

// The G.711 code whose expansion lies nearest to `value`.
uint8_t g711_code(bool alaw, int value) {
  int best = 0;
  int best_error = 1 << 30;
  for (int code = 0; code < 256; ++code) {
    const int v = alaw ? platform::alaw_to_linear(static_cast<uint8_t>(code))
                       : platform::mulaw_to_linear(static_cast<uint8_t>(code));
    if (std::abs(v - value) < best_error) {
      best_error = std::abs(v - value);
      best = code;
    }
  }
  return static_cast<uint8_t>(best);
}

void put_sample(std::vector<uint8_t>& out, Coding coding, double x) {
  const auto integer = [x](double full) {
    return static_cast<int64_t>(std::lround(std::clamp(x * full, -full, full - 1)));
  };
  switch (coding) {
    case Coding::u8:
      out.push_back(static_cast<uint8_t>(integer(128) + 128));
      break;
    case Coding::s16:
      put_le(out, static_cast<uint64_t>(integer(32768)), 2);
      break;
    case Coding::s24:
      put_le(out, static_cast<uint64_t>(integer(8388608)), 3);
      break;
    case Coding::s32:
      put_le(out, static_cast<uint64_t>(integer(2147483648.0)), 4);
      break;
    case Coding::f32: {
      const auto f = static_cast<float>(x);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      put_le(out, bits, 4);
      break;
    }
    case Coding::f64: {
      uint64_t bits;
      std::memcpy(&bits, &x, 8);
      put_le(out, bits, 8);
      break;
    }
    case Coding::alaw:
      out.push_back(g711_code(true, static_cast<int>(integer(32768))));
      break;
    case Coding::mulaw:
      out.push_back(g711_code(false, static_cast<int>(integer(32768))));
      break;
  }
}

uint16_t own_tag(Coding coding) {
  switch (coding) {
    case Coding::f32:
    case Coding::f64:
      return 3;
    case Coding::alaw:
      return 6;
    case Coding::mulaw:
      return 7;
    default:
      return 1;
  }
}

}  // namespace

int coding_width(Coding coding) {
  switch (coding) {
    case Coding::u8:
    case Coding::alaw:
    case Coding::mulaw:
      return 1;
    case Coding::s16:
      return 2;
    case Coding::s24:
      return 3;
    case Coding::s32:
    case Coding::f32:
      return 4;
    case Coding::f64:
      return 8;
  }
  return 2;
}

std::vector<uint8_t> tone_samples(const ToneSpec& t) {
  std::vector<uint8_t> out;
  const auto tone_frames = static_cast<int>(t.tone_seconds * t.rate);
  const auto frames = tone_frames + static_cast<int>(t.silence_seconds * t.rate);
  for (int n = 0; n < frames; ++n) {
    double x = 0;
    if (n < tone_frames) {
      // A voice-like tone: the fundamental with two weaker harmonics.
      const double phase = 2 * std::numbers::pi * t.f0 * n / t.rate;
      x = t.level * (0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
    }
    for (int c = 0; c < t.channels; ++c) {
      put_sample(out, t.coding, t.voice_channel < 0 || t.voice_channel == c ? x : 0.0);
    }
  }
  return out;
}

BuiltLayout build_layout(const LayoutSpec& spec) {
  const ToneSpec& t = spec.tone;
  const int width = coding_width(t.coding);
  const auto align = static_cast<uint16_t>(t.channels * width);
  const uint16_t tag = spec.format_tag.value_or(own_tag(t.coding));
  std::string fmt;
  put_le(fmt, spec.extensible ? 0xFFFE : tag, 2);
  put_le(fmt, t.channels, 2);
  put_le(fmt, t.rate, 4);
  put_le(fmt, uint64_t{t.rate} * align, 4);
  put_le(fmt, align, 2);
  put_le(fmt, static_cast<uint64_t>(width * 8), 2);
  if (spec.extensible) {
    put_le(fmt, 22, 2);
    put_le(fmt, static_cast<uint64_t>(width * 8), 2);              // valid bits
    put_le(fmt, t.channels == 2 ? 3 : (1u << t.channels) - 1, 4);  // channel mask
    put_le(fmt, tag, 2);
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  const std::vector<uint8_t> samples = tone_samples(t);
  std::string body = spec.form;
  if (spec.rf64) {
    std::string ds64;
    put_le(ds64, 0, 8);  // RIFF size, filled in below
    put_le(ds64, samples.size(), 8);
    put_le(ds64, samples.size() / align, 8);
    put_le(ds64, 0, 4);
    body += chunk("ds64", ds64);
  }
  body += spec.before_format + (spec.omit_format ? "" : chunk("fmt ", fmt)) + spec.before_data;
  BuiltLayout built;
  if (!spec.omit_data) {
    body += "data";
    put_le(body,
           spec.rf64 ? 0xFFFFFFFFu : spec.data_size.value_or(static_cast<uint32_t>(samples.size())),
           4);
    built.data_offset = static_cast<int64_t>(8 + body.size());
    built.data_bytes = static_cast<int64_t>(samples.size());
    body.append(samples.begin(), samples.end());
    if (samples.size() % 2 != 0) body.push_back('\0');
  }
  body += spec.after_data;
  std::string out =
      spec.rf64 ? (spec.riff_id == "RIFF" ? std::string("RF64") : spec.riff_id) : spec.riff_id;
  put_le(out, spec.rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(body.size()), 4);
  out += body;
  if (spec.rf64) {
    // The ds64 chunk's RIFF size: the whole file less the first eight bytes.
    std::string riff_size;
    put_le(riff_size, out.size() - 8, 8);
    out.replace(20, 8, riff_size);
  }
  built.bytes = out;
  return built;
}

}  // namespace tavlenor::testing
