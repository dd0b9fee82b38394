#pragma once
// The inner products the tracker spends its time in, computed for several lags (or outputs) at
// once. Every single sum is accumulated in float, in the order of its index, exactly as a plain
// loop adds it: the sums merely run side by side in the lanes of vectors.

namespace tavlenor::pitch {

// Lanes a vector holds: readers of the padded forms below may read this many floats beyond.
inline constexpr int kernel_width = 8;

// out[l] = sum over j < size of a[j] * b[l + j], for l < lags. b is read up to
// b[round_up(lags, kernel_width) + size - 2]: give it that much room.
void dot_lags(const float* a, const float* b, int size, int lags, float* out);

// Several windows of the same reference: out[c * per + l] = sum over j < size of
// a[j] * b[starts[c] + l + j], for l < per and c < count (per <= kernel_width), and the energy of
// each window's first lag, energies[c] = sum over j < size of b[starts[c] + j]^2 (float squares
// summed in double, in order). b is read up to b[max(starts) + kernel_width + size - 2].
void dot_windows(const float* a, const float* b, int size, const int* starts, int count, int per,
                 float* out, double* energies);

// For each of `count` windows of `size` samples, x + f * step for f < count: the mean (the sum in
// index order over size) and the energy of the samples minus that mean (in index order), as
// float sums, several windows side by side.
void window_means_and_energies(const float* x, int step, int size, int count, float* means,
                               float* energies);

// The correlation search of many frames at once: the two passes of the candidate search with
// frames (coarse) or windows of lags (fine) in the lanes, each lane computing exactly what the
// frame-by-frame routines compute for it, in their order.

// The coarse pass (as Correlator::crossf) of up to coarse_frames_max frames: frame f in a lane of
// its own, rows[f] holding its size + first_lag + lags decimated samples. correl[f * lags + k] is
// its value at lag first_lag + k, best[f] the largest value above 0 (0 when none is, or when the
// reference window is silent).
inline constexpr int coarse_frames_max = 3 * kernel_width;
struct CoarseGeometry {
  int size = 0;       // samples of the reference window
  int first_lag = 0;  // the lowest lag
  int lags = 0;       // how many lags
};
int coarse_scratch_floats(const CoarseGeometry& g);
void coarse_correlations(const CoarseGeometry& g, const float* const* rows, int count,
                         float* scratch, float* correl, float* best);

// The full-rate pass (as Correlator::crossfi, for fine_lags lags around each location): window c
// in lane c; values[c * kernel_width + l] is its normalized value at lag start + l.
inline constexpr int fine_lags = 7;
struct FineWindow {
  const float* x = nullptr;  // the frame's samples
  int length = 0;            // how many of them may be read
  int start = 0;             // the window's first lag
  float mean = 0;            // the frame's reference window: its mean and energy (above 0)
  float energy = 0;
};
int fine_scratch_floats(int size);
void fine_correlations(int size, const FineWindow* windows, int count, float* scratch,
                       float* values);

// out[k] = sum over t < taps of f[t] * z[k * d + t], for k < count, with z given as its d phases:
// phases[r * stride + i] = z[i * d + r]. Each phase row is read up to index
// round_up(count, kernel_width) + (taps - 1) / d - 1: give it that much room.
void polyphase_filter(const float* f, int taps, const float* phases, int stride, int d, int count,
                      float* out);

// The d phases of z side by side, z being `head` (head_length samples) followed by `body`
// (body_length samples) and zeros: phases[r * stride + i] = z[i * d + r] for i < (length + d - 1)
// / d, and 0 after that up to stride - 1 (stride >= that + kernel_width).
void split_phases(const float* head, int head_length, const float* body, int body_length,
                  int length, int d, int stride, float* phases);

// LPC analysis of a window, as the stationarity measure makes it of every frame: the window
// (with pre-emphasis), its normalized autocorrelation with the white-noise correction, the
// Levinson-Durbin recursion, the autocorrelation of the predictor polynomial and the windowed RMS.
inline constexpr int batch_max_order = 100;

struct WindowLpc {
  float r[batch_max_order + 1];  // corrected autocorrelation, r[0] = 1
  float e;                       // normalized prediction error
  float rms;                     // windowed RMS of the w samples
  float b[batch_max_order];      // twice the predictor autocorrelation at lags 1..p
  float c;                       // the predictor autocorrelation at lag 0
};

struct WindowLpcSpec {
  int n = 0;  // weighted outputs analysed (n + 1 samples read with
              // pre-emphasis, n without)
  int w = 0;  // samples of the RMS
  int p = 0;  // LPC order, 1..100
  float preemph = 0;
  float correction = 1;                // factor of r[1..p] (1: none)
  const float* lpc_weights = nullptr;  // n weights of the analysed outputs
  const float* rms_weights = nullptr;  // w weights of the RMS
};

// Analyses up to analysis_windows_max windows side by side (the arithmetic of each is that of the
// scalar routines, in their order). scratch holds analysis_scratch_floats(n, w) floats.
inline constexpr int analysis_windows_max = 3 * kernel_width;
int analysis_scratch_floats(int n, int w);
void analyse_windows(const WindowLpcSpec& spec, const float* const* windows, int count,
                     float* scratch, WindowLpc* out);

}  // namespace tavlenor::pitch
