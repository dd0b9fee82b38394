#pragma once
// The 181 rows of the kana-to-phoneme table that every document holds.

#include "core/document.h"

namespace tavlenor {

void fill_phoneme_table(PhonemeTable& table);

}  // namespace tavlenor
