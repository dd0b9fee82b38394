#pragma once
// Documents made for the exporters, and readers that take their files apart again.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/document.h"
#include "support/document_fixture.h"
#include "support/result_texts.h"
#include "support/temp_dir.h"

namespace tavlenor::testing {

class ExportFixture : public ::testing::Test {
 protected:
  // A document of `frames` frames: F0 0 Hz and volume 40 everywhere, no syllables.
  void make_document(int32_t frames) {
    document = fakes.started_document();
    document->content.analysis.frame_count = frames;
    testing::default_limits(document->content.analysis);
    document->content.analysis.f0_track.assign(static_cast<size_t>(frames), 0.0f);
    document->content.analysis.volume_track.assign(static_cast<size_t>(frames), 40);
  }
  void set_f0(int32_t from, int32_t to, float hz) {
    for (int32_t f = from; f < to; ++f)
      document->content.analysis.f0_track[static_cast<size_t>(f)] = hz;
  }
  void set_volume(int32_t from, int32_t to, int8_t volume) {
    for (int32_t f = from; f < to; ++f)
      document->content.analysis.volume_track[static_cast<size_t>(f)] = volume;
  }
  const Syllable& add_syllable(int entry, int32_t start, int32_t end,
                               const char* lyric = "\x82\xA9") {
    Syllable s;
    s.start_frame = start;
    s.end_frame = end;
    std::memcpy(s.lyric, lyric, strnlen(lyric, sizeof s.lyric - 1));
    document->content.syllables.put(entry, s);
    return document->content.syllables[static_cast<size_t>(entry)];
  }
  // 4000 frames of 1 ms at 4 kHz, sung at 20 beats per minute: six or seven frames a tick. F0 and
  // volume change on every frame; two syllables, 100..1400 (ticks 16-224) and 1400..3990
  // (224-638).
  void make_crowded_document() {
    make_document(4000);
    document->content.analysis.frame_period = 0.001f;
    document->recording.signal.sample_rate = 4000;
    document->content.tempo = 20;
    for (int32_t f = 0; f < 4000; ++f) {
      document->content.analysis.f0_track[static_cast<size_t>(f)] = f % 2 == 0 ? 220.0f : 230.0f;
      document->content.analysis.volume_track[static_cast<size_t>(f)] =
          static_cast<int8_t>(f % 3 * 20);
    }
    add_syllable(0, 100, 1400);
    add_syllable(1, 1400, 3990);
  }
  // Keeps an export's result for shown(); whether it is done.
  bool exported(Result result) {
    last = std::move(result);
    return last.done;
  }
  // The boxes the shell shows for the last export; the exporters themselves show none.
  std::vector<MessageText> shown() const {
    EXPECT_TRUE(fakes.dialogs.messages.empty());
    return testing::boxes(last);
  }

  TempDir dir;
  FakePorts fakes;
  std::unique_ptr<VoiceDocument> document;
  Result last;
};

inline std::string bytes_of(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

inline uint32_t be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The metadata text of a VSQ file, put together from its numbered pieces; every structural part of
// the file is checked on the way, the tempo being `quarter` microseconds a quarter note.
inline std::string vsq_text(const std::string& file, uint32_t quarter = 400000) {
  const std::string master =
      bytes_of({'M',  'T', 'h', 'd', 0,   0, 0, 6, 0,    1, 0,    2, 1,
                0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 0x23, 0, 0xFF, 3, 0x0C}) +
      "Master Track" +
      bytes_of({0, 0xFF, 0x51, 3, static_cast<int>(quarter >> 16),
                static_cast<int>(quarter >> 8 & 0xFF), static_cast<int>(quarter & 0xFF), 0, 0xFF,
                0x58, 4, 4, 2, 0x18, 8, 0, 0xFF, 0x2F, 0});
  EXPECT_EQ(file.substr(0, 57), master);
  EXPECT_EQ(file.substr(57, 4), "MTrk");
  const uint32_t length = be32(file, 61);
  EXPECT_EQ(file.size(), 65 + size_t{length});
  EXPECT_EQ(file.substr(65, 10), bytes_of({0, 0xFF, 3, 6}) + "Voice1");
  EXPECT_EQ(file.substr(file.size() - 4), bytes_of({0, 0xFF, 0x2F, 0}));
  std::string text;
  size_t at = 75;
  for (int piece = 0; at + 4 < file.size(); ++piece) {
    EXPECT_EQ(file.substr(at, 3), bytes_of({0, 0xFF, 1})) << "piece " << piece;
    const size_t size = static_cast<uint8_t>(file[at + 3]);
    char number[16];
    std::snprintf(number, sizeof number, "DM:%04d:", piece);
    EXPECT_EQ(file.substr(at + 4, 8), number);
    text += file.substr(at + 12, size - 8);
    at += 4 + size;
    if (size != 127) break;  // a short piece is the last one
  }
  EXPECT_EQ(at + 4, file.size());
  return text;
}

// The event stream of a format-0 file with one track, checked around it.
inline std::string smf_events(const std::string& file) {
  EXPECT_EQ(file.substr(0, 18),
            bytes_of({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k'}));
  const uint32_t length = be32(file, 18);
  EXPECT_EQ(file.size(), 22 + size_t{length});
  EXPECT_EQ(file.substr(file.size() - 4), bytes_of({0, 0xFF, 0x2F, 0}));
  return file.substr(22, length - 4);
}

// A note of an exported sequence: its first tick, its length in ticks and its MIDI key.
struct SequenceNote {
  int64_t tick = 0;
  int64_t length = 0;
  int key = 0;
};

// The notes of a VSQ metadata text: the ticks of the event list with the length and note number
// of each note's block, in order.
inline std::vector<SequenceNote> vsq_notes(const std::string& text) {
  std::vector<SequenceNote> notes;
  std::istringstream in(text);
  size_t block = 0;  // the note whose block is being read, counted from 1
  for (std::string line; std::getline(in, line);) {
    long long tick = 0;
    unsigned id = 0;
    int value = 0;
    if (std::sscanf(line.c_str(), "%lld=ID#%u", &tick, &id) == 2 && id > 0) {
      notes.push_back({tick, 0, 0});
    } else if (line.starts_with("[")) {
      block = std::sscanf(line.c_str(), "[ID#%u]", &id) == 1 ? id : 0;
    } else if (block > 0 && block <= notes.size() &&
               std::sscanf(line.c_str(), "Length=%d", &value) == 1) {
      notes[block - 1].length = value;
    } else if (block > 0 && block <= notes.size() &&
               std::sscanf(line.c_str(), "Note#=%d", &value) == 1) {
      notes[block - 1].key = value;
    }
  }
  return notes;
}

// Two notes on sixteenths (120 ticks) from tick `origin` on, one right after the other.
inline void expect_on_sixteenths(const std::vector<SequenceNote>& notes, int64_t origin) {
  ASSERT_EQ(notes.size(), 2u);
  for (const SequenceNote& n : notes) {
    EXPECT_EQ((n.tick - origin) % 120, 0) << n.tick;
    EXPECT_EQ(n.length % 120, 0) << n.length;
  }
  EXPECT_EQ(notes[0].tick + notes[0].length, notes[1].tick);
}

// A channel event of an SMF event stream: its tick, status byte and two data bytes.
struct ChannelEvent {
  int64_t tick = 0;
  int status = 0;
  int first = 0;
  int second = 0;
};

// The channel events of an SMF event stream as smf_events gives it (every status byte in full, as
// the exporter writes them), meta events left out.
inline std::vector<ChannelEvent> smf_channel_events(const std::string& events) {
  std::vector<ChannelEvent> found;
  int64_t tick = 0;
  size_t at = 0;
  const auto byte = [&events, &at]() {
    return at < events.size() ? static_cast<uint8_t>(events[at++]) : 0;
  };
  const auto varlen = [&byte]() {
    int64_t value = 0;
    for (int i = 0; i < 5; ++i) {
      const uint8_t b = byte();
      value = value << 7 | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    return value;
  };
  while (at < events.size()) {
    tick += varlen();
    const uint8_t status = byte();
    if (status == 0xFF) {
      byte();
      at += static_cast<size_t>(varlen());
      continue;
    }
    const int first = byte();
    const int second = byte();
    found.push_back({tick, status, first, second});
  }
  return found;
}

// The notes of an SMF event stream, from note on to note off.
inline std::vector<SequenceNote> smf_notes(const std::string& events) {
  std::vector<SequenceNote> notes;
  for (const ChannelEvent& e : smf_channel_events(events)) {
    if (e.status == 0x90) notes.push_back({e.tick, 0, e.first});
    if (e.status == 0x80) {
      for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
        if (note->key == e.first && note->length == 0) {
          note->length = e.tick - note->tick;
          break;
        }
      }
    }
  }
  return notes;
}

}  // namespace tavlenor::testing
