#include "auto/lyric_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace tavlenor {
namespace {

// The costs of the alignment, in nats.
constexpr double kWithoutMora = 5.0;      // a syllable left without a mora
constexpr double kWithoutSyllable = 6.0;  // a mora no syllable gets
constexpr double kBeyondEnd = 0.5;        // a syllable past the text's end
constexpr double kPhraseOffRest = 3.0;    // a phrase of the text starting on no rest
constexpr double kRestInPhrase = 1.5;     // a rest inside a phrase of the text (a breath)
constexpr double kVoicelessLegato = 1.0;  // a voiceless consonant's mora on a legato entry
constexpr double kVowelAfterHiss = 1.0;   // a vowel-only mora after a consonant's hiss
constexpr double kVoicelessHiss = -0.3;   // a voiceless consonant's mora after a hiss
constexpr double kSplit = 3.5;            // a syllable split, less the evidence there (at most 3)
constexpr double kSplitEvidence = 3.0;
// A note's length against the take's usual one: (ln of their ratio)^2 / (2 x 0.7^2), at most 1.5.
constexpr double kLengthSpread = 0.6;
constexpr double kLengthMost = 2.0;
constexpr double kMerge = 2.0;          // a syllable merged into the one before
constexpr double kMergeEvidence = 0.3;  // per nat of onset evidence at the boundary removed
constexpr double kMergePitch = 1.5;     // the two syllables' semitones differ
constexpr double kUnreachable = std::numeric_limits<double>::infinity();

// The median syllable's length in frames (at least one).
double typical_length(std::span<const SyllableEvidence> evidence) {
  std::vector<double> lengths;
  for (const SyllableEvidence& e : evidence) lengths.push_back(e.range.end - e.range.start);
  if (lengths.empty()) return 1;
  std::nth_element(lengths.begin(),
                   lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2),
                   lengths.end());
  return std::max(1.0, lengths[lengths.size() / 2]);
}

// How unusual a note of `frames` is for a take whose usual note is `typical` frames long.
double length_cost(double frames, double typical) {
  const double x = std::log(std::max(frames, 1.0) / typical);
  return std::min(kLengthMost, x * x / (2 * kLengthSpread * kLengthSpread));
}

// The syllables' split points with, first, the one a split in two takes: of the candidates the
// one whose evidence and the lengths of the two pieces it leaves cost least (the strongest point
// of a long syllable may sit near one of its ends, where a piece would be a sliver).
std::vector<SyllableEvidence> with_best_halving(std::span<const SyllableEvidence> evidence) {
  std::vector<SyllableEvidence> out(evidence.begin(), evidence.end());
  const double typical = typical_length(evidence);
  for (SyllableEvidence& e : out) {
    size_t best = 0;
    double best_cost = kUnreachable;
    for (size_t k = 0; k < e.splits.size(); ++k) {
      const int32_t cut = e.splits[k].frame;
      const double cost = -std::min(kSplitEvidence, e.splits[k].strength) +
                          length_cost(cut - e.range.start, typical) +
                          length_cost(e.range.end - cut, typical);
      if (cost < best_cost) best_cost = cost, best = k;
    }
    if (best > 0) std::swap(e.splits[0], e.splits[best]);
  }
  return out;
}

enum class Onset { voiceless, voiced, vowel };

// How a mora starts, from its first phoneme symbol.
Onset onset_of(const Mora& m) {
  const std::string_view p = m.phoneme;
  const std::string_view first = p.substr(0, p.find(' '));
  if (first == "a" || first == "i" || first == "M" || first == "e" || first == "o")
    return Onset::vowel;
  if (first.empty()) return Onset::voiced;
  switch (first[0]) {
    case 'k':
    case 's':
    case 'S':
    case 't':
    case 'h':
    case 'C':
    case 'p':
    case '\\':
      return Onset::voiceless;
    default:
      return Onset::voiced;
  }
}

// How surely a syllable follows a rest, 0..1: a stretch without voice, or the voice before it
// faded well down (a release that rings into the next phrase).
double rest_of(const SyllableEvidence& e) {
  return std::max(std::clamp((e.rest_before - 0.1) / 0.2, 0.0, 1.0),
                  std::clamp((e.fade_before - 12.0) / 12.0, 0.0, 1.0));
}

enum class Step : uint8_t {
  none,
  match,
  split2,
  split3,
  merge2,
  merge3,
  without_mora,
  without_syllable
};

// The cells of the alignment's grid that are searched (see Aligner::align), row by row: row i
// (syllables consumed) holds the morae consumed first(i) .. last(i).
class Band {
 public:
  static constexpr size_t kBand = 48;

  Band(size_t syllables, size_t morae) : first_(syllables + 1), last_(syllables + 1) {
    // The text spread evenly: morae per syllable, as far as splits and merges go (3 each way).
    const double even =
        syllables == 0
            ? 1.0
            : std::clamp(static_cast<double>(morae) / static_cast<double>(syllables), 1.0 / 3, 3.0);
    const double low = std::min(1.0, even), high = std::max(1.0, even);
    size_t cells = 0;
    for (size_t i = 0; i <= syllables; ++i) {
      const double row = static_cast<double>(i);
      const double from = std::floor(low * row) - static_cast<double>(kBand);
      const double to = std::ceil(high * row) + static_cast<double>(kBand);
      first_[i] = static_cast<size_t>(std::clamp(from, 0.0, static_cast<double>(morae)));
      last_[i] = i == syllables
                     ? morae
                     : static_cast<size_t>(std::clamp(to, 0.0, static_cast<double>(morae)));
      offset_.push_back(cells - first_[i]);
      cells += last_[i] - first_[i] + 1;
    }
    cells_ = cells;
  }

  size_t cells() const { return cells_; }
  size_t first(size_t i) const { return first_[i]; }
  size_t last(size_t i) const { return last_[i]; }
  bool holds(size_t i, size_t j) const { return first_[i] <= j && j <= last_[i]; }
  size_t at(size_t i, size_t j) const { return offset_[i] + j; }

 private:
  std::vector<size_t> first_, last_;
  std::vector<size_t> offset_;  // cell index of (i, j) less j (wraps around, as unsigned does)
  size_t cells_ = 0;
};

class Aligner {
 public:
  Aligner(std::span<const Mora> morae, std::span<const SyllableEvidence> evidence, bool adjust)
      : morae_(morae), evidence_(evidence), adjust_(adjust) {
    phrases_ = std::any_of(morae.begin() + (morae.empty() ? 0 : 1), morae.end(),
                           [](const Mora& m) { return m.phrase_start; });
    typical_length_ = typical_length(evidence);
    // What every step of the programme reads again and again, worked out once.
    for (const Mora& m : morae) onsets_.push_back(onset_of(m));
    for (size_t i = 0; i < evidence.size(); ++i) {
      rests_.push_back(rest_of(evidence[i]));
      lengthy_.push_back(length_cost(length(i)));
      for (int pieces = 2; pieces <= 3; ++pieces) {
        std::vector<double> costs;
        if (static_cast<int>(evidence[i].splits.size()) >= pieces - 1)
          for (double l : piece_lengths(i, pieces)) costs.push_back(length_cost(l));
        piece_costs_[static_cast<size_t>(pieces - 2)].push_back(std::move(costs));
        split_costs_[static_cast<size_t>(pieces - 2)].push_back(split_cost(i, pieces));
      }
      for (int count = 2; count <= 3; ++count) {
        const auto last = i + static_cast<size_t>(count) - 1;
        const bool fits = last < evidence.size();
        merge_costs_[static_cast<size_t>(count - 2)].push_back(fits ? merge_cost(i, count)
                                                                    : kUnreachable);
        merged_lengthy_[static_cast<size_t>(count - 2)].push_back(
            fits ? length_cost(evidence[last].range.end - evidence[i].range.start) : 0.0);
      }
    }
  }

  // How unusual a note of `frames` is for the take.
  double length_cost(double frames) const { return tavlenor::length_cost(frames, typical_length_); }

  // Mora j on syllable i (or on a later piece of it when `piece` > 0), the note `frames` long.
  // `lengthy` is the length cost of the note it lands on.
  double pair(size_t i, size_t j, int piece, double lengthy) const {
    if (evidence_.empty()) return 0;
    const SyllableEvidence& e = evidence_[i];
    const Mora& m = morae_[j];
    double cost = lengthy;
    const double rest = piece == 0 ? rests_[i] : 0.0;
    if (phrases_) cost += m.phrase_start ? kPhraseOffRest * (1 - rest) : kRestInPhrase * rest;
    if (piece == 0) {
      const Onset onset = onsets_[j];
      if (onset == Onset::voiceless)
        cost += e.legato_entry ? kVoicelessLegato : e.hiss_before ? kVoicelessHiss : 0.0;
      if (onset == Onset::vowel && e.hiss_before) cost += kVowelAfterHiss;
    }
    return cost;
  }

  double length(size_t i) const {
    return evidence_.empty() ? 0.0 : evidence_[i].range.end - evidence_[i].range.start;
  }

  // The lengths of the pieces a split at the strongest points makes.
  std::vector<double> piece_lengths(size_t i, int pieces) const {
    const SyllableEvidence& e = evidence_[i];
    std::vector<int32_t> cuts;
    for (int k = 0; k < pieces - 1; ++k) cuts.push_back(e.splits[static_cast<size_t>(k)].frame);
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(e.range.end);
    std::vector<double> out;
    int32_t from = e.range.start;
    for (int32_t to : cuts) {
      out.push_back(to - from);
      from = to;
    }
    return out;
  }

  double split_cost(size_t i, int pieces) const {
    const SyllableEvidence& e = evidence_[i];
    if (static_cast<int>(e.splits.size()) < pieces - 1) return kUnreachable;
    double cost = 0;
    for (int k = 0; k < pieces - 1; ++k)
      cost += kSplit - std::min(kSplitEvidence, e.splits[static_cast<size_t>(k)].strength);
    return cost;
  }

  double merge_cost(size_t i, int count) const {
    double cost = 0;
    for (int k = 1; k < count; ++k) {
      const SyllableEvidence& e = evidence_[i + static_cast<size_t>(k)];
      if (!e.legato_entry) return kUnreachable;
      cost += kMerge + kMergeEvidence * e.entry_strength;
      if (e.key != evidence_[i + static_cast<size_t>(k) - 1].key) cost += kMergePitch;
    }
    return cost;
  }

  // The cheapest path through the grid of (syllables, morae) consumed; its steps from the start.
  // Only a band of the grid is searched: the cells between the diagonal (a mora per syllable) and
  // the line from the start to the end (the text spread evenly over the syllables), and kBand cells
  // either side of them, with the whole last row and column (the text ends early, the syllables
  // do). A path further off would have left that many syllables without a mora, or morae without
  // a syllable, in a row: the band costs the time and memory of a few cells per syllable instead
  // of syllables x morae.
  std::vector<Step> align(size_t syllables) const {
    const size_t m = morae_.size();
    const Band band(syllables, m);
    std::vector<double> cost(band.cells(), kUnreachable);
    std::vector<Step> step(cost.size(), Step::none);
    cost[band.at(0, 0)] = 0;
    const auto relax = [&](size_t i, size_t j, double c, Step s) {
      if (!band.holds(i, j)) return;
      const size_t at = band.at(i, j);
      if (c < cost[at]) {
        cost[at] = c;
        step[at] = s;
      }
    };
    for (size_t i = 0; i <= syllables; ++i) {
      for (size_t j = band.first(i); j <= band.last(i); ++j) {
        const double here = cost[band.at(i, j)];
        if (here == kUnreachable) continue;
        // A hair dearer the earlier they come, so that among equal paths the one that leaves
        // the last syllables or morae over wins (as a fill in time order would).
        const double early = 1e-6 * static_cast<double>(syllables - i + m - j);
        // Syllables past the text's last mora are simply not reached (a text for part of the
        // take): cheap. Morae past the last syllable are still the user's word for notes sung.
        if (j < m) relax(i, j + 1, here + kWithoutSyllable + early, Step::without_syllable);
        if (i == syllables) continue;
        relax(i + 1, j, here + (j == m ? kBeyondEnd : kWithoutMora) + early, Step::without_mora);
        if (j == m) continue;
        relax(i + 1, j + 1, here + pair(i, j, 0, lengthy_.empty() ? 0.0 : lengthy_[i]),
              Step::match);
        if (!adjust_) continue;
        for (int pieces = 2; pieces <= 3 && j + static_cast<size_t>(pieces) <= m; ++pieces) {
          double c = here + split_costs_[static_cast<size_t>(pieces - 2)][i];
          if (c == kUnreachable) continue;
          const std::vector<double>& parts = piece_costs_[static_cast<size_t>(pieces - 2)][i];
          for (int k = 0; k < pieces; ++k)
            c += pair(i, j + static_cast<size_t>(k), k, parts[static_cast<size_t>(k)]);
          relax(i + 1, j + static_cast<size_t>(pieces), c,
                pieces == 2 ? Step::split2 : Step::split3);
        }
        for (int count = 2; count <= 3 && i + static_cast<size_t>(count) <= syllables; ++count) {
          const double merge = merge_costs_[static_cast<size_t>(count - 2)][i];
          if (merge == kUnreachable) continue;
          relax(i + static_cast<size_t>(count), j + 1,
                here + merge + pair(i, j, 0, merged_lengthy_[static_cast<size_t>(count - 2)][i]),
                count == 2 ? Step::merge2 : Step::merge3);
        }
      }
    }
    std::vector<Step> path;
    size_t i = syllables, j = m;
    while (i > 0 || j > 0) {
      const Step s = step[band.at(i, j)];
      path.push_back(s);
      switch (s) {
        case Step::match:
          --i, --j;
          break;
        case Step::split2:
          --i, j -= 2;
          break;
        case Step::split3:
          --i, j -= 3;
          break;
        case Step::merge2:
          i -= 2, --j;
          break;
        case Step::merge3:
          i -= 3, --j;
          break;
        case Step::without_mora:
          --i;
          break;
        case Step::without_syllable:
          --j;
          break;
        case Step::none:
          i = j = 0;
          break;
      }
    }
    std::reverse(path.begin(), path.end());
    return path;
  }

 private:
  std::span<const Mora> morae_;
  std::span<const SyllableEvidence> evidence_;
  bool adjust_;
  bool phrases_ = false;
  double typical_length_ = 1;    // frames: the median syllable's
  std::vector<Onset> onsets_;    // of each mora
  std::vector<double> rests_;    // of each syllable
  std::vector<double> lengthy_;  // the length cost of each syllable as one note
  std::array<std::vector<std::vector<double>>, 2> piece_costs_;  // of its pieces split in 2, 3
  std::array<std::vector<double>, 2> split_costs_;               // of splitting it in 2, 3
  std::array<std::vector<double>, 2> merge_costs_;     // of merging it with the 1, 2 after it
  std::array<std::vector<double>, 2> merged_lengthy_;  // the length cost of those merged
};

std::vector<int> in_time_order(const SyllableTable& syllables) {
  std::vector<int> order;
  for (int i = 0; i < kSyllableCapacity; ++i) {
    if (syllables[static_cast<size_t>(i)].occupied()) order.push_back(i);
  }
  // The sort is stable, so syllables that start on the same frame stay in table order.
  std::stable_sort(order.begin(), order.end(), [&syllables](int a, int b) {
    return syllables[static_cast<size_t>(a)].start_frame <
           syllables[static_cast<size_t>(b)].start_frame;
  });
  return order;
}

// The plan along `path` over the syllables `order` (table entries) and their evidence.
LyricFill follow(const SyllableTable& table, std::span<const int> order,
                 std::span<const Mora> morae, std::span<const SyllableEvidence> evidence,
                 const std::vector<Step>& path) {
  LyricFill fill;
  size_t i = 0, j = 0;
  const auto range_of = [&](size_t k) {
    const Syllable& s = table[static_cast<size_t>(order[k])];
    return FrameRange{s.start_frame, s.end_frame};
  };
  for (const Step s : path) {
    switch (s) {
      case Step::match:
        fill.pieces.push_back({range_of(i), morae[j].lyric, order[i]});
        ++i, ++j;
        break;
      case Step::split2:
      case Step::split3: {
        const int pieces = s == Step::split2 ? 2 : 3;
        std::vector<int32_t> cuts;
        for (int k = 0; k < pieces - 1; ++k)
          cuts.push_back(evidence[i].splits[static_cast<size_t>(k)].frame);
        std::sort(cuts.begin(), cuts.end());
        const FrameRange whole = range_of(i);
        int32_t from = whole.start;
        cuts.push_back(whole.end);
        for (int k = 0; k < pieces; ++k) {
          const int32_t to = cuts[static_cast<size_t>(k)];
          fill.pieces.push_back(
              {{from, to}, morae[j + static_cast<size_t>(k)].lyric, k == 0 ? order[i] : -1});
          from = to;
        }
        ++fill.split;
        ++i, j += static_cast<size_t>(pieces);
        break;
      }
      case Step::merge2:
      case Step::merge3: {
        const size_t count = s == Step::merge2 ? 2 : 3;
        fill.pieces.push_back(
            {{range_of(i).start, range_of(i + count - 1).end}, morae[j].lyric, order[i]});
        for (size_t k = 1; k < count; ++k) fill.freed.push_back(order[i + k]);
        fill.merged += static_cast<int>(count) - 1;
        i += count, ++j;
        break;
      }
      case Step::without_mora:
        fill.pieces.push_back({range_of(i), {}, order[i]});
        ++(table[static_cast<size_t>(order[i])].lyric[0] != '\0' ? fill.kept_lyrics
                                                                 : fill.left_without);
        ++i;
        break;
      case Step::without_syllable:
        ++fill.leftover_morae;
        ++j;
        break;
      case Step::none:
        break;
    }
  }
  fill.filled =
      static_cast<int>(std::count_if(fill.pieces.begin(), fill.pieces.end(),
                                     [](const LyricPiece& p) { return !p.lyric.empty(); }));
  return fill;
}

}  // namespace

std::vector<int> syllables_to_fill(const SyllableTable& syllables, int first) {
  const std::vector<int> order = in_time_order(syllables);
  auto from = std::find(order.begin(), order.end(), first);
  if (from == order.end()) {
    from = std::find_if(order.begin(), order.end(), [&syllables](int i) {
      return syllables[static_cast<size_t>(i)].lyric[0] == '\0';
    });
  }
  return {from, order.end()};
}

LyricFill plan_lyric_fill(const SyllableTable& syllables, std::span<const Mora> morae, int first,
                          std::span<const SyllableEvidence> evidence) {
  const std::vector<int> order = syllables_to_fill(syllables, first);
  const bool described = evidence.size() == order.size() && !order.empty();
  const std::vector<SyllableEvidence> halving =
      described ? with_best_halving(evidence) : std::vector<SyllableEvidence>{};
  evidence = halving;
  LyricFill fill = follow(syllables, order, morae, evidence,
                          Aligner(morae, evidence, described).align(order.size()));
  // Splits need free entries for their later parts; without enough, nothing is split.
  const auto added = std::count_if(fill.pieces.begin(), fill.pieces.end(),
                                   [](const LyricPiece& p) { return p.entry < 0; });
  const auto room =
      kSyllableCapacity - syllables.occupied_count() + static_cast<int>(fill.freed.size());
  if (added > room) {
    fill = follow(syllables, order, morae, evidence,
                  Aligner(morae, evidence, false).align(order.size()));
  }
  return fill;
}

void apply_lyric_fill(SyllableTable& syllables, const LyricFill& fill) {
  for (int entry : fill.freed) syllables.free_entry(entry);
  for (const LyricPiece& p : fill.pieces) {
    int entry = p.entry;
    if (entry < 0) {
      entry = syllables.first_free();
      if (entry < 0) continue;
      syllables.put(entry, Syllable{p.range.start, p.range.end, {}});
    } else {
      syllables.set_start(entry, p.range.start);
      syllables.set_end(entry, p.range.end);
    }
    if (!p.lyric.empty()) syllables.set_lyric(entry, p.lyric);
  }
}

}  // namespace tavlenor
