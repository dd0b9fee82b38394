#include "io/vsq.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/kana.h"
#include "io/midi_file.h"
#include "io/performance.h"
#include "io/smfbuf.h"

namespace tavlenor {
namespace {

constexpr int kNoteBins = 70;
constexpr int32_t kHighestNote = 65;   // higher notes take the previous syllable's
constexpr int32_t kFallbackNote = 27;  // middle C, when no syllable has a usable note
constexpr int32_t kPieceBytes = 119;
constexpr int32_t kHighestBend = 8191;
constexpr int32_t kLowestBend = -8192;
constexpr int32_t kHighestSensitivity = 24;  // the synthesizer's range, in semitones

constexpr const char* kTextTooLong =
    "VSQのテキストが1190000バイトを超えるため\nVSQファイルを作成できません";

// The tick of frame f: four pre-measures, then 12 ticks per 10 ms frame. Computed from the times,
// f x 0.01 s x 480 / 0.4 s in double with the single-precision 0.01 and 0.4, rounded to single
// precision and then to the nearest integer: 7680 + 12 f exactly up to frame 1 118 481, one tick
// less from there on.
int32_t tick(int32_t frame) {
  const double t = static_cast<double>(frame) * static_cast<double>(0.01f) * 480.0 /
                       static_cast<double>(0.4f) +
                   7680.0;
  return round_half_away(static_cast<float>(t));
}

// Collects the metadata text in the document's buffer, one line at a time, and stops taking lines
// once the text is longer than a VSQ file can carry.
class MetadataText {
 public:
  explicit MetadataText(VoiceDocument& document) : document_(document) {}

  void line(const char* text) {
    if (too_long()) return;
    smf_put_line(document_, text);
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
  bool too_long() const { return document_.smfbuf_used > kLongestVsqText; }

 private:
  VoiceDocument& document_;
};

// The note a syllable of too high a note takes when no syllable before it has one: that of the
// nearest later syllable that has a usable note, so an unvoiced first syllable joins the melody.
int32_t first_replacement_note(const VoiceDocument& d, const std::vector<int>& order) {
  for (int index : order) {
    if (d.syllables[index].note <= kHighestNote) return d.syllables[index].note;
  }
  return kFallbackNote;
}

void put_common_part(MetadataText& text) {
  for (const char* line :
       {"[Common]", "Version=DSB301", "Name=Voice1", "Color=181,162,123", "DynamicsMode=1",
        "PlayMode=1", "[Master]", "PreMeasure=4", "[Mixer]", "MasterFeder=0", "MasterPanpot=0",
        "MasterMute=0", "OutputMode=0", "Tracks=1", "Feder0=0", "Panpot0=0", "Mute0=0", "Solo0=0",
        "[EventList]", "0=ID#0000"}) {
    text.line(line);
  }
}

void put_event_list(MetadataText& text, const VoiceDocument& d, const std::vector<int>& order) {
  for (size_t j = 1; j <= order.size(); ++j) {
    text.linef("%d=ID#%04zu", tick(d.syllables[order[j - 1]].start_frame), j);
  }
  text.linef("%d=EOS", tick(frame_count(d)));
}

void put_notes(MetadataText& text, VoiceDocument& d, const std::vector<int>& order) {
  text.line("[ID#0000]");
  text.line("Type=Singer");
  text.line("IconHandle=h#0000");
  int32_t previous = first_replacement_note(d, order);
  for (size_t j = 1; j <= order.size(); ++j) {
    Syllable& s = d.syllables[order[j - 1]];
    text.linef("[ID#%04zu]", j);
    text.line("Type=Anote");
    text.linef("Length=%d", 12 * (s.end_frame - s.start_frame));
    if (s.note > kHighestNote) s.note = previous;
    text.linef("Note#=%d", s.note + 33);
    previous = s.note;
    for (const char* line : {"Dynamics=64", "PMBendDepth=0", "PMBendLength=0",
                             "PMbPortamentoUse=0", "DEMdecGainRate=0", "DEMaccent=0"}) {
      text.line(line);
    }
    text.linef("LyricHandle=h#%04zu", j);
  }
}

void put_handles(MetadataText& text, const VoiceDocument& d, const std::vector<int>& order) {
  for (const char* line : {"[h#0000]", "IconID=$07010000", "IDS=Tesh", "Original=0", "Caption=",
                           "Length=1", "Language=0", "Program=0"}) {
    text.line(line);
  }
  for (size_t j = 1; j <= order.size(); ++j) {
    const Syllable& s = d.syllables[order[j - 1]];
    text.linef("[h#%04zu]", j);
    const std::string lyric(s.lyric, strnlen(s.lyric, sizeof s.lyric));
    if (const auto match = kana_lookup(d, lyric.c_str())) {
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
int32_t written_bend(const VoiceDocument& d, float f0, int32_t note, int32_t sensitivity) {
  if (sensitivity == 0) return 0;  // no frame of the segment is voiced
  return std::clamp(bend_value(d, f0, note, sensitivity), kLowestBend, kHighestBend);
}

// The pitch-bend list, segment by segment; returns the sensitivity of each segment.
std::vector<int32_t> put_pitch_bend(MetadataText& text, const VoiceDocument& d,
                                    const std::vector<Segment>& segs) {
  text.line("[PitchBendBPList]");
  std::vector<int32_t> sensitivities;
  const int32_t frames = readable_frames(d);
  for (const Segment& seg : segs) {
    const int32_t note = d.syllables[seg.syllable].note;
    const int32_t p = written_sensitivity(d, seg, note);
    sensitivities.push_back(p);
    int32_t previous = 0;
    for (int32_t f = seg.first; f < seg.end && f < frames; ++f) {
      const int32_t value = written_bend(d, d.f0_track[f], note, p);
      if (f == seg.first || value != previous) text.linef("%d=%d", tick(f), value);
      previous = value;
    }
  }
  return sensitivities;
}

void put_sensitivity(MetadataText& text, const std::vector<Segment>& segs,
                     const std::vector<int32_t>& sensitivities) {
  text.line("[PitchBendSensBPList]");
  for (size_t j = 0; j < segs.size(); ++j) {
    text.linef("%d=%d", tick(segs[j].first), sensitivities[j]);
  }
}

void put_dynamics(MetadataText& text, const VoiceDocument& d, const std::vector<Segment>& segs) {
  text.line("[DynamicsBPList]");
  const DynamicsScale scale(d);
  const int32_t frames = readable_frames(d);
  for (const Segment& seg : segs) {
    int32_t previous = 0;
    for (int32_t f = seg.first; f < seg.end && f < frames; ++f) {
      const int32_t value = scale.value(d.volume_track[f]);
      if (f == seg.first || value != previous) text.linef("%d=%d", tick(f), value);
      previous = value;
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

}  // namespace

std::vector<uint8_t> vsq_file_image(const uint8_t* text, int32_t size) {
  std::vector<uint8_t> out;
  put_header_chunk(out, 1, 2);
  put_text(out, "MTrk");
  put_be(out, 35, 4);
  out.insert(out.end(), {0x00, 0xFF, 0x03, 0x0C});
  put_text(out, "Master Track");
  out.insert(out.end(), {0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80});
  out.insert(out.end(), {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
  put_text(out, "MTrk");
  const int32_t length =
      size + 12 * (size / kPieceBytes) + 14 + (size % kPieceBytes != 0 ? 12 : 0);
  put_be(out, static_cast<uint32_t>(length), 4);
  out.insert(out.end(), {0x00, 0xFF, 0x03, 0x06});
  put_text(out, "Voice1");
  put_text_events(out, text, size);
  out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
  return out;
}

bool export_vsq(VoiceDocument& document, const char* path) {
  const std::vector<int> order = syllables_in_time_order(document);
  assign_notes(document, order, kNoteBins);

  smf_begin(document);
  MetadataText text(document);
  put_common_part(text);
  put_event_list(text, document, order);
  put_notes(text, document, order);
  put_handles(text, document, order);
  const std::vector<Segment> segs = segments(document, order);
  const std::vector<int32_t> sensitivities = put_pitch_bend(text, document, segs);
  put_sensitivity(text, segs, sensitivities);
  put_dynamics(text, document, segs);

  bool written = false;
  if (text.too_long()) {
    show_message(document, platform::Owner::main_window, kTextTooLong, "smf保存");
  } else {
    const std::vector<uint8_t> image = vsq_file_image(document.smfbuf.data(), document.smfbuf_used);
    written = write_export(document, path, image);
  }
  smf_end(document);
  return written;
}

}  // namespace tavlenor
