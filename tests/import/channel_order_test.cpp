// The order of a copy's channels, apart from any file.

#include "import/channel_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace tavlenor::import {
namespace {

TEST(ChannelOrder, EveryOrderTakesEachSourceChannelOnceAndNamesOneSpeakerEach) {
  for (int channels = 1; channels <= 10; ++channels) {
    for (const WaveChannelOrder& order : {wave_order(channels), vorbis_order(channels)}) {
      std::vector<int> sorted = order.source;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, unchanged_order(channels).source) << channels;
      EXPECT_EQ(std::popcount(order.mask), channels <= 8 ? channels : 0) << channels;
    }
    EXPECT_EQ(vorbis_order(channels).mask, wave_order(channels).mask) << channels;
  }
  // Vorbis's mono, stereo and quadraphonic orders are WAVE's already.
  for (const int channels : {1, 2, 4}) EXPECT_EQ(vorbis_order(channels), wave_order(channels));
}

TEST(ChannelOrder, NamedSpeakersAreSortedIntoWaveOrderUnlessOneIsMissingOrTwice) {
  const uint32_t centre_left_right[] = {kFrontCentre, kFrontLeft, kFrontRight};
  const std::optional<WaveChannelOrder> sorted = order_of_speakers(centre_left_right);
  ASSERT_TRUE(sorted);
  EXPECT_EQ(sorted->source, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(sorted->mask, 0x7u);
  const uint32_t twice[] = {kFrontLeft, kFrontLeft, kFrontRight};
  EXPECT_FALSE(order_of_speakers(twice));
  const uint32_t unnamed[] = {kFrontLeft, 0, kFrontRight};
  EXPECT_FALSE(order_of_speakers(unnamed));
  const uint32_t two_in_one[] = {kFrontLeft | kFrontRight, kFrontCentre};
  EXPECT_FALSE(order_of_speakers(two_in_one));
}

}  // namespace
}  // namespace tavlenor::import
