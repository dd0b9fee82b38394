#include "io/musicxml.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

#include "io/midi_file.h"
#include "io/output_file.h"
#include "io/performance.h"
#include "io/sequence_notes.h"
#include "io/zip_archive.h"
#include "platform/cp932.h"

namespace tavlenor {
namespace {

constexpr int32_t kWholeNote = 4 * kTicksPerQuarter;
constexpr int32_t kShortestValue = kWholeNote / 32;
constexpr int32_t kMostBeats = 32;

bool is_triplet(Grid grid) {
  return grid == Grid::eighth_triplet || grid == Grid::sixteenth_triplet;
}

int32_t bar_ticks(const TimeSignature& t) { return t.beats * (kWholeNote / t.beat_type); }

// ---------------------------------------------------------------------------------------------
// The timeline: the notes and the rests between them, cut into the written notes of each bar.

// A stretch of the timeline: a note, or a rest (note -1).
struct Span {
  int32_t start = 0;
  int32_t end = 0;
  int note = -1;  // index into the sequence's notes
};

std::vector<Span> timeline(const std::vector<SequenceNote>& notes, int32_t bar) {
  std::vector<Span> spans;
  int32_t at = 0;
  for (size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].start > at) spans.push_back({at, notes[i].start, -1});
    spans.push_back({notes[i].start, notes[i].end, static_cast<int>(i)});
    at = notes[i].end;
  }
  // The last bar is filled with a rest; an empty score is one bar of rest.
  const int32_t bars = std::max<int32_t>(1, (at + bar - 1) / bar);
  if (bars * bar > at) spans.push_back({at, bars * bar, -1});
  return spans;
}

// One <note> of the file: a written value (with dots, or as a triplet) of a note or a rest.
struct Written {
  int32_t duration = 0;  // ticks
  int32_t value = 0;     // the written value without dots or triplet: kWholeNote .. 32nd
  int dots = 0;
  bool triplet = false;
  bool tuplet_start = false;
  bool tuplet_stop = false;
  bool whole_bar_rest = false;
  int note = -1;
  bool starts_note = false;  // the first written value of its note (the lyric goes here)
  bool ends_note = false;
};

struct Measure {
  std::vector<Written> written;
};

// Plain values for `length` ticks at `position` in the bar, each the longest that keeps the bar's
// metre visible: a value starts on a multiple of itself; a dotted one only where it does not hide
// the stronger point after its first part (on a multiple of twice its undotted value), or on a
// beat of a compound metre (`compound_beat`, a dotted quarter in 6/8; 0 in simple metres) when it
// lasts whole beats. Longer stretches are tied.
void put_plain(std::vector<Written>& out, int32_t position, int32_t length, int note,
               int32_t compound_beat) {
  while (length > 0) {
    int32_t best = 0;
    Written w;
    for (int32_t value = kWholeNote; value >= kShortestValue; value /= 2) {
      const int32_t dotted = value + value / 2;
      const bool on_beats =
          compound_beat > 0 && dotted % compound_beat == 0 && position % compound_beat == 0;
      if (value > kShortestValue && dotted <= length && dotted > best &&
          (position % (2 * value) == 0 || on_beats)) {
        best = dotted;
        w.value = value;
        w.dots = 1;
      }
      if (value <= length && value > best && position % value == 0) {
        best = value;
        w.value = value;
        w.dots = 0;
      }
    }
    w.duration = best;
    w.note = note;
    out.push_back(w);
    position += best;
    length -= best;
  }
}

// The values of a stretch on a triplet grid: three grid steps make a group (a quarter note for
// eighth triplets, an eighth for sixteenth triplets). Whole groups are written plainly, the steps
// of a group that is not whole as triplets of one or two steps.
void put_on_triplets(std::vector<Written>& out, int32_t position, int32_t length, int note,
                     int32_t step, int32_t compound_beat) {
  const int32_t group = 3 * step;
  while (length > 0) {
    const int32_t into = position % group;
    int32_t part = 0;
    if (into != 0 || length < group) {
      part = std::min(length, group - into);
      Written w;
      w.duration = part;
      w.value = part * 3 / 2;  // the plain value three of which fill two of the group's steps
      w.triplet = true;
      w.note = note;
      out.push_back(w);
    } else {
      part = length / group * group;
      put_plain(out, position, part, note, compound_beat);
    }
    position += part;
    length -= part;
  }
}

// Tuplet brackets over each group of triplets: the first written value in a group opens it, the
// last one closes it.
void mark_tuplets(std::vector<Written>& written, int32_t group) {
  int32_t position = 0;
  for (size_t i = 0; i < written.size(); ++i) {
    Written& w = written[i];
    if (w.triplet) {
      w.tuplet_start = position % group == 0;
      w.tuplet_stop = (position + w.duration) % group == 0;
    }
    position += w.duration;
  }
}

// The beat of a compound metre (6/8, 9/8, 12/8, 6/16 ...): three of the written beats.
int32_t compound_beat(const TimeSignature& t) {
  return t.beat_type >= 8 && t.beats % 3 == 0 && t.beats > 3 ? 3 * (kWholeNote / t.beat_type) : 0;
}

std::vector<Measure> measures(const std::vector<Span>& spans, const TimeSignature& time,
                              Grid grid) {
  const int32_t bar = bar_ticks(time);
  const int32_t beat = compound_beat(time);
  const int32_t total = spans.empty() ? bar : spans.back().end;
  std::vector<Measure> result(static_cast<size_t>(total / bar));
  for (const Span& span : spans) {
    for (int32_t at = span.start; at < span.end;) {
      const int32_t bar_start = at / bar * bar;
      const int32_t piece_end = std::min(span.end, bar_start + bar);
      std::vector<Written>& out = result[static_cast<size_t>(at / bar)].written;
      const size_t first = out.size();
      if (span.note < 0 && at == bar_start && piece_end == bar_start + bar) {
        Written rest;
        rest.duration = bar;
        rest.whole_bar_rest = true;
        out.push_back(rest);
      } else if (is_triplet(grid)) {
        put_on_triplets(out, at - bar_start, piece_end - at, span.note, static_cast<int32_t>(grid),
                        beat);
      } else {
        put_plain(out, at - bar_start, piece_end - at, span.note, beat);
      }
      if (span.note >= 0) {
        out[first].starts_note = at == span.start;
        out.back().ends_note = piece_end == span.end;
      }
      at = piece_end;
    }
  }
  if (is_triplet(grid)) {
    for (Measure& m : result) mark_tuplets(m.written, 3 * static_cast<int32_t>(grid));
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Lyrics.

enum class Melisma { none, start, holds, ends };

struct NoteText {
  std::string lyric;  // UTF-8, empty for a note without one
  Melisma melisma = Melisma::none;
};

// A note without a lyric right after a sung note (with no rest between) holds that note's mora:
// the sung note starts a melisma, the held ones continue it, the last one ends it.
std::vector<NoteText> note_texts(const VoiceDocument& d, const std::vector<SequenceNote>& notes) {
  std::vector<NoteText> texts(notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    const char* lyric = d.content.syllables[static_cast<size_t>(notes[i].syllable)].lyric;
    texts[i].lyric = platform::cp932_to_utf8_lossy(std::string_view(lyric, strnlen(lyric, 9)));
  }
  for (size_t i = 1; i < notes.size(); ++i) {
    const bool sung_before = !texts[i - 1].lyric.empty() || texts[i - 1].melisma != Melisma::none;
    if (!texts[i].lyric.empty() || !sung_before || notes[i - 1].end != notes[i].start) continue;
    texts[i].melisma = Melisma::ends;
    Melisma& before = texts[i - 1].melisma;
    before = before == Melisma::none ? Melisma::start : Melisma::holds;
  }
  return texts;
}

// ---------------------------------------------------------------------------------------------
// The text.

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

const char* value_name(int32_t value) {
  switch (value) {
    case kWholeNote:
      return "whole";
    case kWholeNote / 2:
      return "half";
    case kWholeNote / 4:
      return "quarter";
    case kWholeNote / 8:
      return "eighth";
    case kWholeNote / 16:
      return "16th";
    default:
      return "32nd";
  }
}

// The spelling of each key in C major: sharps, except E flat and B flat.
struct Spelling {
  char step;
  int alter;
};
constexpr std::array<Spelling, 12> kSpellings = {{{'C', 0},
                                                  {'C', 1},
                                                  {'D', 0},
                                                  {'E', -1},
                                                  {'E', 0},
                                                  {'F', 0},
                                                  {'F', 1},
                                                  {'G', 0},
                                                  {'G', 1},
                                                  {'A', 0},
                                                  {'B', -1},
                                                  {'B', 0}}};

class ScoreText {
 public:
  void line(int indent, std::string_view text) {
    out_.append(static_cast<size_t>(2 * indent), ' ');
    out_ += text;
    out_ += '\n';
  }
  void element(int indent, std::string_view name, std::string_view value) {
    line(indent,
         "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">");
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

struct ScoreParts {
  const std::vector<SequenceNote>& notes;
  const std::vector<NoteText>& texts;
};

void put_pitch(ScoreText& t, int32_t key) {
  const Spelling& s = kSpellings[static_cast<size_t>(key % 12)];
  t.line(4, "<pitch>");
  t.element(5, "step", std::string(1, s.step));
  if (s.alter != 0) t.element(5, "alter", std::to_string(s.alter));
  t.element(5, "octave", std::to_string(key / 12 - 1));
  t.line(4, "</pitch>");
}

void put_notations(ScoreText& t, const Written& w, const NoteText* text) {
  std::vector<std::string> items;
  if (w.note >= 0 && !w.starts_note) items.push_back("<tied type=\"stop\"/>");
  if (w.note >= 0 && !w.ends_note) items.push_back("<tied type=\"start\"/>");
  if (text != nullptr && w.starts_note && text->melisma == Melisma::ends) {
    items.push_back("<slur type=\"stop\" number=\"1\"/>");
  }
  if (text != nullptr && w.starts_note && text->melisma == Melisma::start) {
    items.push_back("<slur type=\"start\" number=\"1\"/>");
  }
  if (w.tuplet_start) items.push_back("<tuplet type=\"start\" bracket=\"yes\"/>");
  if (w.tuplet_stop) items.push_back("<tuplet type=\"stop\"/>");
  if (items.empty()) return;
  t.line(4, "<notations>");
  for (const std::string& item : items) t.line(5, item);
  t.line(4, "</notations>");
}

void put_lyric(ScoreText& t, const NoteText& text) {
  if (text.lyric.empty() && text.melisma == Melisma::none) return;
  t.line(4, "<lyric number=\"1\">");
  if (!text.lyric.empty()) {
    t.element(5, "syllabic", "single");
    t.element(5, "text", escaped(text.lyric));
  }
  switch (text.melisma) {
    case Melisma::none:
      break;
    case Melisma::start:
      t.line(5, "<extend type=\"start\"/>");
      break;
    case Melisma::holds:
      t.line(5, "<extend type=\"continue\"/>");
      break;
    case Melisma::ends:
      t.line(5, "<extend type=\"stop\"/>");
      break;
  }
  t.line(4, "</lyric>");
}

void put_written(ScoreText& t, const Written& w, const ScoreParts& parts) {
  const SequenceNote* note = w.note >= 0 ? &parts.notes[static_cast<size_t>(w.note)] : nullptr;
  const NoteText* text = w.note >= 0 ? &parts.texts[static_cast<size_t>(w.note)] : nullptr;
  t.line(3, "<note>");
  if (note != nullptr) {
    put_pitch(t, note->key);
  } else {
    t.line(4, w.whole_bar_rest ? "<rest measure=\"yes\"/>" : "<rest/>");
  }
  t.element(4, "duration", std::to_string(w.duration));
  if (note != nullptr && !w.starts_note) t.line(4, "<tie type=\"stop\"/>");
  if (note != nullptr && !w.ends_note) t.line(4, "<tie type=\"start\"/>");
  t.element(4, "voice", "1");
  if (!w.whole_bar_rest) {
    t.element(4, "type", value_name(w.value));
    for (int i = 0; i < w.dots; ++i) t.line(4, "<dot/>");
  }
  if (w.triplet) {
    t.line(4, "<time-modification>");
    t.element(5, "actual-notes", "3");
    t.element(5, "normal-notes", "2");
    t.line(4, "</time-modification>");
  }
  put_notations(t, w, text);
  if (text != nullptr && w.starts_note) put_lyric(t, *text);
  t.line(3, "</note>");
}

// Treble clef, or bass clef for a voice whose middle note lies below A3.
bool low_voice(const std::vector<SequenceNote>& notes) {
  if (notes.empty()) return false;
  std::vector<int32_t> keys;
  for (const SequenceNote& n : notes) keys.push_back(n.key);
  std::nth_element(keys.begin(), keys.begin() + static_cast<ptrdiff_t>(keys.size() / 2),
                   keys.end());
  return keys[keys.size() / 2] < 57;
}

void put_attributes(ScoreText& t, const TimeSignature& time, bool bass_clef) {
  t.line(3, "<attributes>");
  t.element(4, "divisions", std::to_string(kTicksPerQuarter));
  t.line(4, "<key>");
  t.element(5, "fifths", "0");
  t.line(4, "</key>");
  t.line(4, "<time>");
  t.element(5, "beats", std::to_string(time.beats));
  t.element(5, "beat-type", std::to_string(time.beat_type));
  t.line(4, "</time>");
  t.line(4, "<clef>");
  t.element(5, "sign", bass_clef ? "F" : "G");
  t.element(5, "line", bass_clef ? "4" : "2");
  t.line(4, "</clef>");
  t.line(3, "</attributes>");
}

void put_tempo(ScoreText& t, int32_t tempo) {
  const std::string bpm = std::to_string(tempo);
  t.line(3, "<direction placement=\"above\">");
  t.line(4, "<direction-type>");
  t.line(5, "<metronome>");
  t.element(6, "beat-unit", "quarter");
  t.element(6, "per-minute", bpm);
  t.line(5, "</metronome>");
  t.line(4, "</direction-type>");
  t.line(4, "<sound tempo=\"" + bpm + "\"/>");
  t.line(3, "</direction>");
}

void put_head(ScoreText& t) {
  t.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  t.line(0,
         "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
         "\"http://www.musicxml.org/dtds/partwise.dtd\">");
  t.line(0, "<score-partwise version=\"4.0\">");
  t.line(1, "<identification>");
  t.line(2, "<encoding>");
  t.element(3, "software", "Tavlenor");
  t.line(2, "</encoding>");
  t.line(1, "</identification>");
  t.line(1, "<part-list>");
  t.line(2, "<score-part id=\"P1\">");
  t.element(3, "part-name", "Voice");
  t.line(3, "<score-instrument id=\"P1-I1\">");
  t.element(4, "instrument-name", "Voice");
  t.line(3, "</score-instrument>");
  t.line(3, "<midi-instrument id=\"P1-I1\">");
  t.element(4, "midi-channel", "1");
  t.element(4, "midi-program", "54");  // Voice Oohs
  t.line(3, "</midi-instrument>");
  t.line(2, "</score-part>");
  t.line(1, "</part-list>");
}

bool ends_with_mxl(const char* path) {
  const size_t length = std::strlen(path);
  if (length < 4) return false;
  std::string tail(path + length - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".mxl";
}

constexpr std::string_view kScoreEntry = "score.musicxml";
constexpr std::string_view kMimeType = "application/vnd.recordare.musicxml";

std::string container_text() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<container>\n"
         "  <rootfiles>\n"
         "    <rootfile full-path=\"" +
         std::string(kScoreEntry) +
         "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
         "  </rootfiles>\n"
         "</container>\n";
}

}  // namespace

std::optional<std::string> score_options_refusal(const ExportOptions& options) {
  const TimeSignature& time = options.time_signature;
  const int32_t type = time.beat_type;
  if (time.beats < 1 || time.beats > kMostBeats ||
      (type != 2 && type != 4 && type != 8 && type != 16)) {
    return "the time signature needs 1 to 32 beats of 2, 4, 8 or 16";
  }
  const Grid grid = options.grid.value_or(kScoreGrid);
  if (is_triplet(grid) && bar_ticks(time) % (3 * static_cast<int32_t>(grid)) != 0) {
    return grid == Grid::eighth_triplet ? "eighth triplets need bars of whole quarter notes"
                                        : "sixteenth triplets need bars of whole eighth notes";
  }
  return std::nullopt;
}

std::string musicxml_text(const VoiceDocument& document, const ExportOptions& options) {
  const Grid grid = options.grid.value_or(kScoreGrid);
  const TimeSignature& time = options.time_signature;
  const int32_t compound = compound_beat(time);
  const Pulse pulse = compound > 0 ? Pulse{compound, 3} : Pulse{kWholeNote / time.beat_type, 2};
  const SequenceNotes sequence = notes_on_grid(document, grid, pulse);
  const std::vector<NoteText> texts = note_texts(document, sequence.notes);
  const int32_t bar = bar_ticks(options.time_signature);
  const std::vector<Measure> bars =
      measures(timeline(sequence.notes, bar), options.time_signature, grid);
  const ScoreParts parts{sequence.notes, texts};

  ScoreText t;
  put_head(t);
  t.line(1, "<part id=\"P1\">");
  for (size_t m = 0; m < bars.size(); ++m) {
    t.line(2, "<measure number=\"" + std::to_string(m + 1) + "\">");
    if (m == 0) {
      put_attributes(t, options.time_signature, low_voice(sequence.notes));
      put_tempo(t, document.content.tempo);
    }
    for (const Written& w : bars[m].written) put_written(t, w, parts);
    if (m + 1 == bars.size()) {
      t.line(3, "<barline location=\"right\">");
      t.element(4, "bar-style", "light-heavy");
      t.line(3, "</barline>");
    }
    t.line(2, "</measure>");
  }
  t.line(1, "</part>");
  t.line(0, "</score-partwise>");
  return t.take();
}

std::optional<std::vector<uint8_t>> mxl_archive(const std::string& musicxml) {
  const std::string container = container_text();
  // The mimetype entry comes first and uncompressed, so that a reader can tell the file's kind
  // from its first bytes.
  return zip_archive({{"mimetype", kMimeType, false},
                      {"META-INF/container.xml", container, true},
                      {std::string(kScoreEntry), musicxml, true}});
}

Result export_musicxml(const VoiceDocument& document, const char* path,
                       const ExportOptions& options) {
  const std::string text = musicxml_text(document, options);
  if (!ends_with_mxl(path)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return write_export(path, std::span(bytes, text.size()), "MusicXML");
  }
  const std::optional<std::vector<uint8_t>> archive = mxl_archive(text);
  if (!archive) return export_file_failure("mxl");
  return write_export(path, *archive, "mxl");
}

}  // namespace tavlenor
