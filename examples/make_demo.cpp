// Writes the bundled example: a short synthetic sung phrase (a 16-bit mono WAVE file at 22050 Hz),
// the lyrics file that marks its syllables, one "start end lyric" line per note, and the same
// lyrics as kana text.
//
// usage: tavlenor-make-demo OUT.wav OUT-lyrics.txt OUT-kana.txt

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
  double start;       // seconds
  double length;      // seconds
  double frequency;   // Hz
  const char* lyric;  // UTF-8 hiragana
};

// "かえるのうたが", a phrase of seven notes with small gaps, a glide into the fourth note and
// vibrato on the long last one.
constexpr Note kNotes[] = {
    {0.30, 0.45, 261.63, "か"}, {0.80, 0.45, 293.66, "え"}, {1.30, 0.45, 329.63, "る"},
    {1.80, 0.45, 349.23, "の"}, {2.30, 0.45, 329.63, "う"}, {2.80, 0.45, 293.66, "た"},
    {3.30, 0.90, 261.63, "が"},
};
constexpr double kTotal = 4.6;

// A vowel-like spectral envelope: two broad formant peaks.
double formant_gain(double hz) {
  const auto peak = [hz](double centre, double width) {
    const double d = (hz - centre) / width;
    return std::exp(-d * d);
  };
  return 0.15 + peak(700, 300) + 0.6 * peak(1200, 400);
}

void put_le(std::FILE* f, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xff), f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tavlenor-make-demo OUT.wav OUT-lyrics.txt OUT-kana.txt\n");
    return 2;
  }
  const int total = static_cast<int>(kTotal * kRate);
  std::vector<double> signal(static_cast<size_t>(total), 0.0);
  for (const Note& note : kNotes) {
    const int first = static_cast<int>(note.start * kRate);
    const int count = static_cast<int>(note.length * kRate);
    double phase = 0;
    for (int i = 0; i < count && first + i < total; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Start a little flat and settle on the note; vibrato grows on long notes.
      const double scoop = 1.0 - 0.03 * std::exp(-t / 0.04);
      const double vibrato = 1.0 + 0.012 * std::min(1.0, t / 0.4) * std::sin(2 * kPi * 5.5 * t);
      const double f0 = note.frequency * scoop * vibrato;
      phase += 2 * kPi * f0 / kRate;
      double value = 0;
      for (int k = 1; k * f0 < kRate / 2.0 && k <= 30; ++k) {
        value += formant_gain(k * f0) / k * std::sin(k * phase);
      }
      const double attack = std::min(1.0, t / 0.03);
      const double release = std::min(1.0, (note.length - t) / 0.05);
      signal[static_cast<size_t>(first + i)] += value * attack * release;
    }
  }
  double peak = 1e-9;
  for (double v : signal) peak = std::max(peak, std::fabs(v));

  std::FILE* wav = std::fopen(argv[1], "wb");
  if (wav == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const uint32_t data_bytes = static_cast<uint32_t>(total) * 2;
  std::fputs("RIFF", wav);
  put_le(wav, 36 + data_bytes, 4);
  std::fputs("WAVEfmt ", wav);
  put_le(wav, 16, 4);
  put_le(wav, 1, 2);  // PCM
  put_le(wav, 1, 2);  // mono
  put_le(wav, kRate, 4);
  put_le(wav, kRate * 2, 4);
  put_le(wav, 2, 2);
  put_le(wav, 16, 2);
  std::fputs("data", wav);
  put_le(wav, data_bytes, 4);
  for (double v : signal) {
    const auto sample = static_cast<int16_t>(std::lround(v / peak * 24000));
    put_le(wav, static_cast<uint16_t>(sample), 2);
  }
  if (std::fclose(wav) != 0) {
    std::perror(argv[1]);
    return 1;
  }

  std::FILE* lyrics = std::fopen(argv[2], "wb");
  if (lyrics == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  for (const Note& note : kNotes) {
    std::fprintf(lyrics, "%.2f %.2f %s\n", note.start, note.start + note.length, note.lyric);
  }
  if (std::fclose(lyrics) != 0) {
    std::perror(argv[2]);
    return 1;
  }

  // The same lyrics as the kana text of the one-command conversion.
  std::FILE* kana = std::fopen(argv[3], "wb");
  if (kana == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  for (const Note& note : kNotes) std::fputs(note.lyric, kana);
  std::fputc('\n', kana);
  return std::fclose(kana) == 0 ? 0 : 1;
}
