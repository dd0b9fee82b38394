// WAVE files laid out as real writers and recorders make them: each is either opened with the
// right length, data offset and analysis, or refused with a message that says why.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/analysis.h"
#include "core/wave.h"
#include "support/document_fixture.h"
#include "support/result_texts.h"
#include "support/takes.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"
#include "support/wave_layouts.h"

namespace tavlenor {
namespace {

using testing::chunk;
using testing::Coding;
using testing::LayoutSpec;
using testing::ToneSpec;

// Sets just these three fields, so the length, pitch and voice channel stay as ToneSpec defines
// them. The mono 16000 Hz default keeps the generated files small.
ToneSpec tone(Coding coding, uint16_t channels = 1, uint32_t rate = 16000) {
  ToneSpec t;
  t.coding = coding;
  t.channels = channels;
  t.rate = rate;
  return t;
}

// The starting point of the helpers below: each takes this plain layout and changes what its name
// says, so a row that fails points at that one difference.
LayoutSpec layout(const ToneSpec& t) {
  LayoutSpec s;
  s.tone = t;
  return s;
}

LayoutSpec extensible(const ToneSpec& t) {
  LayoutSpec s = layout(t);
  s.extensible = true;
  return s;
}

// Takes chunks already serialised with their headers, so several can be joined with + and passed
// as one string.
LayoutSpec before_format(std::string chunks) {
  LayoutSpec s = layout(tone(Coding::s16));
  s.before_format = std::move(chunks);
  return s;
}

LayoutSpec before_data(std::string chunks) {
  LayoutSpec s = layout(tone(Coding::s16));
  s.before_data = std::move(chunks);
  return s;
}

// Changes the size field alone. The samples are still written in full, so a row built with this
// expects the true byte count and not the number claimed here.
LayoutSpec claimed_size(uint32_t size) {
  LayoutSpec s = layout(tone(Coding::s16));
  s.data_size = size;
  return s;
}

// Takes the tone by value, so moving the voice to another channel leaves the caller's copy alone.
LayoutSpec voice_on(ToneSpec t, int channel) {
  t.voice_channel = channel;
  return layout(t);
}

// The samples stay 16-bit PCM whatever the tag says, so the tag is what a refusal has to rest on.
LayoutSpec tagged(uint16_t tag, bool as_extensible = false) {
  LayoutSpec s = layout(tone(Coding::s16));
  s.format_tag = tag;
  s.extensible = as_extensible;
  return s;
}

// Both lengths are zero so that no samples are generated. At 4294967295 Hz even a fraction of a
// second would need an enormous buffer, and these rows are meant to be refused for the rate in the
// header.
LayoutSpec rate(uint32_t hz) {
  LayoutSpec s = layout(tone(Coding::s16));
  s.tone.rate = hz;
  s.tone.tone_seconds = s.tone.silence_seconds = 0;
  s.tone.rate = hz;
  return s;
}

LayoutSpec rf64(const std::string& id) {
  LayoutSpec s = layout(tone(Coding::s16));
  s.rf64 = true;
  s.riff_id = id;
  return s;
}

LayoutSpec form(const std::string& name) {
  LayoutSpec s = layout(tone(Coding::s16));
  s.form = name;
  return s;
}

std::string zeros(size_t n) { return std::string(n, '\0'); }

// The text carries its terminating NUL inside the entry, so the entry's size counts it: "Big data
// take 3" is 15 characters and makes an entry of 16 bytes.
std::string list_info(const std::string& id, const std::string& text) {
  return chunk("LIST", "INFO" + chunk(id, text + std::string(1, '\0')));
}

// One cue point: a little-endian count of 1, then 24 bytes whose field at offset 8 names the chunk
// the point refers to. That puts the letters "data" inside a payload, where a reader that searches
// for them instead of walking from chunk to chunk would stop too early. The explicit length 4 is
// needed because the literal contains NULs.
std::string cue_chunk() {
  std::string point = zeros(24);
  point.replace(8, 4, "data");
  return chunk("cue ", std::string("\x01\0\0\0", 4) + point);
}

// A chunk of odd size written without the pad byte that should follow it.
std::string unpadded_odd_chunk() { return std::string("abcd\x05\0\0\0hello", 13); }

// An aggregate filled by position. The defaults let an ordinary row give just its name and spec,
// and when refusal is set the fields after it are not looked at.
struct Row {
  const char* name;  // rate-channels-bits-layout
  LayoutSpec spec;
  const char* refusal = nullptr;  // the message, or nothing when the file opens
  int64_t data_size = -1;         // -1: every sample byte written
  int analysed_channel = -1;      // -1: the default (0 for mono, 1 otherwise)
  // The default channel that was given up as silent in favour of analysed_channel, or -1 when none
  // was replaced.
  int replaced_channel = -1;
};

std::vector<Row> rows() {
  const char* kNotWave = "WAVE(PCM)ファイルではありません";
  const char* kRate =
      "WAVEファイルのサンプリング周波数には対応していません\n\n4000～768000Hzのファイルを開けます";
  // The title contains the word "data", as the iXML text, the cue point and the trailing comment
  // below do, so a chunk id has to be recognised by its position and not by its letters.
  LayoutSpec list_title = before_data(list_info("INAM", "Big data take 3"));
  LayoutSpec trailing = layout(tone(Coding::s16));
  trailing.after_data = list_info("ICMT", "data after the data") + chunk("id3 ", zeros(30));
  LayoutSpec larger = claimed_size(0);
  // Overwrites the 0 with a size 1000 bytes beyond the samples really written. The row still
  // expects the real count, so the size has to be cut to what the file holds.
  larger.data_size = static_cast<uint32_t>(testing::tone_samples(larger.tone).size() + 1000);
  // "hello" is 5 bytes, so chunk() adds a pad byte here, while the unpadded variant lacks it. The
  // fact chunk that follows shows whether the reader finds its place again before it reaches the
  // data.
  LayoutSpec odd_then_pad = before_data(chunk("abcd", "hello") + chunk("fact", zeros(4)));
  LayoutSpec unpadded = before_data(unpadded_odd_chunk() + chunk("fact", zeros(4)));
  LayoutSpec many_before = before_format(chunk("JUNK", zeros(28)) + chunk("bext", zeros(602)));
  LayoutSpec rifx = layout(tone(Coding::s16));
  rifx.riff_id = "RIFX";
  // ffmpeg's -write_peak only: a RIFF WAVE file with nothing but the peak envelope chunk.
  LayoutSpec peak_only = before_format(chunk("levl", zeros(120)));
  peak_only.omit_format = peak_only.omit_data = true;
  // Lacks format and data like peak_only but has no levl chunk either, so it must get the general
  // message and not the one about peak values.
  LayoutSpec no_chunks = before_format(chunk("JUNK", zeros(28)));
  no_chunks.omit_format = no_chunks.omit_data = true;
  // Completes many_before, which now has chunks on both sides of the format chunk. The closing
  // LIST holds nothing but its four-byte type.
  many_before.before_data = chunk("iXML", "<BWFXML><NOTE>data take</NOTE></BWFXML>") + cue_chunk() +
                            chunk("PEAK", zeros(16)) + chunk("LIST", "adtl");
  // The values after the spec are refusal, data size, analysed channel and replaced channel.
  // "nullptr, -1, 3, 1" thus reads: opens, keeps every sample byte, analyses channel 3 because
  // channel 1 is silent. With the voice on the right of a stereo file the default channel 1
  // already holds it, so that row needs no extra values.
  return {
      {"16000-1-16", layout(tone(Coding::s16))},
      {"16000-1-8", layout(tone(Coding::u8))},
      {"16000-1-24", layout(tone(Coding::s24))},
      {"16000-2-32", layout(tone(Coding::s32, 2))},
      {"16000-1-16-extensible", extensible(tone(Coding::s16))},
      {"16000-2-24-extensible", extensible(tone(Coding::s24, 2))},
      {"16000-1-32-extensible", extensible(tone(Coding::s32))},
      {"96000-2-24-extensible", extensible(tone(Coding::s24, 2, 96000))},
      {"16000-1-f32", layout(tone(Coding::f32))},
      {"16000-2-f32-extensible", extensible(tone(Coding::f32, 2))},
      {"16000-1-f64", layout(tone(Coding::f64))},
      {"16000-1-f64-extensible", extensible(tone(Coding::f64))},
      {"8000-1-alaw", layout(tone(Coding::alaw, 1, 8000))},
      {"8000-1-mulaw", layout(tone(Coding::mulaw, 1, 8000))},
      {"16000-6-8", layout(tone(Coding::u8, 6))},
      {"16000-6-8-voice-on-3", voice_on(tone(Coding::u8, 6), 3), nullptr, -1, 3, 1},
      {"16000-2-16-voice-left", voice_on(tone(Coding::s16, 2), 0), nullptr, -1, 0, 1},
      {"16000-2-16-voice-right", voice_on(tone(Coding::s16, 2), 1)},
      {"16000-1-16-junk-before-fmt", before_format(chunk("JUNK", zeros(28)))},
      {"16000-1-16-bext-before-fmt", before_format(chunk("bext", zeros(602)))},
      {"16000-1-16-list-before-data", before_data(list_info("ISFT", "Lavf60"))},
      {"16000-1-16-data-in-list-title", list_title},
      {"16000-1-16-ixml", before_data(chunk("iXML", "<BWFXML>big data</BWFXML>"))},
      {"16000-1-16-cue", before_data(cue_chunk())},
      {"16000-1-16-fact-peak", before_data(chunk("fact", zeros(4)) + chunk("PEAK", zeros(16)))},
      {"16000-1-16-unknown-odd-padded", odd_then_pad},
      {"16000-1-16-unknown-odd-unpadded", unpadded},
      {"16000-1-16-everything-before", many_before},
      {"16000-1-16-chunks-after-data", trailing},
      {"16000-1-16-size-0", claimed_size(0)},
      {"16000-1-16-size-ffffffff", claimed_size(0xFFFFFFFFu)},
      {"16000-1-16-size-7ffff000", claimed_size(0x7FFFF000u)},
      {"16000-1-16-size-past-the-end", larger},
      {"16000-1-16-rf64", rf64("RIFF")},
      {"16000-1-16-bw64", rf64("BW64")},
      {"ms-adpcm", tagged(0x0002), "WAVEファイルの形式(Microsoft ADPCM)には対応していません"},
      {"ima-adpcm", tagged(0x0011), "WAVEファイルの形式(IMA ADPCM)には対応していません"},
      {"mpeg", tagged(0x0050), "WAVEファイルの形式(MPEG)には対応していません"},
      {"mp3-extensible", tagged(0x0055, true),
       "WAVEファイルの形式(MPEG Layer 3 (MP3))には対応していません"},
      {"unknown-tag", tagged(0x1234), "WAVEファイルの形式(形式番号0x1234)には対応していません"},
      {"avi-form", form("AVI "), "このファイルはWAVEではありません(AVI動画)"},
      {"webp-form", form("WEBP"), "このファイルはWAVEではありません(WebP画像)"},
      {"unknown-form", form("ABCD"), "このファイルはWAVEではありません(RIFF形式「ABCD」)"},
      {"rifx", rifx, "WAVEファイルの形式(ビッグエンディアンのRIFX)には対応していません"},
      {"peak-only", peak_only,
       "このWAVEファイルにはピーク値(levlチャンク)しかなく、音声データがありません"},
      {"neither-format-nor-data", no_chunks, kNotWave},
      {"rate-4294967295", rate(4294967295u), kRate},
      {"rate-2000", rate(2000), kRate},
      {"rate-1000000", rate(1000000), kRate},
  };
}

class WaveLayouts : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so files written by one test are not seen by another.
  testing::TempDir dir;
};

TEST_F(WaveLayouts, EachOpensWithTheRightAnalysisOrIsRefusedSayingWhy) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // New fakes for each row keep one row's messages out of the next. They are declared before the
    // document so that they outlive it.
    testing::FakePorts fakes;
    const testing::BuiltLayout built = testing::build_layout(row.spec);
    const std::string path = dir.write(std::string(row.name) + ".wav", built.bytes);
    auto d = fakes.started_document();
    const Result opened = open_wave(*d, path.c_str());
    EXPECT_TRUE(fakes.dialogs.messages.empty());  // the loader shows nothing itself
    if (row.refusal != nullptr) {
      EXPECT_FALSE(opened);
      const std::vector<MessageText> boxes = testing::boxes(opened);
      // Stops before boxes[0] is read from an empty list. An ASSERT leaves the whole test, so the
      // rows after a failing one are not run.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, testing::about_file(row.refusal, path));
      EXPECT_EQ(boxes[0].caption, "WAVE");
      continue;
    }
    ASSERT_TRUE(opened);
    // Holds for the rows with a replaced channel too: the switch is recorded in the recording, not
    // reported as a message.
    EXPECT_TRUE(opened.messages.empty());
    const ToneSpec& t = row.spec.tone;
    EXPECT_EQ(d->recording.data_offset, built.data_offset);
    EXPECT_EQ(d->recording.data_size, row.data_size >= 0 ? row.data_size : built.data_bytes);
    // Bytes divided by bytes per second: 16000 Hz, two channels and 3 bytes a sample give 96000
    // bytes a second. The comparison is exact, so the conversions to float have to match the
    // loader's.
    EXPECT_EQ(d->recording.duration,
              static_cast<float>(d->recording.data_size) /
                  static_cast<float>(t.rate * t.channels * testing::coding_width(t.coding)));
    // An expected channel of -1 stands for the usual choice: the second channel when there are
    // several, or channel 0 in a mono file.
    EXPECT_EQ(d->recording.analysed_channel,
              row.analysed_channel >= 0 ? row.analysed_channel : (t.channels > 1 ? 1 : 0));
    EXPECT_EQ(d->recording.replaced_silent_channel, row.replaced_channel);

    // The steady tone: voiced and within 1 %; the silence after it: unvoiced and at volume 0.
    int voiced = 0;
    // Counts the frames looked at, voiced or not, because the increment sits in the loop header
    // and still runs after continue.
    int steady = 0;
    for (int m = 10; m <= 50; ++m, ++steady) {
      const float f0 = d->content.analysis.f0_track[static_cast<size_t>(m)];
      // An F0 of 0 means unvoiced. Such a frame is left out of the 1 % check and counts against
      // the share of voiced frames instead.
      if (f0 == 0) continue;
      ++voiced;
      EXPECT_NEAR(f0, t.f0, t.f0 * 0.01) << "frame " << m;
    }
    // Frames 10 to 50 are 41 frames, and 41 * 9 / 10 is 36 in integer arithmetic, so up to five of
    // them may be unvoiced.
    EXPECT_GE(voiced, steady * 9 / 10);
    // Frames 51 to 74 are left unchecked because the tone gives way to silence around there. The
    // bound on frame_count keeps the index inside the tracks when a recording ends before frame
    // 110.
    for (int m = 75; m < 110 && m < frame_count(*d); ++m) {
      EXPECT_EQ(d->content.analysis.f0_track[static_cast<size_t>(m)], 0.0f) << "frame " << m;
      EXPECT_EQ(d->content.analysis.volume_track[static_cast<size_t>(m)], 0) << "frame " << m;
    }
  }
}

TEST_F(WaveLayouts, CanonicalFilesKeepTheirOffsetsAndSizes) {
  // The format chunk right after the RIFF header and the data chunk right after it: the data
  // starts at byte 44 and is exactly as long as its size field says, even when more follows.
  const testing::BuiltLayout plain = testing::build_layout(layout(tone(Coding::s16)));
  // 12 bytes of RIFF header, 8 + 16 for the format chunk and 8 for the data chunk's header make
  // 44.
  EXPECT_EQ(plain.data_offset, 44);
  LayoutSpec with_tail = layout(tone(Coding::s16));
  with_tail.after_data = chunk("LIST", "INFO");
  testing::FakePorts fakes;
  auto d = fakes.started_document();
  const std::string path = dir.write("tail.wav", testing::build_layout(with_tail).bytes);
  ASSERT_TRUE(load_wave(*d, path.c_str()));
  EXPECT_EQ(d->recording.data_offset, 44);
  // Compared with the file that has no tail: the 12 bytes of the LIST chunk must not be counted as
  // samples.
  EXPECT_EQ(d->recording.data_size, plain.data_bytes);
}

TEST_F(WaveLayouts, DataLargerThanTheProgramCanHoldIsRefused) {
  // Sparse files: more than 2^31 bytes of real sample data, in a plain RIFF file (size field
  // 0x80000000) and in an RF64 file whose ds64 chunk says so.
  LayoutSpec riff = layout(tone(Coding::s16));
  // 0x80000000 is 2147483648, one more than a signed 32-bit integer can hold.
  riff.data_size = 0x80000000u;
  LayoutSpec big_rf64 = rf64("RF64");
  for (const LayoutSpec& spec : {riff, big_rf64}) {
    testing::BuiltLayout built = testing::build_layout(spec);
    if (spec.rf64) {
      // ds64's data size, at byte 28.
      const uint64_t size = 0x90000000ull;
      // Written low byte first, so 0x90000000 becomes 00 00 00 90 00 00 00 00. Offset 28 is the
      // 12-byte RIFF header, the 8-byte ds64 chunk header and the 8-byte RIFF size that stands
      // before the data size.
      for (int i = 0; i < 8; ++i) built.bytes[28 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    const std::string path = dir.write("big.wav", built.bytes);
    // The file has to be really this long: a size that runs past the end is cut to the bytes
    // present, as the size-past-the-end row expects, and would then not be too large.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(built.data_offset) + 0x90000000ull);
    testing::FakePorts fakes;
    auto d = fakes.started_document();
    const Result loaded = load_wave(*d, path.c_str());
    EXPECT_FALSE(loaded);
    EXPECT_EQ(testing::texts(loaded),
              std::vector<std::string>{"WAVEファイルのデータが大きすぎます\n" + path});
    // The file is over 2 GiB and would take its full size on a file system without sparse files,
    // so it goes as soon as its checks are done.
    std::filesystem::remove(path);
  }
}

TEST_F(WaveLayouts, ChannelCanBeChosen) {
  // Voice on the first channel of four, a quieter copy on the third.
  ToneSpec t = tone(Coding::s16, 4);
  t.voice_channel = 0;
  const std::string path = dir.write("four.wav", testing::build_layout(layout(t)).bytes);
  struct Case {
    int32_t requested;
    int32_t analysed;
    float first_peak;  // the signal's largest value in the first 100 samples
  };
  // The default request ends at channel 0 because the second channel is silent, while a channel
  // asked for by number is read as asked.
  for (const Case& c : {Case{0, 0, 0}, Case{2, 2, 0}, Case{kMixedChannels, kMixedChannels, 0},
                        Case{kDefaultChannel, 0, 0}}) {
    testing::FakePorts fakes;
    auto d = fakes.started_document();
    d->requested_channel = c.requested;
    ASSERT_TRUE(load_wave(*d, path.c_str())) << c.requested;
    EXPECT_EQ(d->recording.analysed_channel, c.analysed) << c.requested;
    // Starts at 0 and keeps the largest positive sample, so a silent channel gives exactly 0.
    float peak = 0;
    for (int i = 0; i < 100; ++i)
      peak = std::max(peak, d->recording.signal.sample(static_cast<size_t>(i)));
    if (c.requested == 2) {
      EXPECT_EQ(peak, 0.0f);
    } else if (c.requested == kMixedChannels) {
      // The mean of four channels of which one carries the tone.
      EXPECT_GT(peak, 1000.0f);
      // One channel peaking at no more than 16384, averaged with three that add nothing, stays
      // within 4096. The extra 1 leaves room for rounding.
      EXPECT_LT(peak, 16384.0f / 4 + 1);
    } else {
      EXPECT_GT(peak, 10000.0f) << c.requested;
    }
  }
  testing::FakePorts fakes;
  auto d = fakes.started_document();
  // Channels are counted from 0, so 4 is the first number past the end of a four-channel file. A
  // chosen channel that does not exist is refused, not replaced by another.
  d->requested_channel = 4;
  const Result loaded = load_wave(*d, path.c_str());
  EXPECT_FALSE(loaded);
  EXPECT_EQ(testing::texts(loaded),
            std::vector<std::string>{"指定されたチャンネルがWAVEファイルにありません\n" + path});
}

TEST_F(WaveLayouts, TheDefaultChannelIsJudgedByItsVoiceNotByItsLevelAlone) {
  // The second channel is read unless it is silent beside the loudest channel or holds no voice
  // where another channel has one; a project's recording is read the same way again.
  using testing::Part;
  using testing::take_wave;
  struct Case {
    const char* name;
    std::string take;
    int32_t requested;
    int32_t analysed;
    bool replaced;  // the default channel (1) replaced
    bool unvoiced;  // for holding no voice rather than for silence
    // True when the mixed channels cancel each other out. It has a default because it matters just
    // for the mixed cases.
    bool mix_cancels = false;
  };
  // Dither on the second channel is passed over for two different reasons. At 8 bits one step is
  // as large as 256 steps at 16 bits, so it is too loud for silence and is given up for holding no
  // voice, while at 16 bits it counts as silent. With hiss on both channels no other channel has a
  // voice to offer, so channel 1 stays.
  const Case cases[] = {
      {"voice on both channels", take_wave({Part::voice, Part::voice}), kDefaultChannel, 1, false,
       false},
      {"voice left, digital silence right", take_wave({Part::voice, Part::silence}),
       kDefaultChannel, 0, true, false},
      {"8-bit, dither right", take_wave({Part::voice, Part::dither}, 8), kDefaultChannel, 0, true,
       true},
      {"hiss 35 dB down right", take_wave({Part::voice, Part::hiss}), kDefaultChannel, 0, true,
       true},
      {"a drone right that is not voiced", take_wave({Part::voice, Part::drone}), kDefaultChannel,
       0, true, true},
      {"a soft voice right", take_wave({Part::voice, Part::soft_voice}), kDefaultChannel, 1, false,
       false},
      {"dither left, voice right", take_wave({Part::dither, Part::voice}, 8), kDefaultChannel, 1,
       false, false},
      {"hiss on both", take_wave({Part::hiss, Part::hiss}), kDefaultChannel, 1, false, false},
      {"four channels, 16-bit dither second, voice fourth",
       take_wave({Part::silence, Part::dither, Part::hiss, Part::voice}), kDefaultChannel, 3, true,
       false},
      {"four channels, hiss second, voice first",
       take_wave({Part::voice, Part::hiss, Part::hiss, Part::hiss}), kDefaultChannel, 0, true,
       true},
      {"dither right, chosen", take_wave({Part::voice, Part::dither}, 8), 1, 1, false, false},
      {"anti-phase, mixed", take_wave({Part::voice, Part::inverted_voice}), kMixedChannels,
       kMixedChannels, false, false, true},
      {"voice and silence, mixed", take_wave({Part::voice, Part::silence}), kMixedChannels,
       kMixedChannels, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("take.wav", c.take);
    // The first pass loads the file directly and the second goes through a project, and both must
    // reach the same verdict.
    for (const bool again : {false, true}) {
      testing::FakePorts fakes;
      auto d = fakes.started_document();
      d->requested_channel = c.requested;
      if (again) {
        std::snprintf(d->content.wave_path, sizeof d->content.wave_path, "%s", path.c_str());
        // Sets up what reattach_wave works from: the recording's path and the size of its data,
        // which is the file without its 44 header bytes.
        d->project_data_size = static_cast<int32_t>(c.take.size() - 44);
        ASSERT_TRUE(reattach_wave(*d));
      } else {
        ASSERT_TRUE(load_wave(*d, path.c_str()));
      }
      const Recording& r = d->recording;
      EXPECT_EQ(r.analysed_channel, c.analysed) << again;
      // Set to 1 whichever reason the default channel was given up for. The flag checked next
      // tells lack of voice from silence.
      EXPECT_EQ(r.replaced_silent_channel, c.replaced ? 1 : -1) << again;
      EXPECT_EQ(r.replaced_unvoiced_channel, c.unvoiced) << again;
      EXPECT_EQ(r.mix_cancels, c.mix_cancels) << again;
      EXPECT_TRUE(fakes.dialogs.messages.empty());
    }
  }
}

TEST_F(WaveLayouts, OddChunksBeforeTheDataOpenWithOrWithoutTheirPadByteWhateverTheDataSize) {
  // An odd-sized chunk before the data chunk, padded as the format asks or not, and every low
  // byte of the data chunk's size (8-bit mono, so that any size is whole frames): the position
  // after the odd chunk reads "ata" and that byte when the pad byte is missing.
  struct Writer {
    const char* name;
    std::string odd_chunk;
  };
  // The literals hold NULs, so their lengths are given explicitly. In the unpadded LIST, \x11 is
  // 17: 4 for INFO, 4 for ISFT, 4 for the entry's size and 5 for "sox 1". With the 8-byte header
  // that makes 25 bytes.
  const Writer writers[] = {
      {"unknown-padded", chunk("abcd", "hello")},
      {"unknown-unpadded", unpadded_odd_chunk()},
      {"list-padded", chunk("LIST", "INFOISFT" + std::string("\x05\0\0\0sox 1", 9))},
      {"list-unpadded", std::string("LIST\x11\0\0\0INFOISFT\x05\0\0\0sox 1", 25)},
  };
  for (const Writer& w : writers) {
    for (int low = 0; low < 256; ++low) {
      SCOPED_TRACE(std::string(w.name) + " low byte " + std::to_string(low));
      LayoutSpec spec = before_data(w.odd_chunk);
      // Replaces the whole 16-bit tone that before_data set, so it has to come before the silence
      // length is changed.
      spec.tone = tone(Coding::u8);
      // One sample is one byte here, so each step of low lengthens the data by one byte. The extra
      // half sample keeps a rounding error in the division from losing a sample when the length is
      // cut to a whole number.
      spec.tone.silence_seconds = (9600 + low + 0.5) / 16000.0;
      const testing::BuiltLayout built = testing::build_layout(spec);
      // Guards the premise of the loop. 9600 is 128 past a multiple of 256, so the tone's own
      // samples have to supply the other 128. If the default tone length changes, this fails
      // before the loader is blamed.
      ASSERT_EQ(built.data_bytes % 256, low);
      testing::FakePorts fakes;
      auto d = fakes.started_document();
      const std::string path = dir.write("odd.wav", built.bytes);
      ASSERT_TRUE(load_wave(*d, path.c_str())) << fakes.dialogs.texts().front();
      EXPECT_EQ(d->recording.data_offset, built.data_offset);
      EXPECT_EQ(d->recording.data_size, built.data_bytes);
    }
  }
}

}  // namespace
}  // namespace tavlenor
