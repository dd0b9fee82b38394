#include "core/channel_choice.h"

#include <algorithm>
#include <numeric>

#include "core/block_scan.h"
#include "pitch/tracker.h"
#include "platform/progress.h"

namespace tavlenor {

bool default_channel_is_silent(const std::vector<int64_t>& energy, int default_channel,
                               int loudest) {
  const auto quiet = static_cast<double>(energy[static_cast<size_t>(default_channel)]);
  const auto loud = static_cast<double>(energy[static_cast<size_t>(loudest)]);
  // 40 dB: a factor 10^4 in energy.
  return loudest != default_channel && quiet * 1e4 < loud;
}

int loudest_channel(const std::vector<int64_t>& energy) {
  return static_cast<int>(std::max_element(energy.begin(), energy.end()) - energy.begin());
}

int loudest_other_channel(const std::vector<int64_t>& energy, int excluded) {
  int loudest = excluded == 0 ? 1 : 0;
  for (int c = 0; c < static_cast<int>(energy.size()); ++c) {
    if (c != excluded && energy[static_cast<size_t>(c)] > energy[static_cast<size_t>(loudest)]) {
      loudest = c;
    }
  }
  return loudest;
}

bool mix_cancels(int64_t mix_energy, std::span<const int64_t> channel_energy) {
  if (channel_energy.empty()) return false;
  const double sum =
      std::accumulate(channel_energy.begin(), channel_energy.end(), 0.0,
                      [](double s, int64_t e) { return s + static_cast<double>(e); });
  const double mean = sum / static_cast<double>(channel_energy.size());
  return mean > 0 && static_cast<double>(mix_energy) * 1e2 < mean;
}

std::vector<int32_t> survey_windows(std::span<const uint8_t> envelope_high,
                                    std::span<const uint8_t> envelope_low, int32_t window_blocks,
                                    int count) {
  const auto blocks = static_cast<int32_t>(std::min(envelope_high.size(), envelope_low.size()));
  std::vector<int32_t> starts;
  if (window_blocks <= 0) return starts;
  for (int32_t b = 0; b < blocks; b += window_blocks) starts.push_back(b);
  if (static_cast<int>(starts.size()) <= count) return starts;
  // Each window's peak level: the sum of its blocks' peaks.
  std::vector<std::pair<int64_t, int32_t>> levels;
  levels.reserve(starts.size());
  for (const int32_t start : starts) {
    int64_t level = 0;
    for (int32_t b = start; b < std::min(start + window_blocks, blocks); ++b) {
      const auto at = static_cast<size_t>(b);
      level += envelope_peak(envelope_high[at], envelope_low[at]);
    }
    levels.emplace_back(level, start);
  }
  std::nth_element(levels.begin(), levels.begin() + count, levels.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  starts.clear();
  for (int i = 0; i < count; ++i) starts.push_back(levels[static_cast<size_t>(i)].second);
  std::sort(starts.begin(), starts.end());
  return starts;
}

int32_t voiced_frames(std::span<const int16_t> samples, int32_t sample_rate) {
  pitch::SignalBuffer signal;
  signal.sample_rate = sample_rate;
  signal.whole_samples.assign(samples.begin(), samples.end());
  signal.first_sample = 0;
  signal.last_sample = signal.sample_count = static_cast<int32_t>(samples.size());
  pitch::PitchTracker tracker;
  platform::SilentProgress unseen;
  platform::UnheardMessages unshown;
  if (!tracker.run({unseen, unshown}, signal)) return 0;
  const std::vector<float>& f0 = tracker.output.f0;
  return static_cast<int32_t>(std::count_if(f0.begin(), f0.end(), [](float v) { return v > 0; }));
}

bool lacks_voice(int32_t default_voiced, int32_t other_voiced) {
  return other_voiced >= 10 && default_voiced * 20 < other_voiced;
}

bool has_voiced_frame(std::span<const float> f0_track) {
  return std::any_of(f0_track.begin(), f0_track.end(), [](float f0) { return f0 > 0; });
}

}  // namespace tavlenor
