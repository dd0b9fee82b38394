#include "io/ust.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "io/kana.h"
#include "io/midi_file.h"
#include "io/performance.h"
#include "io/sequence_notes.h"

namespace tavlenor {
namespace {

constexpr int32_t kRestKey = 60;
constexpr const char* kNewline = "\r\n";

// A pitch point: x in hundredths of a millisecond from the note's start, y in cents above the
// note's key (the file writes tens of cents, to one decimal).
struct PitchPoint {
  int64_t x = 0;
  int64_t y = 0;
};

// A voiced frame of the note: where it lies and its pitch, exactly.
struct Sample {
  double x = 0;  // hundredths of a millisecond
  double cents = 0;
};

// Ticks to hundredths of a millisecond at `tempo`: a tick lasts 125 / tempo ms.
double tick_centi_ms(int64_t ticks, int32_t tempo) {
  return static_cast<double>(ticks) * 12500.0 / tempo;
}

// The voiced frames of a note's syllable. Where they were sung a frame may lie a fraction of a
// tick before the note's start tick; a note moved to a grid keeps the frames within its span.
std::vector<Sample> voiced_samples(const VoiceDocument& d, const SequenceNote& note, int32_t shift,
                                   bool on_grid) {
  const Syllable& s = d.content.syllables[static_cast<size_t>(note.syllable)];
  const FrameClock clock = frame_clock(d);
  const int32_t tempo = d.content.tempo;
  const double start = tick_centi_ms(note.start, tempo);
  const double length = tick_centi_ms(int64_t{note.end} - note.start, tempo);
  const double moved = tick_centi_ms(shift, tempo);
  const int32_t end = std::min(s.end_frame, readable_frames(d));
  std::vector<Sample> samples;
  for (int32_t f = std::max(s.start_frame, 0); f < end; ++f) {
    const float f0 = d.content.analysis.f0_track[static_cast<size_t>(f)];
    if (!(f0 > 1)) continue;
    const double at = static_cast<double>(f) * clock.step() / clock.rate() * 1e5 + moved - start;
    if (on_grid && (at < 0 || at >= length)) continue;
    samples.push_back({at, (semitones(f0) - (note.key - kNoteBinKey)) * 100});
  }
  return samples;
}

// Douglas-Peucker: keeps the samples needed for straight lines between them to pass every sample
// within the tolerance.
void keep_needed(const std::vector<Sample>& samples, size_t first, size_t last,
                 std::vector<bool>& keep) {
  if (last <= first + 1) return;
  const Sample& a = samples[first];
  const Sample& b = samples[last];
  double worst = -1;
  size_t worst_at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const double along = (samples[i].x - a.x) / (b.x - a.x);
    const double line = a.cents + along * (b.cents - a.cents);
    const double off = std::fabs(samples[i].cents - line);
    if (off > worst) {
      worst = off;
      worst_at = i;
    }
  }
  if (worst <= kPitchTolerance) return;
  keep[worst_at] = true;
  keep_needed(samples, first, worst_at, keep);
  keep_needed(samples, worst_at, last, keep);
}

std::vector<PitchPoint> curve_points(const std::vector<Sample>& samples) {
  std::vector<bool> keep(samples.size(), false);
  keep.front() = keep.back() = true;
  keep_needed(samples, 0, samples.size() - 1, keep);
  std::vector<PitchPoint> points;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (!keep[i]) continue;
    const PitchPoint p{std::llround(samples[i].x), std::llround(samples[i].cents)};
    if (!points.empty() && p.x <= points.back().x) continue;  // two frames in one 1/100 ms
    points.push_back(p);
  }
  return points;
}

// Hundredths as a decimal number without trailing zeros ("12.5", "-0.03", "40").
std::string hundredths(int64_t value) {
  const int64_t magnitude = value < 0 ? -value : value;
  std::string text = (value < 0 ? "-" : "") + std::to_string(magnitude / 100);
  const int64_t fraction = magnitude % 100;
  if (fraction != 0) {
    char digits[4];
    std::snprintf(digits, sizeof digits, ".%02lld", static_cast<long long>(fraction));
    text += digits;
    if (text.back() == '0') text.pop_back();
  }
  return text;
}

// Cents as tens of cents with one decimal ("-1.5" for -15 cents).
std::string tens_of_cents(int64_t cents) { return hundredths(cents * 10); }

struct NotePitch {
  int64_t start_height = 0;  // cents: the first point's height
  std::vector<PitchPoint> points;
};

void put_pitch(std::string& out, const NotePitch& pitch, int64_t length) {
  std::vector<PitchPoint> points = pitch.points;
  if (points.back().x < length) points.push_back({length, points.back().y});
  const PitchPoint first{std::min<int64_t>(0, points.front().x - 100), pitch.start_height};
  std::string widths;
  std::string heights;
  std::string shapes;
  int64_t x = first.x;
  for (size_t i = 0; i < points.size(); ++i) {
    const char* comma = i == 0 ? "" : ",";
    widths += comma + hundredths(points[i].x - x);
    heights += comma + tens_of_cents(points[i].y);
    shapes += comma + std::string("s");
    x = points[i].x;
  }
  out += "PBS=" + hundredths(first.x) + ";" + tens_of_cents(first.y) + kNewline;
  out += "PBW=" + widths + kNewline;
  out += "PBY=" + heights + kNewline;
  out += "PBM=" + shapes + kNewline;
}

void put_section(std::string& out, int number, int32_t length, std::string_view lyric,
                 int32_t key) {
  char head[32];
  std::snprintf(head, sizeof head, "[#%04d]", number);
  out += head;
  out += kNewline;
  out += "Length=" + std::to_string(length) + kNewline;
  out += "Lyric=" + std::string(lyric) + kNewline;
  out += "NoteNum=" + std::to_string(key) + kNewline;
  out += "PreUtterance=";
  out += kNewline;
}

// The vowel a syllable without a lyric sings: that of the lyric before it (a melisma), "あ" when
// there is none, as the VSQ sings such a syllable.
std::string held_vowel(std::string_view previous_lyric) {
  static constexpr std::pair<const char*, const char*> kVowels[] = {
      {"a", "\x82\xA0"}, {"i", "\x82\xA2"}, {"M", "\x82\xA4"},
      {"e", "\x82\xA6"}, {"o", "\x82\xA8"}, {"n", "\x82\xF1"}};
  const std::optional<KanaMatch> match = kana_lookup(std::string(previous_lyric).c_str());
  if (match) {
    const std::string_view phoneme = match->phoneme;
    const std::string_view last = phoneme.substr(phoneme.rfind(' ') + 1);
    for (const auto& [symbol, kana] : kVowels) {
      if (last == symbol) return kana;
    }
  }
  return kVowels[0].second;
}

void put_settings(std::string& out, int32_t tempo) {
  out += std::string("[#VERSION]") + kNewline + "UST Version1.2" + kNewline;
  out += std::string("[#SETTING]") + kNewline;
  out += "Tempo=" + std::to_string(tempo) + ".00" + kNewline;
  out += std::string("Tracks=1") + kNewline;
  out += std::string("Mode2=True") + kNewline;
}

}  // namespace

std::string ust_text(const VoiceDocument& document, const ExportOptions& options) {
  const SequenceNotes sequence = sequence_notes(document, options.grid);
  const int32_t tempo = document.content.tempo;
  std::string out;
  put_settings(out, tempo);
  int number = 0;
  int32_t at = 0;
  const SequenceNote* previous = nullptr;
  std::string previous_lyric;
  for (const SequenceNote& note : sequence.notes) {
    if (note.start > at) put_section(out, number++, note.start - at, "R", kRestKey);
    const char* field = document.content.syllables[static_cast<size_t>(note.syllable)].lyric;
    std::string lyric(field, strnlen(field, kLyricBytes - 1));
    if (lyric.empty()) lyric = held_vowel(previous_lyric);
    put_section(out, number++, note.end - note.start, lyric, note.key);
    const std::vector<Sample> samples =
        voiced_samples(document, note, sequence.shift, options.grid.has_value());
    if (!samples.empty()) {
      NotePitch pitch;
      const bool follows = previous != nullptr && previous->end == note.start;
      pitch.start_height = follows ? int64_t{previous->key - note.key} * 100 : 0;
      pitch.points = curve_points(samples);
      put_pitch(out, pitch, std::llround(tick_centi_ms(int64_t{note.end} - note.start, tempo)));
    }
    at = note.end;
    previous = &note;
    previous_lyric = lyric;
  }
  out += std::string("[#TRACKEND]") + kNewline;
  return out;
}

Result export_ust(const VoiceDocument& document, const char* path, const ExportOptions& options) {
  const std::string text = ust_text(document, options);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return write_export(path, std::span(bytes, text.size()), "UST");
}

}  // namespace tavlenor
