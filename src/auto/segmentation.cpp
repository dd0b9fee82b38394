#include "auto/segmentation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace tavlenor {
namespace {

constexpr double kImpossible = 1e30;

int32_t frames_of(double seconds, float interval) {
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(seconds / interval)));
}

// What the decoder reads of each frame.
struct FrameFacts {
  std::vector<bool> free;    // no syllable covers it
  std::vector<bool> voiced;  // free and voiced
  // Free, unvoiced, but as loud as the voice around and without a consonant's hiss: the tracker
  // lost the voice (in a fast glide, most often).
  std::vector<bool> lost;
  std::vector<double> pitch;   // semitones (MIDI numbers), a 5-frame median over voiced frames
  std::vector<double> steady;  // the same with the vibrato averaged out
  std::vector<double> below;   // dB under the loudest voiced frame of the last moments
  std::vector<double> onset;   // evidence that a note starts here, in nats
};

double midi_of(float hz) { return 69.0 + 12.0 * std::log2(static_cast<double>(hz) / 440.0); }

// The raw pitch with a 5-frame median over the voiced frames around each one, so that an octave
// error of a frame or two does not look like a note.
void median_pitch(std::span<const float> f0, FrameFacts& facts, int32_t n) {
  facts.pitch.assign(static_cast<size_t>(n), 0.0);
  std::vector<int32_t> voiced;
  std::vector<double> midi;
  for (int32_t f = 0; f < n; ++f) {
    if (!facts.voiced[static_cast<size_t>(f)]) continue;
    voiced.push_back(f);
    midi.push_back(midi_of(f0[static_cast<size_t>(f)]));
  }
  for (size_t i = 0; i < voiced.size(); ++i) {
    // At most five values: sorted in place by insertion.
    double w[5];
    int k = 0;
    for (size_t j = i >= 2 ? i - 2 : 0; j <= std::min(i + 2, voiced.size() - 1); ++j) {
      if (std::abs(voiced[j] - voiced[i]) > 4) continue;
      int at = k++;
      for (; at > 0 && w[at - 1] > midi[j]; --at) w[at] = w[at - 1];
      w[at] = midi[j];
    }
    facts.pitch[static_cast<size_t>(voiced[i])] = w[k / 2];
  }
}

// The vibrato-free pitch: the mean over `window` frames before or after each frame, whichever
// side varies less (a one-dimensional Kuwahara filter): vibrato averages out on both sides, and at
// a step between two notes the side on the frame's own note is the calm one.
void steady_pitch(FrameFacts& facts, int32_t n, int32_t window) {
  std::vector<double> count(static_cast<size_t>(n) + 1, 0), sum(count), square(count);
  for (int32_t f = 0; f < n; ++f) {
    const auto i = static_cast<size_t>(f);
    const double v = facts.voiced[i] ? 1.0 : 0.0;
    count[i + 1] = count[i] + v;
    sum[i + 1] = sum[i] + v * facts.pitch[i];
    square[i + 1] = square[i] + v * facts.pitch[i] * facts.pitch[i];
  }
  facts.steady.assign(static_cast<size_t>(n), 0.0);
  for (int32_t f = 0; f < n; ++f) {
    if (!facts.voiced[static_cast<size_t>(f)]) continue;
    double best_mean = facts.pitch[static_cast<size_t>(f)], best_spread = kImpossible;
    for (auto [a, b] :
         {std::pair{std::max(0, f - window), f + 1}, std::pair{f, std::min(n, f + window + 1)}}) {
      const auto ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
      const double c = count[ib] - count[ia];
      if (c < 3) continue;
      const double mean = (sum[ib] - sum[ia]) / c;
      const double spread = (square[ib] - square[ia]) / c - mean * mean;
      if (spread < best_spread) {
        best_spread = spread;
        best_mean = mean;
      }
    }
    facts.steady[static_cast<size_t>(f)] = best_mean;
  }
}

// A voice (or a sampled one) tuned off the semitones of A = 440 Hz holds its notes between two of
// the model's keys, where vibrato and drift flip it from one to the other. The take's own tuning,
// the circular mean of the held pitches' distances from their nearest semitones, is taken out of
// the pitch the model reads (the exported notes keep their own reading of the pitch).
void take_out_tuning(FrameFacts& facts, int32_t n) {
  double x = 0, y = 0;
  for (int32_t f = 0; f < n; ++f) {
    const auto i = static_cast<size_t>(f);
    if (!facts.voiced[i]) continue;
    const double turn = 2 * std::numbers::pi * facts.steady[i];
    x += std::cos(turn);
    y += std::sin(turn);
  }
  if (x == 0 && y == 0) return;
  const double offset = std::atan2(y, x) / (2 * std::numbers::pi);  // -0.5 .. 0.5 semitones
  for (int32_t f = 0; f < n; ++f) {
    const auto i = static_cast<size_t>(f);
    if (!facts.voiced[i]) continue;
    facts.pitch[i] -= offset;
    facts.steady[i] -= offset;
  }
}

// The level in dB, from the evidence or else from the volume track (2 units per dB).
std::vector<double> levels(const SegmentationTracks& tracks, int32_t n) {
  std::vector<double> level(static_cast<size_t>(n));
  for (int32_t f = 0; f < n; ++f) {
    const auto i = static_cast<size_t>(f);
    level[i] = tracks.evidence != nullptr ? tracks.evidence->level[i] : tracks.volume[i] / 2.0;
  }
  return level;
}

FrameFacts gather(const SegmentationTracks& tracks, std::span<const FrameRange> occupied, int32_t n,
                  const SegmentationRules& r) {
  const float interval = tracks.frame_interval;
  FrameFacts facts;
  facts.free.assign(static_cast<size_t>(n), true);
  for (const FrameRange& range : occupied) {
    for (int32_t f = std::max(range.start, 0); f < std::min(range.end, n); ++f)
      facts.free[static_cast<size_t>(f)] = false;
  }
  facts.voiced.assign(static_cast<size_t>(n), false);
  for (int32_t f = 0; f < n; ++f)
    facts.voiced[static_cast<size_t>(f)] =
        facts.free[static_cast<size_t>(f)] && tracks.f0[static_cast<size_t>(f)] > 0;
  median_pitch(tracks.f0, facts, n);
  steady_pitch(facts, n, frames_of(r.vibrato_window, interval));
  take_out_tuning(facts, n);

  const std::vector<double> level = levels(tracks, n);
  // The loudest voiced level held and let fall by `level_fall` dB per second: a fading voice or
  // a room's tail lies further and further below it, a swell inside a note only a little.
  const double fall = r.level_fall * interval;
  facts.below.assign(static_cast<size_t>(n), kImpossible);
  double held_level = -kImpossible;
  for (int32_t f = 0; f < n; ++f) {
    const auto i = static_cast<size_t>(f);
    held_level -= fall;
    if (facts.voiced[i]) held_level = std::max(held_level, level[i]);
    if (held_level > -kImpossible / 2) facts.below[i] = std::max(0.0, held_level - level[i]);
  }
  facts.lost.assign(static_cast<size_t>(n), false);
  for (int32_t f = 0; f < n; ++f) {
    const auto i = static_cast<size_t>(f);
    const bool hiss = tracks.evidence != nullptr && tracks.evidence->high_share[i] > r.hiss_share;
    facts.lost[i] = facts.free[i] && !facts.voiced[i] && facts.below[i] < r.lost_depth && !hiss;
  }
  // A note starting at f: the level of its first 30 ms over that of the 30 ms before, and how
  // far the change of the spectrum's shape about there stands out of its usual amount around
  // (a sampled or breathy voice changes all the time, a clean one hardly).
  facts.onset.assign(static_cast<size_t>(n), 0.0);
  const int32_t reach = std::max<int32_t>(1, frames_of(0.03, interval) - 1);
  std::vector<double> usual(static_cast<size_t>(n), 0.0);
  if (tracks.evidence != nullptr) {
    const int32_t around = frames_of(0.3, interval);
    const int32_t hop = std::max<int32_t>(1, around / 6);
    // The voiced frames' changes between f - around and f + around, kept sorted as the window
    // moves on by `hop` frames.
    std::vector<float> window;
    const auto change_at = [&](int32_t g) {
      return tracks.evidence->change[static_cast<size_t>(g)];
    };
    const auto voiced = [&](int32_t g) {
      return g >= 0 && g < n && facts.voiced[static_cast<size_t>(g)];
    };
    int32_t low = 0, high = 0;  // the window's frames, low .. high - 1
    for (int32_t f = 0; f < n; f += hop) {
      const int32_t to_low = std::max(0, f - around), to_high = std::min(n, f + around);
      for (; high < to_high; ++high) {
        if (!voiced(high)) continue;
        window.insert(std::upper_bound(window.begin(), window.end(), change_at(high)),
                      change_at(high));
      }
      for (; low < to_low; ++low) {
        if (!voiced(low)) continue;
        window.erase(std::lower_bound(window.begin(), window.end(), change_at(low)));
      }
      const double median = window.empty() ? 0.0 : window[window.size() / 2];
      for (int32_t g = f; g < std::min(n, f + hop); ++g) usual[static_cast<size_t>(g)] = median;
    }
  }
  for (int32_t f = 1; f < n; ++f) {
    double after = -kImpossible, before = kImpossible, change = 0;
    for (int32_t g = f; g <= std::min(n - 1, f + reach); ++g)
      after = std::max(after, level[static_cast<size_t>(g)]);
    for (int32_t g = std::max(0, f - reach - 1); g < f; ++g)
      before = std::min(before, level[static_cast<size_t>(g)]);
    if (tracks.evidence != nullptr) {
      for (int32_t g = std::max(0, f - 1); g <= std::min(n - 1, f + reach); ++g)
        change =
            std::max(change, static_cast<double>(tracks.evidence->change[static_cast<size_t>(g)]));
    }
    const double stands_out =
        std::log2((change + r.change_floor) / (usual[static_cast<size_t>(f)] + r.change_floor));
    facts.onset[static_cast<size_t>(f)] =
        r.rise_weight * std::max(0.0, after - before - r.rise_free) +
        r.change_weight * std::max(0.0, stands_out - r.change_free);
  }
  return facts;
}

// One decoded note: its frames, semitone and how it was entered.
struct DecodedNote {
  int32_t start = 0;
  int32_t end = 0;
  int key = 0;
  bool legato = false;  // entered from another note without a break
};

// The states of one stretch: 0 silence, then attack, stable and release of each semitone.
class NoteModel {
 public:
  NoteModel(const FrameFacts& facts, const SegmentationRules& rules, int low, int high,
            float interval)
      : facts_(facts), r_(rules), low_(low), keys_(high - low + 1), interval_(interval) {}

  int states() const { return 1 + 3 * keys_; }
  static int attack(int i) { return 1 + 3 * i; }
  static int stable(int i) { return 2 + 3 * i; }
  static int release(int i) { return 3 + 3 * i; }

  double pitch_cost(double semitones, int i) const {
    const double d = semitones - (low_ + i);
    return std::min(12.0, d * d / (2 * r_.pitch_spread * r_.pitch_spread));
  }

  // The keys (indices from the lowest) frame f may be in: those within kNear semitones of its
  // pitch, raw or steady, or of the pitch of the next `ahead` frames (an attack glides toward its
  // note); an unvoiced frame may keep the keys of the voice before it or take those of the voice
  // after it.
  static constexpr int kNear = 4;
  struct Keys {
    int low = 0;
    int high = -1;  // inclusive
    bool empty() const { return high < low; }
    Keys with(Keys o) const {
      return empty() ? o : o.empty() ? *this : Keys{std::min(low, o.low), std::max(high, o.high)};
    }
  };
  std::vector<Keys> keys_of(int32_t from, int32_t to, int32_t ahead) const {
    const auto length = static_cast<size_t>(to - from);
    std::vector<Keys> near(length), keys(length);
    for (int32_t f = from; f < to; ++f) {
      const auto at = static_cast<size_t>(f);
      if (!facts_.voiced[at]) continue;
      const double a = std::min(facts_.pitch[at], facts_.steady[at]);
      const double b = std::max(facts_.pitch[at], facts_.steady[at]);
      near[static_cast<size_t>(f - from)] = {
          std::clamp(static_cast<int>(std::floor(a)) - kNear - low_, 0, keys_ - 1),
          std::clamp(static_cast<int>(std::ceil(b)) + kNear - low_, 0, keys_ - 1)};
    }
    for (size_t t = 0; t < length; ++t) {
      if (near[t].empty()) continue;
      for (size_t u = t; u < std::min(length, t + static_cast<size_t>(ahead) + 1); ++u)
        keys[t] = keys[t].with(near[u]);
    }
    Keys last;
    for (size_t t = 0; t < length; ++t) {
      if (!near[t].empty())
        last = keys[t];
      else
        keys[t] = last;
    }
    last = Keys{};
    for (size_t t = length; t-- > 0;) {
      if (!near[t].empty())
        last = keys[t];
      else
        keys[t] = keys[t].with(last);
    }
    return keys;
  }

  // The cost of frame f in each state of the keys `k` (the others are left as they are).
  void emissions(int32_t f, Keys k, std::vector<double>& out) const {
    const auto at = static_cast<size_t>(f);
    if (!facts_.free[at]) {
      out[0] = 0;
      for (int i = k.low; i <= k.high; ++i)
        for (int state : {attack(i), stable(i), release(i)})
          out[static_cast<size_t>(state)] = kImpossible;
      return;
    }
    const bool voiced = facts_.voiced[at];
    const double below = facts_.below[at];
    const double onset = facts_.onset[at];
    out[0] = voiced
                 ? std::max(0.5, r_.voiced_as_silence - std::max(0.0, below - r_.release_depth) / 5)
                 : 0.0;
    if (facts_.lost[at]) out[0] = r_.voiced_as_silence;
    for (int i = k.low; i <= k.high; ++i) {
      if (facts_.lost[at]) {
        out[static_cast<size_t>(attack(i))] = r_.attack_frame;
        out[static_cast<size_t>(stable(i))] = r_.unvoiced_in_note;
        out[static_cast<size_t>(release(i))] = 1.0;
        continue;
      }
      if (!voiced) {
        out[static_cast<size_t>(attack(i))] = 1.5 * r_.unvoiced_in_note;
        out[static_cast<size_t>(stable(i))] = r_.unvoiced_in_note;
        out[static_cast<size_t>(release(i))] = 0.3;
        continue;
      }
      const double held = pitch_cost(facts_.steady[at], i);
      const double deep = std::max(0.0, below - r_.release_depth) / 2;
      out[static_cast<size_t>(attack(i))] =
          std::min({pitch_cost(facts_.pitch[at], i), held, r_.attack_frame}) + deep;
      out[static_cast<size_t>(release(i))] =
          0.5 * held + std::max(0.0, r_.release_depth - below) / 2;
      // A frame where the signal shows a note starting surely is unlikely inside a stable note:
      // evidence beyond doubt weighs against staying there.
      out[static_cast<size_t>(stable(i))] = held + deep + std::max(0.0, onset - r_.onset_doubt);
    }
  }

  // The Viterbi path over frames from .. to - 1, each frame's states limited to its keys (a state
  // of a key far from the frame's pitch costs far more than the change to a nearer one, so it is
  // never on the cheapest path; leaving them out makes the cost follow the voice's local range
  // instead of the whole stretch's).
  std::vector<DecodedNote> decode(int32_t from, int32_t to) const {
    const auto s = static_cast<size_t>(states());
    const auto length = static_cast<size_t>(to - from);
    const std::vector<Keys> keys = keys_of(
        from, to, std::max<int32_t>(1, static_cast<int32_t>(r_.attack_longest / interval_)));
    std::vector<int16_t> back(length * s, 0);
    std::vector<double> cost(s, kImpossible), next(s, kImpossible), emit(s, kImpossible);
    cost[0] = 0;
    Keys before;  // the keys whose states may cost less than kImpossible
    const double stay_in_attack = 0.2 * r_.attack_frame;
    const auto count = static_cast<size_t>(keys_);
    std::vector<double> left(count), right(count);
    std::vector<int> left_at(count), right_at(count);
    for (size_t t = 0; t < length; ++t) {
      const int32_t f = from + static_cast<int32_t>(t);
      const Keys now = keys[t];
      // The keys touched: those of this frame and those of the frame before.
      const Keys touched = now.with(before);
      const int lo = touched.low, hi = touched.high;
      const double bonus = std::min(facts_.onset[static_cast<size_t>(f)], r_.same_pitch_again - 1);
      int16_t* from_state = &back[t * s];
      // The cheapest stable state other than each one, a pitch distance away.
      if (lo <= hi) {
        left[static_cast<size_t>(lo)] = kImpossible;
        left_at[static_cast<size_t>(lo)] = -1;
        right[static_cast<size_t>(hi)] = kImpossible;
        right_at[static_cast<size_t>(hi)] = -1;
      }
      for (int i = lo + 1; i <= hi; ++i) {
        const double via = cost[static_cast<size_t>(stable(i - 1))];
        left[static_cast<size_t>(i)] = left[static_cast<size_t>(i - 1)];
        left_at[static_cast<size_t>(i)] = left_at[static_cast<size_t>(i - 1)];
        if (via < left[static_cast<size_t>(i)]) {
          left[static_cast<size_t>(i)] = via;
          left_at[static_cast<size_t>(i)] = i - 1;
        }
        left[static_cast<size_t>(i)] += r_.pitch_distance;
      }
      for (int i = hi - 1; i >= lo; --i) {
        const double via = cost[static_cast<size_t>(stable(i + 1))];
        right[static_cast<size_t>(i)] = right[static_cast<size_t>(i + 1)];
        right_at[static_cast<size_t>(i)] = right_at[static_cast<size_t>(i + 1)];
        if (via < right[static_cast<size_t>(i)]) {
          right[static_cast<size_t>(i)] = via;
          right_at[static_cast<size_t>(i)] = i + 1;
        }
        right[static_cast<size_t>(i)] += r_.pitch_distance;
      }
      double ending = cost[0];
      int ending_at = 0;
      double after_release = kImpossible;
      int after_release_at = 0;
      for (int i = before.low; i <= before.high; ++i) {
        const double by_end = cost[static_cast<size_t>(stable(i))] + r_.note_end;
        if (by_end < ending) ending = by_end, ending_at = stable(i);
        const double faded = cost[static_cast<size_t>(release(i))];
        if (faded < ending) ending = faded, ending_at = release(i);
        if (faded < after_release) after_release = faded, after_release_at = release(i);
      }
      next[0] = ending;
      from_state[0] = static_cast<int16_t>(ending_at);
      for (int i = lo; i <= hi; ++i) {
        const auto a = static_cast<size_t>(attack(i)), n = static_cast<size_t>(stable(i)),
                   rl = static_cast<size_t>(release(i));
        if (i < now.low || i > now.high) {
          next[a] = next[n] = next[rl] = kImpossible;
          continue;
        }
        // Into the attack.
        double best = cost[0] + r_.note_start;
        int best_at = 0;
        const auto consider = [&](double c, int state) {
          if (c < best) best = c, best_at = state;
        };
        consider(after_release + std::max(0.5, r_.note_start + 2 - bonus), after_release_at);
        const double change = std::max(0.5, r_.pitch_change - bonus);
        if (left_at[static_cast<size_t>(i)] >= 0)
          consider(left[static_cast<size_t>(i)] + change, stable(left_at[static_cast<size_t>(i)]));
        if (right_at[static_cast<size_t>(i)] >= 0)
          consider(right[static_cast<size_t>(i)] + change,
                   stable(right_at[static_cast<size_t>(i)]));
        consider(cost[n] + std::max(0.5, r_.same_pitch_again - bonus), stable(i));
        consider(cost[a] + stay_in_attack, attack(i));
        next[a] = best;
        from_state[a] = static_cast<int16_t>(best_at);
        // Stable: from its attack or itself.
        if (cost[a] < cost[n]) {
          next[n] = cost[a];
          from_state[n] = static_cast<int16_t>(attack(i));
        } else {
          next[n] = cost[n];
          from_state[n] = static_cast<int16_t>(stable(i));
        }
        // Release: from its stable state or itself.
        if (cost[n] + 0.5 < cost[rl]) {
          next[rl] = cost[n] + 0.5;
          from_state[rl] = static_cast<int16_t>(stable(i));
        } else {
          next[rl] = cost[rl];
          from_state[rl] = static_cast<int16_t>(release(i));
        }
      }
      emissions(f, now, emit);
      cost[0] = std::min(kImpossible, next[0] + emit[0]);
      for (int i = lo; i <= hi; ++i) {
        for (int state : {attack(i), stable(i), release(i)}) {
          const auto k = static_cast<size_t>(state);
          cost[k] =
              i < now.low || i > now.high ? kImpossible : std::min(kImpossible, next[k] + emit[k]);
        }
      }
      before = now;
    }
    // Back from the cheapest last state.
    std::vector<int> path(length);
    int state = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    for (size_t t = length; t-- > 0;) {
      path[t] = state;
      state = back[t * s + static_cast<size_t>(state)];
    }
    std::vector<DecodedNote> notes;
    for (size_t t = 0; t < length; ++t) {
      const int p = path[t];
      if (p == 0 || (p - 1) % 3 == 2) continue;  // silence or release
      const int key = (p - 1) / 3;
      const int before = t > 0 ? path[t - 1] : 0;
      const bool entered = (p - 1) % 3 == 0 && before != p;
      const int32_t f = from + static_cast<int32_t>(t);
      if (entered || notes.empty() || notes.back().end != f || notes.back().key != low_ + key) {
        const bool legato =
            before != 0 && (before - 1) % 3 != 2 && !notes.empty() && notes.back().end == f;
        notes.push_back({f, f + 1, low_ + key, legato});
      } else {
        notes.back().end = f + 1;
      }
    }
    return notes;
  }

 private:
  const FrameFacts& facts_;
  const SegmentationRules& r_;
  int low_;
  int keys_;
  float interval_;
};

// Stretches worth decoding: from a free voiced frame to the last one before a long stretch
// without any.
std::vector<FrameRange> stretches(const FrameFacts& facts, int32_t n, int32_t gap) {
  std::vector<FrameRange> out;
  int32_t f = 0;
  while (f < n) {
    if (!facts.voiced[static_cast<size_t>(f)]) {
      ++f;
      continue;
    }
    FrameRange s{f, f + 1};
    for (int32_t g = f + 1; g < n && g - s.end < gap; ++g)
      if (facts.voiced[static_cast<size_t>(g)]) s.end = g + 1;
    out.push_back(s);
    f = s.end;
  }
  return out;
}

// A note entered from another pitch starts where the pitch begins to move toward it: the onset
// moves back over frames whose pitch rises (or falls) toward the new note and lies beyond the
// previous note's own wobble (its vibrato) on the way. Where it moves only slowly (a glide
// lingers where the room still rings with the note before, and so does a vibrato at its crest)
// it must lie beyond the widest of that wobble.
void move_onsets_back(std::vector<DecodedNote>& notes, const FrameFacts& facts, int32_t longest) {
  for (size_t i = 1; i < notes.size(); ++i) {
    DecodedNote& n = notes[i];
    DecodedNote& before = notes[i - 1];
    if (!n.legato || before.key == n.key || before.end != n.start) continue;
    const double toward = n.key > before.key ? 1.0 : -1.0;
    std::vector<double> wobble, level;
    for (int32_t f = before.start; f < before.end - longest; ++f) {
      if (!facts.voiced[static_cast<size_t>(f)]) continue;
      wobble.push_back(
          std::fabs(facts.pitch[static_cast<size_t>(f)] - facts.steady[static_cast<size_t>(f)]));
      level.push_back(facts.steady[static_cast<size_t>(f)]);
    }
    if (wobble.empty()) continue;
    std::sort(wobble.begin(), wobble.end());
    std::nth_element(level.begin(), level.begin() + static_cast<std::ptrdiff_t>(level.size() / 2),
                     level.end());
    const double held = level[level.size() / 2];
    const double beyond = std::max(0.15, wobble[wobble.size() * 9 / 10]);
    const double widest = std::max(beyond, wobble.back());
    const auto on_the_way = [&](int32_t f) {
      const auto at = static_cast<size_t>(f);
      if (!facts.voiced[at] || !facts.voiced[at + 1]) return false;
      const double moved = (facts.pitch[at + 1] - facts.pitch[at]) * toward;
      const double off = (facts.pitch[at] - held) * toward;
      return moved > 0 && off > (moved > 0.02 ? beyond : widest);
    };
    int32_t s = n.start;
    while (s - 1 > before.start + 2 && n.start - (s - 1) <= longest && on_the_way(s - 1)) --s;
    before.end = s;
    n.start = s;
  }
}

// Legato notes whose pitch only drifted across a semitone's edge (no step on either side of the
// change, no onset evidence at it) are one note.
void join_drifts(std::vector<DecodedNote>& notes, const FrameFacts& facts, int32_t window,
                 double step, double evidence) {
  const auto median_pitch_of = [&facts](int32_t from, int32_t to) {
    std::vector<double> v;
    for (int32_t f = from; f < to; ++f)
      if (facts.voiced[static_cast<size_t>(f)]) v.push_back(facts.steady[static_cast<size_t>(f)]);
    if (v.empty()) return std::optional<double>{};
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return std::optional<double>{v[v.size() / 2]};
  };
  for (size_t i = 1; i < notes.size();) {
    DecodedNote& before = notes[i - 1];
    const DecodedNote& n = notes[i];
    if (before.end == n.start && n.legato && std::abs(before.key - n.key) == 1 &&
        facts.onset[static_cast<size_t>(n.start)] < evidence) {
      const auto a = median_pitch_of(std::max(before.start, n.start - window), n.start);
      const auto b = median_pitch_of(n.start, std::min(n.end, n.start + window));
      if (a && b && std::fabs(*a - *b) < step) {
        before.end = n.end;
        notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    ++i;
  }
}

// Unvoiced frames at the ends of a note (bridged or trailing) are left out of it, except frames
// where the voice went on unseen at the start of a note (the glide into it).
void trim_unvoiced(std::vector<DecodedNote>& notes, const FrameFacts& facts) {
  for (DecodedNote& n : notes) {
    const auto silent = [&facts](int32_t f) {
      return !facts.voiced[static_cast<size_t>(f)] && !facts.lost[static_cast<size_t>(f)];
    };
    while (n.start < n.end && silent(n.start)) ++n.start;
    while (n.end > n.start && !facts.voiced[static_cast<size_t>(n.end - 1)]) --n.end;
  }
}

// Legato pieces shorter than `legato` join the neighbour they touch that is nearer in pitch, and
// so does a first or last legato piece of a phrase shorter than `edge` (a scoop into the next note
// or a fall off the one before); notes shorter than `shortest` are dropped.
void join_short(std::vector<DecodedNote>& notes, int32_t legato, int32_t edge, int32_t shortest) {
  bool joined = true;
  while (joined) {
    joined = false;
    for (size_t i = 0; i < notes.size(); ++i) {
      const bool with_before = i > 0 && notes[i - 1].end == notes[i].start;
      const bool with_after = i + 1 < notes.size() && notes[i + 1].start == notes[i].end;
      if (!with_before && !with_after) continue;
      const int32_t length = notes[i].end - notes[i].start;
      if (length >= (with_before && with_after ? legato : edge)) continue;
      const bool to_before =
          with_before && (!with_after || std::abs(notes[i - 1].key - notes[i].key) <=
                                             std::abs(notes[i + 1].key - notes[i].key));
      if (to_before) {
        notes[i - 1].end = notes[i].end;
      } else {
        notes[i + 1].start = notes[i].start;
        notes[i + 1].legato = notes[i].legato;
      }
      notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
      joined = true;
      break;
    }
  }
  std::erase_if(notes, [shortest](const DecodedNote& n) { return n.end - n.start < shortest; });
}

}  // namespace

SyllableProposal propose_syllables(const SegmentationTracks& tracks,
                                   std::span<const FrameRange> occupied, int free_entries,
                                   const SegmentationRules& rules) {
  SyllableProposal proposal;
  // A syllable must end before the last frame, so the last frame is never handed out.
  auto held = std::min(tracks.f0.size(), tracks.volume.size());
  if (tracks.evidence != nullptr) held = std::min(held, tracks.evidence->size());
  const int32_t n = std::max(static_cast<int32_t>(held) - 1, 0);
  if (n == 0 || !(tracks.frame_interval > 0)) return proposal;
  const float interval = tracks.frame_interval;
  const FrameFacts facts = gather(tracks, occupied, n, rules);

  for (const FrameRange& s : stretches(facts, n, frames_of(0.3, interval))) {
    double low = kImpossible, high = -kImpossible;
    for (int32_t f = s.start; f < s.end; ++f) {
      if (!facts.voiced[static_cast<size_t>(f)]) continue;
      low = std::min(low, facts.steady[static_cast<size_t>(f)]);
      high = std::max(high, facts.steady[static_cast<size_t>(f)]);
    }
    const int low_key = std::clamp(static_cast<int>(std::floor(low)) - 2, 0, 127);
    const int high_key = std::clamp(static_cast<int>(std::ceil(high)) + 2, low_key, 127);
    const NoteModel model(facts, rules, low_key, high_key, interval);
    // A little silence on either side, so that the path starts and ends there.
    const int32_t from = std::max(0, s.start - 1);
    const int32_t to = std::min(n, s.end + 1);
    std::vector<DecodedNote> notes = model.decode(from, to);
    join_drifts(notes, facts, frames_of(rules.drift_window, interval), rules.lasting_step,
                rules.same_pitch_again + 2);
    move_onsets_back(notes, facts, frames_of(rules.glide_longest, interval));
    trim_unvoiced(notes, facts);
    join_short(notes, frames_of(rules.shortest_legato, interval),
               frames_of(rules.edge_note, interval), frames_of(rules.shortest_syllable, interval));
    for (const DecodedNote& note : notes) proposal.ranges.push_back({note.start, note.end});
  }
  const auto room = static_cast<size_t>(std::max(free_entries, 0));
  if (proposal.ranges.size() > room) {
    proposal.left_out = static_cast<int>(proposal.ranges.size() - room);
    proposal.ranges.resize(room);
  }
  return proposal;
}

std::vector<SyllableEvidence> describe_syllables(const SegmentationTracks& tracks,
                                                 std::span<const FrameRange> ranges,
                                                 const SegmentationRules& rules) {
  std::vector<SyllableEvidence> out;
  auto held = std::min(tracks.f0.size(), tracks.volume.size());
  if (tracks.evidence != nullptr) held = std::min(held, tracks.evidence->size());
  const auto n = static_cast<int32_t>(held);
  const float interval = tracks.frame_interval > 0 ? tracks.frame_interval : 0.01f;
  const FrameFacts facts = gather(tracks, {}, n, rules);
  const int32_t shortest = frames_of(rules.shortest_legato, interval);
  const int32_t reach = frames_of(0.08, interval);
  for (const FrameRange& range : ranges) {
    SyllableEvidence e;
    e.range = range;
    const int32_t a = std::clamp(range.start, 0, n), b = std::clamp(range.end, a, n);
    int32_t last_voiced = -1;
    for (int32_t f = std::min(a, n) - 1; f >= 0; --f) {
      if (facts.voiced[static_cast<size_t>(f)] || facts.lost[static_cast<size_t>(f)]) {
        last_voiced = f;
        break;
      }
    }
    e.rest_before = last_voiced < 0 ? 1e9 : (a - 1 - last_voiced) * static_cast<double>(interval);
    e.legato_entry = last_voiced >= a - 2 && !out.empty() && out.back().range.end >= a - 2;
    for (int32_t f = std::max(0, a - reach); f < a; ++f) {
      const auto i = static_cast<size_t>(f);
      if (tracks.evidence != nullptr && !facts.voiced[i] &&
          tracks.evidence->high_share[i] > rules.hiss_share && facts.below[i] < 40)
        e.hiss_before = true;
    }
    if (a < n) e.entry_strength = facts.onset[static_cast<size_t>(a)];
    for (int32_t f = std::max(0, a - reach); f < std::min(a + 1, n); ++f) {
      const double below = facts.below[static_cast<size_t>(f)];
      if (below < kImpossible / 2) e.fade_before = std::max(e.fade_before, below);
    }
    // The most common semitone.
    std::vector<int> keys;
    for (int32_t f = a; f < b; ++f)
      if (facts.voiced[static_cast<size_t>(f)])
        keys.push_back(static_cast<int>(std::lround(facts.pitch[static_cast<size_t>(f)])));
    if (!keys.empty()) {
      std::sort(keys.begin(), keys.end());
      int best = keys[0], run = 0, best_run = 0;
      for (size_t i = 0; i < keys.size(); ++i) {
        run = i > 0 && keys[i] == keys[i - 1] ? run + 1 : 1;
        if (run > best_run) best_run = run, best = keys[i];
      }
      e.key = best;
    }
    // Split candidates: onset evidence and lasting pitch changes inside.
    std::vector<SplitPoint> candidates;
    const int32_t w = frames_of(0.08, interval);
    for (int32_t f = a + shortest; f <= b - shortest; ++f) {
      const auto i = static_cast<size_t>(f);
      double strength = facts.onset[i];
      if (f - w >= a && f + w < b && facts.voiced[i]) {
        const double step = std::fabs(facts.steady[static_cast<size_t>(f + w / 2)] -
                                      facts.steady[static_cast<size_t>(f - w / 2 - 1)]);
        strength += 3 * std::max(0.0, step - 0.3);
      }
      if (!facts.voiced[i] && !facts.lost[i]) strength += 2;  // a gap the note bridged
      candidates.push_back({f, strength});
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const SplitPoint& x, const SplitPoint& y) { return x.strength > y.strength; });
    for (const SplitPoint& c : candidates) {
      if (e.splits.size() == 3) break;
      const bool clear = std::none_of(e.splits.begin(), e.splits.end(), [&](const SplitPoint& o) {
        return std::abs(o.frame - c.frame) < shortest;
      });
      if (clear) e.splits.push_back(c);
    }
    out.push_back(std::move(e));
  }
  return out;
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
