#include "io/vsq.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/numeric.h"
#include "io/kana.h"
#include "io/midi_file.h"
#include "io/performance.h"
#include "io/sequence_notes.h"
#include "io/smfbuf.h"
#include "platform/translation.h"

namespace tavlenor {
namespace {

constexpr int kNoteBins = 70;
constexpr int32_t kUncountedNote = 69;  // the top bin: above kVsqHighestNote, so it is replaced
constexpr int32_t kPieceBytes = 119;
constexpr int32_t kHighestBend = 8191;
constexpr int32_t kPreMeasureTicks = 7680;  // four measures of 4/4
constexpr int32_t kLowestBend = -8192;
constexpr int32_t kHighestSensitivity = 24;          // the synthesizer's range, in semitones
constexpr const char* kUnwrittenLyric = "\x82\xA0";  // あ in Shift-JIS

// Where the sequence puts the frames: four pre-measures, then the frame's tick (sung, or moved
// with the notes to a grid).
class VsqTicks {
 public:
  VsqTicks(const VoiceDocument& document, std::optional<Grid> grid)
      : frames_(document, grid), clock_(frame_clock(document)), tempo_(document.content.tempo) {}

  // The tick of frame f. Sung on the 10 ms grid at the default tempo it is computed as it always
  // was, from the times: f x 0.01 s x 480 / 0.4 s in double with the single-precision 0.01 and
  // 0.4, rounded to single precision and then to the nearest integer (7680 + 12 f exactly up to
  // frame 1 118 481, one tick less from there on). Otherwise it is 7680 + the frame's tick.
  int32_t at(int32_t frame) const {
    if (frames_.on_grid() || !clock_.ten_milliseconds() || tempo_ != kDefaultTempo) {
      return static_cast<int32_t>(
          std::min<int64_t>(int64_t{kPreMeasureTicks} + frames_.at(frame), INT32_MAX));
    }
    const double t = static_cast<double>(frame) * static_cast<double>(0.01f) * 480.0 /
                         static_cast<double>(0.4f) +
                     kPreMeasureTicks;
    return round_half_away(static_cast<float>(t));
  }
  // The length of a note over frames first..end - 1 (12 ticks a frame sung on the 10 ms grid at
  // 150).
  int32_t length(int32_t first, int32_t end) const { return frames_.at(end) - frames_.at(first); }
  // Whether a curve leaves frame f out, the next frame (below `end`) lying on its tick.
  bool gives_way(int32_t frame, int32_t end) const { return frames_.gives_way(frame, end); }

 private:
  FrameTicks frames_;
  FrameClock clock_;
  int32_t tempo_;
};

// Collects the metadata text in the export's buffer, one line at a time, and stops taking lines
// once the text is longer than a VSQ file can carry.
class MetadataText {
 public:
  explicit MetadataText(int64_t limit) : buffer_(limit) {}

  void line(const char* text) {
    if (too_long()) return;
    buffer_.put_line(text);
  }
  [[gnu::format(printf, 2, 3)]] void linef(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    line(text);
  }
  void line(const std::string& text) { line(text.c_str()); }
  bool too_long() const { return buffer_.used() > kLongestVsqText; }
  const SmfBuffer& buffer() const { return buffer_; }

 private:
  SmfBuffer buffer_;
};

// One curve list of the text: a point where the curve changes and at the start of every segment,
// each tick once.
class CurveList {
 public:
  CurveList(MetadataText& text, const VsqTicks& tick, int32_t end)
      : text_(text), tick_(tick), end_(end) {}

  void start_segment() { started_ = false; }
  void put(int32_t frame, int32_t value) {
    if (tick_.gives_way(frame, end_)) return;
    if (!started_ || value != previous_) text_.linef("%d=%d", tick_.at(frame), value);
    started_ = true;
    previous_ = value;
  }

 private:
  MetadataText& text_;
  const VsqTicks& tick_;
  int32_t end_;  // the frame after the last one written
  bool started_ = false;
  int32_t previous_ = 0;
};

// Replaces every note too high for the synthesizer by the previous syllable's (the first ones by
// that of the first syllable with a usable note).
void replace_high_notes(Notes& notes, const std::vector<int>& order) {
  int32_t previous = first_own_note(notes, order, [&notes](int entry) {
    return notes[static_cast<size_t>(entry)] <= kVsqHighestNote;
  });
  for (int index : order) {
    int32_t& note = notes[static_cast<size_t>(index)];
    if (note > kVsqHighestNote) note = previous;
    previous = note;
  }
}

void put_common_part(MetadataText& text) {
  for (const char* line :
       {"[Common]",       "Version=DSB301", "Name=Voice1",  "Color=181,162,123", "DynamicsMode=1",
        "PlayMode=1",     "[Master]",       "PreMeasure=4", "[Mixer]",           "MasterFeder=0",
        "MasterPanpot=0", "MasterMute=0",   "OutputMode=0", "Tracks=1",          "Feder0=0",
        "Panpot0=0",      "Mute0=0",        "Solo0=0",      "[EventList]",       "0=ID#0000"}) {
    text.line(line);
  }
}

void put_event_list(MetadataText& text, const VoiceDocument& d, const VsqTicks& tick,
                    const std::vector<int>& order) {
  for (size_t j = 1; j <= order.size(); ++j) {
    text.linef("%d=ID#%04zu", tick.at(d.content.syllables[order[j - 1]].start_frame), j);
  }
  text.linef("%d=EOS", tick.at(frame_count(d)));
}

void put_notes(MetadataText& text, const VoiceDocument& d, const VsqTicks& tick,
               const std::vector<int>& order, const Notes& notes) {
  text.line("[ID#0000]");
  text.line("Type=Singer");
  text.line("IconHandle=h#0000");
  for (size_t j = 1; j <= order.size(); ++j) {
    const Syllable& s = d.content.syllables[order[j - 1]];
    text.linef("[ID#%04zu]", j);
    text.line("Type=Anote");
    text.linef("Length=%d", tick.length(s.start_frame, s.end_frame));
    text.linef("Note#=%d", note_key(notes[static_cast<size_t>(order[j - 1])]));
    for (const char* line : {"Dynamics=64", "PMBendDepth=0", "PMBendLength=0", "PMbPortamentoUse=0",
                             "DEMdecGainRate=0", "DEMaccent=0"}) {
      text.line(line);
    }
    text.linef("LyricHandle=h#%04zu", j);
  }
}

void put_handles(MetadataText& text, const VoiceDocument& d, const std::vector<int>& order) {
  for (const char* line : {"[h#0000]", "IconID=$07010000", "IDS=Tesh", "Original=0",
                           "Caption=", "Length=1", "Language=0", "Program=0"}) {
    text.line(line);
  }
  for (size_t j = 1; j <= order.size(); ++j) {
    const Syllable& s = d.content.syllables[order[j - 1]];
    text.linef("[h#%04zu]", j);
    std::string lyric(s.lyric, strnlen(s.lyric, sizeof s.lyric));
    // A syllable without a lyric is sung as あ, the synthesizer's own lyric for a new note: an
    // empty quoted lyric is no lyric to some readers and "a" to others.
    if (lyric.empty()) lyric = kUnwrittenLyric;
    if (const auto match = kana_lookup(lyric.c_str())) {
      text.line(std::string("L0=\"") + match->kana + "\",\"" + match->phoneme + "\",1.000000," +
                match->values);
    } else {
      text.line("L0=\"" + lyric + "\",\"a\",1.000000,0,0");
    }
  }
}

// The sensitivity of a segment as written, within the synthesizer's 0..24 semitones. A segment
// without voiced frames after a low note computes 0 or less (it has no bend, and a negative
// sensitivity is no value the format knows); one whose F0 strays farther than 24 semitones from
// its note (after repeated doubling, say) gets 24, and its bends stop at the ends of their range.
int32_t written_sensitivity(const VoiceDocument& d, const Segment& seg, int32_t note) {
  return std::clamp(bend_sensitivity(d, seg, note), 0, kHighestSensitivity);
}

// The bend of one frame as written: the format's range is -8192..8191, so a rounded +8192 is
// written as the largest value, and so is anything beyond a clamped sensitivity.
int32_t written_bend(float f0, int32_t note, int32_t sensitivity) {
  if (sensitivity == 0) return 0;  // no frame of the segment is voiced
  return std::clamp(bend_value(f0, note, sensitivity), kLowestBend, kHighestBend);
}

// The pitch-bend list, segment by segment; returns the sensitivity of each segment.
std::vector<int32_t> put_pitch_bend(MetadataText& text, const VoiceDocument& d,
                                    const VsqTicks& tick, const std::vector<Segment>& segs,
                                    const Notes& notes) {
  text.line("[PitchBendBPList]");
  std::vector<int32_t> sensitivities;
  const int32_t frames = readable_frames(d);
  CurveList bends(text, tick, curves_end(d, segs));
  for (const Segment& seg : segs) {
    const int32_t note = notes[static_cast<size_t>(seg.syllable)];
    const int32_t p = written_sensitivity(d, seg, note);
    sensitivities.push_back(p);
    bends.start_segment();
    for (int32_t f = seg.first; f < seg.end && f < frames; ++f) {
      bends.put(f, written_bend(d.content.analysis.f0_track[f], note, p));
    }
  }
  return sensitivities;
}

void put_sensitivity(MetadataText& text, const VsqTicks& tick, const std::vector<Segment>& segs,
                     const std::vector<int32_t>& sensitivities) {
  text.line("[PitchBendSensBPList]");
  for (size_t j = 0; j < segs.size(); ++j) {
    text.linef("%d=%d", tick.at(segs[j].first), sensitivities[j]);
  }
}

void put_dynamics(MetadataText& text, const VoiceDocument& d, const VsqTicks& tick,
                  const std::vector<Segment>& segs) {
  text.line("[DynamicsBPList]");
  const DynamicsScale scale(d);
  const int32_t frames = readable_frames(d);
  CurveList dynamics(text, tick, curves_end(d, segs));
  for (const Segment& seg : segs) {
    dynamics.start_segment();
    for (int32_t f = seg.first; f < seg.end && f < frames; ++f) {
      dynamics.put(f, scale.value(d.content.analysis.volume_track[f]));
    }
  }
}

void put_text_events(std::vector<uint8_t>& out, const uint8_t* text, int32_t size) {
  int32_t piece = 0;
  for (int32_t offset = 0; offset < size; offset += kPieceBytes, ++piece) {
    const int32_t length = std::min(kPieceBytes, size - offset);
    out.insert(out.end(), {0x00, 0xFF, 0x01, static_cast<uint8_t>(length + 8)});
    char number[16];
    std::snprintf(number, sizeof number, "DM:%04d:", piece);
    put_text(out, number);
    out.insert(out.end(), text + offset, text + offset + length);
  }
}

// The whole metadata text of the syllables in `order` with their `counted` notes, in a buffer of
// its own.
MetadataText build_text(const VoiceDocument& document, const VsqTicks& tick,
                        const std::vector<int>& order, const Notes& counted, int64_t limit) {
  Notes notes = counted;
  replace_high_notes(notes, order);
  MetadataText text(limit);
  put_common_part(text);
  put_event_list(text, document, tick, order);
  put_notes(text, document, tick, order, notes);
  put_handles(text, document, order);
  const std::vector<Segment> segs = segments(document, order);
  const std::vector<int32_t> sensitivities = put_pitch_bend(text, document, tick, segs, notes);
  put_sensitivity(text, tick, segs, sensitivities);
  put_dynamics(text, document, tick, segs);
  return text;
}

// The end frame of the last syllable up to which the sequence fits a VSQ file, 0 when not even
// the first one does: the text of the syllables from the first to the k-th, with their segments,
// grows with k, so the largest k that fits is found by halving.
int32_t fitting_end_frame(const VoiceDocument& d, const VsqTicks& tick,
                          const std::vector<int>& order, const Notes& counted, int64_t limit) {
  size_t fits = 0;  // no syllable: the fixed lines only
  size_t too_long = order.size();
  while (too_long - fits > 1) {
    const size_t middle = fits + (too_long - fits) / 2;
    const std::vector<int> first(order.begin(), order.begin() + static_cast<ptrdiff_t>(middle));
    (build_text(d, tick, first, counted, limit).too_long() ? too_long : fits) = middle;
  }
  return fits == 0 ? 0 : d.content.syllables[order[fits - 1]].end_frame;
}

// The refusal, with the time up to which the syllables would fit (the end of the last one that
// does), in hundredths of a second counted exactly from the frame's samples.
std::string too_long_text(const FrameClock& clock, int32_t end_frame) {
  const int64_t centiseconds =
      (int64_t{end_frame} * clock.step() * 100 + clock.rate() / 2) / clock.rate();
  const int64_t seconds = centiseconds / 100;
  char exact[48];
  std::snprintf(exact, sizeof exact, "%lld.%02lld", static_cast<long long>(seconds),
                static_cast<long long>(centiseconds % 100));
  char clock_time[48];
  std::snprintf(clock_time, sizeof clock_time, "%02lld", static_cast<long long>(seconds % 60));
  return "\n\n" +
         platform::fill(platform::translate("message", "収まるのは%1秒(%2分%3秒)までの音節です"),
                        {exact, std::to_string(seconds / 60), clock_time});
}

}  // namespace

std::vector<uint8_t> vsq_file_image(const uint8_t* text, int32_t size, int32_t tempo) {
  std::vector<uint8_t> out;
  put_header_chunk(out, 1, 2);
  put_text(out, "MTrk");
  put_be(out, 35, 4);
  out.insert(out.end(), {0x00, 0xFF, 0x03, 0x0C});
  put_text(out, "Master Track");
  out.insert(out.end(), {0x00, 0xFF, 0x51, 0x03});
  put_be(out, microseconds_per_quarter(tempo), 3);  // 400,000 µs at 150
  out.insert(out.end(), {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
  put_text(out, "MTrk");
  const int32_t length = size + 12 * (size / kPieceBytes) + 14 + (size % kPieceBytes != 0 ? 12 : 0);
  put_be(out, static_cast<uint32_t>(length), 4);
  out.insert(out.end(), {0x00, 0xFF, 0x03, 0x06});
  put_text(out, "Voice1");
  put_text_events(out, text, size);
  out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
  return out;
}

Notes vsq_notes(const VoiceDocument& document) {
  const std::vector<int> order = syllables_in_time_order(document);
  Notes notes = assign_notes(document, order, kNoteBins, kUncountedNote);
  replace_high_notes(notes, order);
  return notes;
}

std::string vsq_range_report(const VoiceDocument& document) {
  const NotesOutOfRange out =
      notes_out_of_range(document, syllables_in_time_order(document), kNoteBins, kVsqHighestNote);
  return out_of_range_text(out, "the note before them", "the note before them");
}

Result export_vsq(const VoiceDocument& document, const char* path, const ExportOptions& options) {
  const std::vector<int> order = syllables_in_time_order(document);
  const Notes counted = assign_notes(document, order, kNoteBins, kUncountedNote);
  const FrameClock clock = frame_clock(document);
  const VsqTicks tick(document, options.grid);
  const MetadataText text = build_text(document, tick, order, counted, options.buffer_limit);
  if (text.too_long()) {
    const int32_t reach = fitting_end_frame(document, tick, order, counted, options.buffer_limit);
    return Result::failed(MessageId::vsq_text_too_long, 0, too_long_text(clock, reach));
  }
  // Only a buffer without memory for the text can overflow here: a cut text would make a file
  // that ends in the middle of a line.
  if (text.buffer().overflowed()) return Result::failed(MessageId::export_buffer_full);
  const SmfBuffer& buffer = text.buffer();
  return write_export(path, vsq_file_image(buffer.data(), static_cast<int32_t>(buffer.used()),
                                           document.content.tempo));
}

}  // namespace tavlenor
