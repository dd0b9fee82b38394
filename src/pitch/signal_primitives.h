#pragma once
// Signal primitives of the tracker: analysis windows (with optional first-order pre-emphasis),
// windowed RMS, LPC by the autocorrelation method with a white-noise correction, and the Itakura
// distance between an LPC filter and another frame's autocorrelation. All arithmetic is in 32-bit
// floats, as the tracker's results depend on it bit for bit.

#include <array>
#include <vector>

#include "platform/progress.h"

namespace tavlenor::pitch {

// Window type codes.
enum WindowType : int { rectangular = 0, hamming = 1, hanning_fourth = 2, hanning = 3 };

// The highest LPC order the routines accept.
inline constexpr int max_lpc_order = 100;

// Normalized autocorrelation of n samples at lags 0..p: r[0] = 1; a silent frame (zero energy)
// counts as white noise (r[1..p] = 0, rms = 1).
void autocorrelate(int n, const float* s, int p, float* r, float* rms);

// The factor of the white-noise correction for a stability of s dB: as if noise s dB below the
// signal were added (1 for s of 1 dB or less, where no correction is made).
float noise_correction(float s);

// Levinson-Durbin recursion on r[0..p]: reflection coefficients k[0..p-1], predictor a[0..p-1]
// (a[j] multiplies z^-(j+1) in A(z) = 1 + sum a[j] z^-(j+1)) and the final prediction error.
void levinson_durbin(const float* r, float* k, float* a, int p, float* alpha);

// Autocorrelation of the predictor polynomial 1, a[0..p-1]: c at lag 0, b[i-1] = twice lag i.
void coef_autocorrelation(const float* a, float* b, float* c, int p);

// Residual energy the filter (b, c) leaves on a frame with autocorrelation r[0..p-1] (lags 1..p),
// over that frame's own normalized error: 1 for identical spectra, larger otherwise.
float itakura_distance(int p, const float* b, float c, const float* r, float error);

// The primitives that keep tables and scratch arrays between calls, keyed by length, so that the
// frames of one analysis (all of one length) allocate nothing after the first.
class SignalPrimitives {
 public:
  explicit SignalPrimitives(platform::MessageSink& messages) : messages_(messages) {}

  // Weights n samples (n + 1 are read when p != 0: out[i] uses x[i + 1] - p * x[i]).
  // 1 on success, 0 for an unknown type.
  int window(const float* x, float* out, int n, float p, int type);

  // The n weights of a window type.
  int xget_window(float* out, int n, int type);

  // Windowed RMS of n samples; the window is not compensated for its own energy.
  float wind_energy(const float* x, int n, int type);

  // LPC of order p over n windowed samples with stability correction s (dB). pred gets 1 and the
  // p coefficients, ac the corrected autocorrelation r[0..p], err the normalized error; each may
  // be null. 1 on success, 0 on bad arguments.
  int lpc(int p, float s, int n, const float* x, float* pred, float* ac, float* err, float preemph,
          int type);

  // The cached weights of a window type (1..3) for n samples, as window() applies them; valid
  // until the next window of that type with another length.
  const float* window_weights(int type, int n) { return window_table(type, n); }
  // The weights wind_energy() applies to n samples of a type (null after a failure).
  const float* energy_weights(int n, int type);
  // Scratch of the given size for LPC analyses made several at a time.
  float* lpc_batch_scratch(int floats);

 private:
  const float* window_table(int type, int n);
  // Grows a scratch array; when it cannot, shows `message` and abandons the analysis.
  void resize_scratch(std::vector<float>& scratch, int n, float fill, const char* message);

  platform::MessageSink& messages_;
  std::array<std::vector<float>, 3> tables_;  // Hamming, fourth power of Hanning, Hanning
  std::vector<float> ones_;
  std::vector<float> energy_shape_;
  int energy_length_ = 0;
  int energy_type_ = -1;
  std::vector<float> lpc_scratch_;
  std::vector<float> lpc_batch_scratch_;
};

}  // namespace tavlenor::pitch
