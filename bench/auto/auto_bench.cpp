// How well the tracker follows sung material with the default F0 limits, with limits fitted to
// the voice by hand, and with the automatic analysis settings. The material is generated here:
// five voices from a bass to a soprano reaching E6, legato phrases with vibrato and portamento,
// at 16, 22.05, 44.1, 48 and 96 kHz, clean, with reverberation, with white noise 20 and 10 dB
// below the voice, pink noise 20 and 10 dB below it, and breathy; then steady sung vowels from
// 60 Hz to 1.5 kHz at every rate (automatic settings only).
//
// Per row, mir_eval's melody figures over the frames whose voicing is clear (the onsets and ends
// of phrases are not counted): OA overall accuracy (voiced frames within 50 cents plus silent
// frames called silent, of all), RPA raw pitch accuracy (voiced frames within 50 cents, of the
// voiced), VFA voicing false alarms (silent frames called voiced, of the silent); beside them GE
// gross error (more than 20 % off, of the frames both call voiced) and OCT octave errors (within
// 50 cents of half or twice the truth, of the same). Material from other tools:
// bench/auto/make_material.py and bench/auto/score_material.py.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "auto/analysis_settings.h"
#include "auto/sung_voice.h"
#include "pitch/tracker.h"
#include "platform/console_dialogs.h"

namespace {

using namespace tavlenor;

struct Voice {
  const char* name;
  double low;
  double high;
};

constexpr Voice kVoices[] = {{"bass", 80, 300},
                             {"tenor", 130, 520},
                             {"alto", 175, 700},
                             {"soprano", 250, 1100},
                             {"high", 300, 1320}};
constexpr int32_t kRates[] = {16000, 22050, 44100, 48000, 96000};
constexpr testing::Room kRooms[] = {
    testing::Room::dry,  testing::Room::reverb, testing::Room::noise,  testing::Room::noise10,
    testing::Room::pink, testing::Room::pink10, testing::Room::breathy};
constexpr const char* kMethods[] = {"default", "hand", "auto"};
constexpr int kMethodCount = 3;

struct Score {
  long both_voiced = 0;
  long gross = 0;
  long octave = 0;
  long hits = 0;  // voiced frames within 50 cents
  long truth_voiced = 0;
  long truth_unvoiced = 0;
  long missed = 0;
  long false_alarms = 0;
  std::vector<float> cents;
  std::vector<float> top_cents;

  void add(const Score& o) {
    both_voiced += o.both_voiced;
    gross += o.gross;
    octave += o.octave;
    hits += o.hits;
    truth_voiced += o.truth_voiced;
    truth_unvoiced += o.truth_unvoiced;
    missed += o.missed;
    false_alarms += o.false_alarms;
    cents.insert(cents.end(), o.cents.begin(), o.cents.end());
    top_cents.insert(top_cents.end(), o.top_cents.begin(), o.top_cents.end());
  }
  double gross_percent() const { return both_voiced ? 100.0 * gross / both_voiced : 0; }
  double overall_accuracy() const {
    const long clear = truth_voiced + truth_unvoiced;
    return clear ? 100.0 * (hits + truth_unvoiced - false_alarms) / clear : 0;
  }
  double raw_pitch_accuracy() const { return truth_voiced ? 100.0 * hits / truth_voiced : 0; }
  double false_alarm_percent() const {
    return truth_unvoiced ? 100.0 * false_alarms / truth_unvoiced : 0;
  }
  double octave_percent() const { return both_voiced ? 100.0 * octave / both_voiced : 0; }
};

double median(std::vector<float> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Scores an F0 track on the frame grid of a tracker at `rate` with `params`.
Score score(const testing::SungMelody& melody, const Voice& voice, const std::vector<float>& f0,
            const pitch::PitchParams& params, int32_t rate) {
  const pitch::AnalysisConstants k = pitch::derive_constants(params, rate);
  const double top_band = voice.low * std::pow(voice.high / voice.low, 0.8);
  Score s;
  for (size_t f = 0; f < f0.size(); ++f) {
    const testing::FrameTruth truth =
        testing::frame_truth(melody, static_cast<int64_t>(f), k.step, k.corr_len, rate);
    const bool tracked = f0[f] > 0;
    if (truth.voiced) {
      ++s.truth_voiced;
      if (!tracked) {
        ++s.missed;
        continue;
      }
      ++s.both_voiced;
      const auto cents = static_cast<float>(1200 * std::log2(f0[f] / truth.f0));
      if (std::fabs(cents) <= 50) ++s.hits;
      if (std::fabs(std::fabs(cents) - 1200) <= 50) ++s.octave;
      if (std::fabs(f0[f] / truth.f0 - 1) > 0.2) {
        ++s.gross;
        continue;
      }
      s.cents.push_back(cents);
      if (truth.f0 >= top_band) s.top_cents.push_back(cents);
    } else if (truth.silent) {
      ++s.truth_unvoiced;
      if (tracked) ++s.false_alarms;
    }
  }
  return s;
}

std::vector<float> run_plain(const pitch::SignalBuffer& signal, const pitch::PitchParams& params,
                             platform::Reporting reporting) {
  pitch::PitchTracker tracker;
  tracker.params = params;
  if (!tracker.run(reporting, signal)) return {};
  tracker.output.f0.resize(static_cast<size_t>(tracker.output.frame_count));
  return tracker.output.f0;
}

// Limits a user who knows the voice and the tracker's floor effect would type.
pitch::PitchParams hand_limits(const Voice& voice, int32_t rate) {
  pitch::PitchParams p;
  p.f0_floor = std::round(static_cast<float>(voice.low / 1.3));
  p.f0_ceiling = std::min({std::round(static_cast<float>(voice.high * 1.2)), 1250.0f,
                           std::floor(static_cast<float>(rate) * 0.45f)});
  return p;
}

void print_cell(const Score& s) {
  std::printf(" | %6.2f %6.2f %5.2f %5.2f %5.2f %+5.0f", s.overall_accuracy(),
              s.raw_pitch_accuracy(), s.false_alarm_percent(), s.gross_percent(),
              s.octave_percent(), median(s.top_cents));
}

// How a track follows a steady vowel of `hz` (1.5 s): its frames inside the note (0.15-1.3 s),
// and of those the ones within 50 cents and the octave errors.
struct SteadyScore {
  long inside = 0;
  long hits = 0;
  long octaves = 0;
};

SteadyScore steady_score(const std::vector<float>& f0, int32_t frames, int32_t step, int32_t rate,
                         double hz) {
  SteadyScore s;
  for (int32_t f = 0; f < std::min(frames, static_cast<int32_t>(f0.size())); ++f) {
    const double t = static_cast<double>(f) * step / rate;
    if (t < 0.15 || t > 1.3) continue;
    ++s.inside;
    const float v = f0[static_cast<size_t>(f)];
    if (!(v > 0)) continue;
    const double cents = 1200 * std::log2(v / hz);
    s.hits += std::fabs(cents) <= 50;
    s.octaves += std::fabs(std::fabs(cents) - 1200) <= 50;
  }
  return s;
}

// Steady vowels across the singing range at every rate, with the automatic settings: per note and
// rate the frames within 50 cents and the octave errors, of the frames inside the note.
void steady_notes(platform::Reporting reporting) {
  constexpr double kNotes[] = {60,  82.4, 110,    165,    220,    330, 440,
                               660, 830,  1046.5, 1174.7, 1318.5, 1500};
  std::printf(
      "\nsteady vowels, automatic settings: %% of frames within 50 cents / %% octave "
      "errors\n%-8s",
      "Hz");
  for (int32_t rate : kRates) std::printf(" | %11d", rate);
  std::printf("\n");
  for (double hz : kNotes) {
    std::printf("%-8.1f", hz);
    for (int32_t rate : kRates) {
      const automatic::AutoAnalysis a = automatic::analyse_automatically(
          testing::steady_vowel(hz, rate, 1.5), pitch::PitchParams{}, reporting);
      const pitch::AnalysisConstants k = pitch::derive_constants(pitch::PitchParams{}, rate);
      const SteadyScore sc = steady_score(a.f0, a.frame_count, k.step, rate, hz);
      std::printf(" | %5.1f %5.1f", sc.inside ? 100.0 * sc.hits / sc.inside : 0.0,
                  sc.inside ? 100.0 * sc.octaves / sc.inside : 0.0);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

// The blind zone above the floor with explicit limits: for each rate and floor (the ceiling 800 Hz
// or three times the floor), the lowest steady vowel of which 90 % of the frames come out within
// 50 cents, scanning up from the floor in steps of 1 %; beside it what effective_floor predicts.
void blind_zone(platform::Reporting reporting) {
  constexpr float kFloors[] = {50, 60, 80, 100, 150, 200, 300, 500};
  std::printf(
      "blind zone with explicit limits: lowest F0 found (Hz) / predicted, ceiling "
      "max(800, 3 x floor)\n%-6s",
      "floor");
  for (int32_t rate : kRates) std::printf(" | %13d", rate);
  std::printf("\n");
  for (float floor : kFloors) {
    std::printf("%-6.0f", static_cast<double>(floor));
    for (int32_t rate : kRates) {
      pitch::PitchParams p;
      p.f0_floor = floor;
      p.f0_ceiling = std::min(std::max(800.0f, 3 * floor), std::floor(0.45f * rate));
      const pitch::AnalysisConstants k = pitch::derive_constants(p, rate);
      double found = 0;
      for (double hz = floor; hz < p.f0_ceiling && found == 0; hz *= 1.01) {
        pitch::PitchTracker tracker;
        tracker.params = p;
        if (!tracker.run(reporting, testing::steady_vowel(hz, rate, 1.5))) continue;
        const SteadyScore sc =
            steady_score(tracker.output.f0, tracker.output.frame_count, k.step, rate, hz);
        if (sc.inside > 0 && sc.hits * 10 >= sc.inside * 9) found = hz;
      }
      std::printf(" | %6.0f / %4.0f", found,
                  static_cast<double>(automatic::effective_floor(p, rate)));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  bool zone = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    if (std::strcmp(argv[i], "--blind-zone") == 0) zone = true;
  }
  // A tracker message goes to stderr as "caption: text".
  platform::ConsoleDialogs dialogs;
  platform::SilentProgress progress;
  const platform::Reporting reporting(progress, dialogs);
  if (zone) {
    blind_zone(reporting);
    return 0;
  }
  std::printf("Automatic analysis settings on generated sung material (%.0f s per voice)\n",
              seconds);
  std::printf(
      "OA overall accuracy, RPA raw pitch accuracy, VFA voicing false alarms, GE gross error, "
      "OCT octave errors (%%); top = median cents in the top fifth of the range\n\n");
  std::printf("%-8s %6s %-7s", "voice", "rate", "room");
  for (const char* m : kMethods) std::printf(" | %-38s", m);
  std::printf(" | auto limits\n");
  std::printf("%-23s", "");
  for (int m = 0; m < kMethodCount; ++m)
    std::printf(" | %6s %6s %5s %5s %5s %5s", "OA", "RPA", "VFA", "GE", "OCT", "top");
  std::printf(" |\n");

  Score totals[kMethodCount];
  Score per_voice[std::size(kVoices)][kMethodCount];
  Score per_room[std::size(kRooms)][kMethodCount];
  uint32_t seed = 1;
  for (size_t v = 0; v < std::size(kVoices); ++v) {
    const Voice& voice = kVoices[v];
    const testing::SungMelody melody = testing::make_melody(voice.low, voice.high, seconds, 7 + v);
    for (int32_t rate : kRates) {
      for (const testing::Room& room : kRooms) {
        const pitch::SignalBuffer signal =
            testing::signal_of(testing::render_melody(melody, rate, room, seed++), rate);
        Score row[kMethodCount];
        const pitch::PitchParams defaults;
        row[0] = score(melody, voice, run_plain(signal, defaults, reporting), defaults, rate);
        const pitch::PitchParams hand = hand_limits(voice, rate);
        row[1] = score(melody, voice, run_plain(signal, hand, reporting), hand, rate);
        const automatic::AutoAnalysis a =
            automatic::analyse_automatically(signal, defaults, reporting);
        pitch::PitchParams chosen = defaults;
        chosen.f0_floor = a.f0_floor;
        chosen.f0_ceiling = a.f0_ceiling;
        row[2] = score(melody, voice, a.f0, chosen, rate);
        std::printf("%-8s %6d %-7s", voice.name, rate, testing::room_name(room));
        for (int m = 0; m < kMethodCount; ++m) {
          print_cell(row[m]);
          totals[m].add(row[m]);
          per_voice[v][m].add(row[m]);
          per_room[static_cast<size_t>(&room - kRooms)][m].add(row[m]);
        }
        std::printf(" | %.0f-%.0f%s\n", static_cast<double>(a.f0_floor),
                    static_cast<double>(a.f0_ceiling), a.resampled ? " @16k" : "");
        std::fflush(stdout);
      }
    }
  }
  std::printf("\nby voice\n");
  for (size_t v = 0; v < std::size(kVoices); ++v) {
    std::printf("%-23s", kVoices[v].name);
    for (int m = 0; m < kMethodCount; ++m) print_cell(per_voice[v][m]);
    std::printf(" |\n");
  }
  std::printf("\nby room\n");
  for (size_t r = 0; r < std::size(kRooms); ++r) {
    std::printf("%-23s", testing::room_name(kRooms[r]));
    for (int m = 0; m < kMethodCount; ++m) print_cell(per_room[r][m]);
    std::printf(" |\n");
  }
  std::printf("%-23s", "all");
  for (int m = 0; m < kMethodCount; ++m) print_cell(totals[m]);
  std::printf(" |\n");
  steady_notes(reporting);
  return 0;
}
