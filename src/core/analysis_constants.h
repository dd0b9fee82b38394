#pragma once
// The numbers the analysis of a recording depends on. The envelopes are derived from them and the
// volume track from the envelopes, so they decide the saved and exported volume: they belong to
// the recording, and the panels' sizes must never feed into them. (The views draw the envelopes
// too and were first laid out from the same numbers; the panel geometry is the views' own.)

#include <cstdint>

namespace tavlenor {

// The envelope blocks: a recording is cut into kEnvelopeUnits << max_zoom blocks, max_zoom the
// smallest count of halvings of duration / kEnvelopeUnits that reaches kLongestUnitSeconds or less.
// A block is a whole number of sample frames; the rest of the data makes one more block.
inline constexpr int32_t kEnvelopeUnits = 754;
inline constexpr float kLongestUnitSeconds = 0.0005f;

// An envelope byte: kEnvelopeZeroLevel for the zero line, 1 for the positive and
// 2 x kEnvelopeZeroLevel for the negative full scale.
inline constexpr int kEnvelopeZeroLevel = 65;

}  // namespace tavlenor
