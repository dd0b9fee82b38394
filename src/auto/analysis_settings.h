#pragma once
// Automatic analysis settings: F0 limits chosen from the recording itself, and an analysis that
// works around the places where the tracker is weak, leaving the tracker itself as it is.
//
// Where the tracker is weak (measured on steady tones, see the README's blind-zone table):
//   - its coarse search runs on a copy decimated to about 2 kHz (factor trunc(rate / 2000)), so
//     fundamentals above about 1 kHz are filtered out of it and high notes read an octave or a
//     twelfth low or unvoiced; from 24 kHz up the coarse lags are so far apart that notes above
//     about 700 Hz read up to 50 cents off;
//   - the coarse search never looks at its two longest lags nor at its shortest one, so nothing
//     much below about 1.15 x the floor is found (up to 2 x where the lag range is short), and
//     nothing above the F0 of the second-shortest coarse lag (a ceiling of 1000 Hz at 22.05 kHz
//     finds nothing above about 670 Hz: the sub-octave wins).
//
// The stage:
//   1. a survey on a streamed copy at 8 kHz told half its rate (so that its coarse search covers
//      notes up to about 1.8 kHz), with wide limits, 40 ms frames and few candidates a frame: the
//      voice's range is the 2nd-98th percentile of its reliable frames (a strong correlation peak,
//      a level within 30 dB of the loudest frame within a second), so that noise, breaths and
//      reverberation tails, whose frames are weakly periodic or quiet, do not widen or shift it;
//   2. a pass chosen for that range: the file itself up to 24 kHz, above that a copy streamed at
//      16 kHz (the file's own rate reads high notes off, and the copy is cheaper to analyse); a
//      voice reaching past what the coarse search sees at that rate is analysed with the tracker
//      told half the rate (its frame period and window doubled with it, so the frames stay 10 ms),
//      which doubles the band of its coarse search;
//   3. limits for that pass such that the range lies inside both blind edges: the lowest F0 the
//      coarse search finds (effective_floor) lies 8 % below the range, the highest
//      (effective_ceiling) 10 % above it;
//   4. the F0 carried over by time to the file's own frame grid: the frames a re-run with the
//      chosen limits at the file's rate makes (frames_of_run), so that the project's frames are
//      those of such a re-run;
//   5. each voiced stretch's octave checked against its harmonics (harmonic summation: the
//      energy at the odd multiples of the F0 against that at the even ones, and at the half
//      multiples against the whole ones, measured on the recording itself), and moved an octave
//      where the evidence says the tracker took the sub-octave or the octave above;
//   6. the F0 of each voiced run smoothed by a median of five frames;
//   7. frames far below the level of the phrase around them (decaying tails, reverberation) are
//      made unvoiced;
//   8. so are reverberation tails: a fall of the level at the end of a voiced run (the direct
//      sound stopping) followed by a smooth decay on the last pitch.
// Everything is a function of plain inputs; nothing here reads or writes a document.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pitch/records.h"
#include "platform/progress.h"

namespace tavlenor::automatic {

// How the limits are chosen. Frequencies in Hz, levels in dB.
struct AutoAnalysisSettings {
  // The survey: its copy's rate (told half of it), its limits and its frame period.
  int32_t survey_rate = 8000;
  float survey_floor = 55.0f;
  // A ceiling this high makes the coarse search start at its first lag (the band it can follow
  // then reaches about 1.5 kHz); the voice's notes set the chosen limits, not this.
  float survey_ceiling = 2700.0f;
  float survey_frame_period = 0.049f;
  int32_t survey_candidates = 8;
  // Survey frames count for the range when their correlation peak reaches survey_peak and their
  // RMS lies within survey_level_db of the loudest voiced frame within a second.
  float survey_peak = 0.8f;
  float survey_level_db = 30.0f;
  // Notes held this long on loud frames (correlation peak held_peak or more, median) widen the
  // range to take them in.
  float held_seconds = 0.2f;
  float held_peak = 0.5f;
  // ... but only up to this far beyond the range of the reliable frames.
  float held_reach_semitones = 7.0f;
  // The part of the reliable survey frames the chosen range must hold: quantiles of their F0.
  float low_quantile = 0.02f;
  float high_quantile = 0.98f;
  // The lowest F0 the chosen limits find lies floor_margin below the low quantile, the highest
  // ceiling_margin above the high one.
  float floor_room = 1.2f;
  float floor_margin = 1.08f;
  float ceiling_room = 1.25f;
  float ceiling_margin = 1.1f;
  // The chosen range spans at least this ratio (a phrase on one note still gets some room).
  float min_span = 2.5f;
  // Limits are kept within [lowest_floor, highest_ceiling] and below the analysed rate's Nyquist.
  float lowest_floor = 50.0f;
  float highest_ceiling = 2400.0f;
  // Files above direct_rate are analysed on a copy at analysis_rate.
  int32_t direct_rate = 24000;
  int32_t analysis_rate = 16000;
  // The part of its coarse band (up to the decimated signal's Nyquist rate) in which the coarse
  // search follows a fundamental: above it the decimator's low-pass takes too much of it.
  float coarse_band = 0.75f;
  // Octave check: a stretch is moved an octave up when the energy at the odd multiples of its F0
  // is below octave_up_ratio of that at the even ones, down when the energy at the half multiples
  // exceeds octave_down_ratio of that at the whole ones.
  float octave_up_ratio = 0.02f;
  float octave_down_ratio = 0.5f;
  // In noise the odd multiples of a sub-octave reading never fall below octave_up_ratio: there it
  // is moved up when they are below noisy_up_ratio of the even ones and their mean energy below
  // partial_noise_ratio of that of the noise between the partials.
  float noisy_up_ratio = 0.25f;
  float partial_noise_ratio = 2.0f;
  // Stretches are checked in parts of this many frames to twice as many (0: each whole).
  int32_t octave_part_frames = 24;
  // A stretch is moved by at most this many octaves (checked again after each move).
  int32_t octave_moves = 2;
  // Voicing in noise: the pass's unvoiced_bias (how readily the tracker calls a frame voiced)
  // rises from the base's at clean_snr_db to noisy_unvoiced_bias at noisy_snr_db and below, by
  // the signal-to-noise ratio the survey measured (its voiced frames' median RMS against the
  // noise_quantile of its unvoiced frames' RMS).
  float clean_snr_db = 45.0f;
  float noisy_snr_db = 25.0f;
  float noisy_unvoiced_bias = 0.5f;
  float noise_quantile = 0.2f;
  // Voiced runs are smoothed by a median over this many frames.
  int32_t median_frames = 5;
  // Frames this far below the loudest voiced frame within phrase_seconds either side are made
  // unvoiced; 0 leaves the voicing as the tracker gave it.
  float quiet_db = 30.0f;
  float phrase_seconds = 1.0f;
  // Reverberation tails: a voiced run that ends in a fall of tail_drop_db within tail_drop_frames
  // (the direct sound stopping) followed by at least tail_frames frames that decay (never more
  // than tail_cap_db above the level just after the fall, and either never more than tail_rise_db
  // above their lowest level so far and at last tail_fall_db below it, or along a line that falls
  // tail_slope_db a frame and tail_fall_db in all with no frame more than tail_line_db above it)
  // within tail_semitones of the pitch before the fall is made unvoiced from tail_kept_frames
  // after the fall on; tail_drop_db 0 leaves the runs as they are.
  float tail_drop_db = 5.0f;
  int32_t tail_drop_frames = 3;
  float tail_rise_db = 3.0f;
  float tail_cap_db = 1.5f;
  float tail_fall_db = 6.0f;
  int32_t tail_frames = 8;
  float tail_semitones = 1.0f;
  // 0.4 dB a frame is 40 dB a second: a room whose reverberation lasts up to 1.5 s (RT60).
  float tail_slope_db = 0.4f;
  float tail_line_db = 4.0f;
  // Frames from the fall on that stay voiced (the voice may still be fading in them).
  int32_t tail_kept_frames = 2;
};

// What the automatic analysis chose and found, on the file's own frame grid.
struct AutoAnalysis {
  bool ok = false;  // false: a tracker run failed (its message has been shown) or was cancelled
  bool cancelled = false;    // the user cancelled a tracker run (no message): nothing was chosen
  bool voice_found = false;  // the survey found voiced frames; false: the limits are `base`'s
  float f0_floor = 0;        // the chosen limits, whole Hz
  float f0_ceiling = 0;
  bool resampled = false;     // the F0 comes from a resampled copy
  int32_t analysed_rate = 0;  // the rate of the signal the F0 comes from
  int32_t told_rate = 0;      // the rate the tracker was told (analysed_rate, or half of it)
  float range_low = 0;        // the voice's range the survey found (0 when none)
  float range_high = 0;
  int32_t octaves_moved = 0;  // voiced stretches the octave check moved
  int32_t quiet_frames_unvoiced = 0;
  int32_t tail_frames_unvoiced = 0;  // frames of reverberation tails made unvoiced
  float snr_db = 0;                  // the signal-to-noise ratio the survey measured
  float unvoiced_bias = 0;           // the pass's (raised from the base's in noise)
  // One entry per frame of the file's grid (frame_count entries each), as a tracker with the
  // chosen limits at the file's rate numbers them.
  int32_t frame_count = 0;
  std::vector<float> f0;       // Hz, 0 unvoiced
  std::vector<float> voicing;  // 1 voiced, 0 unvoiced
  std::vector<float> rms;      // of the file's own analysis
  std::vector<float> peak;     // of the analysis the F0 comes from
  std::string reason;          // one line: what was chosen and why
};

// Runs the stages above on `signal`. `base` gives every tracker parameter but the two limits.
// The stage's progress (one bar over all its runs) and the tracker's messages go through
// `reporting`; a cancel in any of the runs stops the stage at once with `cancelled` set (and ok
// false).
AutoAnalysis analyse_automatically(const pitch::SignalBuffer& signal,
                                   const pitch::PitchParams& base, platform::Reporting reporting,
                                   const AutoAnalysisSettings& settings = {});

// The pieces, for tests and for the benchmark.

struct F0Range {
  float low = 0;  // the low and high quantiles of the voiced F0 values
  float high = 0;
  int32_t voiced = 0;
};

// The quantiles of the voiced (non-zero) values of `f0`; voiced 0 when there are none.
F0Range voiced_range(const std::vector<float>& f0, float low_quantile, float high_quantile);

// The survey's range of the voice (`out` with frames of `frame_seconds`): the quantiles of its
// reliable frames, widened to take in the notes held on loud frames, each as
// `held_multiple(first, end, read)` says it lies (the factor by which the note of frames
// [first, end), read as `read` Hz, was read too low: 1 when it was not); a note read beyond the
// reliable frames' range by more than held_reach_semitones is taken for a misreading. With a
// `progress`, it asks whether to stop as it goes and stops when the user has cancelled.
F0Range survey_range(const pitch::TrackerOutput& out, float frame_seconds,
                     const AutoAnalysisSettings& settings,
                     const std::function<int(int64_t, int64_t, float)>& held_multiple,
                     platform::ProgressReporter* progress = nullptr);

struct F0Limits {
  float floor = 0;
  float ceiling = 0;
};

// The lowest F0 the tracker finds with these limits at this rate. Its coarse search, on a signal
// decimated to about 2 kHz, never reaches its two longest lags, so this lies above the floor:
// about 1.15 x with the defaults, up to 1.5 x where the decimated lag range is short (a floor of
// 192 Hz at 16 kHz finds nothing below 286 Hz).
float effective_floor(const pitch::PitchParams& params, int32_t sample_rate);

// The highest F0 the tracker finds with these limits at this rate: the coarse search never takes
// its shortest lag as a peak, and above coarse_band of the decimated signal's Nyquist rate its
// low-pass leaves too little of the fundamental.
float effective_ceiling(const pitch::PitchParams& params, int32_t sample_rate, float coarse_band);

// How a pass analyses: the rate of its signal, the rate the tracker is told, its limits in true Hz.
struct PassPlan {
  int32_t rate = 0;
  int32_t told_rate = 0;
  F0Limits limits;
};

// The tracker's parameters for a pass: `base` with the plan's limits, all of its times and
// frequencies scaled to the told rate (a run told half the rate gets twice the frame period and
// window, half the limits, and twice the jump penalty, whose weight is per second of its frames).
pitch::PitchParams told_params(const pitch::PitchParams& base, const PassPlan& plan);

// The pass for a voice with this range in a file at `file_rate`, with its limits (whole Hz).
PassPlan plan_for_range(const F0Range& range, int32_t file_rate, const pitch::PitchParams& base,
                        const AutoAnalysisSettings& settings);

// Frames of the copy's grid (`from_step` samples at `from_rate`) carried to the file's grid
// (`to_step` at `to_rate`, `to_count` frames): each file frame takes the copy frame that starts
// nearest to it; frames the copy does not reach are -1.
std::vector<int32_t> nearest_frames(int32_t to_count, int32_t to_step, int32_t to_rate,
                                    int32_t from_count, int32_t from_step, int32_t from_rate);

// The octave check of one stretch of frames with this F0 (Hz) on `signal`, at the frames'
// sample positions: +1 when the harmonics say the F0 is an octave higher, -1 lower, 0 as it is.
int octave_verdict(const pitch::SignalBuffer& signal, const std::vector<int64_t>& positions,
                   float f0, const AutoAnalysisSettings& settings);

// Whether a note read as `f0` (Hz) is a subharmonic of the voice's (harmonic summation at the
// multiples of f0 up to the ninth, below 5 kHz): 3 when the multiples not divisible by three carry
// less than octave_up_ratio of the energy of those that are (the tracker took a twelfth below), 2
// when the odd ones carry less than that of the even ones (an octave below), else 1. In noise the
// weak multiples count as missing when they carry less than noisy_up_ratio of the strong ones and
// no more than partial_noise_ratio of the noise midway between the multiples.
int harmonic_multiple(const pitch::SignalBuffer& signal, const std::vector<int64_t>& positions,
                      float f0, const AutoAnalysisSettings& settings);

// Replaces each voiced frame's F0 by the median of the `width` frames around it, within its run of
// voiced frames (a run's ends take the median of the frames the run has there).
void smooth_voiced_runs(std::vector<float>& f0, int32_t width);

// Where limits typed for an analysis at the file's rate would hide a voice of this range: the
// lowest F0 they find lies above the range's low end, or the highest below its high end.
struct HiddenVoice {
  bool below = false;  // notes from range.low up to lowest_found are not found
  bool above = false;  // notes from highest_found up to range.high are not found
  float lowest_found = 0;
  float highest_found = 0;
};
HiddenVoice hidden_by_limits(const F0Limits& limits, const F0Range& range, int32_t rate,
                             const AutoAnalysisSettings& settings = {});

// Makes voiced frames whose RMS lies more than quiet_db below the loudest voiced frame within
// `radius` frames unvoiced (f0 and voicing 0). Returns how many were changed.
int32_t unvoice_quiet_frames(std::vector<float>& f0, std::vector<float>& voicing,
                             const std::vector<float>& rms, int32_t radius, float quiet_db);

// Makes the reverberation tails of voiced runs unvoiced (f0 and voicing 0), as the settings'
// tail_* fields describe them; `rms` is each frame's level. Returns how many frames were changed.
//
// When a voice stops in a room, the level falls at once by the part the direct sound had and then
// decays smoothly along the room's reverberation, holding the last pitch: the tracker reads such
// a tail as the note going on. A sung note that fades or a sampled voice's release has no such
// fall; a level dip within a note (a consonant, a vowel change) rises again or moves to a new
// pitch, and the run does not end in it.
int32_t unvoice_reverberant_tails(std::vector<float>& f0, std::vector<float>& voicing,
                                  const std::vector<float>& rms, const AutoAnalysisSettings& s);

}  // namespace tavlenor::automatic
