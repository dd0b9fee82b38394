#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <thread>

#include "audio/playback.h"
#include "core/wave.h"
#include "platform/silent_sound.h"
#include "playback_rig.h"
#include "support/document_fixture.h"
#include "tone_measure.h"

namespace tavlenor::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The stream ends when the play position leaves the half that received the end of the range:
// at the first whole second of playback greater than the range's length, seen by the poll that
// follows (every 100 ms).
TEST(Playback, RangeEndsAtTheFirstWholeSecondPastItsLength) {
  struct Case {
    float to;
    double stop_ms;
  };
  for (const Case& c : {Case{0.5f, 1100}, Case{1.0f, 2100}, Case{1.5f, 2100}, Case{2.5f, 3100}}) {
    SCOPED_TRACE(c.to);
    PlaybackRig rig;
    Player& doc = rig.load_seconds(3.0);
    ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.0f, c.to));
    rig.wait_for_stream_end();
    const size_t limit = static_cast<size_t>(c.to * kRate);
    EXPECT_EQ(doc.stream->reader.stream_limit, static_cast<int32_t>(limit));
    // The output played the range and then silence, until it stopped.
    const auto played = static_cast<size_t>(c.stop_ms * kRate / 1000);
    EXPECT_EQ(rig.sound.events(SoundEvent::stopped, 1).at(0).frames, played);
    EXPECT_EQ(rig.sound.taken(), rig.expected_taken(0, limit, played));
    EXPECT_EQ(rig.event_ms(SoundEvent::started), 0.0);
    EXPECT_EQ(rig.event_ms(SoundEvent::stopped), c.stop_ms);
    EXPECT_EQ(rig.event_ms(SoundEvent::closed), c.stop_ms);
    EXPECT_EQ(doc.stream->short_reads, 3);
    EXPECT_EQ(doc.stream->sound_buffer_bytes, 2 * kRate);
    EXPECT_EQ(rig.sound.last_format, (platform::OutputFormat{kRate, 1}));

    // It ended by itself: stopping now does not wait.
    const int sleeps = rig.clock.sleeps();
    stop_playback(doc);
    EXPECT_EQ(rig.clock.sleeps(), sleeps);
    EXPECT_FALSE(doc.stream->reader.stream_handle.is_open());
    EXPECT_FALSE(doc.play_thread.joinable());
  }
}

TEST(Playback, TheOutputTakesTheFileRateAndChannelsAndTheStreamStartsAtTheRangeStart) {
  const WaveSpec spec = WaveSpec().with_bits(16).with_channels(2).with_sample_rate(8000);
  PlaybackRig rig;
  Player& doc = rig.load(spec, numbered_bytes(64000));  // 2 s at 32000 bytes per second
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.30001f, 0.70001f));
  rig.wait_for_stream_end();
  EXPECT_EQ(rig.sound.last_format, (platform::OutputFormat{8000, 2}));
  EXPECT_EQ(doc.stream->sound_buffer_bytes, 64000u);
  // 0.30001 s x 32000 = 9600.32 bytes, lowered to whole 4-byte frames: 9600; the end 22400.
  EXPECT_EQ(doc.stream->reader.stream_limit, 12800);
  // 6400 16-bit samples of the range, little-endian, then silence until the stop at 1.1 s.
  const std::vector<float> taken = rig.sound.taken();
  ASSERT_EQ(taken.size(), 2u * 8800);
  for (size_t k = 0; k < taken.size(); ++k) {
    const size_t at = 9600 + 2 * k;
    const float expected =
        k < 6400 ? static_cast<int16_t>(rig.data[at] | rig.data[at + 1] << 8) / 32768.0f : 0.0f;
    ASSERT_EQ(taken[k], expected) << "sample " << k;
  }
  EXPECT_EQ(doc.timing.play_from, static_cast<double>(0.30001f));
  EXPECT_EQ(doc.timing.play_to, static_cast<double>(0.70001f));
}

TEST(Playback, RangePastTheEndOfTheDataPlaysToTheEndThenSilenceThenStops) {
  // A chunk after the data chunk is part of the file, not of the recording: it must never sound.
  const std::string trailing = chunk("LIST", std::string(4000, '\x55'));
  PlaybackRig rig;
  Player& doc =
      rig.load(WaveSpec().with_bits(8).with_sample_rate(kRate), numbered_bytes(12000), trailing);
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 1.0f, 5.0f));
  rig.wait_for_stream_end();
  EXPECT_EQ(doc.stream->reader.stream_limit, 4000);
  EXPECT_EQ(rig.sound.taken(), rig.expected_taken(8000, 4000, 8800));
  EXPECT_EQ(rig.event_ms(SoundEvent::stopped), 1100.0);
}

TEST(Playback, EmptyReversedOrOutsideRangesPlayOnlySilenceAndStop) {
  struct Case {
    float from, to;
  };
  for (const Case& c : {Case{1.0f, 1.0f}, Case{1.0f, 0.5f}, Case{5.0f, 6.0f}, Case{kNaN, kNaN},
                        Case{-kInf, -1.0f}, Case{1e30f, 2e30f}, Case{kInf, kInf}}) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
    PlaybackRig rig;
    Player& doc = rig.load_seconds(1.5);
    ASSERT_TRUE(start_playback(doc, rig.path.c_str(), c.from, c.to));
    rig.wait_for_stream_end();
    EXPECT_LE(doc.stream->reader.stream_limit, 0);
    EXPECT_EQ(rig.sound.taken(), std::vector<float>(8800, 0.0f));
    EXPECT_EQ(rig.event_ms(SoundEvent::stopped), 1100.0);
  }
}

TEST(Playback, OpenEndedAndHugeRangesAreHeldToTheData) {
  struct Case {
    float from, to;
    int32_t start, limit;
  };
  for (const Case& c :
       {Case{0.0f, kInf, 0, 12000}, Case{-kInf, 1e30f, 0, 12000}, Case{kNaN, 0.5f, 0, 4000},
        Case{-3.0f, 0.25f, 0, 2000}, Case{1.25f, 1e9f, 10000, 2000}}) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
    PlaybackRig rig;
    Player& doc = rig.load_seconds(1.5);
    ASSERT_TRUE(start_playback(doc, rig.path.c_str(), c.from, c.to));
    rig.wait_for_stream_end();
    EXPECT_EQ(doc.stream->reader.stream_limit, c.limit);
    const std::vector<float> taken = rig.sound.taken();
    ASSERT_GE(taken.size(), size_t{kRate});
    EXPECT_EQ(
        std::vector<float>(taken.begin(), taken.begin() + kRate),
        rig.expected_taken(static_cast<size_t>(c.start), static_cast<size_t>(c.limit), kRate));
  }
}

TEST(PlaybackOffsets, AreWholeFramesWithinTheData) {
  struct Case {
    float seconds;
    uint32_t rate;
    uint16_t align;
    int32_t limit, offset;
  };
  for (const Case& c :
       {Case{0.5f, 88200, 2, 882000, 44100}, Case{0.10001f, 176400, 4, 1764000, 17640},
        Case{1.0f / 3.0f, 88200, 2, 882000, 29400}, Case{-0.5f, 88200, 2, 882000, 0},
        Case{20.0f, 88200, 2, 882001, 882000}, Case{kInf, 88200, 2, 882001, 882000},
        Case{kNaN, 88200, 2, 882000, 0}, Case{1.0f, 88200, 0, 882000, 0},
        Case{1.0f, 88200, 2, -4, 0}}) {
    EXPECT_EQ(data_byte_offset(c.seconds, c.rate, c.align, c.limit), c.offset)
        << c.seconds << " s at " << c.rate;
  }
}

TEST(Playback, RestartingWhilePlayingStopsTheOldStreamBeforeTheNewOutput) {
  PlaybackRig rig;
  Player& doc = rig.load_seconds(3.0);
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.0f, 3.0f));
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.5f, 1.0f));
  rig.wait_for_stream_end();
  EXPECT_EQ(rig.sound.outputs_opened, 2);
  EXPECT_EQ(rig.sound.most_outputs_alive(), 1);
  const auto events = rig.sound.events();
  const auto index_of = [&](SoundEvent::Kind kind, int output) {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind == kind && events[i].output == output) return i;
    }
    return events.size();
  };
  EXPECT_LT(index_of(SoundEvent::closed, 1), index_of(SoundEvent::opened, 2));
  EXPECT_EQ(rig.sound.taken(2), rig.expected_taken(4000, 4000, 8800));
  EXPECT_EQ(rig.event_ms(SoundEvent::stopped, 2) - rig.event_ms(SoundEvent::started, 2), 1100.0);
}

// Plays from..to as `options` say and stops it from the main thread once the stream thread sleeps
// past `stop_us` of virtual time, holding it in that sleep until the stop is asked (a looped
// range never ends by itself).
void play_until(PlaybackRig& rig, float from, float to, const PlayOptions& options,
                int64_t stop_us) {
  Player& doc = *rig.player;
  std::promise<void> reached;
  bool held = false;
  rig.clock.on_stream_sleep = [&](int64_t now) {
    if (held || now < stop_us) return;
    held = true;
    reached.set_value();
    while (doc.stream->stop_state.load(std::memory_order_acquire) == kStreaming) {
      std::this_thread::yield();
    }
  };
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), from, to, options));
  reached.get_future().wait();
  stop_playback(doc);
  rig.clock.on_stream_sleep = nullptr;
}

TEST(Playback, StopDuringTheWaitIsSeenWithinTenMilliseconds) {
  PlaybackRig rig;
  Player& doc = rig.load_seconds(3.0);
  // Hold the stream in the middle of a 100 ms wait until the main thread has asked it to stop.
  play_until(rig, 0.0f, 3.0f, {}, 530'000);
  EXPECT_FALSE(doc.play_thread.joinable());
  EXPECT_FALSE(doc.stream->output);
  EXPECT_EQ(doc.stream->stop_state.load(), kStreamFinished);
  const double stopped = rig.event_ms(SoundEvent::stopped);
  EXPECT_GE(stopped, 530.0);
  EXPECT_LE(stopped, 540.0);
  // What had played by then was the start of the range.
  const uint64_t frames = rig.sound.events(SoundEvent::stopped, 1).at(0).frames;
  EXPECT_EQ(frames, static_cast<uint64_t>(stopped * kRate / 1000));
  const std::vector<float> taken = rig.sound.taken();
  EXPECT_EQ(taken, rig.expected_taken(0, 24000, taken.size()));
  EXPECT_GE(taken.size(), frames - 80);
}

TEST(Playback, DeviceThatCannotPlayEndsTheStream) {
  PlaybackRig rig;
  Player& doc = rig.load_seconds(1.5);
  rig.sound.start_fails = true;
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.0f, 1.0f));
  rig.wait_for_stream_end();
  EXPECT_TRUE(rig.sound.taken().empty());
  EXPECT_EQ(rig.sound.events(SoundEvent::closed, 1).size(), 1u);
}

TEST(Playback, RefusesWithoutAFileOrABuffer) {
  struct Case {
    const char* what;
    void (*spoil)(PlaybackRig&);
  };
  const Case cases[] = {
      {"file gone", [](PlaybackRig& t) { std::remove(t.path.c_str()); }},
      {"no output", [](PlaybackRig& t) { t.sound.open_output_fails = true; }},
      {"file replaced, frames that are no whole samples",
       [](PlaybackRig& t) {
         t.dir.write("take.wav",
                     wave_bytes(WaveSpec().with_bits(8).with_channels(2).with_block_align(3),
                                numbered_bytes(12000)));
       }},
      {"file replaced, a second that is no whole frames",
       [](PlaybackRig& t) {
         t.dir.write(
             "take.wav",
             wave_bytes(WaveSpec().with_bits(16).with_channels(2).with_bytes_per_second(8001),
                        numbered_bytes(12000)));
       }},
      {"file replaced, no bytes per second",
       [](PlaybackRig& t) {
         t.dir.write("take.wav", wave_bytes(WaveSpec().with_bits(8).with_bytes_per_second(0),
                                            numbered_bytes(12000)));
       }},
      {"file replaced, no block align",
       [](PlaybackRig& t) {
         t.dir.write("take.wav", wave_bytes(WaveSpec().with_bits(8).with_block_align(0),
                                            numbered_bytes(12000)));
       }},
      {"file replaced, no data chunk",
       [](PlaybackRig& t) {
         t.dir.write("take.wav", wave_bytes(WaveSpec().without_data_chunk(), {}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackRig rig;
    Player& doc = rig.load_seconds(1.5);
    c.spoil(rig);
    EXPECT_FALSE(start_playback(doc, rig.path.c_str(), 0.0f, 1.0f));
    EXPECT_FALSE(doc.play_thread.joinable());
    EXPECT_FALSE(doc.stream->output);
    EXPECT_FALSE(doc.stream->reader.stream_handle.is_open());
    stop_playback(doc);
    EXPECT_TRUE(rig.dialogs.messages.empty());
  }
}

TEST(Playback, RefillPadsShortReadsWithTheSilenceOfTheSampleWidth) {
  struct Case {
    uint16_t bits;
    uint8_t silence;
  };
  for (const Case& c : {Case{8, 128}, Case{16, 0}, Case{24, 0}}) {
    SCOPED_TRACE(c.bits);
    PlaybackRig rig;
    Player& doc =
        rig.load(WaveSpec().with_bits(c.bits).with_sample_rate(kRate), numbered_bytes(24000));
    ASSERT_TRUE(prepare_stream(doc, rig.path.c_str()));
    EXPECT_EQ(doc.stream->ring->layout().coding, SampleCoding::integer);
    EXPECT_EQ(doc.stream->ring->layout().sample_bytes, c.bits / 8);
    EXPECT_EQ(doc.stream->reader.data_read, 0);
    doc.stream->short_reads = 0;

    // Two complete parts.
    doc.stream->reader.stream_limit = 24000;
    std::vector<uint8_t> a(6, 0x55), b(4, 0x55);
    EXPECT_TRUE(refill(*doc.stream, {a.data(), 6}, {b.data(), 4}));
    EXPECT_EQ(a, std::vector<uint8_t>(rig.data.begin(), rig.data.begin() + 6));
    EXPECT_EQ(b, std::vector<uint8_t>(rig.data.begin() + 6, rig.data.begin() + 10));
    EXPECT_EQ(doc.stream->short_reads, 0);

    // The first part runs out: its tail and the whole second part are silence, counted once.
    doc.stream->reader.stream_limit = 14;
    std::fill(a.begin(), a.end(), 0x55);
    std::fill(b.begin(), b.end(), 0x55);
    EXPECT_FALSE(refill(*doc.stream, {a.data(), 6}, {b.data(), 4}));
    const std::vector<uint8_t> head(rig.data.begin() + 10, rig.data.begin() + 14);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 4), head);
    EXPECT_EQ(a[4], c.silence);
    EXPECT_EQ(a[5], c.silence);
    EXPECT_EQ(b, std::vector<uint8_t>(4, c.silence));
    EXPECT_EQ(doc.stream->short_reads, 1);
    EXPECT_EQ(doc.stream->reader.data_read, 14);
  }
}

TEST(Playback, FloatAndTelephoneCodingsReachTheRingWithTheirCodingAndSilence) {
  struct Case {
    uint16_t tag;
    uint16_t bits;
    SampleCoding coding;
    uint8_t silence;
  };
  for (const Case& c :
       {Case{3, 32, SampleCoding::ieee_float, 0}, Case{3, 64, SampleCoding::ieee_float, 0},
        Case{6, 8, SampleCoding::alaw, 0xD5}, Case{7, 8, SampleCoding::mulaw, 0xFF}}) {
    SCOPED_TRACE(c.tag * 100 + c.bits);
    PlaybackRig rig;
    Player& doc =
        rig.load(WaveSpec().with_format_tag(c.tag).with_bits(c.bits).with_sample_rate(kRate),
                 std::vector<uint8_t>(static_cast<size_t>(c.bits / 8) * 8000, c.silence));
    ASSERT_TRUE(prepare_stream(doc, rig.path.c_str()));
    EXPECT_EQ(doc.stream->ring->layout().coding, c.coding);
    EXPECT_EQ(doc.stream->ring->layout().sample_bytes, c.bits / 8);
    doc.stream->reader.stream_limit = 0;
    std::vector<uint8_t> a(8, 0x55);
    EXPECT_FALSE(refill(*doc.stream, {a.data(), 8}, {}));
    EXPECT_EQ(a, std::vector<uint8_t>(8, c.silence));
  }
}

TEST(Playback, TheHeaderReadAgainTakesTheLengthTheFileHolds) {
  // A streaming writer's placeholder size: playback ends where the samples end, as loading does.
  PlaybackRig rig;
  Player& doc =
      rig.load(WaveSpec().with_bits(8).with_sample_rate(kRate).with_data_size(0x7FFFF000u),
               numbered_bytes(12000));
  EXPECT_EQ(rig.document->recording.data_size, 12000);
  ASSERT_TRUE(prepare_stream(doc, rig.path.c_str()));
  // The playback's own copy of the header; the recording keeps what was loaded.
  EXPECT_EQ(doc.header.data_size, 12000);
  EXPECT_EQ(doc.header.data_offset, 44);
}

// The silent device keeps time by the clock: a half-second range ends at the same moment as on
// a device that really plays.
// An output that takes its blocks less often than the stream thread looks at its position (0.2 s
// blocks against a look every 0.1 s), as a sound server's device with a long period does: an
// unmoved position is no wrap of the ring, and every byte of the range is played once, in order
// (once, a refill of the half still playing lost some of every second).
TEST(Playback, AnOutputTakingLongBlocksPlaysEveryByteOnceInOrder) {
  PlaybackRig rig;
  rig.sound.block_frames = 1600;
  rig.sound.counts_blocks_ahead = true;
  Player& doc = rig.load_seconds(8.0);
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.0f, 6.0f));
  rig.wait_for_stream_end();
  const std::vector<float> taken = rig.sound.taken();
  ASSERT_GE(taken.size(), 48000u);
  EXPECT_EQ(taken, rig.expected_taken(0, 48000, taken.size()));
}

TEST(Playback, RunsOnTheSilentDeviceInItsClockTime) {
  ManualClock clock(true, ManualClock::Pace::by_stream);
  platform::SilentSoundSystem silent(clock);
  TempDir dir;
  const std::string path =
      dir.write("take.wav",
                wave_bytes(WaveSpec().with_bits(8).with_sample_rate(kRate), numbered_bytes(12000)));
  Player doc(PlayerPorts{&silent, &clock});
  ASSERT_TRUE(doc.open_result());
  ASSERT_TRUE(start_playback(doc, path.c_str(), 0.0f, 0.5f));
  wait_for_stream_end(doc);
  EXPECT_EQ(clock.now_us(), 1'100'000);
  EXPECT_EQ(doc.stream->short_reads, 3);
  stop_playback(doc);
}

// A looped range comes round as often as it fits, however short it is and where the data ends.
TEST(Playback, ALoopedRangePlaysRoundAndRoundUntilStopped) {
  struct Case {
    float from, to;
    size_t start, length;
  };
  for (const Case& c : {Case{0.25f, 0.75f, 2000, 4000}, Case{1.0f, 1.001f, 8000, 8},
                        Case{2.5f, 9.0f, 20000, 4000}, Case{0.0f, 3.0f, 0, 24000}}) {
    SCOPED_TRACE(c.from);
    PlaybackRig rig;
    Player& doc = rig.load_seconds(3.0);
    PlayOptions options;
    options.loop = true;
    play_until(rig, c.from, c.to, options, 4'300'000);
    EXPECT_EQ(doc.stream->short_reads, 0);
    const std::vector<float> taken = rig.sound.taken();
    ASSERT_GE(taken.size(), 4 * kRate);
    for (size_t k = 0; k < taken.size(); ++k) {
      ASSERT_EQ(taken[k], u8_sample(rig.data[c.start + k % c.length])) << "sample " << k;
    }
    EXPECT_DOUBLE_EQ(doc.timing.loop_seconds, static_cast<double>(c.length) / kRate);
  }
}

// A file that becomes shorter while its range loops ends the stream as a range that has run out.
TEST(Playback, ALoopedRangeOfAFileThatShrankEnds) {
  PlaybackRig rig;
  Player& doc = rig.load_seconds(3.0);
  PlayOptions options;
  options.loop = true;
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.5f, 2.5f, options));
  std::filesystem::resize_file(rig.path, 44 + 4000);
  rig.wait_for_stream_end();
  EXPECT_EQ(doc.stream->short_reads, 3);
  stop_playback(doc);
}

// The play cursor of a looped range starts again at its start each time round and never ends;
// until the device's delay has passed it stays at the start.
TEST(HeardTime, OfALoopedRangeComesRound) {
  PlayClock timing;
  ManualClock clock;
  timing.clock = &clock;
  timing.has_perf_counter = true;
  timing.seconds_per_count = 1e-6f;
  timing.play_from = 0.25;
  timing.play_to = 0.75;
  timing.loop_seconds = 0.5;
  timing.play_start_count = 100'000;  // the device's delay: 0.1 s
  struct Case {
    int64_t at_us;
    float heard;
  };
  for (const Case& c : {Case{0, 0.25f}, Case{100'000, 0.25f}, Case{200'000, 0.35f},
                        Case{700'000, 0.35f}, Case{5'360'000, 0.51f}}) {
    SCOPED_TRACE(c.at_us);
    clock.advance_us(c.at_us - clock.now_us());
    const HeardTime heard = heard_time(timing);
    EXPECT_NEAR(heard.seconds, c.heard, 1e-5);
    EXPECT_FALSE(heard.ended);
  }
}

// The voice at its share of the mix, the tone added: an unvoiced curve adds nothing at all, a
// voiced one plays its pitch over the range and stops with it.
TEST(Playback, TheVoiceAndTheToneMixAtTheirShares) {
  PlaybackRig rig;
  Player& doc = rig.load_seconds(2.0);
  const size_t frames = 200;
  PlayOptions half;
  half.voice_gain = 0.5f;
  half.tone = tone_curve(std::vector<float>(frames, 0.0f), std::vector<int8_t>(frames, 60), 0.01,
                         0.25, 1.25);
  ASSERT_TRUE(start_playback(doc, rig.path.c_str(), 0.25f, 1.25f, half));
  rig.wait_for_stream_end();
  std::vector<float> expected = rig.expected_taken(2000, 8000, 16800);
  for (float& sample : expected) sample *= 0.5f;
  EXPECT_EQ(rig.sound.taken(), expected);

  PlaybackRig tone_rig;
  Player& tone_doc = tone_rig.load_seconds(2.0);
  PlayOptions alone;
  alone.voice_gain = 0;
  alone.tone = tone_curve(std::vector<float>(frames, 440.0f), std::vector<int8_t>(frames, 60), 0.01,
                          0.25, 1.25);
  alone.tone_gain = 0.5f;
  ASSERT_TRUE(start_playback(tone_doc, tone_rig.path.c_str(), 0.25f, 1.25f, alone));
  tone_rig.wait_for_stream_end();
  const std::vector<float> heard = tone_rig.sound.taken();
  ASSERT_EQ(heard.size(), 16800u);
  EXPECT_NEAR(measured_hz(heard, kRate, 800, 7600), 440, 0.5);
  EXPECT_LE(peak(heard, 800, 7600), 0.5 * ToneSynth::kLevel);
  EXPECT_GE(peak(heard, 800, 7600), 0.4 * ToneSynth::kLevel);
  EXPECT_EQ(peak(heard, 8000 + 160, heard.size()), 0.0);
}

TEST(Player, TakesTheClockBaseOfThePerformanceCounter) {
  FakePorts fakes;
  Player player(PlayerPorts{&fakes.sound, &fakes.clock});
  EXPECT_TRUE(player.open_result());
  EXPECT_TRUE(player.timing.has_perf_counter);
  EXPECT_FLOAT_EQ(player.timing.seconds_per_count, 1e-6f);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  stop_playback(player);  // nothing plays: harmless
  stop_playback(player);
}

TEST(Player, ReportsAMissingSoundDevice) {
  FakePorts fakes;
  fakes.sound.open_fails = true;
  const Player player(PlayerPorts{&fakes.sound, &fakes.clock});
  EXPECT_FALSE(player.open_result());
  EXPECT_EQ(player.open_result().message(), MessageId::sound_device_unavailable);
  // The player shows nothing itself; its owner shows the message.
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  const MessageText text = message_text(player.open_result().messages.at(0));
  EXPECT_EQ(text.text, "DirectSoundが生成できません\nDirectSoundの使用が不可能です");
  EXPECT_EQ(text.caption, "");
  EXPECT_EQ(text.owner, BoxOwner::none);
}

}  // namespace
}  // namespace tavlenor::testing
