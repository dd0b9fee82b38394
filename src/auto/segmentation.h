#pragma once
// Proposing syllables from the analysis: one syllable per sung note, in the time no syllable covers
// yet. The notes are decoded by a note-level hidden Markov model in the manner of the pYIN note
// tracker (Mauch et al. 2015, "Computer-aided melody note transcription using the Tony
// software"): every semitone has an attack, a stable and a release state, one silence state joins
// them, and the Viterbi path over the frames decides the notes from the pitch, the voicing and the
// signal's own onset evidence together.

#include <cstdint>
#include <span>
#include <vector>

#include "auto/note_evidence.h"
#include "core/document.h"

namespace tavlenor {

// The per-frame tracks a proposal reads. Frames are counted up to the shorter of the two tracks.
struct SegmentationTracks {
  std::span<const float> f0;       // Hz, 0 = unvoiced
  std::span<const int8_t> volume;  // 0..72, 40 x log10 of the level (2 per dB)
  float frame_interval = 0.01f;    // seconds per frame
  // Measured from the recording (see note_evidence.h), frame for frame; without it the level
  // comes from the volume track and a note sung again on one pitch shows only by its level.
  const NoteEvidence* evidence = nullptr;
};

// The model's costs (negative log probabilities, in nats) and sizes. Durations in seconds, pitch
// in semitones, levels in dB.
struct SegmentationRules {
  // How far the vibrato-free pitch of a stable frame may lie from its semitone: the spread of
  // its Gaussian.
  double pitch_spread = 0.3;
  // The vibrato is averaged out over this long on either side of a frame (the side whose pitch
  // varies less is taken, so that a step between notes stays sharp).
  double vibrato_window = 0.25;
  // An attack frame may be anywhere on the way into its note (a glide, a scoop) at this cost.
  double attack_frame = 0.7;
  double attack_longest = 0.2;
  // Unvoiced frames: inside a note (a frame the tracker lost), in an attack, in a release.
  double unvoiced_in_note = 1.2;
  // A voiced frame taken as silence (a breath, a click, a voiced tail nobody sang).
  double voiced_as_silence = 2.5;
  // Starting a note from silence; ending one at once; moving to another pitch without a break;
  // singing the same pitch again; each less the onset evidence found there.
  double note_start = 3.0;
  double note_end = 3.0;
  double pitch_change = 4.0;
  double pitch_distance = 0.1;  // per semitone of the change
  double same_pitch_again = 5.0;
  // Onset evidence beyond this weighs against a stable note going on through its frame.
  double onset_doubt = 10.0;
  // A release (the voice fading, a room's tail) is taken once the level lies this far below the
  // loudest voiced level before, held and let fall by `level_fall` dB per second.
  double release_depth = 15.0;
  double level_fall = 8.0;
  // Onset evidence: a rise of the level within 30 ms, in dB, counts this much per dB beyond the
  // first `rise_free`; a change of the spectrum's shape by how far it stands out of the usual
  // change around (log2 of their ratio, each with `change_floor` dB added), beyond `change_free`.
  double rise_free = 6.0;
  double rise_weight = 0.6;
  double change_floor = 0.3;
  double change_free = 1.0;
  double change_weight = 4.0;
  // An unvoiced frame less than `lost_depth` dB under the loudest voiced frame of the last
  // moments, with at most `hiss_share` of its energy above 2 kHz, is the voice the tracker lost
  // (in a fast glide): it may belong to a note, and starts one where a glide starts.
  double lost_depth = 10.0;
  double hiss_share = 0.3;
  // A note shorter than this is no note (a breath, a click, a consonant's edge).
  double shortest_syllable = 0.05;
  // A note that follows another without a break is at least this long; a shorter piece joins
  // the neighbour nearer in pitch.
  double shortest_legato = 0.12;
  // The first or last piece of a phrase joins its neighbour when shorter than this: a singer
  // scoops into a note or falls off its end for about a tenth of a second.
  double edge_note = 0.16;
  // Two notes joined without a break and without onset evidence must differ this much in their
  // pitch over `drift_window` on either side of the change; a slower drift is one note.
  double lasting_step = 0.4;
  double drift_window = 0.15;
  // A new pitch's onset is moved back to where the pitch starts to move, at most this far.
  double glide_longest = 0.16;
};

struct SyllableProposal {
  std::vector<FrameRange> ranges;  // in time order, none overlapping another or an occupied range
  int left_out = 0;                // proposals that did not fit the free entries of the table
};

// Syllables over the notes sung in the frames of `tracks` that lie outside every range of
// `occupied`: one per note, from the first frame of its attack (the start of a glide or scoop into
// it) to the end of its stable part. Vibrato, scoops and falls stay inside their note; a dip of
// the level is no boundary unless the note is sung again; a fading tail is no note. The last frame
// of the tracks is never covered (a syllable ends before the last frame).
// At most `free_entries` ranges are returned, the earliest ones; the rest are counted.
SyllableProposal propose_syllables(const SegmentationTracks& tracks,
                                   std::span<const FrameRange> occupied, int free_entries,
                                   const SegmentationRules& rules = {});

// Where a syllable could be split in two, and how sure the recording is of a note starting there
// (nats; larger is surer).
struct SplitPoint {
  int32_t frame = 0;
  double strength = 0;
};

// What the recording says about a syllable, for giving it a mora: how it is entered and where it
// could be split.
struct SyllableEvidence {
  FrameRange range;
  double rest_before = 0;     // seconds without voice before it (since the recording's start)
  double fade_before = 0;     // dB the voice had faded just before it (a release, a room's tail)
  bool hiss_before = false;   // a voiceless consonant's hiss just before it
  bool legato_entry = false;  // entered without a break from the syllable before
  double entry_strength = 0;  // the onset evidence at its start
  int key = 0;                // its most common semitone (MIDI, in the take's own tuning), 0
                              // when unvoiced
  std::vector<SplitPoint> splits;  // inside it, at least a shortest note from its ends and from
                                   // each other, strongest first (at most three)
};

// The evidence of each of `ranges` (in time order, not overlapping).
std::vector<SyllableEvidence> describe_syllables(const SegmentationTracks& tracks,
                                                 std::span<const FrameRange> ranges,
                                                 const SegmentationRules& rules = {});

// The frames the occupied entries of a syllable table cover, and how many entries are free.
std::vector<FrameRange> occupied_ranges(const SyllableTable& syllables);
int free_entries(const SyllableTable& syllables);

// Stores each range as a syllable without a lyric in the first free entries of the table; returns
// how many were stored (ranges beyond the free entries are dropped).
int add_syllables(SyllableTable& syllables, std::span<const FrameRange> ranges);

}  // namespace tavlenor
