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
// The note bars of the F0 panel: plain, the selected syllable's, one being dragged to another key.
inline constexpr platform::Rgb kNoteBar{255, 190, 90};
inline constexpr platform::Rgb kNoteBarSelected{235, 120, 0};
inline constexpr platform::Rgb kNoteBarDragged{0, 170, 230};
// The semitone marks of the F0 scale and their names.
inline constexpr platform::Rgb kSemitoneMark{150, 150, 150};
inline constexpr platform::Rgb kNoteName{0, 0, 150};

}  // namespace tavlenor::ui::palette
