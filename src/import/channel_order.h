#pragma once
// The order of the channels of a converted copy. A WAVE file keeps its speakers in the order of
// the bits of its channel mask (front left, front right, centre, low frequency, back left, back
// right, ...); other formats define orders of their own: Vorbis and Opus put the centre between
// the front pair and the low-frequency channel last, so a 5.1 copy kept in their order would put
// the centre (usually the voice) where WAVE readers expect the front right. FLAC keeps WAVE's.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavlenor::import {

// Speaker bits of a WAVE channel mask.
inline constexpr uint32_t kFrontLeft = 0x1;
inline constexpr uint32_t kFrontRight = 0x2;
inline constexpr uint32_t kFrontCentre = 0x4;
inline constexpr uint32_t kLowFrequency = 0x8;
inline constexpr uint32_t kBackLeft = 0x10;
inline constexpr uint32_t kBackRight = 0x20;
inline constexpr uint32_t kFrontLeftOfCentre = 0x40;
inline constexpr uint32_t kFrontRightOfCentre = 0x80;
inline constexpr uint32_t kBackCentre = 0x100;
inline constexpr uint32_t kSideLeft = 0x200;
inline constexpr uint32_t kSideRight = 0x400;
inline constexpr uint32_t kTopCentre = 0x800;
inline constexpr uint32_t kTopFrontLeft = 0x1000;
inline constexpr uint32_t kTopFrontCentre = 0x2000;
inline constexpr uint32_t kTopFrontRight = 0x4000;
inline constexpr uint32_t kTopBackLeft = 0x8000;
inline constexpr uint32_t kTopBackCentre = 0x10000;
inline constexpr uint32_t kTopBackRight = 0x20000;

// Where the channels of a copy come from and which speakers its header names.
struct WaveChannelOrder {
  std::vector<int> source;  // channel k of the copy is channel source[k] of the source
  uint32_t mask = 0;        // 0: the speakers are not known

  bool operator==(const WaveChannelOrder&) const = default;
};

// The source's channels as they are, with no speakers named.
WaveChannelOrder unchanged_order(int channels);

// The speakers WAVE (and FLAC) gives 1 to 8 channels in its own order; unnamed for more.
WaveChannelOrder wave_order(int channels);

// Vorbis's order (also Opus's, mapping family 1) for 1 to 8 channels, rearranged into WAVE's;
// kept as it is, unnamed, for more channels, for which Vorbis defines no order.
WaveChannelOrder vorbis_order(int channels);

// The source's channels sorted into WAVE's order by the speaker bit each one names; nothing when
// a channel names none or two name the same.
std::optional<WaveChannelOrder> order_of_speakers(std::span<const uint32_t> speakers);

}  // namespace tavlenor::import
