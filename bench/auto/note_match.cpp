// Note match of automatic syllables: synthetic sung melodies with known notes (legato steps,
// portamento, vibrato, repeated notes re-articulated with a dip of the voice, consonant gaps) go
// through tavlenor-cli analyze (F0 limits fitted to the voice), segment and export-smf; an
// exported note matches a sung one when it starts within 50 ms of it and has its key. Prints the
// precision, recall and F-measure per voice, rate and condition, and over all. With --auto, each
// melody is also analysed with the automatic settings (analyze --auto) and their scores are
// printed beside those of the fitted limits.
//   tavlenor_note_match [--auto] [SECONDS_PER_MELODY]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "io/export_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace {

struct SungNote {
  double onset = 0;  // seconds
  int key = 0;       // MIDI
};

// How a note is joined to the one before it.
enum class Join { phrase_start, step, glide, dip, consonant };

struct NotePlan {
  double start = 0;  // where its pitch takes over (the middle of a glide)
  double end = 0;
  int key = 0;
  Join join = Join::phrase_start;
  double glide = 0;  // seconds, for Join::glide
  bool phrase_end = false;
};

struct Voice {
  const char* name;
  int low;  // MIDI keys sung
  int high;
};

constexpr Voice kVoices[] = {
    {"bass", 40, 60}, {"tenor", 48, 67}, {"alto", 55, 74}, {"soprano", 60, 79}};
constexpr int kRates[] = {16000, 22050, 44100, 48000};
enum class Condition { clean, noise, reverb };
constexpr const char* kConditionNames[] = {"clean", "noise", "reverb"};

double hz(double key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

std::vector<NotePlan> plan_melody(const Voice& voice, double seconds, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<NotePlan> notes;
  double t = 0.4;
  int key = (voice.low + voice.high) / 2;
  while (true) {
    const int length = 4 + static_cast<int>(unit(random) * 7);  // notes in the phrase
    if (t + length * 0.7 > seconds - 0.5) break;
    for (int i = 0; i < length; ++i) {
      NotePlan n;
      n.key = key;
      if (i > 0) {
        const int step = static_cast<int>(std::lround((unit(random) - 0.5) * 10));
        n.key = std::clamp(key + step, voice.low, voice.high);
        const double r = unit(random);
        if (n.key == key)
          n.join = r < 0.5 ? Join::dip : Join::consonant;
        else if (r < 0.4)
          n.join = Join::glide;
        else if (r < 0.7)
          n.join = Join::step;
        else
          n.join = Join::consonant;
        if (n.join == Join::consonant) t += 0.04 + unit(random) * 0.04;  // the consonant's gap
        n.glide = 0.03 + unit(random) * 0.09;
      }
      n.start = t;
      t += 0.25 + unit(random) * 0.45;
      n.end = t;
      n.phrase_end = i + 1 == length;
      notes.push_back(n);
      key = n.key;
    }
    t += 0.3 + unit(random) * 0.3;
  }
  return notes;
}

// The voice: ten harmonics falling 6 dB per octave (those below the Nyquist frequency), a vibrato
// of 30 to 50 cents at 5 to 6.5 Hz growing in after each onset, the phase running on through
// legato notes.
std::vector<int16_t> render(const std::vector<NotePlan>& notes, double seconds, int rate,
                            Condition condition, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> depth, speed;
  for (size_t j = 0; j < notes.size(); ++j) {
    depth.push_back(0.3 + unit(random) * 0.2);
    speed.push_back(5.0 + unit(random) * 1.5);
  }
  std::vector<double> out(static_cast<size_t>(seconds * rate), 0.0);
  double phase = 0;
  size_t j = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    while (j < notes.size() && t >= notes[j].end) ++j;
    if (j == notes.size()) break;
    const NotePlan& n = notes[j];
    // Before this note starts: the gap of a consonant or between phrases, or the first half of
    // its glide.
    double key = n.key;
    double amplitude = 1;
    const NotePlan* next = j + 1 < notes.size() ? &notes[j + 1] : nullptr;
    if (t < n.start) continue;
    const double since = t - n.start;
    const double vib =
        depth[j] * std::min(1.0, since / 0.25) * std::sin(2 * std::numbers::pi * speed[j] * since);
    key += vib;
    if (n.join == Join::glide && since < n.glide / 2) {
      const double previous = notes[j - 1].key;
      key = previous + (n.key - previous) * (0.5 + since / n.glide) + vib;
    }
    if (next != nullptr && next->join == Join::glide && t > n.end - next->glide / 2) {
      key = n.key + (next->key - n.key) * (0.5 - (n.end - t) / next->glide);
    }
    if (n.join == Join::phrase_start || n.join == Join::consonant) {
      amplitude = std::min(amplitude, since / 0.03);
    }
    if (n.phrase_end || (next != nullptr && next->join == Join::consonant)) {
      amplitude = std::min(amplitude, (n.end - t) / 0.03);
    }
    // A re-articulated note: the voice dips by about 14 dB over 80 ms around the change.
    const double to_dip = std::min(n.join == Join::dip ? since : 1.0,
                                   next != nullptr && next->join == Join::dip ? n.end - t : 1.0);
    if (to_dip < 0.04) amplitude *= 0.2 + 0.8 * to_dip / 0.04;
    phase += 2 * std::numbers::pi * hz(key) / rate;
    double v = 0;
    for (int k = 1; k <= 10 && hz(key) * k < rate / 2.0; ++k) v += std::sin(k * phase) / k;
    out[i] = 0.35 * amplitude * v;
  }
  if (condition == Condition::reverb) {
    // Three feedback combs of a small room, mixed in under the dry voice.
    std::vector<double> wet(out.size(), 0.0);
    for (double delay_ms : {29.7, 37.1, 41.1}) {
      const auto delay = static_cast<size_t>(delay_ms * rate / 1000);
      std::vector<double> comb(out.size(), 0.0);
      for (size_t i = 0; i < out.size(); ++i) {
        comb[i] = out[i] + (i >= delay ? 0.75 * comb[i - delay] : 0.0);
        wet[i] += comb[i] / 3;
      }
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] = 0.7 * out[i] + 0.3 * wet[i];
  }
  std::normal_distribution<double> noise(0, 0.01);  // about 30 dB below the voice
  std::vector<int16_t> samples(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const double v = out[i] + (condition == Condition::noise ? noise(random) : 0.0);
    samples[i] = static_cast<int16_t>(std::clamp(std::lround(v * 32767), -32768L, 32767L));
  }
  return samples;
}

std::vector<SungNote> sung_notes(const std::vector<NotePlan>& notes) {
  std::vector<SungNote> sung;
  for (const NotePlan& n : notes) sung.push_back({n.start, n.key});
  return sung;
}

bool run(const std::string& command) {
  const std::string line = std::string(TAVLENOR_CLI) + " " + command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

struct Score {
  int sung = 0;
  int exported = 0;
  int matched = 0;
  double onset_error = 0;  // seconds, summed over the matched notes

  void add(const Score& o) {
    sung += o.sung;
    exported += o.exported;
    matched += o.matched;
    onset_error += o.onset_error;
  }
  double precision() const { return exported > 0 ? static_cast<double>(matched) / exported : 0; }
  double recall() const { return sung > 0 ? static_cast<double>(matched) / sung : 0; }
  double f_measure() const {
    const double p = precision(), r = recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0;
  }
};

Score compare(const std::vector<SungNote>& sung,
              const std::vector<tavlenor::testing::SequenceNote>& got) {
  Score s;
  s.sung = static_cast<int>(sung.size());
  s.exported = static_cast<int>(got.size());
  std::vector<bool> used(got.size(), false);
  for (const SungNote& n : sung) {
    for (size_t k = 0; k < got.size(); ++k) {
      const double onset = static_cast<double>(got[k].tick) / 1200;  // 1200 ticks per second
      if (!used[k] && got[k].key == n.key && std::fabs(onset - n.onset) <= 0.05) {
        used[k] = true;
        ++s.matched;
        s.onset_error += std::fabs(onset - n.onset);
        break;
      }
    }
  }
  return s;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The notes exported from `wave` analysed with `analyze_options`, segmented and written as SMF;
// nothing when a step failed.
std::optional<std::vector<tavlenor::testing::SequenceNote>> exported_notes(
    const tavlenor::testing::TempDir& dir, const std::string& wave,
    const std::string& analyze_options) {
  const bool ok =
      run("analyze " + quoted(wave) + analyze_options + " -o " + quoted(dir.file("p.tvl"))) &&
      run("segment " + quoted(dir.file("p.tvl")) + " -o " + quoted(dir.file("s.tvl"))) &&
      run("export-smf " + quoted(dir.file("s.tvl")) + " " + quoted(dir.file("s.mid")));
  if (!ok) return std::nullopt;
  return tavlenor::testing::smf_notes(tavlenor::testing::smf_events(dir.read("s.mid")));
}

void print_score(const Score& s) {
  std::printf(" %8d %7d %8.1f%% %6.1f%% %6.1f%% %11.1f", s.exported, s.matched, 100 * s.precision(),
              100 * s.recall(), 100 * s.f_measure(),
              s.matched > 0 ? 1000 * s.onset_error / s.matched : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  int first_argument = 1;
  const bool automatic = argc > 1 && std::string(argv[1]) == "--auto";
  if (automatic) ++first_argument;
  const double seconds = argc > first_argument ? std::atof(argv[first_argument]) : 40.0;
  if (!(seconds >= 5) || argc > first_argument + 1) {
    std::fprintf(stderr, "usage: tavlenor_note_match [--auto] [SECONDS_PER_MELODY >= 5]\n");
    return 2;
  }
  tavlenor::testing::TempDir dir;
  std::printf("%-8s %6s %-7s %5s %8s %7s %9s %7s %7s %11s", "voice", "rate", "cond", "sung",
              "exported", "matched", "precision", "recall", "F", "onset_ms");
  if (automatic) {
    std::printf(" %8s %7s %9s %7s %7s %11s", "exported", "matched", "precision", "recall", "F",
                "onset_ms");
    std::printf("\n%-8s %6s %-7s %5s %-52s %s", "", "", "", "", "  fitted limits", "  automatic");
  }
  std::printf("\n");
  Score total;
  Score total_automatic;
  unsigned seed = 1;
  for (const Voice& voice : kVoices) {
    for (int rate : kRates) {
      for (Condition condition : {Condition::clean, Condition::noise, Condition::reverb}) {
        std::mt19937 random(seed++);
        const std::vector<NotePlan> plan = plan_melody(voice, seconds, random);
        const std::string wave = dir.write(
            "melody.wav",
            tavlenor::testing::wave_bytes(
                tavlenor::testing::WaveSpec{}.with_sample_rate(static_cast<uint32_t>(rate)),
                tavlenor::testing::pcm16(render(plan, seconds, rate, condition, random))));
        char limits[96];
        std::snprintf(limits, sizeof limits, " --min-f0 %.1f --max-f0 %.1f", hz(voice.low) * 0.75,
                      std::min(hz(voice.high) * 1.4, 1000.0));
        const auto fitted = exported_notes(dir, wave, limits);
        const auto chosen = automatic ? exported_notes(dir, wave, " --auto") : fitted;
        if (!fitted || !chosen) {
          std::fprintf(stderr, "tavlenor-cli failed on %s at %d Hz\n", voice.name, rate);
          return 1;
        }
        const Score s = compare(sung_notes(plan), *fitted);
        total.add(s);
        std::printf("%-8s %6d %-7s %5d", voice.name, rate,
                    kConditionNames[static_cast<int>(condition)], s.sung);
        print_score(s);
        if (automatic) {
          const Score a = compare(sung_notes(plan), *chosen);
          total_automatic.add(a);
          print_score(a);
        }
        std::printf("\n");
        std::fflush(stdout);
      }
    }
  }
  std::printf("%-8s %6s %-7s %5d", "all", "", "", total.sung);
  print_score(total);
  if (automatic) print_score(total_automatic);
  std::printf("\n");
  return 0;
}
