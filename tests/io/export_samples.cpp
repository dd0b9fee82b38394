// Writes a VSQ and a Standard MIDI File of a small, fixed performance into a directory, for the
// check of the exported files with an independent MIDI reader (read_exports.py); and a song
// with vibratos at 120 beats per minute, sung off the beat, as sung and on two grids.
//
// usage: tavlenor-export-samples DIR

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "io/export_options.h"
#include "io/smf.h"
#include "io/vsq.h"
#include "support/document_fixture.h"
#include "support/result_texts.h"

namespace {

using tavlenor::VoiceDocument;

void add_syllable(VoiceDocument& d, int entry, int start, int end, const char* lyric) {
  tavlenor::testing::put_syllable(d, entry, start, end, lyric);
}

// Six syllables at 120 beats per minute (9.6 ticks a frame): two long notes with a vibrato, a
// glide, short notes (one shorter than any grid step) and gaps, one of them short enough to
// close on a grid; the volume changes on every frame.
std::unique_ptr<VoiceDocument> song_with_vibratos(tavlenor::testing::FakePorts& fakes) {
  auto d = fakes.started_document();
  constexpr int kFrames = 400;
  tavlenor::Analysis& a = d->content.analysis;
  a.frame_count = kFrames;
  tavlenor::testing::default_limits(a);
  a.f0_track.assign(kFrames, 0.0f);
  a.volume_track.assign(kFrames, 0);
  d->content.tempo = 120;
  const auto vibrato = [&a](int first, int end, float hz, float cents, float period) {
    for (int f = first; f < end; ++f) {
      const double phase = 2 * M_PI * (f - first) / period;
      a.f0_track[f] = static_cast<float>(hz * std::exp2(cents * std::sin(phase) / 1200));
    }
  };
  add_syllable(*d, 0, 37, 93, "\x82\xA9");  // か
  vibrato(37, 93, 220.0f, 50.0f, 18.0f);
  add_syllable(*d, 1, 93, 106, "\x82\xA6");  // え
  for (int f = 93; f < 106; ++f) a.f0_track[f] = 247.0f + 1.2f * static_cast<float>(f - 93);
  add_syllable(*d, 2, 110, 113, "\x82\xE9");  // る
  vibrato(110, 113, 262.0f, 0.0f, 1.0f);
  add_syllable(*d, 3, 140, 188, "\x82\xCC");  // の
  vibrato(140, 188, 196.0f, 40.0f, 16.0f);
  add_syllable(*d, 4, 191, 200, "\x82\xA4");  // う
  vibrato(191, 200, 175.0f, 0.0f, 1.0f);
  add_syllable(*d, 5, 230, 331, "\x82\xBD");  // た
  vibrato(230, 331, 220.0f, 60.0f, 19.0f);
  for (int f = 0; f < kFrames; ++f) a.volume_track[f] = static_cast<int8_t>(15 + (f * 7) % 50);
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavlenor-export-samples DIR\n");
    return 2;
  }
  tavlenor::testing::FakePorts fakes;
  auto d = fakes.started_document();
  constexpr int kFrames = 400;
  d->content.analysis.frame_count = kFrames;
  tavlenor::testing::default_limits(d->content.analysis);
  d->content.analysis.f0_track.assign(kFrames, 0.0f);
  d->content.analysis.volume_track.assign(kFrames, 40);
  // か at 220 Hz over frames 100..149, the example every exporter check starts from.
  add_syllable(*d, 0, 100, 150, "\x82\xA9");
  for (int f = 100; f < 150; ++f) d->content.analysis.f0_track[f] = 220.0f;
  // きゃ gliding up a whole tone, with a frame whose bend rounds to +8192.
  add_syllable(*d, 1, 150, 200, "\x82\xAB\x82\xE1");
  for (int f = 150; f < 200; ++f)
    d->content.analysis.f0_track[f] = 220.0f + 0.5f * static_cast<float>(f - 150);
  d->content.analysis.f0_track[145] = 233.08107f;
  // An unvoiced syllable after a low note: its sensitivity computes below 0.
  add_syllable(*d, 2, 200, 220, "\x82\xF1");
  add_syllable(*d, 3, 220, 260, "\x82\xA9\x82\xC8");  // not in the table
  for (int f = 220; f < 260; ++f) d->content.analysis.f0_track[f] = 110.0f;
  add_syllable(*d, 4, 260, 280, "\x82\xA0");
  for (int f = 0; f < kFrames; ++f)
    d->content.analysis.volume_track[f] = static_cast<int8_t>(20 + (f / 10) % 30);

  const std::string dir = argv[1];
  // One syllable the user gave no lyric.
  tavlenor::testing::FakePorts more_fakes;
  auto unnamed = more_fakes.started_document();
  unnamed->content.analysis = d->content.analysis;
  add_syllable(*unnamed, 0, 100, 150, "");
  tavlenor::testing::FakePorts song_fakes;
  const auto song = song_with_vibratos(song_fakes);
  std::vector<tavlenor::Result> results = {
      tavlenor::export_vsq(*d, (dir + "/sample.vsq").c_str()),
      tavlenor::export_smf(*d, (dir + "/sample.mid").c_str()),
      tavlenor::export_vsq(*unnamed, (dir + "/no-lyric.vsq").c_str()),
      tavlenor::export_vsq(*song, (dir + "/song.vsq").c_str()),
      tavlenor::export_smf(*song, (dir + "/song.mid").c_str())};
  for (const auto& [grid, name] : {std::pair{tavlenor::Grid::sixteenth, "1-16"},
                                   std::pair{tavlenor::Grid::eighth_triplet, "1-8t"}}) {
    tavlenor::ExportOptions options;
    options.grid = grid;
    const std::string base = dir + "/song-" + name;
    results.push_back(tavlenor::export_vsq(*song, (base + ".vsq").c_str(), options));
    results.push_back(tavlenor::export_smf(*song, (base + ".mid").c_str(), options));
  }
  for (const tavlenor::Result& exported : results) {
    for (const std::string& message : tavlenor::testing::texts(exported))
      std::fprintf(stderr, "%s\n", message.c_str());
    if (!exported) return 1;
  }
  return 0;
}
