#include "io/smf.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "io/midi_file.h"
#include "io/performance.h"
#include "io/sequence_notes.h"
#include "io/smfbuf.h"

namespace tavlenor {
namespace {

// The same note range as the VSQ: MIDI 33 (55 Hz) to 102.
constexpr int kNoteBins = 70;
// The note of a syllable without a counted frame: the top of the note range this file had when
// it counted 50 bins (MIDI 82).
constexpr int32_t kUncountedNote = 49;
constexpr int32_t kBendCentre = 8192;
constexpr int32_t kLargestBend = 16383;  // two 7-bit data bytes

// Puts events into the export's buffer with their delta times. Once the buffer is full nothing
// more is put: a stream cut inside an event would make a broken
// file, so the export then writes nothing.
class EventStream {
 public:
  explicit EventStream(int64_t limit) : buffer_(limit) {}

  void event(uint32_t delta, std::initializer_list<int> bytes) {
    put_delta(delta);
    for (int b : bytes) put(b);
  }
  void event(uint32_t delta, const std::vector<int>& bytes) {
    put_delta(delta);
    for (int b : bytes) put(b);
  }
  bool full() const { return full_; }
  const SmfBuffer& buffer() const { return buffer_; }

 private:
  void put_delta(uint32_t delta) {
    uint8_t delta_bytes[5];
    const int count = varlen_bytes(delta, delta_bytes);
    for (int i = 0; i < count; ++i) put(delta_bytes[i]);
  }
  void put(int byte) {
    if (!full_ && !buffer_.put_byte(byte)) full_ = true;
  }

  SmfBuffer buffer_;
  bool full_ = false;
};

// A syllable without a voiced frame has no note of its own: it takes the previous syllable's, as
// in the VSQ export (the first ones that of the first voiced syllable), rather than the highest
// note bin, which would stand out of the melody.
void give_unvoiced_syllables_previous_notes(const VoiceDocument& d, const std::vector<int>& order,
                                            Notes& notes) {
  const auto voiced = [&d](int entry) {
    return !is_unvoiced(d, d.content.syllables[static_cast<size_t>(entry)]);
  };
  int32_t previous = first_own_note(notes, order, voiced);
  for (int index : order) {
    if (!voiced(index)) notes[static_cast<size_t>(index)] = previous;
    previous = notes[static_cast<size_t>(index)];
  }
}

// A lyric meta event (FF 05) with the syllable's Shift-JIS bytes; nothing for an empty lyric.
void put_lyric(EventStream& events, uint32_t delta, const Syllable& syllable) {
  const size_t length = strnlen(syllable.lyric, kLyricBytes - 1);
  if (length == 0) return;
  std::vector<int> bytes = {0xFF, 0x05, static_cast<int>(length)};
  for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<uint8_t>(syllable.lyric[i]));
  events.event(delta, bytes);
}

struct SegmentContext {
  const FrameTicks& ticks;
  const DynamicsScale& scale;
  int32_t curve_end;  // the frame after the last one the curves write
  bool lyrics;
};

void put_segment(EventStream& events, const VoiceDocument& d, const SegmentContext& context,
                 const Segment& seg, int32_t note) {
  const FrameTicks& ticks = context.ticks;
  const DynamicsScale& scale = context.scale;
  const Syllable& syllable = d.content.syllables[seg.syllable];
  const int key = note_key(note);
  const int32_t p = bend_sensitivity(d, seg, note);
  // Registered parameter 0 (pitch-bend sensitivity), data entry in whole semitones. A segment
  // without voiced frames after a low note computes 0 or less; a data byte has 7 bits.
  events.event(0, {0xB0, 0x65, 0x00});
  events.event(0, {0xB0, 0x64, 0x00});
  events.event(0, {0xB0, 0x06, std::clamp(p, 0, 127)});
  // The bends are relative to the sensitivity the synthesizer is told, so a segment whose F0 strays
  // farther than 127 semitones (after repeated doubling) bends by the written range, not its own.
  const int32_t bend_range = std::min(p, 127);

  const int32_t frames = readable_frames(d);
  // Deltas come from the frames' ticks: 12 a frame on the 10 ms grid, 11 or 12 at 22.05 kHz.
  int32_t frame_tick = ticks.at(seg.first);
  uint32_t delta = 0;
  bool started = false;  // the segment's first values are written whatever they are
  int32_t previous_bend = 0;
  int32_t previous_dynamics = 0;
  for (int32_t f = seg.first; f < seg.end && f < frames; ++f) {
    // On a grid a frame whose tick the next one takes has its values replaced by the next's.
    if (!ticks.gives_way(f, context.curve_end)) {
      // A rounded +8192 would need the 14-bit value 16384; it is written as the largest one.
      const int32_t bend =
          std::clamp(bend_value(d.content.analysis.f0_track[f], note, bend_range) + kBendCentre, 0,
                     kLargestBend);
      if (!started || bend != previous_bend) {
        events.event(delta, {0xE0, bend & 0x7F, (bend >> 7) & 0x7F});
        delta = 0;
      }
      previous_bend = bend;
      const int32_t dynamics = scale.value(d.content.analysis.volume_track[f]);
      if (!started || dynamics != previous_dynamics) {
        events.event(delta, {0xB0, 0x0B, dynamics});
        delta = 0;
      }
      previous_dynamics = dynamics;
      started = true;
    }
    if (f == syllable.start_frame) {
      if (context.lyrics && syllable.lyric[0] != 0) {
        put_lyric(events, delta, syllable);
        delta = 0;
      }
      events.event(delta, {0x90, key, 0x40});
      delta = 0;
    }
    const int32_t next_tick = ticks.at(int64_t{f} + 1);
    delta += static_cast<uint32_t>(next_tick - frame_tick);
    frame_tick = next_tick;
  }
  events.event(delta, {0x80, key, 0x40});
}

constexpr uint8_t kEndOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};

// The header chunk and the track's header, whose length counts the stream and the end of track.
std::vector<uint8_t> file_head(int64_t stream_bytes) {
  std::vector<uint8_t> out;
  put_header_chunk(out, 0, 1);
  put_text(out, "MTrk");
  put_be(out, static_cast<uint32_t>(stream_bytes + sizeof kEndOfTrack), 4);
  return out;
}

}  // namespace

std::vector<uint8_t> smf_file_image(const uint8_t* events, int64_t size) {
  std::vector<uint8_t> out = file_head(size);
  out.insert(out.end(), events, events + size);
  out.insert(out.end(), std::begin(kEndOfTrack), std::end(kEndOfTrack));
  return out;
}

Notes smf_notes(const VoiceDocument& document) {
  const std::vector<int> order = syllables_in_time_order(document);
  Notes notes = assign_notes(document, order, kNoteBins, kUncountedNote);
  give_unvoiced_syllables_previous_notes(document, order, notes);
  return notes;
}

std::string smf_range_report(const VoiceDocument& document) {
  const NotesOutOfRange out =
      notes_out_of_range(document, syllables_in_time_order(document), kNoteBins, kNoteBins - 1);
  // Such a syllable keeps the note an uncounted one gets.
  const std::string as = "MIDI note " + std::to_string(note_key(kUncountedNote));
  return out_of_range_text(out, as, as);
}

Result export_smf(const VoiceDocument& document, const char* path, const ExportOptions& options) {
  const std::vector<int> order = syllables_in_time_order(document);
  const Notes notes = smf_notes(document);

  EventStream events(options.buffer_limit);
  const int32_t tempo = document.content.tempo;
  const uint32_t quarter = microseconds_per_quarter(tempo);  // 400,000 µs at 150
  events.event(0, {0xFF, 0x51, 0x03, static_cast<int>(quarter >> 16 & 0xFF),
                   static_cast<int>(quarter >> 8 & 0xFF), static_cast<int>(quarter & 0xFF)});
  const DynamicsScale scale(document);
  const FrameTicks ticks(document, options.grid);
  const std::vector<Segment> segs = segments(document, order);
  const SegmentContext context{ticks, scale, curves_end(document, segs), options.lyrics_in_smf};
  for (const Segment& seg : segs) {
    put_segment(events, document, context, seg, notes[static_cast<size_t>(seg.syllable)]);
  }
  if (events.full()) {
    return Result::failed(MessageId::export_buffer_full).tell(MessageId::export_failed);
  }
  const SmfBuffer& buffer = events.buffer();
  const std::vector<uint8_t> head = file_head(buffer.used());
  return write_export(path, {head, buffer.bytes(), kEndOfTrack});
}

}  // namespace tavlenor
