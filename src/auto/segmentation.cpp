#include "auto/segmentation.h"

#include <algorithm>
#include <cmath>

namespace tavlenor {
namespace {

int32_t frames_of(double seconds, float interval) {
  if (!(interval > 0)) return 1;
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(seconds / interval)));
}

// The rules in frames of the tracks' clock.
struct FrameRules {
  int32_t bridged_gap, shortest_syllable, shortest_note, edge_note, pitch_window, dip_window;
  double pitch_step;
  int dip_depth;
};

FrameRules in_frames(const SegmentationRules& r, float interval) {
  return {std::max<int32_t>(0, static_cast<int32_t>(std::lround(r.bridged_gap / interval))),
          frames_of(r.shortest_syllable, interval),
          frames_of(r.shortest_note, interval),
          frames_of(r.edge_note, interval),
          frames_of(r.pitch_window, interval),
          frames_of(r.dip_window, interval),
          r.pitch_step,
          r.dip_depth};
}

// Frames free of every occupied range, as a mask over 0 .. n - 1.
std::vector<bool> free_frames(int32_t n, std::span<const FrameRange> occupied) {
  std::vector<bool> free(static_cast<size_t>(n), true);
  for (const FrameRange& r : occupied) {
    for (int32_t f = std::max(r.start, 0); f < std::min(r.end, n); ++f) {
      free[static_cast<size_t>(f)] = false;
    }
  }
  return free;
}

// Stretches of free voiced frames; unvoiced gaps up to `bridged` frames long join their neighbours.
std::vector<FrameRange> voiced_runs(std::span<const float> f0, const std::vector<bool>& free,
                                    int32_t n, int32_t bridged) {
  std::vector<FrameRange> runs;
  auto voiced = [&](int32_t f) {
    return free[static_cast<size_t>(f)] && f0[static_cast<size_t>(f)] > 0;
  };
  int32_t f = 0;
  while (f < n) {
    if (!voiced(f)) {
      ++f;
      continue;
    }
    FrameRange run{f, f + 1};
    for (int32_t g = f + 1; g < n && free[static_cast<size_t>(g)]; ++g) {
      if (voiced(g)) {
        run.end = g + 1;
      } else if (g - run.end >= bridged) {
        break;
      }
    }
    runs.push_back(run);
    f = run.end;
  }
  return runs;
}

// The run's pitch in semitones, unvoiced frames holding the last voiced value, then a 5-frame
// median so that an octave error of a frame or two does not look like a step.
std::vector<double> smoothed_pitch(std::span<const float> f0, FrameRange run) {
  std::vector<double> raw;
  double held = 0;
  for (int32_t f = run.start; f < run.end; ++f) {
    const float hz = f0[static_cast<size_t>(f)];
    if (hz > 0) held = 12.0 * std::log2(static_cast<double>(hz) / 55.0);
    raw.push_back(held);
  }
  const auto n = static_cast<int32_t>(raw.size());
  std::vector<double> out(raw.size());
  for (int32_t i = 0; i < n; ++i) {
    double w[5];
    int k = 0;
    for (int32_t j = std::max(i - 2, 0); j <= std::min(i + 2, n - 1); ++j)
      w[k++] = raw[static_cast<size_t>(j)];
    std::nth_element(w, w + k / 2, w + k);
    out[static_cast<size_t>(i)] = w[k / 2];
  }
  return out;
}

struct Candidate {
  int32_t at;       // first frame of the new piece, relative to the run
  double strength;  // larger is surer
};

// Local maxima of the step between the mean pitch before and after each frame of the run.
std::vector<Candidate> pitch_steps(const std::vector<double>& pitch, const FrameRules& r) {
  const auto n = static_cast<int32_t>(pitch.size());
  std::vector<double> prefix(pitch.size() + 1, 0.0);
  for (int32_t i = 0; i < n; ++i)
    prefix[static_cast<size_t>(i + 1)] =
        prefix[static_cast<size_t>(i)] + pitch[static_cast<size_t>(i)];
  auto mean = [&](int32_t a, int32_t b) {
    return (prefix[static_cast<size_t>(b)] - prefix[static_cast<size_t>(a)]) / (b - a);
  };
  std::vector<double> step(pitch.size(), 0.0);
  for (int32_t t = 1; t < n; ++t) {
    step[static_cast<size_t>(t)] = std::fabs(mean(t, std::min(n, t + r.pitch_window)) -
                                             mean(std::max(0, t - r.pitch_window), t));
  }
  // The peak of the step is where the note changes. A glide into a note peaks inside the glide,
  // too close to the run's start for a note of its own, and is left out with it.
  std::vector<Candidate> found;
  for (int32_t t = 1; t < n; ++t) {
    const double s = step[static_cast<size_t>(t)];
    if (s < r.pitch_step) continue;
    if (s < step[static_cast<size_t>(t - 1)] ||
        (t + 1 < n && s <= step[static_cast<size_t>(t + 1)]))
      continue;
    found.push_back({t, s});
  }
  return found;
}

// Local minima of the volume that lie at least the dip depth below the loudest frames on both
// sides.
std::vector<Candidate> volume_dips(std::span<const int8_t> volume, FrameRange run,
                                   const FrameRules& r) {
  const int32_t n = run.end - run.start;
  auto v = [&](int32_t i) { return int{volume[static_cast<size_t>(run.start + i)]}; };
  std::vector<Candidate> found;
  for (int32_t t = 1; t + 1 < n; ++t) {
    // The last frame of the quietest stretch: where the voice rises again, the next note begins
    // (a decaying tail before it can be long and flat).
    if (v(t) > v(t - 1) || v(t) >= v(t + 1)) continue;
    // A flat minimum (a long quiet tail) is measured from where it began.
    int32_t bottom = t;
    while (bottom > 0 && v(bottom - 1) == v(t)) --bottom;
    int before = 0;
    for (int32_t i = std::max(0, bottom - r.dip_window); i < bottom; ++i)
      before = std::max(before, v(i));
    int after = 0;
    for (int32_t i = t + 1; i <= std::min(n - 1, t + r.dip_window); ++i)
      after = std::max(after, v(i));
    const int depth = std::min(before, after) - v(t);
    if (depth >= r.dip_depth) found.push_back({t, static_cast<double>(depth)});
  }
  return found;
}

// Accepts the candidates strongest first wherever the pieces between cuts stay at least `shortest`
// long and those at the ends of the run at least `edge`.
void accept(std::vector<Candidate> candidates, int32_t n, int32_t shortest, int32_t edge,
            std::vector<int32_t>& cuts) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
  for (const Candidate& c : candidates) {
    if (c.at < edge || n - c.at < edge) continue;
    const bool clear = std::none_of(cuts.begin(), cuts.end(),
                                    [&](int32_t cut) { return std::abs(cut - c.at) < shortest; });
    if (clear) cuts.push_back(c.at);
  }
}

}  // namespace

SyllableProposal propose_syllables(const SegmentationTracks& tracks,
                                   std::span<const FrameRange> occupied, int free_entries,
                                   const SegmentationRules& rules) {
  SyllableProposal proposal;
  // A syllable must end before the last frame, so the last frame is never handed out.
  const auto held = static_cast<int32_t>(std::min(tracks.f0.size(), tracks.volume.size()));
  const int32_t n = std::max(held - 1, 0);
  if (n == 0 || !(tracks.frame_interval > 0)) return proposal;
  const FrameRules r = in_frames(rules, tracks.frame_interval);

  for (const FrameRange& run : voiced_runs(tracks.f0, free_frames(n, occupied), n, r.bridged_gap)) {
    const int32_t length = run.end - run.start;
    if (length < r.shortest_syllable) continue;
    std::vector<int32_t> cuts;
    accept(pitch_steps(smoothed_pitch(tracks.f0, run), r), length, r.shortest_note, r.edge_note,
           cuts);
    accept(volume_dips(tracks.volume, run, r), length, r.shortest_note, r.shortest_note, cuts);
    std::sort(cuts.begin(), cuts.end());
    int32_t from = 0;
    cuts.push_back(length);
    for (int32_t cut : cuts) {
      proposal.ranges.push_back({run.start + from, run.start + cut});
      from = cut;
    }
  }
  const auto room = static_cast<size_t>(std::max(free_entries, 0));
  if (proposal.ranges.size() > room) {
    proposal.left_out = static_cast<int>(proposal.ranges.size() - room);
    proposal.ranges.resize(room);
  }
  return proposal;
}

std::vector<FrameRange> occupied_ranges(const SyllableTable& syllables) {
  std::vector<FrameRange> ranges;
  for (const Syllable& s : syllables) {
    if (s.occupied()) ranges.push_back({s.start_frame, s.end_frame});
  }
  return ranges;
}

int free_entries(const SyllableTable& syllables) {
  return static_cast<int>(std::count_if(syllables.begin(), syllables.end(),
                                        [](const Syllable& s) { return !s.occupied(); }));
}

int add_syllables(SyllableTable& syllables, std::span<const FrameRange> ranges) {
  int stored = 0;
  auto next = ranges.begin();
  for (int32_t i = 0; i < kSyllableCapacity && next != ranges.end(); ++i) {
    if (syllables[static_cast<size_t>(i)].occupied()) continue;
    Syllable s;
    s.start_frame = next->start;
    s.end_frame = next->end;
    syllables.put(i, s);
    ++next;
    ++stored;
  }
  return stored;
}

}  // namespace tavlenor
