#include "auto/segmentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace tavlenor {
namespace {

constexpr float kInterval = 0.01f;

// Per-frame tracks built from a pitch contour (semitones above A4, or nothing where unvoiced)
// and a volume contour.
struct Tracks {
  std::vector<float> f0;
  std::vector<int8_t> volume;

  SegmentationTracks view() const { return {f0, volume, kInterval}; }
};

using Contour = std::function<std::optional<double>(double seconds)>;

Tracks make_tracks(
    double seconds, const Contour& pitch,
    const std::function<int(double)>& volume = [](double) { return 60; }) {
  Tracks t;
  const auto frames = static_cast<int>(std::lround(seconds / kInterval));
  for (int f = 0; f < frames; ++f) {
    const double s = f / 100.0;  // frame times on the exact 10 ms grid
    const std::optional<double> semitone = pitch(s);
    t.f0.push_back(semitone ? static_cast<float>(440.0 * std::pow(2.0, *semitone / 12.0)) : 0.0f);
    t.volume.push_back(static_cast<int8_t>(semitone ? volume(s) : 0));
  }
  return t;
}

// Voiced from `from` to `to` seconds with the pitch `inside`.
Contour voiced(double from, double to, std::function<double(double)> inside) {
  return [=](double s) -> std::optional<double> {
    if (s < from || s >= to) return std::nullopt;
    return inside(s);
  };
}

std::vector<FrameRange> propose(const Tracks& t, std::vector<FrameRange> occupied = {},
                                int free = kSyllableCapacity) {
  return propose_syllables(t.view(), occupied, free).ranges;
}

double vibrato(double s) { return 0.5 * std::sin(2 * std::numbers::pi * 5.5 * s); }

TEST(ProposeSyllables, OneSteadyNoteIsOneSyllableOverItsVoicedFrames) {
  const Tracks t = make_tracks(2.0, voiced(0.5, 1.5, [](double) { return 0.0; }));
  EXPECT_EQ(propose(t), (std::vector<FrameRange>{{50, 150}}));
}

TEST(ProposeSyllables, LegatoStepSplitsWhereThePitchStartsToChange) {
  struct Case {
    const char* name;
    double step;   // semitones
    double glide;  // seconds the change takes, centred on 1.0 s
  };
  for (const Case& c :
       {Case{"semitone up", 1, 0}, Case{"fifth down", -7, 0}, Case{"tone with portamento", 2, 0.08},
        Case{"fourth with a slow portamento", 5, 0.14}, Case{"semitone with vibrato", 1, 0},
        // Further than the model looks from the pitch of a frame: the attack looks ahead.
        Case{"octave with a slow portamento", 12, 0.16},
        Case{"tenth down with portamento", -16, 0.1}}) {
    const bool wobble = std::string_view(c.name).ends_with("vibrato");
    const Tracks t = make_tracks(2.0, voiced(0.2, 1.8, [&](double s) {
                                   const double progress =
                                       c.glide > 0 ? std::clamp((s - 1.0) / c.glide + 0.5, 0.0, 1.0)
                                                   : (s >= 1.0 ? 1.0 : 0.0);
                                   return c.step * progress + (wobble ? vibrato(s) : 0.0);
                                 }));
    const std::vector<FrameRange> got = propose(t);
    ASSERT_EQ(got.size(), 2u) << c.name;
    EXPECT_EQ(got[0].start, 20) << c.name;
    // The new note starts with the first frame of the change, not in its middle or at its end.
    const double change_starts = 100 - c.glide * 100 / 2;
    EXPECT_NEAR(got[1].start, change_starts, 3) << c.name;
    EXPECT_EQ(got[0].end, got[1].start) << c.name;
    EXPECT_EQ(got[1].end, 180) << c.name;
  }
}

TEST(ProposeSyllables, AGlideThatHesitatesOnItsWayStartsWhereItLeavesTheNoteBefore) {
  // Three semitones up: the pitch leaves the note at 1.0 s, lingers a little (a room's ring of the
  // note before, a lazy start) and then goes; the new note starts where the pitch left.
  const Tracks t = make_tracks(2.0, voiced(0.2, 1.8, [](double s) {
                                 const double f = (s - 1.0) * 100;  // frames into the change
                                 if (f < 0) return 0.0;
                                 if (f < 3) return 0.1 * f;
                                 if (f < 9) return 0.3 + 0.01 * (f - 3);
                                 return std::min(3.0, 0.36 + 0.4 * (f - 9));
                               }));
  const std::vector<FrameRange> got = propose(t);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[1].start, 101, 2);
  EXPECT_EQ(got[0].end, got[1].start);
}

TEST(ProposeSyllables, VibratoAndGlidesInsideANoteDoNotSplit) {
  struct Case {
    const char* name;
    std::function<double(double)> pitch;
  };
  const Case cases[] = {
      {"vibrato of 50 cents at 5.5 Hz", vibrato},
      {"vibrato of 50 cents at 4.5 Hz",
       [](double s) { return 0.5 * std::sin(2 * std::numbers::pi * 4.5 * s); }},
      {"scoop of two semitones into the note",
       [](double s) { return -2.0 * std::clamp(1 - (s - 0.2) / 0.1, 0.0, 1.0); }},
      {"fall off the end", [](double s) { return -3.0 * std::clamp((s - 1.7) / 0.1, 0.0, 1.0); }},
      {"slow drift of a semitone", [](double s) { return (s - 0.2) / 1.6; }},
      {"vibrato on a scoop",
       [](double s) { return vibrato(s) - 1.5 * std::clamp(1 - (s - 0.2) / 0.12, 0.0, 1.0); }},
  };
  for (const Case& c : cases) {
    const Tracks t = make_tracks(2.0, voiced(0.2, 1.8, c.pitch));
    EXPECT_EQ(propose(t), (std::vector<FrameRange>{{20, 180}})) << c.name;
  }
}

TEST(ProposeSyllables, AVoiceTunedBetweenTheSemitonesKeepsItsNotesWhole) {
  // Four notes sung legato a tone apart, the whole take tuned close to half a semitone off
  // A = 440 Hz, with vibrato and a slow drift: each is one syllable, split where the steps are.
  for (const double tuning : {-0.45, -0.35, 0.4}) {
    const Tracks t = make_tracks(3.0, voiced(0.2, 2.6, [&](double s) {
                                   const double key = s < 0.8 ? 0 : s < 1.4 ? 2 : s < 2.0 ? 4 : 2;
                                   const double drift = 0.15 * std::sin(2 * std::numbers::pi * s);
                                   return key + tuning + drift + 0.6 * vibrato(s);
                                 }));
    const std::vector<FrameRange> got = propose(t);
    ASSERT_EQ(got.size(), 4u) << tuning;
    constexpr int kStarts[] = {20, 80, 140, 200};
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i].start, kStarts[i], 4) << tuning << " " << i;
  }
}

TEST(ProposeSyllables, OctaveErrorsOfAFrameOrTwoDoNotSplit) {
  Tracks t = make_tracks(2.0, voiced(0.2, 1.8, [](double) { return 0.0; }));
  t.f0[70] *= 2;
  t.f0[120] /= 2;
  t.f0[121] /= 2;
  EXPECT_EQ(propose(t), (std::vector<FrameRange>{{20, 180}}));
}

TEST(ProposeSyllables, UnvoicedGapsSplitButALostFrameDoesNot) {
  // Gaps of 100 ms (a consonant) and 30 ms split; a frame the tracker lost does not.
  Tracks t = make_tracks(3.0, [](double s) -> std::optional<double> {
    if (s < 0.2 || s >= 2.8) return std::nullopt;
    if (s >= 0.9 && s < 1.0) return std::nullopt;
    if (s >= 1.6 && s < 1.63) return std::nullopt;
    if (s >= 2.2 && s < 2.21) return std::nullopt;
    return 0.0;
  });
  t.volume[220] = 60;  // the voice went on
  EXPECT_EQ(propose(t), (std::vector<FrameRange>{{20, 90}, {100, 160}, {163, 280}}));
}

TEST(ProposeSyllables, OnTracksAloneOnlyASharpReArticulationSplitsARepeatedNote) {
  // The same pitch sung again with the voice dropping 20 dB and coming back within 30 ms splits;
  // a swell dipping 10 dB over a third of a second, and a shallow wobble, do not.
  const Tracks t = make_tracks(3.0, voiced(0.2, 2.8, [](double) { return 0.0; }), [](double s) {
    const double again = s >= 0.76 && s < 0.8 ? 40 : 0;
    const double swell = std::max(0.0, 1 - std::fabs(s - 1.6) / 0.17) * 20;
    const double wobble = std::max(0.0, 1 - std::fabs(s - 2.3) / 0.05) * 4;
    return static_cast<int>(std::lround(60 - again - swell - wobble));
  });
  const std::vector<FrameRange> got = propose(t);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].start, 20);
  EXPECT_NEAR(got[1].start, 80, 2);
  EXPECT_EQ(got[1].end, 280);
}

// Evidence as the signal gives it: a steady level and spectrum, with changes where asked.
NoteEvidence steady_evidence(size_t frames) {
  NoteEvidence e;
  e.level.assign(frames, 60.0f);
  e.change.assign(frames, 0.2f);
  e.high_share.assign(frames, 0.02f);
  return e;
}

TEST(ProposeSyllables, TheSignalsEvidenceDecidesARepeatedPitch) {
  const Tracks t = make_tracks(3.0, voiced(0.2, 2.8, [](double s) { return vibrato(s); }));
  struct Case {
    const char* name;
    std::function<void(NoteEvidence&)> make;
    std::vector<int32_t> starts;
  };
  const Case cases[] = {
      {"a new vowel on the same pitch",
       [](NoteEvidence& e) {
         for (size_t f = 150; f < 153; ++f) e.change[f] = 8.0f;
       },
       {20, 150}},
      {"a swell of 12 dB without a change of the spectrum",
       [](NoteEvidence& e) {
         for (size_t f = 120; f < 180; ++f)
           e.level[f] = 60.0f - 12.0f * static_cast<float>(1 - std::fabs(f - 150.0) / 30);
       },
       {20}},
      {"a spectrum that changes all the time (an ensemble), a little more at one place",
       [](NoteEvidence& e) {
         for (size_t f = 0; f < e.change.size(); ++f) e.change[f] = f % 3 == 0 ? 3.0f : 1.5f;
         e.change[150] = 4.0f;
       },
       {20}},
  };
  for (const Case& c : cases) {
    NoteEvidence e = steady_evidence(t.f0.size());
    c.make(e);
    SegmentationTracks view = t.view();
    view.evidence = &e;
    std::vector<int32_t> starts;
    for (const FrameRange& r : propose_syllables(view, {}, kSyllableCapacity).ranges)
      starts.push_back(r.start);
    ASSERT_EQ(starts.size(), c.starts.size()) << c.name;
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.starts[i], 2) << c.name;
  }
}

TEST(ProposeSyllables, AFadingTailAtThePitchBeforeIsNoNote) {
  // The voice stops at 1.0 s; a room rings on at its pitch for half a second, falling 60 dB per
  // second, and the tracker follows it to 1.5 s.
  const Tracks t = make_tracks(2.0, voiced(0.2, 1.5, [](double) { return 0.0; }));
  NoteEvidence e = steady_evidence(t.f0.size());
  for (size_t f = 100; f < e.level.size(); ++f) e.level[f] = 60.0f - 0.6f * (f - 100);
  SegmentationTracks view = t.view();
  view.evidence = &e;
  const std::vector<FrameRange> got = propose_syllables(view, {}, kSyllableCapacity).ranges;
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].start, 20);
  // It ends where the tail lies 15 dB under the voice's level, held and let fall 8 dB per
  // second: 0.52 dB per frame after frame 100.
  EXPECT_NEAR(got[0].end, 129, 2);
}

TEST(ProposeSyllables, AGlideTheTrackerLostStartsTheNoteItLeadsTo) {
  // Legato from one note to a fifth above; the tracker finds no pitch in the 80 ms of the glide,
  // while the level stays up and no consonant hisses.
  const Tracks t = make_tracks(2.0, [](double s) -> std::optional<double> {
    if (s < 0.2 || s >= 1.8 || (s >= 0.96 && s < 1.04)) return std::nullopt;
    return s < 1.0 ? 0.0 : 7.0;
  });
  NoteEvidence e = steady_evidence(t.f0.size());
  SegmentationTracks view = t.view();
  view.evidence = &e;
  const std::vector<FrameRange> got = propose_syllables(view, {}, kSyllableCapacity).ranges;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].end, 96);
  EXPECT_EQ(got[1].start, 96);
  // With a consonant's hiss in the gap instead, the note starts where the voice comes back.
  for (size_t f = 96; f < 104; ++f) e.high_share[f] = 0.6f;
  const std::vector<FrameRange> hissed = propose_syllables(view, {}, kSyllableCapacity).ranges;
  ASSERT_EQ(hissed.size(), 2u);
  EXPECT_EQ(hissed[1].start, 104);
}

TEST(ProposeSyllables, AQuietTailThatStaysVoicedEndsWhereTheNextNoteRises) {
  // The tracker follows a reverberant tail through the rest, at the pitch of the next note; the
  // next note begins where the voice comes back, at 1.2 s, not where the tail fell silent.
  const Tracks t = make_tracks(2.0, voiced(0.2, 1.8, [](double) { return 0.0; }), [](double s) {
    if (s < 0.7) return 60;
    if (s < 0.9) return static_cast<int>(std::lround(60 - (s - 0.7) * 300));  // decays to 0
    if (s < 1.2) return 0;
    return 60;
  });
  const std::vector<FrameRange> got = propose(t);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[1].start, 120, 2);
}

TEST(ProposeSyllables, BlipsShorterThanASyllableAreNoNotes) {
  const Tracks t = make_tracks(2.0, [](double s) -> std::optional<double> {
    if (s >= 0.3 && s < 0.33) return 0.0;  // 30 ms
    if (s >= 1.0 && s < 1.5) return 0.0;
    return std::nullopt;
  });
  EXPECT_EQ(propose(t), (std::vector<FrameRange>{{100, 150}}));
}

TEST(ProposeSyllables, OnlyTimeNoSyllableCoversIsFilled) {
  // A two-note phrase of which the user marked a middle part; the proposals stop at it and
  // start after it.
  const Tracks t = make_tracks(2.0, voiced(0.2, 1.8, [](double s) { return s < 1.0 ? 0.0 : 3.0; }));
  const std::vector<FrameRange> got = propose(t, {{60, 70}});
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.front(), (FrameRange{20, 60}));
  EXPECT_EQ(got[1].start, 70);
  for (const FrameRange& r : got) EXPECT_TRUE(r.end <= 60 || r.start >= 70);
  // Everything covered: nothing proposed.
  EXPECT_TRUE(propose(t, {{0, 200}}).empty());
}

TEST(ProposeSyllables, NeverMoreThanTheTableHasRoomFor) {
  // Forty notes, 50 ms of silence between them.
  const Tracks t = make_tracks(10.0, [](double s) -> std::optional<double> {
    if (std::fmod(s, 0.25) < 0.05) return std::nullopt;
    return 0.0;
  });
  const SyllableProposal all = propose_syllables(t.view(), {}, kSyllableCapacity);
  EXPECT_EQ(all.ranges.size(), 40u);
  EXPECT_EQ(all.left_out, 0);
  const SyllableProposal some = propose_syllables(t.view(), {}, 7);
  ASSERT_EQ(some.ranges.size(), 7u);
  EXPECT_EQ(some.left_out, 33);
  EXPECT_EQ(some.ranges.back(), all.ranges[6]);  // the earliest ones
  EXPECT_TRUE(propose_syllables(t.view(), {}, 0).ranges.empty());
}

TEST(ProposeSyllables, TheLastFrameIsNeverCovered) {
  const Tracks t = make_tracks(1.0, [](double) { return 0.0; });
  EXPECT_EQ(propose(t), (std::vector<FrameRange>{{0, 99}}));
  // Tracks of different lengths count up to the shorter one.
  Tracks shorter = t;
  shorter.volume.resize(50);
  EXPECT_EQ(propose(shorter), (std::vector<FrameRange>{{0, 49}}));
}

TEST(ProposeSyllables, EmptyTracksAndAnUnusableIntervalProposeNothing) {
  EXPECT_TRUE(propose(Tracks{}).empty());
  const Tracks t = make_tracks(1.0, [](double) { return 0.0; });
  for (float interval : {0.0f, -0.01f, std::nanf("")}) {
    EXPECT_TRUE(propose_syllables({t.f0, t.volume, interval}, {}, 10).ranges.empty());
  }
}

TEST(SyllableTableHelpers, AddingFillsFreeEntriesAndKeepsTheOthers) {
  SyllableTable table;
  table.put(0, Syllable{10, 20, "a"});
  table.put(2, Syllable{30, 40, "b"});
  EXPECT_EQ(occupied_ranges(table), (std::vector<FrameRange>{{10, 20}, {30, 40}}));
  EXPECT_EQ(free_entries(table), kSyllableCapacity - 2);
  const std::vector<FrameRange> add = {{50, 60}, {60, 70}};
  EXPECT_EQ(add_syllables(table, add), 2);
  EXPECT_EQ(table[1].start_frame, 50);
  EXPECT_EQ(table[1].end_frame, 60);
  EXPECT_EQ(table[1].lyric[0], '\0');
  EXPECT_EQ(table[3].start_frame, 60);
  EXPECT_STREQ(table[2].lyric, "b");
  // A full table takes nothing.
  for (int32_t i = 0; i < kSyllableCapacity; ++i) table.set_start(i, 0);
  EXPECT_EQ(add_syllables(table, add), 0);
}

}  // namespace
}  // namespace tavlenor
