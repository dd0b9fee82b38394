#pragma once
// What a syllable's lyric may hold. A lyric is Shift-JIS (code page 932) text of at most 9 bytes;
// the VSQ export writes it between double quotes on a line of comma-separated values, so a double
// quote, a comma or a control character (a line feed above all) would break that line, and bytes
// that are no Shift-JIS text cannot be drawn or looked up. Every place that stores a lyric checks
// it here: registration, the lyrics file of the command-line tool and the project loader.

#include <optional>
#include <string_view>

#include "core/result.h"
#include "platform/translation.h"

namespace tavlenor {

// Shown when the lyric does not fit a syllable's lyric field (9 bytes of Shift-JIS text).
inline constexpr std::string_view kLyricTooLong =
    TAVLENOR_TEXT("message", "歌詞が長すぎます\n\n歌詞は9バイト(かな4文字)までにして下さい");
// Shown when the lyric holds a double quote, a comma or a control character.
inline constexpr std::string_view kLyricForbiddenCharacter =
    TAVLENOR_TEXT("message", "歌詞に「\"」「,」や制御文字は使えません\n\n音節は登録されません");
// Shown when the lyric's bytes are not Shift-JIS text.
inline constexpr std::string_view kLyricNotShiftJis =
    TAVLENOR_TEXT("message", "歌詞がShift-JISの文字になっていません\n\n音節は登録されません");

// Why `lyric` (Shift-JIS bytes, without a terminator) cannot be a syllable's lyric, as the id of
// the message to show; nothing when it can. An empty lyric is allowed.
std::optional<MessageId> lyric_problem(std::string_view lyric);

// The same as the message's text.
std::optional<std::string_view> lyric_refusal(std::string_view lyric);

}  // namespace tavlenor
