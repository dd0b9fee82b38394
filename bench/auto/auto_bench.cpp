// How well the tracker follows sung material with the default F0 limits, with limits fitted to
// the voice by hand, and with the automatic analysis settings. The material is generated here:
// four voices from a bass to a soprano, legato phrases with vibrato and portamento, at 16, 22.05,
// 44.1 and 48 kHz, clean, with reverberation, with noise and breathy.
//
// Per row: gross error (voiced frames more than 20 % off, of the frames both the truth and the
// tracker call voiced), the median bias in cents of the other voiced frames, the same for the
// top fifth of the voice's range, and voicing errors (voiced frames missed plus silent frames
// called voiced, of all frames whose voicing is clear: the onsets and ends of phrases are not
// counted).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

constexpr Voice kVoices[] = {
    {"bass", 80, 300}, {"tenor", 130, 520}, {"alto", 175, 700}, {"soprano", 250, 1100}};
constexpr int32_t kRates[] = {16000, 22050, 44100, 48000};
constexpr testing::Room kRooms[] = {testing::Room::dry, testing::Room::reverb, testing::Room::noise,
                                    testing::Room::breathy};
constexpr const char* kMethods[] = {"default", "hand", "auto"};
constexpr int kMethodCount = 3;

struct Score {
  long both_voiced = 0;
  long gross = 0;
  long truth_voiced = 0;
  long truth_unvoiced = 0;
  long missed = 0;
  long false_alarms = 0;
  std::vector<float> cents;
  std::vector<float> top_cents;

  void add(const Score& o) {
    both_voiced += o.both_voiced;
    gross += o.gross;
    truth_voiced += o.truth_voiced;
    truth_unvoiced += o.truth_unvoiced;
    missed += o.missed;
    false_alarms += o.false_alarms;
    cents.insert(cents.end(), o.cents.begin(), o.cents.end());
    top_cents.insert(top_cents.end(), o.top_cents.begin(), o.top_cents.end());
  }
  double gross_percent() const { return both_voiced ? 100.0 * gross / both_voiced : 0; }
  double voicing_percent() const {
    const long clear = truth_voiced + truth_unvoiced;
    return clear ? 100.0 * (missed + false_alarms) / clear : 0;
  }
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
      if (std::fabs(f0[f] / truth.f0 - 1) > 0.2) {
        ++s.gross;
        continue;
      }
      const auto cents = static_cast<float>(1200 * std::log2(f0[f] / truth.f0));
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
  std::printf(" | %5.2f %+6.1f %+6.1f %5.2f", s.gross_percent(), median(s.cents),
              median(s.top_cents), s.voicing_percent());
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
  }
  // A tracker message goes to stderr as "caption: text".
  platform::ConsoleDialogs dialogs;
  platform::SilentProgress progress;
  const platform::Reporting reporting(progress, dialogs);
  std::printf("Automatic analysis settings on generated sung material (%.0f s per voice)\n",
              seconds);
  std::printf(
      "gross = %% of voiced frames >20%% off; bias = median cents; top = median cents in "
      "the top fifth of the range; vuv = %% voicing errors\n\n");
  std::printf("%-8s %6s %-7s", "voice", "rate", "room");
  for (const char* m : kMethods) std::printf(" | %-27s", m);
  std::printf(" | auto limits\n");
  std::printf("%-23s", "");
  for (int m = 0; m < kMethodCount; ++m)
    std::printf(" | %5s %6s %6s %5s", "gross", "bias", "top", "vuv");
  std::printf(" |\n");

  Score totals[kMethodCount];
  Score per_voice[4][kMethodCount];
  uint32_t seed = 1;
  for (size_t v = 0; v < std::size(kVoices); ++v) {
    const Voice& voice = kVoices[v];
    const testing::SungMelody melody = testing::make_melody(voice.low, voice.high, seconds, 7 + v);
    for (int32_t rate : kRates) {
      for (testing::Room room : kRooms) {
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
  std::printf("%-23s", "all");
  for (int m = 0; m < kMethodCount; ++m) print_cell(totals[m]);
  std::printf(" |\n");
  return 0;
}
