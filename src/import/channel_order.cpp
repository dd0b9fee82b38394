#include "import/channel_order.h"

#include <algorithm>
#include <numeric>

namespace tavlenor::import {

WaveChannelOrder unchanged_order(int channels) {
  WaveChannelOrder order;
  order.source.resize(static_cast<size_t>(std::max(channels, 0)));
  std::iota(order.source.begin(), order.source.end(), 0);
  return order;
}

WaveChannelOrder wave_order(int channels) {
  static constexpr uint32_t kMasks[] = {
      0,
      kFrontCentre,
      kFrontLeft | kFrontRight,
      kFrontLeft | kFrontRight | kFrontCentre,
      kFrontLeft | kFrontRight | kBackLeft | kBackRight,
      kFrontLeft | kFrontRight | kFrontCentre | kBackLeft | kBackRight,
      kFrontLeft | kFrontRight | kFrontCentre | kLowFrequency | kBackLeft | kBackRight,
      kFrontLeft | kFrontRight | kFrontCentre | kLowFrequency | kBackCentre | kSideLeft |
          kSideRight,
      kFrontLeft | kFrontRight | kFrontCentre | kLowFrequency | kBackLeft | kBackRight | kSideLeft |
          kSideRight,
  };
  WaveChannelOrder order = unchanged_order(channels);
  if (channels >= 1 && channels <= 8) order.mask = kMasks[channels];
  return order;
}

WaveChannelOrder vorbis_order(int channels) {
  // For each count, the Vorbis channel of each WAVE position (in the order of the mask's bits):
  // Vorbis has front left, centre, front right, then the surrounds, the low frequency last.
  static const std::vector<int> kSources[] = {
      {},
      {0},
      {0, 1},
      {0, 2, 1},                 // L C R
      {0, 1, 2, 3},              // FL FR RL RR
      {0, 2, 1, 3, 4},           // FL C FR RL RR
      {0, 2, 1, 5, 3, 4},        // FL C FR RL RR LFE
      {0, 2, 1, 6, 5, 3, 4},     // FL C FR SL SR RC LFE
      {0, 2, 1, 7, 5, 6, 3, 4},  // FL C FR SL SR RL RR LFE
  };
  if (channels < 1 || channels > 8) return unchanged_order(channels);
  WaveChannelOrder order = wave_order(channels);
  order.source = kSources[channels];
  return order;
}

std::optional<WaveChannelOrder> order_of_speakers(std::span<const uint32_t> speakers) {
  uint32_t mask = 0;
  for (const uint32_t speaker : speakers) {
    if (speaker == 0 || (speaker & (speaker - 1)) != 0 || (mask & speaker) != 0) {
      return std::nullopt;
    }
    mask |= speaker;
  }
  WaveChannelOrder order = unchanged_order(static_cast<int>(speakers.size()));
  std::sort(order.source.begin(), order.source.end(), [speakers](int a, int b) {
    return speakers[static_cast<size_t>(a)] < speakers[static_cast<size_t>(b)];
  });
  order.mask = mask;
  return order;
}

}  // namespace tavlenor::import
