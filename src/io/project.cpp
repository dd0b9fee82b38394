#include "io/project.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis.h"
#include "core/lyric.h"
#include "core/wave.h"
#include "io/output_file.h"
#include "io/wave_location.h"
#include "platform/files.h"

namespace tavlenor {

namespace {

constexpr char kIdentification[10] = {'t', 'v', 'l', '0', '0', '.', '0', '1', 0, 0};
// The last byte of the identification holds the tempo. Readers before it never looked at the
// byte, and every project they wrote holds 0 there, which stands for the default tempo; so a
// project at the default tempo is the same file as ever, and one at another tempo still opens in
// an older program, at the default tempo.
constexpr int kTempoByte = 9;
constexpr int kHeaderBytes = 286;  // identification to the frame count
constexpr int kFrameRecordBytes = 8;
constexpr int kSyllableRecordBytes = 18;
constexpr float kLongestFramePeriod = 0.1f;
// The shortest frame period a project may have: frames at least one tick (1/1200 s) of the
// exported sequences apart at every sample rate the loader takes (at 4 kHz a period of 1 ms is a
// step of 4 samples; a shorter one could round to a step under a tick, and the exports would put
// two frames on one tick or write notes of no length).
constexpr float kShortestFramePeriod = 0.001f;
constexpr int8_t kLoudestVolume = 72;  // a full-scale square wave; derive_volume never goes higher

// ---------------------------------------------------------------------------------------------
// Little-endian fields.

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void put_i32(std::vector<uint8_t>& out, int32_t value) {
  put_u32(out, static_cast<uint32_t>(value));
}
void put_f32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  put_u32(out, bits);
}

uint32_t get_u32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t get_i32(const uint8_t* p) { return static_cast<int32_t>(get_u32(p)); }
float get_f32(const uint8_t* p) {
  const uint32_t bits = get_u32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Copies a text field of at most `size` - 1 bytes into a zero-filled field of `size` bytes, so the
// terminator is always there and nothing after it leaks into the file.
template <size_t size>
std::array<char, size> terminated_field(const char (&text)[size]) {
  std::array<char, size> field{};
  std::memcpy(field.data(), text, strnlen(text, size - 1));
  return field;
}

// ---------------------------------------------------------------------------------------------
// Saving.

uint8_t tempo_byte(int32_t tempo) {
  if (tempo == kDefaultTempo || tempo < kSlowestTempo || tempo > kFastestTempo) return 0;
  return static_cast<uint8_t>(tempo);
}

// The image of the project, with `wave_path` as the recording's path (at most 255 bytes).
std::vector<uint8_t> project_bytes(const VoiceDocument& d, const std::string& wave_path) {
  // Before an analysis there are no limits: the tracker's defaults stand in.
  const Analysis& a = d.content.analysis;
  const pitch::PitchParams defaults;
  const bool analysed = a.frame_period > 0;
  const float f0_floor = analysed ? a.f0_floor : defaults.f0_floor;
  const float f0_ceiling = analysed ? a.f0_ceiling : defaults.f0_ceiling;
  const float frame_period = analysed ? a.frame_period : defaults.frame_period;
  const int32_t frames = std::max(a.frame_count, 0);
  // Tracks shorter than the frame count (never the case after a load or an analysis) read as 0.
  const auto volume = [&a](int32_t f) {
    return static_cast<size_t>(f) < a.volume_track.size() ? a.volume_track[f] : int8_t{0};
  };
  const auto f0 = [&a](int32_t f) {
    return static_cast<size_t>(f) < a.f0_track.size() ? a.f0_track[f] : 0.0f;
  };

  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + 4 + size_t{kFrameRecordBytes} * static_cast<size_t>(frames));
  out.insert(out.end(), std::begin(kIdentification), std::end(kIdentification));
  out[kTempoByte] = tempo_byte(d.content.tempo);
  std::array<char, 256> path{};
  std::copy(wave_path.begin(), wave_path.end(), path.begin());
  out.insert(out.end(), path.begin(), path.end());
  put_i32(out, d.recording.data_size);
  put_f32(out, f0_floor);
  put_f32(out, f0_ceiling);
  put_f32(out, frame_period);
  put_i32(out, frames);
  for (int32_t f = 0; f < frames; ++f) {
    put_f32(out, f0(f));
    out.push_back(static_cast<uint8_t>(volume(f)));
    // The volumes of the next three frames, 0 past the end; a reader does not need them.
    for (int32_t k = 1; k <= 3; ++k) {
      out.push_back(f + k < frames ? static_cast<uint8_t>(volume(f + k)) : uint8_t{0});
    }
  }
  put_i32(out, d.content.syllables.occupied_count());
  for (const Syllable& s : d.content.syllables) {
    if (!s.occupied()) continue;
    put_i32(out, s.start_frame);
    put_i32(out, s.end_frame);
    const auto lyric = terminated_field(s.lyric);
    out.insert(out.end(), lyric.begin(), lyric.end());
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Loading. The whole file is read and checked before anything in the document changes.

struct ProjectContents {
  Content content;
  int32_t data_size = 0;
  int32_t frames = 0;
  std::vector<Syllable> syllables;  // in the file's order
};

// A file that starts as a project of this version but ends before its last record is truncated
// (a save or a copy cut short), not something else.
enum class ReadResult { ok, not_a_project, truncated, wrong_version };

// 0, and anything this program does not write there, is the default tempo: the byte was never
// checked, so a project may hold anything in it.
int32_t tempo_from_byte(uint8_t byte) { return byte >= kSlowestTempo ? byte : kDefaultTempo; }

bool read_exact(std::FILE* file, void* destination, size_t count) {
  return std::fread(destination, 1, count, file) == count;
}

int64_t file_size(std::FILE* file) { return platform::regular_file_size(file); }

bool frame_period_is_usable(float period) {
  return std::isfinite(period) && period >= kShortestFramePeriod && period <= kLongestFramePeriod;
}

// The limits go back into the edit boxes and the tracker; the program only ever stores positive
// ones (a re-run refuses anything else).
bool f0_limit_is_usable(float hz) { return std::isfinite(hz) && hz > 0; }

bool read_frames(std::FILE* file, ProjectContents& c) {
  // The arrays grow with what the file really holds, so a wrong count cannot claim memory.
  constexpr int32_t kChunk = 4096;
  std::vector<uint8_t> records(size_t{kChunk} * kFrameRecordBytes);
  for (int32_t first = 0; first < c.frames; first += kChunk) {
    const int32_t count = std::min(kChunk, c.frames - first);
    if (!read_exact(file, records.data(), size_t{kFrameRecordBytes} * static_cast<size_t>(count))) {
      return false;
    }
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* record = records.data() + size_t{kFrameRecordBytes} * static_cast<size_t>(i);
      const float f0 = get_f32(record);
      const auto volume = static_cast<int8_t>(record[4]);
      // The program never stores a non-finite or negative F0 nor a volume outside 0..72; the
      // exporters and the views cannot turn them into valid output.
      if (!std::isfinite(f0) || f0 < 0 || volume < 0 || volume > kLoudestVolume) return false;
      c.content.analysis.f0_track.push_back(f0);
      c.content.analysis.volume_track.push_back(volume);
    }
  }
  return true;
}

bool read_syllables(std::FILE* file, ProjectContents& c) {
  uint8_t field[4];
  if (!read_exact(file, field, 4)) return false;
  const int32_t count = get_i32(field);
  if (count < 0 || count > kSyllableCapacity) return false;
  c.syllables.resize(static_cast<size_t>(count));
  for (Syllable& s : c.syllables) {
    uint8_t record[kSyllableRecordBytes];
    if (!read_exact(file, record, sizeof record)) return false;
    s.start_frame = get_i32(record);
    s.end_frame = get_i32(record + 4);
    std::memcpy(s.lyric, record + 8, kLyricBytes);
    if (s.start_frame < 0 || s.end_frame <= s.start_frame || s.end_frame >= c.frames) return false;
    if (std::memchr(s.lyric, 0, kLyricBytes) == nullptr) return false;
    if (lyric_refusal(s.lyric)) return false;
  }
  std::vector<const Syllable*> by_start;
  for (const Syllable& s : c.syllables) by_start.push_back(&s);
  std::sort(by_start.begin(), by_start.end(),
            [](const Syllable* a, const Syllable* b) { return a->start_frame < b->start_frame; });
  for (size_t i = 1; i < by_start.size(); ++i) {
    if (by_start[i]->start_frame < by_start[i - 1]->end_frame) return false;  // overlap
  }
  return true;
}

ReadResult read_project(std::FILE* file, ProjectContents& c) {
  uint8_t identification[10];
  const size_t identified = std::fread(identification, 1, sizeof identification, file);
  if (identified < 3 || std::memcmp(identification, "tvl", 3) != 0) {
    return ReadResult::not_a_project;
  }
  if (identified < 8) return ReadResult::not_a_project;
  if (std::memcmp(identification + 3, "00.01", 5) != 0) return ReadResult::wrong_version;
  // From here on the file says it is a project of this version: where it ends early, it was cut.
  const auto broken = [file] {
    return std::feof(file) ? ReadResult::truncated : ReadResult::not_a_project;
  };
  if (identified < sizeof identification) return ReadResult::truncated;
  c.content.tempo = tempo_from_byte(identification[kTempoByte]);

  uint8_t header[kHeaderBytes - 10];
  if (!read_exact(file, header, sizeof header)) return broken();
  char* wave_path = c.content.wave_path;
  std::memcpy(wave_path, header, sizeof c.content.wave_path);
  if (std::memchr(wave_path, 0, sizeof c.content.wave_path) == nullptr) {
    return ReadResult::not_a_project;
  }
  Analysis& a = c.content.analysis;
  c.data_size = get_i32(header + 256);
  a.f0_floor = get_f32(header + 260);
  a.f0_ceiling = get_f32(header + 264);
  a.frame_period = get_f32(header + 268);
  c.frames = a.frame_count = get_i32(header + 272);
  if (!frame_period_is_usable(a.frame_period) || !f0_limit_is_usable(a.f0_floor) ||
      !f0_limit_is_usable(a.f0_ceiling) || c.frames < 0) {
    return ReadResult::not_a_project;
  }
  // The frame records and the syllable count have to be there before any memory is given to them.
  const int64_t size = file_size(file);
  const int64_t needed = kHeaderBytes + int64_t{kFrameRecordBytes} * c.frames + 4;
  if (size >= 0 && size < needed) return ReadResult::truncated;
  if (!read_frames(file, c) || !read_syllables(file, c)) return broken();
  // The file ends after the last syllable record; anything more is not a file the program wrote.
  if (std::fgetc(file) != EOF) return ReadResult::not_a_project;
  // Entries in the file's order from the first one on; the rest of the table stays free.
  for (size_t i = 0; i < c.syllables.size(); ++i) {
    c.content.syllables.put(static_cast<int32_t>(i), c.syllables[i]);
  }
  return ReadResult::ok;
}

// A recording that is not at its stored path but beside the project (moved with it) is taken from
// there; otherwise the stored path stays and re-attaching reports it.
void look_beside_project(Content& loaded, const char* project_path) {
  const std::string found = locate_wave(loaded.wave_path, project_path);
  std::memcpy(loaded.wave_path, found.c_str(), found.size() + 1);
}

}  // namespace

ProjectImage project_image(const VoiceDocument& document) {
  // The recording is stored by its absolute path, so that the project opens from any folder.
  const char* stored = document.content.wave_path;
  const std::optional<std::string> wave_path =
      absolute_path(std::string(stored, strnlen(stored, 255)));
  if (!wave_path || wave_path->size() > kLongestWavePath) {
    return {Result::failed(wave_path ? MessageId::wave_path_too_long_to_save
                                     : MessageId::wave_folder_unknown),
            {}};
  }
  return {Result::ok(), project_bytes(document, *wave_path)};
}

Result save_project(const VoiceDocument& document, const char* path) {
  const ProjectImage image = project_image(document);
  if (!image.result) return image.result;
  OutputFile file;
  if (file.open(path)) {
    file.write(image.bytes.data(), image.bytes.size());
    if (file.commit()) return Result::ok();
  }
  return std::move(save_refusal(file, MessageId::project_not_saved).about_file(path));
}

Result load_project(VoiceDocument& document, const char* path) {
  return load_project(document, path, path);
}

namespace {

Result read_project_file(VoiceDocument& document, const char* path, const char* home_path) {
  ProjectContents contents;
  {
    errno = 0;
    // Only a regular file is opened, and nothing is waited on (a pipe without a writer).
    const CFile file(platform::open_regular_file(path));
    if (!file) {
      if (platform::path_kind(path) == platform::PathKind::other) {
        return Result::failed(MessageId::project_not_a_file);
      }
      return Result::failed(MessageId::project_not_read, errno);
    }
    switch (read_project(file.get(), contents)) {
      case ReadResult::ok:
        break;
      case ReadResult::not_a_project:
        return Result::failed(MessageId::not_a_project);
      case ReadResult::truncated:
        return Result::failed(MessageId::project_truncated);
      case ReadResult::wrong_version:
        return Result::failed(MessageId::wrong_project_version);
    }
  }
  look_beside_project(contents.content, home_path);
  return open_content(document, std::move(contents.content), contents.data_size);
}

}  // namespace

Result load_project(VoiceDocument& document, const char* path, const char* home_path) {
  // The recording's messages name the recording; the rest name the project.
  return std::move(read_project_file(document, path, home_path).about_file(path));
}

}  // namespace tavlenor
