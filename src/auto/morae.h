#pragma once
// Splitting kana text into morae, one lyric per sung note.
//
// The text is UTF-8 hiragana or katakana (katakana is taken as the same hiragana). Spaces (also
// the ideographic space), tabs, line breaks and the marks 、。 are no morae: they end a phrase
// (the next mora starts a new one). A byte order mark at the start is ignored (and not counted in
// the positions). Every other kana begins a mora, except:
// - a small ゃゅょぁぃぅぇぉゎ joins the kana before it (きゃ, ふぁ, いぇ); one at the very start
//   is a mora of its own, which the kana table knows only for ぁぃぅぇぉ;
// - っ is a mora of its own: the kana table sings it ("tS M"), so it takes a note like any other;
// - ー repeats the vowel of the mora before it as a mora of its own (かー → か, あ; きょー → きょ,
//   お; んー → ん, ん), which holds the vowel on over the next note; it cannot stand first or
//   after っ, which has no vowel to hold.
// ん followed by another kana stays two morae (ん, が), although the table also holds んが as one.
// Each mora must pass the lyric check and be a row of the kana table; the first one that is not
// is reported with the position of its first character, and no morae are returned.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"

namespace tavlenor {

struct Mora {
  std::string text;           // UTF-8 hiragana, as looked up
  std::string lyric;          // the same in Shift-JIS: what a syllable's lyric field holds
  int position = 0;           // 1-based index in the text (in characters) of its first character
  std::string phoneme;        // its row of the kana table, e.g. "k a"
  bool phrase_start = false;  // the first mora, or one after a line break, blank, 、 or 。
};

struct MoraRefusal {
  int position = 0;    // 1-based index in the text (in characters, line breaks counted)
  std::string text;    // the mora or character refused, UTF-8
  std::string reason;  // why, for a person
};

struct MoraSplit {
  std::vector<Mora> morae;             // empty when refused
  std::optional<MoraRefusal> refusal;  // the first mora or character that cannot be a lyric
};

MoraSplit split_morae(std::string_view utf8_text);

// The lyric of one syllable typed as `utf8_text`, by the rule the morae follow: one row of the
// kana table, in hiragana or in katakana (taken as the same hiragana), as the Shift-JIS the lyric
// field holds; an empty text gives an empty lyric. Nothing when the table does not know it (two
// morae, a blank, letters, kanji, or a katakana such as ヴ whose hiragana the table lacks).
std::optional<std::string> syllable_lyric(std::string_view utf8_text);

}  // namespace tavlenor
