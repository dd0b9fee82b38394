// What the automatic syllables and lyrics cost beside the tracker, step by step, on one recording
// and its lyric text: the recording loaded and analysed with the default limits (as plain
// `analyze` does), the automatic analysis (as `analyze --auto` and `convert --lyrics` do), then
// each step of the syllables and the lyrics on the automatic analysis: the recording's onset
// evidence, the syllables proposed (the note model), the syllables described for the lyrics and
// the alignment of the text with them. Each figure is the best of several runs, in milliseconds
// of one core, and as a share of the tracker's run with the default limits.
//   tavlenor_note_steps FILE.wav LYRICS.txt [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "auto/document_steps.h"
#include "auto/lyric_fill.h"
#include "auto/morae.h"
#include "auto/note_evidence.h"
#include "auto/segmentation.h"
#include "core/analysis.h"
#include "core/track_edits.h"
#include "core/wave.h"
#include "edit/automatic.h"

namespace {

using namespace tavlenor;

// The fastest of `runs` runs of `work`, in milliseconds.
double best_of(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tavlenor_note_steps FILE.wav LYRICS.txt [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::ifstream in(argv[2], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const MoraSplit split = split_morae(text);
  if (split.refusal) {
    std::fprintf(stderr, "%s: not kana at byte %d\n", argv[2], split.refusal->position);
    return 1;
  }

  const double plain = best_of(runs, [&] {
    VoiceDocument d;
    if (!open_wave(d, argv[1])) std::exit(1);
  });
  const double load = best_of(runs, [&] {
    VoiceDocument d;
    if (!load_wave(d, argv[1])) std::exit(1);
  });
  VoiceDocument d;
  const double automatic = best_of(runs, [&] {
    VoiceDocument fresh;
    if (!open_wave_automatically(fresh, argv[1])) std::exit(1);
  });
  if (!open_wave_automatically(d, argv[1])) return 1;
  const FrameClock clock = frame_clock(d);
  const int32_t frames = readable_frames(d);

  const double evidence =
      best_of(runs, [&] { measure_note_evidence(d.recording.signal, clock.step(), frames); });
  // The steps as the commands run them: the first measures the evidence, the second finds it kept.
  SyllableProposal proposal;
  const double propose = best_of(runs,
                                 [&] {
                                   d.note_evidence.reset();
                                   proposal = propose_uncovered(d);
                                 }) -
                         evidence;
  add_syllables(d.content.syllables, proposal.ranges);
  LyricFill fill;
  const double align = best_of(runs, [&] { fill = plan_document_fill(d, split.morae, -1); });

  const double seconds = static_cast<double>(frames) * clock.interval();
  std::printf("%s: %.1f s, %zu syllables, %zu morae (%d filled, %d split, %d merged)\n", argv[1],
              seconds, proposal.ranges.size(), split.morae.size(), fill.filled, fill.split,
              fill.merged);
  const double tracker = plain - load;
  const auto row = [tracker](const char* what, double ms) {
    std::printf("  %-44s %8.1f ms  %5.2f x the tracker\n", what, ms, ms / tracker);
  };
  row("load (the WAVE file read)", load);
  row("tracker with the default limits", tracker);
  row("automatic analysis (load included)", automatic);
  row("onset evidence (measured once)", evidence);
  row("syllables proposed (note model)", propose);
  row("syllables described and the text aligned", align);
  row("the syllables and lyrics in all", evidence + propose + align);
  return 0;
}
