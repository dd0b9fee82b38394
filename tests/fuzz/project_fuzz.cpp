// The project loader on any bytes. A refused file comes with a message; a loaded one exports as a
// VSQ, a Standard MIDI File (with lyrics too; both on a grid too, each curve's ticks once), a
// MusicXML score and a UTAU sequence that are well formed, saves, and loads again into the same
// project.
//
// An input whose WAVE path is "voice.wav" refers to the harness's own recording (see
// fuzz_support.h), so the loader gets past re-attaching the recording.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/lyric.h"
#include "fuzz_support.h"
#include "io/musicxml.h"
#include "io/project.h"
#include "io/smf.h"
#include "io/ust.h"
#include "io/vsq.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"

using namespace tavlenor;

namespace {

constexpr size_t kPathField = 10;
constexpr size_t kPathBytes = 256;

struct Scratch {
  testing::TempDir dir;
  std::string wave = dir.write("voice.wav", fuzz::harness_wave_bytes());
};

// Puts the harness recording's path where the input names the placeholder.
std::string with_harness_wave(std::string bytes, const std::string& wave) {
  if (bytes.size() < kPathField + kPathBytes) return bytes;
  const std::string placeholder(fuzz::kWavePlaceholder);
  if (bytes.compare(kPathField, placeholder.size() + 1, placeholder.c_str(),
                    placeholder.size() + 1) != 0) {
    return bytes;
  }
  std::string field(kPathBytes, '\0');
  std::memcpy(field.data(), wave.data(), std::min(wave.size(), kPathBytes - 1));
  bytes.replace(kPathField, kPathBytes, field);
  return bytes;
}

void check_document(const VoiceDocument& d) {
  const int32_t frames = frame_count(d);
  fuzz::require(d.content.analysis.f0_track.size() == static_cast<size_t>(frames) &&
                    d.content.analysis.volume_track.size() == d.content.analysis.f0_track.size(),
                "tracks of another length than the frame count");
  for (const Syllable& s : d.content.syllables) {
    if (!s.occupied()) continue;
    fuzz::require(s.start_frame < s.end_frame && s.end_frame < frames, "a syllable out of range");
    fuzz::require(!lyric_refusal(s.lyric), "a lyric registration would refuse");
  }
}

// Every measure of the score (4/4 on sixteenths) fills its bar, and every note lasts.
void check_score(const std::string& xml) {
  for (size_t m = xml.find("<measure "); m != std::string::npos; m = xml.find("<measure ", m + 1)) {
    const size_t end = xml.find("</measure>", m);
    fuzz::require(end != std::string::npos, "a measure without its end");
    long filled = 0;
    for (size_t d = xml.find("<duration>", m); d < end; d = xml.find("<duration>", d + 1)) {
      const long duration = std::strtol(xml.c_str() + d + 10, nullptr, 10);
      fuzz::require(duration > 0, "a note or rest that does not last");
      filled += duration;
    }
    fuzz::require(filled == 1920, "a measure that does not fill its bar");
  }
}

// Every section of the UTAU sequence lasts, and its pitch points go forward in time.
void check_ust(const std::string& text) {
  for (size_t at = text.find("\r\nLength="); at != std::string::npos;
       at = text.find("\r\nLength=", at + 1)) {
    fuzz::require(std::strtol(text.c_str() + at + 9, nullptr, 10) > 0, "a note that does not last");
  }
  for (size_t at = text.find("\r\nPBW="); at != std::string::npos;
       at = text.find("\r\nPBW=", at + 1)) {
    const char* p = text.c_str() + at + 6;
    while (*p != '\r') {
      char* next = nullptr;
      fuzz::require(std::strtod(p, &next) > 0, "pitch points that do not go forward");
      p = *next == ',' ? next + 1 : next;
    }
  }
}

struct Exports {
  std::string vsq, smf, smf_with_lyrics, vsq_on_grid, smf_on_grid, score, ust;
  bool operator==(const Exports&) const = default;
};

// Exports every file; returns them (empty where the export refused) after checking them.
Exports exports(VoiceDocument& d, const testing::TempDir& dir) {
  const std::string vsq = dir.file("out.vsq");
  const std::string smf = dir.file("out.mid");
  Exports files;
  if (export_vsq(d, vsq.c_str())) {
    files.vsq = testing::read_file(vsq);
    fuzz::check_vsq(files.vsq);
  }
  if (export_smf(d, smf.c_str())) {
    files.smf = testing::read_file(smf);
    fuzz::check_smf(files.smf);
  }
  ExportOptions lyrics;
  lyrics.lyrics_in_smf = true;
  if (export_smf(d, smf.c_str(), lyrics)) {
    files.smf_with_lyrics = testing::read_file(smf);
    fuzz::check_smf(files.smf_with_lyrics);
  }
  ExportOptions grid;
  grid.grid = Grid::thirty_second;
  if (export_vsq(d, vsq.c_str(), grid)) {
    files.vsq_on_grid = testing::read_file(vsq);
    fuzz::check_vsq(files.vsq_on_grid, true);
  }
  if (export_smf(d, smf.c_str(), grid)) {
    files.smf_on_grid = testing::read_file(smf);
    fuzz::check_smf(files.smf_on_grid, true);
  }
  files.score = musicxml_text(d);
  check_score(files.score);
  files.ust = ust_text(d);
  check_ust(files.ust);
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  const testing::TempDir& dir = scratch.dir;
  const std::string input = dir.write(
      "input.tvl",
      with_harness_wave(std::string(reinterpret_cast<const char*>(data), size), scratch.wave));

  testing::FakePorts fakes;
  auto document = fakes.started_document();
  const Result loaded = load_project(*document, input.c_str());
  if (!loaded) {
    fuzz::require(loaded.message() != MessageId::none, "a project refused without a message");
    return 0;
  }
  check_document(*document);
  const auto exported = exports(*document, dir);

  const std::string saved = dir.file("saved.tvl");
  fuzz::require(static_cast<bool>(save_project(*document, saved.c_str())),
                "a loaded project cannot be saved");
  testing::FakePorts again_fakes;
  auto again = again_fakes.started_document();
  fuzz::require(static_cast<bool>(load_project(*again, saved.c_str())),
                "a saved project does not load again");
  check_document(*again);
  fuzz::require(again->content.analysis.f0_track == document->content.analysis.f0_track &&
                    again->content.analysis.volume_track == document->content.analysis.volume_track,
                "the tracks changed in a save and load");
  fuzz::require(again->content.tempo == document->content.tempo,
                "the tempo changed in a save and load");
  const std::string resaved = dir.file("resaved.tvl");
  fuzz::require(static_cast<bool>(save_project(*again, resaved.c_str())),
                "a reloaded project cannot be saved");
  fuzz::require(testing::read_file(saved) == testing::read_file(resaved),
                "saving a reloaded project gives other bytes");
  fuzz::require(exports(*again, dir) == exported, "the exports changed in a save and load");
  return 0;
}
