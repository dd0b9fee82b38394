#include "core/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "support/document_fixture.h"
#include "support/result_texts.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using testing::FakePorts;
using testing::TempDir;
using testing::wave_bytes;
using testing::WaveSpec;

class WaveLoading : public ::testing::Test {
 protected:
  // Writes a WAVE file and loads it into a fresh document.
  bool load(const WaveSpec& spec, const std::vector<uint8_t>& data) {
    return load_path(dir.write("in.wav", wave_bytes(spec, data)));
  }
  bool load_path(const std::string& path) {
    document = fakes.started_document();
    last = load_wave(*document, path.c_str());
    return last.done;
  }
  // The texts of the last load's messages. The loader itself shows none.
  std::vector<std::string> messages() const {
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    return testing::texts(last);
  }

  TempDir dir;
  FakePorts fakes;
  std::unique_ptr<VoiceDocument> document;
  Result last;
};

// Zero bytes are silence only for signed samples. 8-bit data rests at 128, so the 8-bit tests
// build their own.
std::vector<uint8_t> silence16(int frames, int channels = 1) {
  return std::vector<uint8_t>(static_cast<size_t>(frames) * channels * 2, 0);
}

TEST_F(WaveLoading, TenSecondsAt44100GivesTheStatedGeometry) {
  ASSERT_TRUE(load({}, silence16(441000)));
  EXPECT_EQ(document->recording.data_size, 882000);
  EXPECT_EQ(document->recording.duration, 10.0f);
  EXPECT_EQ(document->recording.max_zoom, 5);
  // 882000 / 36 gives 24500 full blocks and the count is one more, so here the last block holds
  // nothing but padding.
  EXPECT_EQ(document->recording.block_count, 24501);
  EXPECT_EQ(document->recording.block_seconds, 36.0f / 88200.0f);
  EXPECT_NEAR(document->recording.block_seconds, 0.00040816, 1e-8);
  // 24501 blocks of 18 samples are 441018, and the signal runs 1500 samples further.
  EXPECT_EQ(document->recording.signal.sample_count, 442518);
  EXPECT_EQ(document->recording.signal.last_sample, 442518);
  EXPECT_EQ(document->recording.signal.first_sample, 0);
  EXPECT_EQ(document->recording.signal.sample_rate, 44100);
  EXPECT_EQ(document->recording.signal.held(), 442518);
  // 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
  EXPECT_EQ(document->recording.data_offset, 44);
  EXPECT_EQ(document->recording.wave_format.cbSize, 18);
  EXPECT_STREQ(document->content.wave_path, dir.file("in.wav").c_str());
  const EnvelopeGeometry g = envelope_geometry(882000, 88200, 2);
  EXPECT_EQ(g.block_bytes, 36);
  EXPECT_TRUE(messages().empty());
  // Silence: both edges on the zero line everywhere, the last partial block included.
  for (int i = 0; i < document->recording.block_count; ++i) {
    ASSERT_EQ(document->recording.envelope_high[i], 65) << i;
    ASSERT_EQ(document->recording.envelope_low[i], 65) << i;
  }
}

// A 16-bit value v lands on row 65 - (v * 65 >> 15). For 32767 the shift gives 64 and so row 1,
// for -32768 it gives exactly -65 and so row 130. Rows therefore run from 1 to 130, with 65 as the
// zero line.
TEST_F(WaveLoading, FullScaleSquareWaveGivesOneAnd130InEveryBlock) {
  std::vector<int16_t> square(20000);
  // The sign flips after every nine samples, so any ten in a row hold both extremes.
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 9) % 2 ? -32768 : 32767;
  ASSERT_TRUE(load({}, testing::pcm16(square)));
  // The last block is left out because it may hold fewer real samples than the others, or none.
  const int full_blocks = document->recording.block_count - 1;
  for (int i = 0; i < full_blocks; ++i) {
    ASSERT_EQ(document->recording.envelope_high[i], 1) << i;
    ASSERT_EQ(document->recording.envelope_low[i], 130) << i;
  }
  EXPECT_EQ(document->recording.signal.sample(0), 32767.0f);
  EXPECT_EQ(document->recording.signal.sample(9), -32768.0f);
}

TEST_F(WaveLoading, StereoEnvelopeSeesBothChannelsTrackerOnlyTheSecond) {
  // The second channel is quieter, but by less than 40 dB: it stays the analysed one.
  const auto data = testing::pcm16_frames(2000, 2, [](int frame, int channel) -> int16_t {
    if (channel == 0) return frame % 2 ? 16384 : 0;   // loud first channel
    // The mean squares are about 2^27 and 520000, a ratio near 258 and far from the 10000 that 40
    // dB stands for.
    return static_cast<int16_t>(-(frame % 7) * 200);  // quieter second channel
  });
  ASSERT_TRUE(load(WaveSpec().with_channels(2), data));
  // 16384 * 65 is 1064960, which shifts down to 32 and puts the edge at 33. It comes from the
  // first channel, as the second never rises above 0.
  EXPECT_EQ(document->recording.envelope_high[0], 65 - (16384 * 65 >> 15));
  EXPECT_EQ(document->recording.envelope_low[0], 66);  // -200 * 65 >> 15 rounds down to -1
  for (int i = 0; i < 7; ++i) EXPECT_EQ(document->recording.signal.sample(i), -(i % 7) * 200) << i;
  EXPECT_EQ(document->recording.analysed_channel, 1);
  EXPECT_EQ(document->recording.replaced_silent_channel, -1);
}

TEST_F(WaveLoading, EightBitFilesAreUnsignedAroundTheMidpoint) {
  std::vector<uint8_t> mono(3000);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = i % 2 ? 255 : 0;
  ASSERT_TRUE(load(WaveSpec().with_sample_rate(8000).with_bits(8), mono));
  // 8-bit values span -128 to 127, so the shift is 7 instead of 15: 127 * 65 >> 7 is 64, and the
  // edge is again at 1.
  EXPECT_EQ(document->recording.envelope_high[0], 1);
  EXPECT_EQ(document->recording.envelope_low[0], 130);
  EXPECT_EQ(document->recording.signal.sample(0), -128.0f);
  EXPECT_EQ(document->recording.signal.sample(1), 127.0f);

  std::vector<uint8_t> stereo(6000);
  // Even bytes belong to the first channel, which rests at the midpoint. Odd bytes are the second
  // channel, at 138 - 128 = 10.
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = i % 2 ? 138 : 128;
  ASSERT_TRUE(load(WaveSpec().with_channels(2).with_sample_rate(8000).with_bits(8), stereo));
  EXPECT_EQ(document->recording.signal.sample(0), 10.0f);
  EXPECT_EQ(document->recording.envelope_high[0], 65 - (10 * 65 >> 7));
  EXPECT_EQ(document->recording.envelope_low[0], 65);
}

TEST_F(WaveLoading, LastPartialBlockIsPaddedWithSilence) {
  // 1509 bytes of 8-bit silence in blocks of 2: the last block holds one real byte and one byte of
  // padding, which has to be 128 (silence), not 0 (negative full scale).
  std::vector<uint8_t> eight_bit(1509, 128);
  ASSERT_TRUE(load(WaveSpec().with_sample_rate(8000).with_bits(8), eight_bit));
  ASSERT_EQ(document->recording.block_count, 755);
  EXPECT_EQ(document->recording.envelope_high[754], 65);
  // A padding byte of 0 would decode to -128 and move this edge to 130.
  EXPECT_EQ(document->recording.envelope_low[754], 65);

  // Stereo 16-bit with half a frame at the end: the padding is 0.
  std::vector<uint8_t> sixteen_bit(6030, 0);
  ASSERT_TRUE(load(WaveSpec().with_channels(2), sixteen_bit));
  // 6030 bytes are 1507 whole frames and two bytes more, which go into the extra block.
  ASSERT_EQ(document->recording.block_count, 6030 / 4 + 1);
  EXPECT_EQ(document->recording.envelope_low.back(), 65);
}

TEST_F(WaveLoading, ReadsManyBuffersOfBlocksSampleForSample) {
  // Far more than one read buffer of 16-bit samples: every sample lands in the signal and every
  // block's envelope is the extreme of its own samples, across the buffers' seams.
  std::vector<int16_t> ramp(400000);
  for (size_t i = 0; i < ramp.size(); ++i) {
    // 7919 is odd, so the products modulo 65536 run through every 16-bit value before one repeats,
    // and neighbours lie far apart. A sample lost or doubled at a seam would show in the
    // comparison.
    ramp[i] = static_cast<int16_t>(static_cast<int32_t>((i * 7919) % 65536) - 32768);
  }
  ASSERT_TRUE(load(WaveSpec(), testing::pcm16(ramp)));
  const Recording& r = document->recording;
  ASSERT_EQ(r.signal.held(), r.signal.sample_count);
  for (size_t i = 0; i < ramp.size(); ++i) {
    ASSERT_EQ(r.signal.sample(static_cast<int64_t>(i)), ramp[i]) << i;
  }
  for (int64_t i = static_cast<int64_t>(ramp.size()); i < r.signal.held(); ++i) {
    ASSERT_EQ(r.signal.sample(i), 0.0f) << i;
  }
  const EnvelopeGeometry g = envelope_geometry(r.data_size, 88200, 2);
  const size_t frames_per_block = static_cast<size_t>(g.block_bytes) / 2;
  for (size_t b = 0; b < static_cast<size_t>(r.block_count); ++b) {
    // Both extremes start from 0, so the zero line belongs to every block: with only positive
    // samples the low edge stays at 65.
    int high = 0;
    int low = 0;
    for (size_t i = b * frames_per_block; i < (b + 1) * frames_per_block; ++i) {
      const int v = i < ramp.size() ? ramp[i] : 0;
      high = std::max(high, v);
      low = std::min(low, v);
    }
    ASSERT_EQ(r.envelope_high[b], 65 - ((high * 65) >> 15)) << b;
    ASSERT_EQ(r.envelope_low[b], 65 - ((low * 65) >> 15)) << b;
  }
}

// The value the loader reads from one channel's slot of a frame, decoded here byte by byte.
int reference_value(const WaveSpec& spec, const uint8_t* slot) {
  // Float samples are scaled by 32768, rounded down and clamped: 1.2 becomes 39321.6 and then
  // 32767, while -1.2 ends at -32768.
  if (spec.format_tag == 3) {
    float x;
    std::memcpy(&x, slot, 4);
    return static_cast<int>(std::clamp(std::floor(double{x} * 32768.0), -32768.0, 32767.0));
  }
  if (spec.bits == 8) return slot[0] - 128;
  // Offset of the upper two bytes in a little-endian sample: 0 for 16 bits, 1 for 24 and 2 for 32.
  // The lower bytes are dropped without rounding.
  const int top = spec.bits / 8 - 2;  // the most significant 16 bits
  return static_cast<int16_t>(static_cast<uint16_t>(slot[top] | (slot[top + 1] << 8)));
}

// `frames` frames of random samples in the layout of `spec` (floats a little beyond full scale).
std::vector<uint8_t> random_frames(const WaveSpec& spec, int frames, std::mt19937& random) {
  std::vector<uint8_t> data(static_cast<size_t>(frames) *
                            static_cast<size_t>(spec.bits / 8 * spec.channels));
  if (spec.format_tag == 3) {
    std::uniform_real_distribution<float> level(-1.2f, 1.2f);
    for (size_t i = 0; i < data.size(); i += 4) {
      const float x = level(random);
      std::memcpy(&data[i], &x, 4);
    }
  } else {
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  }
  return data;
}

TEST_F(WaveLoading, EveryLayoutLoadsSampleForSampleAndBlockForBlock) {
  // Several read buffers of data and an odd number of frames: the signal holds the analysed
  // channel's values (or their mean), and every block's envelope holds the extremes of that
  // channel and the first, across the buffers' seams and in the last, partial block.
  struct Case {
    const char* name;
    WaveSpec spec;
    int frames;
    int32_t channel;  // asked for
    int analysed;     // expected: the channel read, or -1 for the mean
  };
  const Case cases[] = {
      {"mono 16-bit", WaveSpec(), 1500001, kDefaultChannel, 0},
      {"mono 16-bit, few blocks", WaveSpec().with_sample_rate(8000), 2999, kDefaultChannel, 0},
      {"stereo 16-bit", WaveSpec().with_channels(2), 700001, kDefaultChannel, 1},
      {"stereo 16-bit, first channel", WaveSpec().with_channels(2), 70001, 0, 0},
      {"stereo 16-bit, mixed", WaveSpec().with_channels(2), 700001, kMixedChannels, -1},
      {"three channels 16-bit, mixed", WaveSpec().with_channels(3), 300001, kMixedChannels, -1},
      {"mono 8-bit", WaveSpec().with_bits(8).with_sample_rate(22050), 1300001, kDefaultChannel, 0},
      {"stereo 8-bit", WaveSpec().with_bits(8).with_channels(2), 700001, kDefaultChannel, 1},
      {"mono 24-bit", WaveSpec().with_bits(24), 500001, kDefaultChannel, 0},
      {"stereo 32-bit", WaveSpec().with_bits(32).with_channels(2), 300001, kDefaultChannel, 1},
      {"mono float", WaveSpec().with_format_tag(3).with_bits(32), 400001, kDefaultChannel, 0},
  };
  std::mt19937 random(2);
  for (const Case& c : cases) {
    const int width = c.spec.bits / 8;
    const int align = width * c.spec.channels;
    const std::vector<uint8_t> data = random_frames(c.spec, c.frames, random);
    document = fakes.started_document();
    document->requested_channel = c.channel;
    const std::string path = dir.write("in.wav", wave_bytes(c.spec, data));
    ASSERT_TRUE(load_wave(*document, path.c_str())) << c.name;
    const Recording& r = document->recording;
    ASSERT_EQ(r.analysed_channel, c.analysed < 0 ? kMixedChannels : c.analysed) << c.name;
    const auto value_at = [&](int frame, int channel) {
      if (frame >= c.frames) return 0;
      return reference_value(c.spec, &data[static_cast<size_t>(frame) * align + channel * width]);
    };
    const auto analysed_at = [&](int frame) {
      if (c.analysed >= 0) return value_at(frame, c.analysed);
      int sum = 0;
      for (int ch = 0; ch < c.spec.channels; ++ch) sum += value_at(frame, ch);
      return sum / c.spec.channels;
    };
    ASSERT_EQ(r.signal.held(), r.signal.sample_count) << c.name;
    for (int i = 0; i < r.signal.held(); ++i) {
      ASSERT_EQ(r.signal.sample(i), static_cast<float>(analysed_at(i))) << c.name << " " << i;
    }
    const EnvelopeGeometry g =
        envelope_geometry(r.data_size, r.wave_format.nAvgBytesPerSec, r.wave_format.nBlockAlign);
    const int block_frames = g.block_bytes / align;
    const int shift = c.spec.bits == 8 ? 7 : 15;
    ASSERT_EQ(r.block_count, g.block_count) << c.name;
    for (int b = 0; b < r.block_count; ++b) {
      int high = 0;
      int low = 0;
      for (int i = b * block_frames; i < (b + 1) * block_frames; ++i) {
        for (const int v : {analysed_at(i), value_at(i, 0)}) {
          high = std::max(high, v);
          low = std::min(low, v);
        }
      }
      const auto at = static_cast<size_t>(b);
      ASSERT_EQ(r.envelope_high[at], 65 - ((high * 65) >> shift)) << c.name << " block " << b;
      ASSERT_EQ(r.envelope_low[at], 65 - ((low * 65) >> shift)) << c.name << " block " << b;
    }
  }
}

TEST_F(WaveLoading, RecordingSamplesReadTheSignalBackFromTheFile) {
  // A project's recording checked by its header only: ranges of its samples read from the file
  // are the values the loader would give the tracker (the mean of the channels of a file of
  // several), across the reads' seams, and silence past the data.
  struct Case {
    const char* name;
    WaveSpec spec;
    int frames;
  };
  const Case cases[] = {
      {"mono 16-bit", WaveSpec(), 30001},
      {"mono 8-bit", WaveSpec().with_bits(8).with_sample_rate(22050), 20001},
      {"mono 24-bit", WaveSpec().with_bits(24), 20001},
      {"mono float", WaveSpec().with_format_tag(3).with_bits(32), 20001},
      {"stereo 16-bit", WaveSpec().with_channels(2), 20001},
      {"three channels 32-bit", WaveSpec().with_bits(32).with_channels(3), 20001},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    const int width = c.spec.bits / 8;
    const int align = width * c.spec.channels;
    const std::vector<uint8_t> data = random_frames(c.spec, c.frames, random);
    const auto expected = [&](int64_t frame) {
      if (frame >= c.frames) return 0;
      int sum = 0;
      for (int ch = 0; ch < c.spec.channels; ++ch)
        sum += reference_value(c.spec, &data[static_cast<size_t>(frame) * align + ch * width]);
      return sum / c.spec.channels;
    };
    document = fakes.started_document();
    document->scan_samples = false;
    const std::string path = dir.write("in.wav", wave_bytes(c.spec, data));
    ASSERT_TRUE(load_wave(*document, path.c_str())) << c.name;
    RecordingSamples samples(*document);
    ASSERT_TRUE(samples.is_open()) << c.name;
    struct Range {
      int64_t first;
      int32_t count;
    };
    for (const Range r : {Range{0, 5}, Range{17, 20000}, Range{c.frames - 9, 30}, Range{3, 0}}) {
      std::vector<int16_t> got(static_cast<size_t>(r.count), 1);
      ASSERT_TRUE(samples.read(r.first, r.count, got.data())) << c.name << " " << r.first;
      for (int32_t i = 0; i < r.count; ++i)
        ASSERT_EQ(got[static_cast<size_t>(i)], expected(r.first + i))
            << c.name << " " << r.first + i;
    }
  }
}

TEST_F(WaveLoading, RecordingSamplesOfAFileGoneOrCutAreNotRead) {
  const std::vector<int16_t> steady(8000, 1000);
  const std::string path = dir.write("in.wav", wave_bytes(WaveSpec(), testing::pcm16(steady)));
  document = fakes.started_document();
  document->scan_samples = false;
  ASSERT_TRUE(load_wave(*document, path.c_str()));
  std::vector<int16_t> got(100);
  {
    RecordingSamples samples(*document);
    ASSERT_TRUE(samples.is_open());
    // Cut to a header and half its samples while open: what is gone cannot be read.
    std::filesystem::resize_file(path, 44 + 8000);
    EXPECT_TRUE(samples.read(0, 100, got.data()));
    EXPECT_FALSE(samples.read(5000, 100, got.data()));
  }
  std::filesystem::remove(path);
  RecordingSamples gone(*document);
  EXPECT_FALSE(gone.is_open());
  EXPECT_FALSE(gone.read(0, 100, got.data()));
}

TEST_F(WaveLoading, TheSilentChannelTestSumsFullScaleEnergiesExactly) {
  // The first channel at negative full scale throughout (each square 2^30), the second constant
  // just above and just below 40 dB under it: the default channel stays, or gives way to the
  // first. An odd number of frames over several read buffers.
  struct Case {
    int16_t second;
    int32_t analysed;
  };
  // 40 dB is an energy ratio of 10000, and 2^30 / 10000 is about 107374. 328 squared is 107584,
  // just above that, and 327 squared is 106929, just below. An entirely silent second channel
  // gives way as well.
  const Case cases[] = {{328, 1}, {327, 0}, {0, 0}};
  for (const Case& c : cases) {
    // The first channel's squares add up to about 6.4e14 over this many frames, far beyond what 32
    // bits hold.
    const int frames = 600003;
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < samples.size(); i += 2) {
      samples[i] = -32768;
      samples[i + 1] = c.second;
    }
    ASSERT_TRUE(load(WaveSpec().with_channels(2), testing::pcm16(samples))) << c.second;
    const Recording& r = document->recording;
    EXPECT_EQ(r.analysed_channel, c.analysed) << c.second;
    // Holds the index of the channel that was passed over, or -1 when the default channel was
    // kept.
    EXPECT_EQ(r.replaced_silent_channel, c.analysed == 1 ? -1 : 1) << c.second;
    EXPECT_EQ(r.signal.sample(frames - 1), c.analysed == 1 ? c.second : -32768) << c.second;
    // The first channel shapes the envelope whichever one is analysed, so its -32768 shows as 130
    // in all three cases.
    EXPECT_EQ(r.envelope_low[0], 130) << c.second;
  }
}

TEST_F(WaveLoading, WithoutTheSignalEverythingElseIsTheSame) {
  struct Case {
    const char* name;
    WaveSpec spec;
    size_t bytes;
  };
  const Case cases[] = {
      {"mono 16-bit", WaveSpec(), 90001 * 2},
      {"stereo 16-bit, second channel silent", WaveSpec().with_channels(2), 60000 * 4},
      {"8-bit", WaveSpec().with_sample_rate(8000).with_bits(8), 30001},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data(c.bytes);
    for (size_t i = 0; i < data.size(); ++i) {
      data[i] = static_cast<uint8_t>((i * 37) % 251);
      // The last two bytes of each 4-byte frame are the second channel. Zeroing them makes the
      // loader turn to the first, so this case also compares that decision with and without a
      // stored signal.
      if (c.spec.channels == 2 && i % 4 >= 2) data[i] = 0;
    }
    const std::string path = dir.write("in.wav", wave_bytes(c.spec, data));
    ASSERT_TRUE(load_path(path)) << c.name;
    // This must be a copy, because the document that owns the recording is replaced next.
    const Recording full = document->recording;
    document = fakes.started_document();
    document->keep_signal = false;
    ASSERT_TRUE(load_wave(*document, path.c_str())) << c.name;
    const Recording& lean = document->recording;
    // No samples are held, yet sample_count still gives the length that the full signal has.
    EXPECT_EQ(lean.signal.held(), 0) << c.name;
    EXPECT_EQ(lean.signal.sample_count, full.signal.sample_count) << c.name;
    EXPECT_EQ(lean.signal.sample_rate, full.signal.sample_rate) << c.name;
    EXPECT_EQ(lean.envelope_high, full.envelope_high) << c.name;
    EXPECT_EQ(lean.envelope_low, full.envelope_low) << c.name;
    EXPECT_EQ(lean.analysed_channel, full.analysed_channel) << c.name;
    EXPECT_EQ(lean.replaced_silent_channel, full.replaced_silent_channel) << c.name;
    EXPECT_EQ(lean.block_count, full.block_count) << c.name;
    EXPECT_EQ(lean.max_zoom, full.max_zoom) << c.name;
  }
}

TEST_F(WaveLoading, DataSizeBeyondTheFileEndsWithTheFile) {
  // A recording is as long as its samples: a claimed size past the end of the file is not padded.
  std::vector<int16_t> loud(4000, 20000);
  ASSERT_TRUE(load(WaveSpec().with_data_size(16000), testing::pcm16(loud)));
  EXPECT_EQ(document->recording.data_size, 8000);
  EXPECT_EQ(document->recording.signal.sample(3999), 20000.0f);
  EXPECT_EQ(document->recording.signal.sample(4000), 0.0f);
  EXPECT_EQ(document->recording.duration, 8000.0f / 88200.0f);
}

TEST_F(WaveLoading, MonoSixteenBitSamplesLeftInTheFileShowNothingElseAndSurviveACut) {
  // Such samples stay in a mapping of the file: the chunk after the data must not show in the
  // margin of silence, and a file rewritten shorter while loaded reads as silence past the cut.
  std::vector<int16_t> ramp(100000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i % 30000 + 1);
  std::string bytes = wave_bytes(WaveSpec(), testing::pcm16(ramp));
  const std::string list = testing::chunk("LIST", std::string(1000, '\x7f'));
  bytes.insert(bytes.end(), list.begin(), list.end());
  const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
  std::memcpy(bytes.data() + 4, &riff, 4);
  const std::string path = dir.write("in.wav", bytes);
  ASSERT_TRUE(load_path(path));
  const pitch::SignalBuffer& signal = document->recording.signal;
  ASSERT_EQ(signal.held(), signal.sample_count);
  for (int64_t i = 0; i < signal.held(); ++i) {
    ASSERT_EQ(signal.sample(i), i < 100000 ? ramp[static_cast<size_t>(i)] : 0) << i;
  }
  std::filesystem::resize_file(path, 44 + 2 * 4000);
  EXPECT_EQ(signal.sample(3999), ramp[3999]);
  EXPECT_EQ(signal.sample(4000), 0.0f);
  EXPECT_EQ(signal.sample(60000), 0.0f);
}

TEST_F(WaveLoading, DataTagIsFoundAfterOtherChunks) {
  // The text contains zero bytes, so its length of 17 is passed explicitly; a plain literal would
  // end at the first zero.
  const std::string list = testing::chunk("LIST", std::string("INFOISFT\x05\0\0\0demo!", 17));
  ASSERT_TRUE(load(WaveSpec().with_chunks_before_data(list), silence16(1000)));
  EXPECT_EQ(document->recording.data_size, 2000);
  // RIFF chunks are padded to an even length: 8 bytes of header, then 17 of content and one of
  // padding.
  EXPECT_EQ(document->recording.data_offset, 44 + 8 + 18);
}

TEST_F(WaveLoading, WideSamplesUseTheirMostSignificantSixteenBits) {
  // 24-bit stereo: a frame of (0x123456, -2) then (0x7FFFFF, 0x800000).
  std::vector<uint8_t> data;
  for (int i = 0; i < 1000; ++i) {
    const uint8_t frame[] = {0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF,
                             0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80};
    data.insert(data.end(), std::begin(frame), std::end(frame));
  }
  ASSERT_TRUE(load(WaveSpec().with_channels(2).with_bits(24), data));
  EXPECT_EQ(document->recording.signal.sample(0), -1.0f);      // 0xFFFF of 0xFFFFFE
  EXPECT_EQ(document->recording.signal.sample(1), -32768.0f);  // 0x8000 of 0x800000
  EXPECT_EQ(document->recording.envelope_high[0], 1);
  EXPECT_EQ(document->recording.envelope_low[0], 130);

  std::vector<uint8_t> mono32;
  for (int i = 0; i < 2000; ++i) {
    const uint8_t sample[] = {0xAA, 0xBB, 0x00, 0x40};  // 0x4000BBAA -> 0x4000
    mono32.insert(mono32.end(), std::begin(sample), std::end(sample));
  }
  ASSERT_TRUE(load(WaveSpec().with_bits(32), mono32));
  EXPECT_EQ(document->recording.signal.sample(5), 16384.0f);
}

TEST_F(WaveLoading, RefusesFilesItCannotRead) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::string adpcm = wave_bytes(WaveSpec().with_format_tag(2), silence16(1000));
  std::string not_riff = wave_bytes({}, silence16(1000));
  not_riff.replace(0, 4, "FORM");
  std::string rifx = wave_bytes({}, silence16(1000));
  rifx.replace(0, 4, "RIFX");
  std::string no_format = "WAVE" + testing::chunk("data", std::string(2000, '\0'));
  no_format = "RIFF" + std::string("\0\0\0\0", 4) + no_format;
  const Case cases[] = {
      {"not RIFF", not_riff, "WAVE(PCM)ファイルではありません"},
      {"big-endian RIFX", rifx, "WAVEファイルの形式(ビッグエンディアンのRIFX)には対応していません"},
      {"no format chunk", no_format, "WAVE(PCM)ファイルではありません"},
      {"format chunk too short",
       std::string("RIFF\x20\0\0\0WAVE", 12) +
           testing::chunk("fmt ", std::string("\x01\0\x01\0", 4)) +
           testing::chunk("data", std::string(2000, '\0')),
       "WAVEファイルの形式が正しくありません"},
      {"ADPCM", adpcm, "WAVEファイルの形式(Microsoft ADPCM)には対応していません"},
      {"no data chunk", wave_bytes(WaveSpec().without_data_chunk(), {}),
       "WAVE(PCM)ファイルではありません"},
      {"empty file", "", "WAVE(PCM)ファイルではありません"},
      {"zero bytes per second", wave_bytes(WaveSpec().with_bytes_per_second(0), silence16(1000)),
       "WAVEファイルの形式が正しくありません"},
      {"zero block align", wave_bytes(WaveSpec().with_block_align(0), silence16(1000)),
       "WAVEファイルの形式が正しくありません"},
      {"no channels", wave_bytes(WaveSpec().with_channels(0).with_block_align(2), silence16(1000)),
       "WAVEファイルの形式が正しくありません"},
      {"stereo frames too narrow",
       wave_bytes(WaveSpec().with_channels(2).with_block_align(3), silence16(1000)),
       "WAVEファイルの形式が正しくありません"},
      {"fewer than 754 frames", wave_bytes({}, silence16(753)), "WAVEファイルのデータが短すぎます"},
      {"empty data chunk", wave_bytes({}, {}), "WAVEファイルのデータが短すぎます"},
  };
  for (const Case& c : cases) {
    fakes.dialogs.clear();
    const std::string bad = dir.write("bad.wav", c.bytes);
    EXPECT_FALSE(load_path(bad)) << c.what;
    ASSERT_EQ(messages().size(), 1u) << c.what;
    EXPECT_EQ(messages()[0], testing::about_file(c.message, bad)) << c.what;
    EXPECT_EQ(testing::boxes(last)[0].caption, "WAVE") << c.what;
    EXPECT_EQ(testing::boxes(last)[0].owner, BoxOwner::none) << c.what;
  }
  EXPECT_TRUE(load({}, silence16(754)));  // exactly one block's worth is enough
}

TEST_F(WaveLoading, MissingFileAndOverlongPath) {
  // Each names the file.
  EXPECT_FALSE(load_path(dir.file("absent.wav")));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "WAVEファイルが見つかりません\n" + dir.file("absent.wav"));
  EXPECT_EQ(testing::boxes(last)[0].caption, "WAVE打开");

  const std::string overlong = std::string(300, 'a') + ".wav";
  EXPECT_FALSE(load_path(overlong));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "WAVEファイルのパスが長すぎます\n" + overlong);
}

TEST_F(WaveLoading, ReadSamplesStopsAtTheLimitAndFillsSilence) {
  std::vector<int16_t> ramp(2000);
  // Counting from 1 lets the low byte tell which sample was read, and leaves 0 to mean filling.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i + 1);
  ASSERT_TRUE(load({}, testing::pcm16(ramp)));
  SampleReader reader;
  ASSERT_TRUE(reader.stream_handle.open(document->content.wave_path));
  // Reading starts wherever the stream stands, so the header has to be skipped first.
  ASSERT_TRUE(reader.stream_handle.seek(document->recording.data_offset));
  // Room for three samples: the first call takes 4 bytes, the second finds 2 and fills up the
  // other 2, and the third finds none.
  reader.stream_limit = 6;
  uint8_t buffer[10];
  // Neither a sample of this test nor silence, so bytes that a call leaves untouched would be
  // noticed.
  std::memset(buffer, 0x77, sizeof buffer);
  EXPECT_TRUE(read_samples(reader, buffer, 4));
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[2], 2);
  // False means the request was not met in full, even though the third sample was delivered.
  EXPECT_FALSE(read_samples(reader, buffer, 4));
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[3], 0);
  // Counts the bytes taken from the file, not those filled in.
  EXPECT_EQ(reader.data_read, 6);
  EXPECT_FALSE(read_samples(reader, buffer, 10));
  for (uint8_t b : buffer) EXPECT_EQ(b, 0);
}

class Reattaching : public WaveLoading {
 protected:
  bool reattach(const std::string& stored_path, int32_t expected) {
    document = fakes.started_document();
    std::strcpy(document->content.wave_path, stored_path.c_str());
    document->project_data_size = expected;
    last = reattach_wave(*document);
    return last.done;
  }
  bool reattach_chosen(const std::string& chosen) {
    last = reattach_wave_at(*document, chosen.c_str());
    return last.done;
  }
};

TEST_F(Reattaching, SameSizeIsAcceptedAndRebuildsTheEnvelopes) {
  const std::string path = dir.write("take.wav", wave_bytes({}, silence16(5000)));
  ASSERT_TRUE(reattach(path, 10000));
  EXPECT_TRUE(messages().empty());
  EXPECT_GT(document->recording.block_count, 0);
  EXPECT_EQ(document->recording.envelope_high.size(),
            static_cast<size_t>(document->recording.block_count));
  EXPECT_EQ(document->content.analysis, Analysis{});
}

TEST_F(Reattaching, DifferentSizeIsRefusedNamingWhatDiffers) {
  const std::string path = dir.write("take.wav", wave_bytes({}, silence16(5000)));
  EXPECT_FALSE(reattach(path, 10002));
  EXPECT_EQ(last.message(), MessageId::wave_differs_from_project);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "Waveファイルがtvlファイルの.wavと異なります\n" + path +
                               "\n\nデータのサイズ: 10000バイト(tvlファイルでは10002バイト)");
  EXPECT_EQ(testing::boxes(last)[0].caption, "Tavlenor");
  EXPECT_EQ(testing::boxes(last)[0].owner, BoxOwner::main_window);
}

// Only the header is read when the document does not scan the samples: the geometry and the
// signal's rate and length are there, no envelope and no sample.
TEST_F(Reattaching, WithoutScanningOnlyTheHeaderIsRead) {
  const std::string path = dir.write("take.wav", wave_bytes({}, silence16(5000)));
  const auto loaded = fakes.started_document();
  ASSERT_TRUE(load_wave(*loaded, path.c_str()));  // the same figures from a full load
  const Recording& full = loaded->recording;
  document = fakes.started_document();
  document->scan_samples = false;
  std::strcpy(document->content.wave_path, path.c_str());
  document->project_data_size = 10000;
  ASSERT_TRUE(reattach_wave(*document));
  const Recording& r = document->recording;
  EXPECT_TRUE(r.envelope_high.empty());
  EXPECT_TRUE(r.envelope_low.empty());
  EXPECT_TRUE(r.signal.whole_samples.empty());
  EXPECT_EQ(r.block_count, full.block_count);
  EXPECT_EQ(r.max_zoom, full.max_zoom);
  EXPECT_EQ(r.duration, full.duration);
  EXPECT_EQ(r.signal.sample_rate, full.signal.sample_rate);
  EXPECT_EQ(r.signal.sample_count, full.signal.sample_count);
  EXPECT_EQ(r.data_size, 10000);
}

// The loader asks nothing: a missing file is a result its caller may act on by asking the user.
TEST_F(Reattaching, AMissingFileIsReportedForTheCallerToLookFor) {
  EXPECT_FALSE(reattach(dir.file("moved.wav"), 10000));
  EXPECT_EQ(last.message(), MessageId::wave_missing);
  // The question names the file looked for.
  EXPECT_EQ(messages(), std::vector<std::string>{"WAVEファイルが見つかりません\n" +
                                                 dir.file("moved.wav") + "\n\n探しますか？"});
  EXPECT_TRUE(fakes.dialogs.file_dialogs.empty());
}

TEST_F(Reattaching, AChosenFileOfTheProjectsSizeTakesTheMissingOnesPlace) {
  const std::string found = dir.write("found.wav", wave_bytes({}, silence16(5000)));
  ASSERT_FALSE(reattach(dir.file("moved.wav"), 10000));
  ASSERT_TRUE(reattach_chosen(found));
  EXPECT_TRUE(messages().empty());
  EXPECT_STREQ(document->content.wave_path, found.c_str());
  EXPECT_GT(document->recording.block_count, 0);
}

TEST_F(Reattaching, AChosenFileThatCannotBeOpenedOrDiffersIsRefused) {
  const std::string other = dir.write("other.wav", wave_bytes({}, silence16(4000)));
  struct Case {
    std::string chosen;
    std::string message;
  };
  for (const Case& c : {Case{dir.file("also-missing.wav"), "WAVEファイルを開けません"},
                        Case{std::string(300, 'x'), "WAVEファイルを開けません"},
                        Case{other,
                             "Waveファイルがtvlファイルの.wavと異なります\n\nデータのサイズ: "
                             "8000バイト(tvlファイルでは10000バイト)"}}) {
    ASSERT_FALSE(reattach(dir.file("moved.wav"), 10000));
    EXPECT_FALSE(reattach_chosen(c.chosen)) << c.chosen;
    EXPECT_EQ(messages(), std::vector<std::string>{testing::about_file(c.message, c.chosen)})
        << c.chosen;
  }
}

}  // namespace
}  // namespace tavlenor

namespace tavlenor {
namespace {

// The width alone does not decide: three of the codings use 8 bits, and each has its own silence
// byte. Tag 1 is integer PCM, which rests at 128 with 8 bits and at 0 when wider. Tag 3 is float,
// and tags 6 and 7 are the standard codes for A-law and mu-law.
TEST(SilenceByte, IsTheQuietestValueOfEachCoding) {
  struct Case {
    uint16_t tag;
    uint16_t bits;
    uint8_t silence;
  };
  for (const Case& c : {Case{1, 8, 128}, Case{1, 16, 0}, Case{1, 24, 0}, Case{3, 32, 0},
                        Case{3, 64, 0}, Case{6, 8, 0xD5}, Case{7, 8, 0xFF}}) {
    WaveFormat format;
    format.wFormatTag = c.tag;
    format.wBitsPerSample = c.bits;
    EXPECT_EQ(silence_byte(format), c.silence) << c.tag << "/" << c.bits;
  }
}

}  // namespace
}  // namespace tavlenor
