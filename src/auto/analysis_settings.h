#pragma once
// Automatic analysis settings: F0 limits chosen from the recording itself, and an analysis that
// works around the places where the tracker is weak, leaving the tracker itself as it is.
//
// The stage runs the tracker several times:
//   1. a survey with wide limits, whose voiced frames give the voice's range;
//   2. limits from that range, with room below for the floor effect (the coarse search never
//      reaches its two longest lags, so nothing much below 1.15 x the floor is found) and room
//      above for vibrato;
//   3. the analysis with those limits at the file's rate, which fixes the frame grid (frame
//      times and count are those a re-run with the chosen limits gives);
//   4. where the voice goes high and the file's rate decimates coarsely (44.1 and 48 kHz: notes
//      at 800-900 Hz read about +58 cents), the same limits on a copy resampled to 16 kHz, whose
//      frames are carried over to the file's grid by time;
//   5. optionally, frames far below the level of the phrase around them (decaying tails,
//      reverberation) are made unvoiced.
// Everything is a function of plain inputs; nothing here reads or writes a document.

#include <cstdint>
#include <string>
#include <vector>

#include "pitch/records.h"
#include "platform/progress.h"

namespace tavlenor::automatic {

// How the limits are chosen. Frequencies in Hz, levels in dB.
struct AutoAnalysisSettings {
  // The survey's limits: wide enough for a bass's lowest notes (the effective floor is ~58 Hz)
  // and the highest notes the tracker can follow at all (about 1150 Hz).
  float survey_floor = 50.0f;
  float survey_ceiling = 1250.0f;
  // The part of the voiced survey frames the chosen range must hold: quantiles of their F0.
  float low_quantile = 0.02f;
  float high_quantile = 0.98f;
  // The floor is lowered from low quantile / floor_room until the lowest F0 the tracker can
  // find with it (see effective_floor) lies floor_margin below the low quantile.
  float floor_room = 1.2f;
  float floor_margin = 1.08f;
  // Chosen ceiling = high quantile x ceiling_room.
  float ceiling_room = 1.25f;
  // The chosen range spans at least this ratio (a phrase on one note still gets some room).
  float min_span = 2.5f;
  // Limits are kept within [lowest_floor, highest_ceiling] and below the file's Nyquist rate.
  float lowest_floor = 50.0f;
  float highest_ceiling = 1250.0f;
  // At rates decimated by more than this factor (the tracker's coarse search runs near 2 kHz,
  // decimation factor trunc(rate / 2000)), a voice whose high quantile reaches biased_above is
  // analysed on a copy at resample_rate. Measured on steady notes: from 24 kHz up, notes above
  // about 700 Hz read up to 50 cents sharp or flat, depending on where the period falls between
  // the coarse lags; at 16 and 22.05 kHz they stay within 10 cents.
  int32_t max_unbiased_decimation = 11;
  float biased_above = 550.0f;
  int32_t resample_rate = 16000;
  // Frames this far below the loudest voiced frame within phrase_seconds either side are made
  // unvoiced; 0 leaves the voicing as the tracker gave it.
  float quiet_db = 30.0f;
  float phrase_seconds = 1.0f;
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
  int32_t quiet_frames_unvoiced = 0;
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

struct F0Limits {
  float floor = 0;
  float ceiling = 0;
};

// The lowest F0 the tracker finds with these limits at this rate. Its coarse search, on a signal
// decimated to about 2 kHz, never reaches its two longest lags, so this lies above the floor:
// about 1.15 x with the defaults, up to 1.5 x where the decimated lag range is short (a floor of
// 192 Hz at 16 kHz finds nothing below 286 Hz).
float effective_floor(const pitch::PitchParams& params, int32_t sample_rate);

// Limits for a voice with this range, at this sample rate (whole Hz).
F0Limits limits_for_range(const F0Range& range, int32_t sample_rate, const pitch::PitchParams& base,
                          const AutoAnalysisSettings& settings);

// A copy of `signal` at `rate` (windowed-sinc interpolation, low-passed below both Nyquist rates,
// no delay): the same duration, first/last sample scaled.
pitch::SignalBuffer resample(const pitch::SignalBuffer& signal, int32_t rate);

// Frames of the copy's grid (`from_step` samples at `from_rate`) carried to the file's grid
// (`to_step` at `to_rate`, `to_count` frames): each file frame takes the copy frame that starts
// nearest to it; frames the copy does not reach are -1.
std::vector<int32_t> nearest_frames(int32_t to_count, int32_t to_step, int32_t to_rate,
                                    int32_t from_count, int32_t from_step, int32_t from_rate);

// Makes voiced frames whose RMS lies more than quiet_db below the loudest voiced frame within
// `radius` frames unvoiced (f0 and voicing 0). Returns how many were changed.
int32_t unvoice_quiet_frames(std::vector<float>& f0, std::vector<float>& voicing,
                             const std::vector<float>& rms, int32_t radius, float quiet_db);

}  // namespace tavlenor::automatic
