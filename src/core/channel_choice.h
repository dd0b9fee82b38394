#pragma once
// The channel a recording of several channels is analysed on when none was asked for: the second,
// unless it is silent beside the loudest channel or holds no voice where another channel has one.
// The loader measures every channel's energy in its pass over the data: a default channel far
// below the loudest is silent. Anything else (a dithered empty channel, hiss, a backing track
// without a voice) is judged by the tracker's voicing on a short survey of it and of the loudest
// other channel, since level alone cannot tell noise from a soft voice.

#include <cstdint>
#include <span>
#include <vector>

namespace tavlenor {

// Whether the default channel is silent beside the loudest one: all zero, or more than 40 dB
// below it, the energies being sums of squares over the whole data.
bool default_channel_is_silent(const std::vector<int64_t>& energy, int default_channel,
                               int loudest);

// The channel with the largest energy (the first of equals), and the same among the channels
// other than `excluded`.
int loudest_channel(const std::vector<int64_t>& energy);
int loudest_other_channel(const std::vector<int64_t>& energy, int excluded);

// Whether a mix whose energy is `mix_energy` leaves (almost) nothing of its channels: more than
// 20 dB below the mean of their energies, as channels of opposite phase give.
bool mix_cancels(int64_t mix_energy, std::span<const int64_t> channel_energy);

// The survey: excerpts of kSurveySeconds each, at most kSurveyExcerpts of them.
inline constexpr double kSurveySeconds = 0.3;
inline constexpr int kSurveyExcerpts = 16;

// The first blocks of the excerpts surveyed, in time order: with `window_blocks` blocks to an
// excerpt, the windows whose display envelopes peak highest (where the voice or anything else is
// loudest), every window when there are no more than `count`.
std::vector<int32_t> survey_windows(std::span<const uint8_t> envelope_high,
                                    std::span<const uint8_t> envelope_low, int32_t window_blocks,
                                    int count);

// The frames the tracker, with its default parameters, finds voiced in `samples` (16-bit scale).
// 0 when it cannot analyse them.
int32_t voiced_frames(std::span<const int16_t> samples, int32_t sample_rate);

// Whether the default channel holds no voice beside the other: the other has at least 10 voiced
// frames in the survey and the default fewer than a twentieth of them.
bool lacks_voice(int32_t default_voiced, int32_t other_voiced);

// Whether an F0 track has a voiced frame.
bool has_voiced_frame(std::span<const float> f0_track);

}  // namespace tavlenor
