#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "support/wave_builder.h"

namespace tavlenor::fuzz {
namespace {

int16_t harness_tone(int frame, int) {
  // 200 Hz, a quarter of full scale.
  return (frame / 20) % 2 == 0 ? 8000 : -8000;
}

// Reads the file's bytes in order, failing on anything past the end.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  size_t at() const { return at_; }
  bool done() const { return at_ == bytes_.size(); }
  uint8_t byte() {
    require(at_ < bytes_.size(), "MIDI file ends inside an event");
    return static_cast<uint8_t>(bytes_[at_++]);
  }
  uint32_t be(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | byte();
    return v;
  }
  std::string text(size_t count) {
    require(count <= bytes_.size() - at_, "MIDI file ends inside a text");
    std::string t = bytes_.substr(at_, count);
    at_ += count;
    return t;
  }
  uint32_t varlen() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t b = byte();
      v = v << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return v;
    }
    fail("a variable-length quantity of more than four bytes");
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

void expect_header(Reader& r, uint32_t format, uint32_t tracks) {
  require(r.text(4) == "MThd", "no MThd");
  require(r.be(4) == 6, "header length");
  require(r.be(2) == format, "format");
  require(r.be(2) == tracks, "track count");
  require(r.be(2) == 480, "ticks per quarter note");
}

// Starts a track chunk; returns the offset where it has to end.
size_t track_end(Reader& r, size_t file_size) {
  require(r.text(4) == "MTrk", "no MTrk");
  const uint32_t length = r.be(4);
  require(length <= file_size - r.at(), "track longer than the file");
  return r.at() + length;
}

long number_after(const std::string& line, size_t at) {
  require(at < line.size(), "a line without its number: " + line);
  char* end = nullptr;
  const long value = std::strtol(line.c_str() + at, &end, 10);
  require(end == line.c_str() + line.size() && end != line.c_str() + at,
          "a line that is not tick=value: " + line);
  return value;
}

void check_metadata_line(const std::string& section, const std::string& line) {
  for (char c : line) {
    require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control byte in a line");
  }
  if (line.starts_with("L0=")) {
    // L0="lyric","phonemes",1.000000,values: exactly four double quotes, and the lyric's field
    // ends where the phonemes begin.
    size_t quotes = 0;
    for (char c : line) quotes += c == '"' ? 1 : 0;
    require(quotes == 4 && line[3] == '"', "a lyric line that breaks its quoting: " + line);
    const size_t close = line.find('"', 4);
    require(line.compare(close, 3, "\",\"") == 0, "a lyric line with a comma inside: " + line);
    return;
  }
  if (line.starts_with("Note#=")) {
    const long note = number_after(line, 6);
    require(note >= 0 && note <= 127, "a note number outside 0..127: " + line);
    return;
  }
  struct Range {
    const char* section;
    long low, high;
  };
  for (const Range& r :
       {Range{"[PitchBendBPList]", -8192, 8191}, Range{"[PitchBendSensBPList]", 0, 24},
        Range{"[DynamicsBPList]", 0, 100}}) {
    if (section != r.section) continue;
    const size_t equals = line.find('=');
    require(equals != std::string::npos, "a curve line without '=': " + line);
    const long tick = number_after(line.substr(0, equals), 0);
    const long value = number_after(line, equals + 1);
    require(tick >= 0, "a negative tick: " + line);
    require(value >= r.low && value <= r.high,
            "a curve value out of range in " + section + ": " + line);
  }
}

}  // namespace

std::string harness_wave_bytes() {
  testing::WaveSpec spec;
  spec.with_sample_rate(8000);
  return testing::wave_bytes(spec, testing::pcm16_frames(kHarnessDataSize / 2, 1, harness_tone));
}

void fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

void check_vsq(const std::string& file, bool each_tick_once) {
  Reader r(file);
  expect_header(r, 1, 2);
  const size_t master_end = track_end(r, file.size());
  r.text(master_end - r.at());
  const size_t voice_end = track_end(r, file.size());
  require(r.text(4) == std::string("\x00\xFF\x03\x06", 4) && r.text(6) == "Voice1", "Voice1 name");
  std::string text;
  int piece = 0;
  while (r.at() < voice_end) {
    require(r.byte() == 0, "a text event with a delta time");
    require(r.byte() == 0xFF, "not a meta event");
    const uint8_t type = r.byte();
    const uint32_t length = r.varlen();
    const std::string data = r.text(length);
    if (type == 0x2F) break;
    require(type == 0x01 && data.size() > 8, "not a text event");
    char number[16];
    std::snprintf(number, sizeof number, "DM:%04d:", piece++);
    require(data.compare(0, 8, number) == 0, "text events out of order");
    text += data.substr(8);
  }
  require(r.at() == voice_end && r.done(), "the Voice1 track does not end with the file");
  require(text.empty() || text.back() == '\n', "the text does not end with a line feed");
  std::istringstream lines(text);
  std::string line;
  std::string section;
  long last_tick = -1;  // of the curve list being read
  while (std::getline(lines, line)) {
    require(!line.empty(), "an empty line in the text");
    if (line.front() == '[') {
      section = line;
      last_tick = -1;
      continue;
    }
    check_metadata_line(section, line);
    if (each_tick_once && section.ends_with("BPList]")) {
      const long tick = number_after(line.substr(0, line.find('=')), 0);
      require(tick > last_tick, "a curve point on the tick of the one before: " + line);
      last_tick = tick;
    }
  }
}

void check_smf(const std::string& file, bool each_tick_once) {
  Reader r(file);
  expect_header(r, 0, 1);
  const size_t end = track_end(r, file.size());
  bool ended = false;
  uint64_t tick = 0;
  std::map<int, uint64_t> next_free_tick;  // of each curve: pitch bend, each controller
  while (r.at() < end) {
    require(!ended, "events after the end of the track");
    tick += r.varlen();
    const uint8_t status = r.byte();
    require(status >= 0x80, "a data byte where a status byte belongs (running status)");
    if (status == 0xFF) {
      const uint8_t type = r.byte();
      r.text(r.varlen());
      ended = type == 0x2F;
      continue;
    }
    require(status < 0xF0, "a system message");
    const int data_bytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    int first = 0;
    for (int i = 0; i < data_bytes; ++i) {
      const uint8_t data = r.byte();
      require(data < 0x80, "a data byte of 8 bits");
      if (i == 0) first = data;
    }
    if (each_tick_once && (status == 0xE0 || status == 0xB0)) {
      const int curve = status == 0xB0 ? first : -1;
      require(tick >= next_free_tick[curve], "two values of a curve on one tick");
      next_free_tick[curve] = tick + 1;
    }
  }
  require(ended && r.at() == end && r.done(), "the track does not end with its end event");
}

}  // namespace tavlenor::fuzz
