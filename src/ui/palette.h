#pragma once
// The colours the views and the client area are drawn in.

#include "platform/raster.h"

namespace tavlenor::ui::palette {

inline constexpr platform::Rgb kBlack{0, 0, 0};
inline constexpr platform::Rgb kWhite{255, 255, 255};
inline constexpr platform::Rgb kPeach{255, 235, 205};  // the ruler and the F0 scale
inline constexpr platform::Rgb kFrameGrey{100, 100, 100};
inline constexpr platform::Rgb kLabelGrey{55, 55, 55};
inline constexpr platform::Rgb kBlue{0, 0, 255};
inline constexpr platform::Rgb kRed{255, 0, 0};
inline constexpr platform::Rgb kGreen{0, 128, 0};
inline constexpr platform::Rgb kSyllableGreen{100, 200, 0};

}  // namespace tavlenor::ui::palette
