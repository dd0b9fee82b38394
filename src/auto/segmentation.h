#pragma once
// Proposing syllables from the analysis: one syllable per sung note, found in the F0 and volume
// tracks alone, in the time no syllable covers yet.

#include <cstdint>
#include <span>
#include <vector>

#include "core/document.h"

namespace tavlenor {

// Frames start .. end - 1 (end exclusive, as in a syllable).
struct FrameRange {
  int32_t start = 0;
  int32_t end = 0;
  bool operator==(const FrameRange&) const = default;
};

// The per-frame tracks a proposal reads. Frames are counted up to the shorter of the two tracks.
struct SegmentationTracks {
  std::span<const float> f0;       // Hz, 0 = unvoiced
  std::span<const int8_t> volume;  // 0..72, 40 x log10 of the level (2 per dB)
  float frame_interval = 0.01f;    // seconds per frame
};

// How syllables are cut. Durations in seconds, pitch in semitones, volume in track units.
struct SegmentationRules {
  // Unvoiced gaps up to this long inside a note (a frame or two the tracker lost) do not split.
  double bridged_gap = 0.02;
  // A voiced stretch shorter than this is no note (a breath, a click, a consonant's edge).
  double shortest_syllable = 0.05;
  // A split at a pitch step or a volume dip leaves at least this much on either side.
  double shortest_note = 0.12;
  // A pitch split leaves at least this much between itself and the start or end of the voiced
  // stretch: a singer scoops into a note or falls off its end for about a tenth of a second, which
  // with vibrato on top can look like a short note of its own.
  double edge_note = 0.16;
  // The pitch on either side of a candidate split is averaged over this long: about one period of
  // a slow vibrato, so that the vibrato averages out and only a lasting step remains.
  double pitch_window = 0.15;
  // The averaged pitch must step by at least this much.
  double pitch_step = 0.6;
  // A volume dip is looked for in this long on either side of it, and must lie this far below the
  // lower of the two loudest frames there (10 units: 5 dB).
  double dip_window = 0.15;
  int dip_depth = 10;
};

struct SyllableProposal {
  std::vector<FrameRange> ranges;  // in time order, none overlapping another or an occupied range
  int left_out = 0;                // proposals that did not fit the free entries of the table
};

// Syllables over the voiced frames of `tracks` that lie outside every range of `occupied`, split
// at unvoiced gaps, at lasting pitch steps (not at vibrato or at a glide into a note) and at volume
// dips. The last frame of the tracks is never covered (a syllable ends before the last frame).
// At most `free_entries` ranges are returned, the earliest ones; the rest are counted.
SyllableProposal propose_syllables(const SegmentationTracks& tracks,
                                   std::span<const FrameRange> occupied, int free_entries,
                                   const SegmentationRules& rules = {});

// The frames the occupied entries of a syllable table cover, and how many entries are free.
std::vector<FrameRange> occupied_ranges(const SyllableTable& syllables);
int free_entries(const SyllableTable& syllables);

// Stores each range as a syllable without a lyric in the first free entries of the table; returns
// how many were stored (ranges beyond the free entries are dropped).
int add_syllables(SyllableTable& syllables, std::span<const FrameRange> ranges);

}  // namespace tavlenor
