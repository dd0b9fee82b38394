#include "auto/analysis_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "auto/resampled_source.h"
#include "auto/sung_voice.h"
#include "pitch/tracker.h"
#include "support/fake_dialogs.h"

namespace tavlenor {
namespace {

using automatic::AutoAnalysis;
using automatic::AutoAnalysisSettings;

struct Accuracy {
  int voiced = 0;  // frames the melody sings at full level
  int missed = 0;  // of those, unvoiced
  int gross = 0;   // of those, more than 20 % off
  double median_cents = 0;
  double top_median_cents = 0;  // over frames above `top_hz`
  int silent = 0;
  int false_alarms = 0;
};

// The F0 track on the frame grid of a tracker at `rate` against the melody.
Accuracy accuracy(const testing::SungMelody& melody, const std::vector<float>& f0, int32_t rate,
                  double top_hz) {
  const pitch::AnalysisConstants k = pitch::derive_constants(pitch::PitchParams{}, rate);
  Accuracy a;
  std::vector<double> cents;
  std::vector<double> top;
  for (size_t f = 0; f < f0.size(); ++f) {
    const testing::FrameTruth truth =
        testing::frame_truth(melody, static_cast<int64_t>(f), k.step, k.corr_len, rate);
    if (truth.voiced) {
      ++a.voiced;
      if (f0[f] <= 0) {
        ++a.missed;
      } else if (std::fabs(f0[f] / truth.f0 - 1) > 0.2) {
        ++a.gross;
      } else {
        cents.push_back(1200 * std::log2(f0[f] / truth.f0));
        if (truth.f0 >= top_hz) top.push_back(cents.back());
      }
    } else if (truth.silent) {
      ++a.silent;
      if (f0[f] > 0) ++a.false_alarms;
    }
  }
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  a.median_cents = median(cents);
  a.top_median_cents = median(top);
  return a;
}

std::vector<float> plain_run(const pitch::SignalBuffer& signal, float floor, float ceiling,
                             int32_t* frames = nullptr) {
  testing::FakeDialogs dialogs;
  pitch::PitchTracker tracker;
  tracker.params.f0_floor = floor;
  tracker.params.f0_ceiling = ceiling;
  EXPECT_TRUE(tracker.run(dialogs, signal));
  if (frames != nullptr) *frames = tracker.output.frame_count;
  tracker.output.f0.resize(static_cast<size_t>(tracker.output.frame_count));
  return tracker.output.f0;
}

struct VoiceCase {
  const char* name;
  double low;
  double high;
  int32_t rate;
  testing::Room room;
  bool resampled;  // the high notes need the copy at this rate
};

class AutoVoices : public ::testing::TestWithParam<VoiceCase> {};

// Melodies that the default 100-800 Hz limits get wrong: a bass at 85-140 Hz (its lower notes
// lie below the tracker's effective floor) and a soprano up to 1000 Hz (above the ceiling, and
// read sharp at 44.1 kHz even with a ceiling above them).
TEST_P(AutoVoices, ComeOutRightWithTheChosenLimits) {
  const VoiceCase& c = GetParam();
  const testing::SungMelody melody = testing::make_melody(c.low, c.high, 5, 3);
  const pitch::SignalBuffer signal =
      testing::signal_of(testing::render_melody(melody, c.rate, c.room, 5), c.rate);
  const double top_hz = c.low * std::pow(c.high / c.low, 0.8);

  const Accuracy with_defaults = accuracy(melody, plain_run(signal, 100, 800), c.rate, top_hz);
  EXPECT_GT(with_defaults.missed + with_defaults.gross, with_defaults.voiced / 20)
      << "the defaults should fail this voice";

  testing::FakeDialogs dialogs;
  const AutoAnalysis a = automatic::analyse_automatically(signal, pitch::PitchParams{}, dialogs);
  ASSERT_TRUE(a.ok);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_LT(a.f0_floor, c.low / 1.15);
  EXPECT_GT(a.f0_ceiling, c.high);
  EXPECT_EQ(a.f0_floor, std::floor(a.f0_floor));
  EXPECT_EQ(a.f0_ceiling, std::floor(a.f0_ceiling));
  EXPECT_EQ(a.resampled, c.resampled);
  EXPECT_EQ(a.analysed_rate, c.resampled ? 16000 : c.rate);
  EXPECT_NE(a.reason.find("automatic F0 limits"), std::string::npos) << a.reason;

  // The frames are those of a re-run with the chosen limits at the file's rate.
  int32_t frames = 0;
  const std::vector<float> rerun = plain_run(signal, a.f0_floor, a.f0_ceiling, &frames);
  EXPECT_EQ(a.frame_count, frames);
  ASSERT_EQ(a.f0.size(), static_cast<size_t>(frames));
  ASSERT_EQ(a.voicing.size(), a.f0.size());
  ASSERT_EQ(a.rms.size(), a.f0.size());
  ASSERT_EQ(a.peak.size(), a.f0.size());
  for (size_t f = 0; f < a.f0.size(); ++f) EXPECT_EQ(a.voicing[f] != 0, a.f0[f] > 0) << f;

  const Accuracy automatic = accuracy(melody, a.f0, c.rate, top_hz);
  EXPECT_GT(automatic.voiced, 300);
  EXPECT_LE(automatic.missed, automatic.voiced / 100);
  EXPECT_LE(automatic.gross, automatic.voiced / 200);
  EXPECT_LT(std::fabs(automatic.median_cents), 15);
  EXPECT_LT(std::fabs(automatic.top_median_cents), 15);
  // Voicing: no worse than the tracker with the same limits; in a dry room or with noise the
  // rests come out silent.
  const Accuracy same_limits = accuracy(melody, rerun, c.rate, top_hz);
  EXPECT_LE(automatic.false_alarms, same_limits.false_alarms);
  if (c.room != testing::Room::reverb) {
    EXPECT_LE(automatic.false_alarms, automatic.silent / 50);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Melodies, AutoVoices,
    ::testing::Values(VoiceCase{"bass_16k", 85, 140, 16000, testing::Room::dry, false},
                      VoiceCase{"bass_44k_noise", 85, 140, 44100, testing::Room::noise, true},
                      VoiceCase{"soprano_16k", 300, 1000, 16000, testing::Room::dry, false},
                      VoiceCase{"soprano_44k", 300, 1000, 44100, testing::Room::dry, true},
                      VoiceCase{"soprano_48k_reverb", 300, 1000, 48000, testing::Room::reverb,
                                true}),
    [](const ::testing::TestParamInfo<VoiceCase>& info) { return info.param.name; });

TEST(AutoAnalysis, HighNotesAt44kReadOffWithoutTheCopy) {
  // What the copy is for: at 44.1 and 48 kHz notes near 900 Hz read far sharp (and near 780 Hz
  // flat) with any limits; the 16 kHz copy reads them right.
  for (const int32_t rate : {44100, 48000}) {
    testing::SungMelody melody;
    melody.notes = {{0.2, 0.8, 300}, {0.8, 1.6, 900}, {1.6, 2.4, 920}, {2.6, 3.2, 300}};
    melody.duration = 3.4;
    const pitch::SignalBuffer signal =
        testing::signal_of(testing::render_melody(melody, rate, testing::Room::dry, 5), rate);
    testing::FakeDialogs dialogs;
    const AutoAnalysis a = automatic::analyse_automatically(signal, pitch::PitchParams{}, dialogs);
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.resampled);
    const Accuracy own = accuracy(melody, plain_run(signal, a.f0_floor, a.f0_ceiling), rate, 700);
    EXPECT_GT(own.top_median_cents, 20) << rate;
    const Accuracy automatic = accuracy(melody, a.f0, rate, 700);
    EXPECT_LT(std::fabs(automatic.top_median_cents), 5) << rate;
    EXPECT_EQ(automatic.gross, 0) << rate;
    EXPECT_LE(automatic.missed, automatic.voiced / 50) << rate;
  }
}

TEST(AutoAnalysis, SilenceStaysUnvoicedWithTheLimitsItHad) {
  for (const int32_t rate : {16000, 44100}) {
    pitch::SignalBuffer signal;
    signal.sample_rate = rate;
    signal.sample_count = rate;
    signal.last_sample = rate;
    signal.samples.assign(static_cast<size_t>(rate), 0.0f);
    pitch::PitchParams base;
    base.f0_floor = 90;
    base.f0_ceiling = 700;
    testing::FakeDialogs dialogs;
    const AutoAnalysis a = automatic::analyse_automatically(signal, base, dialogs);
    ASSERT_TRUE(a.ok) << rate;
    EXPECT_EQ(a.f0_floor, 90) << rate;
    EXPECT_EQ(a.f0_ceiling, 700) << rate;
    EXPECT_FALSE(a.resampled) << rate;
    EXPECT_GT(a.frame_count, 90) << rate;
    EXPECT_TRUE(std::all_of(a.f0.begin(), a.f0.end(), [](float v) { return v == 0; })) << rate;
    EXPECT_TRUE(std::all_of(a.voicing.begin(), a.voicing.end(), [](float v) { return v == 0; }));
    EXPECT_EQ(a.reason, "no voiced frames found; F0 limits 90-700 Hz kept") << rate;
  }
}

TEST(AutoAnalysis, AFailedRunIsReportedAndNothingIsChosen) {
  // Too short for any analysis: the tracker's own message, and ok false.
  pitch::SignalBuffer signal;
  signal.sample_rate = 16000;
  signal.sample_count = 100;
  signal.last_sample = 100;
  signal.samples.assign(100, 1000.0f);
  testing::FakeDialogs dialogs;
  const AutoAnalysis a = automatic::analyse_automatically(signal, pitch::PitchParams{}, dialogs);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"error: get_f0()"});
  EXPECT_TRUE(a.f0.empty());
}

TEST(AutoAnalysis, ACancelInAnyRunStopsTheStageAndChoosesNothing) {
  // The two runs: the survey and the analysis (of a copy at 16 kHz).
  testing::SungMelody melody;
  melody.notes = {{0.2, 0.8, 300}, {0.8, 1.6, 900}};
  melody.duration = 1.8;
  const pitch::SignalBuffer signal =
      testing::signal_of(testing::render_melody(melody, 44100, testing::Room::dry, 5), 44100);
  testing::FakeDialogs whole;
  ASSERT_TRUE(automatic::analyse_automatically(signal, pitch::PitchParams{}, whole).resampled);
  // One box over the two runs, each run filling its half of one bar.
  ASSERT_EQ(whole.progress_shown, 1);
  EXPECT_EQ(whole.progress_closed, 1);
  ASSERT_FALSE(whole.progress_fractions.empty());
  EXPECT_TRUE(std::is_sorted(whole.progress_fractions.begin(), whole.progress_fractions.end()));
  EXPECT_GT(whole.progress_fractions.back(), 1.0 / 2.0);
  EXPECT_LE(whole.progress_fractions.back(), 1.0);
  // Where each run's updates begin: the first past the share of the runs before it.
  std::vector<size_t> first_updates;
  for (int run = 0; run < 2; ++run) {
    const auto past = std::find_if(whole.progress_fractions.begin(), whole.progress_fractions.end(),
                                   [run](double f) { return f > run / 2.0; });
    ASSERT_NE(past, whole.progress_fractions.end()) << run;
    first_updates.push_back(static_cast<size_t>(past - whole.progress_fractions.begin()) + 1);
  }
  ASSERT_EQ(first_updates.size(), 2u);
  for (size_t run = 0; run < first_updates.size(); ++run) {
    testing::FakeDialogs dialogs;
    dialogs.cancel_at_update = first_updates[run];
    const AutoAnalysis a = automatic::analyse_automatically(signal, pitch::PitchParams{}, dialogs);
    EXPECT_FALSE(a.ok) << run;
    EXPECT_TRUE(a.cancelled) << run;
    EXPECT_TRUE(dialogs.messages.empty()) << run;
    // No run starts after the cancel, and the one box was closed.
    EXPECT_EQ(dialogs.progress_shown, 1) << run;
    EXPECT_EQ(dialogs.progress_closed, 1) << run;
    EXPECT_EQ(dialogs.progress_fractions.size(), first_updates[run]);
  }
}

TEST(AutoAnalysisPieces, VoicedRangeSkipsUnvoicedFrames) {
  std::vector<float> f0(100, 0.0f);
  for (int i = 0; i < 50; ++i) f0[static_cast<size_t>(2 * i)] = 100.0f + static_cast<float>(i);
  const automatic::F0Range r = automatic::voiced_range(f0, 0.02f, 0.98f);
  EXPECT_EQ(r.voiced, 50);
  EXPECT_EQ(r.low, 101.0f);
  EXPECT_EQ(r.high, 148.0f);
  EXPECT_EQ(automatic::voiced_range(std::vector<float>(10, 0.0f), 0.02f, 0.98f).voiced, 0);
}

TEST(AutoAnalysisPieces, HeldNotesWidenTheSurveysRangeOnlyNearTheVoice) {
  // 40 s of a voice singing 200-400 Hz, half-second notes on reliable frames, then one held note
  // on frames too weakly periodic to be reliable (as in noise), which the harmonics put at
  // `multiple` times what the survey read.
  const float frame_seconds = 0.049f;
  struct Case {
    const char* what;
    float read;
    int multiple;
    float low, high;  // the range expected (0: the reliable frames' own)
  };
  const std::vector<Case> cases = {
      {"a top note sung once, in noise", 450, 1, 0, 450},
      {"a low note sung once, in noise", 170, 1, 170, 0},
      {"a top note read an octave low", 230, 2, 0, 460},
      // The whole voice can be read low: a note read within it goes where its harmonics say.
      {"a top note read a twelfth low", 350, 3, 0, 1050},
      {"a misreading far below", 110, 1, 0, 0},
      {"a misreading far above", 900, 1, 0, 0},
      {"a note read above, its harmonics far above", 480, 2, 0, 0},
  };
  for (const Case& c : cases) {
    pitch::TrackerOutput out;
    const auto add = [&](float hz, int frames, float peak) {
      for (int i = 0; i < frames; ++i) {
        out.f0.push_back(hz);
        out.voicing.push_back(hz > 0 ? 1.0f : 0.0f);
        out.rms.push_back(hz > 0 ? 1000.0f : 1.0f);
        out.peak.push_back(hz > 0 ? peak : 0.0f);
      }
    };
    for (int note = 0; note < 80; ++note) {
      add(200.0f * std::exp2(static_cast<float>(note % 13) / 12), 10, 0.9f);
    }
    const automatic::F0Range reliable = automatic::voiced_range(out.f0, 0.02f, 0.98f);
    add(0, 4, 0);
    const auto first = static_cast<int64_t>(out.f0.size());
    add(c.read, 6, 0.6f);
    add(0, 4, 0);
    const AutoAnalysisSettings settings;
    const automatic::F0Range r = automatic::survey_range(
        out, frame_seconds, settings,
        [&](int64_t from, int64_t, float) { return from == first ? c.multiple : 1; });
    EXPECT_FLOAT_EQ(r.low, c.low > 0 ? c.low : reliable.low) << c.what;
    EXPECT_FLOAT_EQ(r.high, c.high > 0 ? c.high : reliable.high) << c.what;
  }
}

TEST(AutoAnalysisPieces, HarmonicsTellASubharmonicReadingInNoiseToo) {
  // A vowel at 330 Hz read as itself, as its sub-octave and as the twelfth below, dry and in white
  // noise as strong as the voice (where the missing multiples hold the noise's energy).
  const int32_t rate = 16000;
  const pitch::SignalBuffer dry = testing::steady_vowel(330, rate, 1.0);
  double power = 0;
  for (float v : dry.samples) power += static_cast<double>(v) * v;
  power /= static_cast<double>(dry.samples.size());
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, std::sqrt(power));
  std::vector<float> noisy(dry.samples.begin(), dry.samples.end());
  for (float& v : noisy) v += static_cast<float>(noise(random));
  const pitch::SignalBuffer in_noise = testing::signal_of(noisy, rate);
  const std::vector<int64_t> positions = {rate * 3 / 10, rate * 7 / 10};
  for (const pitch::SignalBuffer* signal : {&dry, &in_noise}) {
    const char* where = signal == &dry ? "dry" : "in noise";
    for (const auto& [read, multiple] : {std::pair{330.0f, 1}, {165.0f, 2}, {110.0f, 3}}) {
      EXPECT_EQ(automatic::harmonic_multiple(*signal, positions, read, AutoAnalysisSettings{}),
                multiple)
          << where << ", read as " << read << " Hz";
    }
  }
}

TEST(AutoAnalysisPieces, EffectiveFloorLiesAboveTheFloor) {
  struct Case {
    float floor, ceiling;
    int32_t rate;
    float low, high;  // where the effective floor lies
  };
  for (const Case& c : {Case{100, 800, 16000, 110, 120}, Case{100, 800, 44100, 110, 120},
                        Case{192, 1250, 16000, 280, 290}, Case{60, 400, 22050, 62, 70}}) {
    pitch::PitchParams p;
    p.f0_floor = c.floor;
    p.f0_ceiling = c.ceiling;
    const float e = automatic::effective_floor(p, c.rate);
    EXPECT_GE(e, c.low) << c.floor << " at " << c.rate;
    EXPECT_LE(e, c.high) << c.floor << " at " << c.rate;
  }
}

TEST(AutoAnalysisPieces, LimitsKeepTheVoiceInsideBothBlindEdges) {
  // The lowest and highest F0 the chosen pass finds lie outside the voice's range, at every rate,
  // for a bass up to a soprano's E6 and past it.
  const AutoAnalysisSettings s;
  struct Case {
    float low, high;
    int32_t rate;
  };
  for (const Case& c :
       {Case{85, 140, 16000}, Case{62, 300, 48000}, Case{250, 1100, 16000}, Case{250, 1320, 22050},
        Case{200, 210, 44100}, Case{440, 440, 22050}, Case{830, 830, 22050}, Case{300, 1500, 44100},
        Case{300, 1500, 96000}, Case{40, 2000, 8000}}) {
    const automatic::PassPlan plan =
        automatic::plan_for_range({c.low, c.high, 100}, c.rate, pitch::PitchParams{}, s);
    const pitch::PitchParams p = automatic::told_params(pitch::PitchParams{}, plan);
    ASSERT_TRUE(pitch::check_params(p, plan.told_rate)) << c.low << " at " << c.rate;
    EXPECT_EQ(plan.rate, c.rate > 24000 ? 16000 : c.rate) << c.rate;
    EXPECT_GE(plan.limits.floor, 50) << c.low;
    EXPECT_LE(plan.limits.ceiling, 2400) << c.high;
    EXPECT_LT(plan.limits.ceiling, plan.rate * 0.45f + 1) << c.high;
    EXPECT_GE(plan.limits.ceiling / plan.limits.floor, s.min_span - 0.05f) << c.low;
    const float scale = static_cast<float>(plan.rate) / static_cast<float>(plan.told_rate);
    if (c.low >= 60) {
      EXPECT_LE(automatic::effective_floor(p, plan.told_rate) * scale * s.floor_margin, c.low)
          << c.low << " at " << c.rate;
    }
    if (c.high <= 1320 && c.high * s.ceiling_margin < plan.rate * 0.45f) {
      EXPECT_GE(automatic::effective_ceiling(p, plan.told_rate, s.coarse_band) * scale,
                c.high * s.ceiling_margin)
          << c.high << " at " << c.rate;
    }
  }
}

TEST(AutoAnalysisPieces, TheFrameCountOfARunIsWorkedOutWithoutIt) {
  for (const int32_t rate : {16000, 22050, 44100, 96000}) {
    for (const double seconds : {0.05, 0.5, 1.234}) {
      for (const float floor : {60.0f, 100.0f, 250.0f}) {
        const pitch::SignalBuffer signal = testing::signal_of(
            std::vector<float>(static_cast<size_t>(seconds * rate), 100.0f), rate);
        pitch::PitchParams p;
        p.f0_floor = floor;
        p.f0_ceiling = 1000;
        testing::FakeDialogs dialogs;
        pitch::PitchTracker tracker;
        tracker.params = p;
        const bool ran = tracker.run(dialogs, signal);
        EXPECT_EQ(pitch::frames_of_run(p, rate, signal.first_sample, signal.last_sample,
                                       signal.sample_count),
                  ran ? tracker.output.frame_count : 0)
            << rate << " " << seconds << " " << floor;
      }
    }
  }
}

TEST(AutoAnalysisPieces, ResampledCopyKeepsPitchLevelAndDuration) {
  for (const auto& [from, to] :
       {std::pair{44100, 16000}, std::pair{48000, 16000}, std::pair{16000, 22050}}) {
    pitch::SignalBuffer s;
    s.sample_rate = from;
    s.sample_count = from;
    s.last_sample = from;
    s.samples.resize(static_cast<size_t>(from));
    for (int i = 0; i < from; ++i) {
      s.samples[static_cast<size_t>(i)] =
          static_cast<float>(8000 * std::sin(2 * std::numbers::pi * 900.0 * i / from));
    }
    const pitch::SignalBuffer copy = automatic::resample(s, to);
    EXPECT_EQ(copy.sample_rate, to);
    EXPECT_EQ(copy.sample_count, to);
    EXPECT_EQ(copy.last_sample, to);
    ASSERT_EQ(copy.samples.size(), static_cast<size_t>(to));
    // Away from the ends, the copy is the same sine at the new rate.
    double worst = 0;
    for (int i = to / 10; i < to - to / 10; ++i) {
      const double expected = 8000 * std::sin(2 * std::numbers::pi * 900.0 * i / to);
      worst = std::max(worst, std::fabs(copy.samples[static_cast<size_t>(i)] - expected));
    }
    EXPECT_LT(worst, 8000 * 0.01) << from << " -> " << to;
  }
}

TEST(AutoAnalysisPieces, NearestFramesFollowTime) {
  // 10 ms grids match frame for frame; the 22.05 kHz grid (220 samples) runs slightly faster.
  EXPECT_EQ(automatic::nearest_frames(4, 441, 44100, 3, 160, 16000),
            (std::vector<int32_t>{0, 1, 2, -1}));
  const std::vector<int32_t> map = automatic::nearest_frames(1000, 220, 22050, 2000, 160, 16000);
  EXPECT_EQ(map[100], 100);
  EXPECT_EQ(map[999], 997);  // 999 x 220 / 22050 s = 9.968 s
  EXPECT_TRUE(automatic::nearest_frames(3, 441, 44100, 0, 160, 16000) ==
              (std::vector<int32_t>{-1, -1, -1}));
}

TEST(AutoAnalysisPieces, QuietFramesAroundLoudOnesBecomeUnvoiced) {
  struct Case {
    std::vector<float> rms;
    std::vector<float> f0;
    float quiet_db;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      // A tail 40 dB down next to a loud frame goes; one 20 dB down stays.
      {{1000, 10, 100}, {200, 200, 200}, 30, {200, 0, 200}},
      // Unvoiced frames do not set the level.
      {{100000, 10, 10}, {0, 200, 200}, 30, {0, 200, 200}},
      // Off: nothing changes.
      {{1000, 1, 1}, {200, 200, 200}, 0, {200, 200, 200}},
      // Beyond the radius (1 frame) a loud frame does not count.
      {{1000, 500, 10, 10}, {200, 200, 0, 200}, 30, {200, 200, 0, 200}},
  };
  for (const Case& c : cases) {
    std::vector<float> f0 = c.f0;
    std::vector<float> voicing(f0.size());
    for (size_t i = 0; i < f0.size(); ++i) voicing[i] = f0[i] > 0 ? 1.0f : 0.0f;
    const int32_t changed = automatic::unvoice_quiet_frames(f0, voicing, c.rms, 1, c.quiet_db);
    EXPECT_EQ(f0, c.expected);
    int32_t expected_changes = 0;
    for (size_t i = 0; i < f0.size(); ++i) {
      EXPECT_EQ(voicing[i] != 0, f0[i] > 0);
      expected_changes += c.f0[i] != c.expected[i];
    }
    EXPECT_EQ(changed, expected_changes);
  }
}

TEST(AutoAnalysisPieces, ReverberationTailsBecomeUnvoicedAndFadingNotesStay) {
  // Levels in dB, one a frame; a voiced run at 200 Hz unless the case moves the pitch.
  const auto run = [](std::initializer_list<std::pair<int, std::pair<float, float>>> parts) {
    // (frames, (first dB, dB per frame))
    std::vector<float> db;
    for (const auto& [frames, slope] : parts) {
      for (int i = 0; i < frames; ++i) db.push_back(slope.first + slope.second * i);
    }
    return db;
  };
  // A room's tail beats about its decay: from frame `from` on, every other frame `by` dB above
  // the line and the others as far below it.
  const auto beating = [](std::vector<float> db, size_t from, float by) {
    for (size_t i = from; i < db.size(); ++i) db[i] += (i - from) % 2 == 1 ? by : -by;
    return db;
  };
  struct Case {
    const char* what;
    std::vector<float> db;
    float second_pitch = 0;  // from frame `moved_at` on (0: the one pitch throughout)
    size_t moved_at = 0;
    size_t first_unvoiced = 0;  // 0: nothing changes
  };
  const std::vector<Case> cases = {
      // The voice stops: the level falls 6 dB at once, then the room decays 1 dB a frame.
      {"tail", run({{10, {70, 0}}, {12, {64, -1}}}), 0, 0, 12},
      // The same tail beating about its decay.
      {"beating tail", beating(run({{10, {70, 0}}, {12, {64, -1}}}), 13, 2.2f), 0, 0, 12},
      // A sampled voice's release: the same decay without the fall.
      {"release", run({{10, {70, 0}}, {12, {69.6f, -0.4f}}}), 0, 0, 0},
      // A consonant: the level falls and comes back on the same note.
      {"dip", run({{10, {70, 0}}, {3, {63, 0}}, {10, {70, 0}}}), 0, 0, 0},
      // A fall, then the next note while the level decays.
      {"next note", run({{10, {70, 0}}, {12, {64, -1}}}), 300, 14, 0},
      // A fall to a level that holds: a quieter note, not a tail.
      {"holds", run({{10, {70, 0}}, {12, {64, -0.2f}}}), 0, 0, 0},
      // ... and one that beats.
      {"beating hold", beating(run({{10, {70, 0}}, {12, {64, -0.2f}}}), 13, 2.2f), 0, 0, 0},
      // Too short to tell.
      {"short", run({{10, {70, 0}}, {6, {64, -1}}}), 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> rms;
    std::vector<float> f0;
    for (size_t i = 0; i < c.db.size(); ++i) {
      rms.push_back(std::pow(10.0f, c.db[i] / 20));
      f0.push_back(c.second_pitch > 0 && i >= c.moved_at ? c.second_pitch : 200.0f);
    }
    for (const bool on : {true, false}) {
      std::vector<float> tracked = f0;
      std::vector<float> voicing(f0.size(), 1.0f);
      AutoAnalysisSettings settings;
      if (!on) settings.tail_drop_db = 0;
      const int32_t changed = automatic::unvoice_reverberant_tails(tracked, voicing, rms, settings);
      const size_t first = on ? c.first_unvoiced : 0;
      for (size_t i = 0; i < f0.size(); ++i) {
        const bool gone = first > 0 && i >= first;
        EXPECT_EQ(tracked[i], gone ? 0.0f : f0[i]) << c.what << " frame " << i;
        EXPECT_EQ(voicing[i] != 0, !gone) << c.what << " frame " << i;
      }
      EXPECT_EQ(changed, first > 0 ? static_cast<int32_t>(f0.size() - first) : 0) << c.what;
    }
  }
}

}  // namespace
}  // namespace tavlenor

namespace tavlenor {
namespace {

// The signal analysed with `off` (one check turned off) and with the default settings.
std::pair<AutoAnalysis, AutoAnalysis> analysed_with_and_without(const pitch::SignalBuffer& signal,
                                                                const AutoAnalysisSettings& off) {
  testing::FakeDialogs dialogs;
  return {automatic::analyse_automatically(signal, pitch::PitchParams{}, dialogs, off),
          automatic::analyse_automatically(signal, pitch::PitchParams{}, dialogs)};
}

TEST(AutoAnalysis, SteadyNotesAcrossTheSingingRangeKeepTheirOctave) {
  for (const int32_t rate : {16000, 22050, 44100, 48000, 96000}) {
    for (const double hz : {65.0, 110.0, 220.0, 440.0, 830.0, 1174.7, 1318.5, 1500.0}) {
      const pitch::SignalBuffer signal = testing::steady_vowel(hz, rate, 1.5);
      testing::FakeDialogs dialogs;
      const AutoAnalysis a =
          automatic::analyse_automatically(signal, pitch::PitchParams{}, dialogs);
      ASSERT_TRUE(a.ok) << hz << " at " << rate;
      int voiced = 0;
      int wrong = 0;
      const pitch::AnalysisConstants k = pitch::derive_constants(pitch::PitchParams{}, rate);
      for (size_t f = 0; f < a.f0.size(); ++f) {
        const double t = static_cast<double>(f * static_cast<size_t>(k.step)) / rate;
        if (t < 0.15 || t > 1.3) continue;
        ++voiced;
        if (!(a.f0[f] > 0) || std::fabs(1200 * std::log2(a.f0[f] / hz)) > 50) ++wrong;
      }
      EXPECT_GT(voiced, 100) << hz << " at " << rate;
      EXPECT_LE(wrong, voiced / 100) << hz << " at " << rate << ": " << a.reason;
    }
  }
}

TEST(AutoAnalysis, ARoomsTailAfterTheVoiceIsUnvoicedAndTheNoteIsKept) {
  // One note, then the room rings on at its pitch; the tracker alone reads the ringing as the
  // note going on.
  testing::SungMelody melody;
  melody.notes = {{0.3, 1.0, 220}, {1.8, 2.4, 330}};
  melody.duration = 3.2;
  for (const int32_t rate : {16000, 44100}) {
    const pitch::SignalBuffer signal =
        testing::signal_of(testing::render_melody(melody, rate, testing::Room::reverb, 5), rate);
    const pitch::AnalysisConstants k = pitch::derive_constants(pitch::PitchParams{}, rate);
    const auto voiced_between = [&](const AutoAnalysis& a, double from, double to) {
      int voiced = 0;
      int frames = 0;
      for (size_t f = 0; f < a.f0.size(); ++f) {
        const double t = static_cast<double>(f) * k.step / rate;
        if (t < from || t >= to) continue;
        ++frames;
        voiced += a.f0[f] > 0;
      }
      return std::pair{voiced, frames};
    };
    AutoAnalysisSettings without;
    without.tail_drop_db = 0;
    const auto [ringing, a] = analysed_with_and_without(signal, without);
    ASSERT_TRUE(ringing.ok && a.ok);
    const auto [ringing_voiced, tail_frames] = voiced_between(ringing, 1.0, 1.12);
    EXPECT_EQ(ringing_voiced, tail_frames) << rate << ": the tail should ring on unchecked";
    EXPECT_EQ(voiced_between(a, 1.0, 1.12).first, 0) << rate << ": " << a.reason;
    for (const auto& [from, to] : {std::pair{0.35, 0.96}, std::pair{1.85, 2.36}}) {
      const auto [voiced, frames] = voiced_between(a, from, to);
      EXPECT_EQ(voiced, frames) << rate << " from " << from;
    }
    EXPECT_GT(a.tail_frames_unvoiced, 0);
    EXPECT_NE(a.reason.find("reverberation tails unvoiced"), std::string::npos) << a.reason;
  }
}

// A note held and then sung softer and softer, 20 dB a second, in white noise 10 dB below its full
// level, with noise alone before and after it.
pitch::SignalBuffer diminuendo_in_noise(double hz, int32_t rate, double noise_db) {
  std::vector<float> x(static_cast<size_t>(3.0 * rate));
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0, 1);
  constexpr double kFull = 5000;  // RMS of the note at full level
  double harmonics = 0;
  for (int h = 1; h <= 6; ++h) harmonics += std::pow(10, -8 * (h - 1) / 20.0) / 2;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double level = t < 0.5 || t >= 2.5 ? 0 : t < 1.3 ? 1 : std::pow(10, -(t - 1.3));
    double v = 0;
    for (int h = 1; h <= 6; ++h) {
      v += std::sin(2 * std::numbers::pi * hz * h * t) * std::pow(10, -4 * (h - 1) / 20.0);
    }
    x[i] = static_cast<float>(kFull * level * v / std::sqrt(harmonics) +
                              kFull * std::pow(10, -noise_db / 20) * noise(random));
  }
  return testing::signal_of(x, rate);
}

TEST(AutoAnalysis, InNoiseASofteningNoteStaysVoicedAndTheNoiseAloneDoesNot) {
  for (const double hz : {120.0, 250.0, 600.0}) {
    const pitch::SignalBuffer signal = diminuendo_in_noise(hz, 16000, 10);
    const pitch::AnalysisConstants k = pitch::derive_constants(pitch::PitchParams{}, 16000);
    // Frames on the note's pitch while it is within 12 dB of its full level (0.55 to 1.9 s), and
    // voiced frames of the noise alone.
    const auto count = [&](const AutoAnalysis& a) {
      int on_note = 0;
      int note_frames = 0;
      int in_noise = 0;
      for (size_t f = 0; f < a.f0.size(); ++f) {
        const double t = static_cast<double>(f) * k.step / 16000;
        if (t > 0.55 && t < 1.9) {
          ++note_frames;
          on_note += a.f0[f] > 0 && std::fabs(a.f0[f] / hz - 1) < 0.05;
        }
        if ((t < 0.45 || t > 2.55) && a.f0[f] > 0) ++in_noise;
      }
      return std::tuple{on_note, note_frames, in_noise};
    };
    AutoAnalysisSettings unchanged;
    unchanged.noisy_unvoiced_bias = 0;
    const auto [plain, a] = analysed_with_and_without(signal, unchanged);
    ASSERT_TRUE(plain.ok && a.ok);
    const auto [plain_on_note, note_frames, plain_in_noise] = count(plain);
    EXPECT_LT(plain_on_note, note_frames - 5) << hz << ": the soft end should be lost";
    const auto [on_note, frames, in_noise] = count(a);
    EXPECT_GE(on_note, frames - 1) << hz << ": " << a.reason;
    EXPECT_EQ(in_noise, 0) << hz;
    EXPECT_LT(a.snr_db, 25) << hz;
    EXPECT_GT(a.unvoiced_bias, 0.4f) << hz;
    EXPECT_NE(a.reason.find("frames voiced more readily"), std::string::npos) << a.reason;
  }
  // Without the noise the tracker's voicing is left as it is.
  testing::FakeDialogs dialogs;
  const AutoAnalysis clean = automatic::analyse_automatically(diminuendo_in_noise(250, 16000, 200),
                                                              pitch::PitchParams{}, dialogs);
  ASSERT_TRUE(clean.ok);
  EXPECT_GT(clean.snr_db, 45);
  EXPECT_EQ(clean.unvoiced_bias, pitch::PitchParams{}.unvoiced_bias);
  EXPECT_EQ(clean.reason.find("voiced more readily"), std::string::npos) << clean.reason;
}

TEST(AutoAnalysisPieces, AStreamedCopyAnalysesAsTheWholeCopy) {
  // Read block by block while the tracker runs, the copy gives the analysis the whole copy gives.
  testing::SungMelody melody;
  melody.notes = {{0.2, 0.9, 300}, {0.9, 1.7, 660}, {1.9, 2.6, 1200}};
  melody.duration = 2.8;
  const pitch::SignalBuffer signal =
      testing::signal_of(testing::render_melody(melody, 44100, testing::Room::dry, 5), 44100);
  pitch::PitchParams p;
  p.f0_floor = 150;
  p.f0_ceiling = 1500;
  testing::FakeDialogs dialogs;
  pitch::PitchTracker whole;
  whole.params = p;
  ASSERT_TRUE(whole.run(dialogs, automatic::resample(signal, 16000)));
  automatic::ResampledSource source(signal, 16000, 16000);
  pitch::PitchTracker streamed;
  streamed.params = p;
  ASSERT_TRUE(streamed.run(dialogs, source));
  EXPECT_EQ(streamed.output.frame_count, whole.output.frame_count);
  EXPECT_EQ(streamed.output.f0, whole.output.f0);
  EXPECT_EQ(streamed.output.rms, whole.output.rms);
}

}  // namespace
}  // namespace tavlenor
