// Writes a VSQ and a Standard MIDI File of a small, fixed performance into a directory, for the
// check of the exported files with an independent MIDI reader (read_exports.py).
//
// usage: tavlenor-export-samples DIR

#include <cstdio>
#include <cstring>
#include <string>

#include "io/smf.h"
#include "io/vsq.h"
#include "support/document_fixture.h"
#include "support/result_texts.h"

namespace {

using tavlenor::VoiceDocument;

void add_syllable(VoiceDocument& d, int entry, int start, int end, const char* lyric) {
  tavlenor::testing::put_syllable(d, entry, start, end, lyric);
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
  for (const tavlenor::Result& exported :
       {tavlenor::export_vsq(*d, (dir + "/sample.vsq").c_str()),
        tavlenor::export_smf(*d, (dir + "/sample.mid").c_str()),
        tavlenor::export_vsq(*unnamed, (dir + "/no-lyric.vsq").c_str())}) {
    for (const std::string& message : tavlenor::testing::texts(exported))
      std::fprintf(stderr, "%s\n", message.c_str());
    if (!exported) return 1;
  }
  return 0;
}
