#pragma once
// The texts of the automatic steps' boxes (auto_commands.cpp).

#include <string>

#include "auto/analysis_settings.h"
#include "auto/morae.h"

namespace tavlenor::ui {

inline constexpr const char* kAutoCaption = "自动";
// 自动 found no voiced frame: the analysis stays as it is.
inline constexpr const char* kNoVoiceFound =
    "有声の部分が見つかりません\n\nＦ０の範囲と解析はそのままです";

// Typed limits would hide part of the voice 自动 found: one line saying where and which voice.
std::string hidden_voice_text(const automatic::HiddenVoice& hidden, float low, float high);

inline constexpr const char* kAutoSegmentCaption = "自动分割";
inline constexpr const char* kNothingToSegment =
    "音節のない有声の部分がありません\n\n音節は追加されません";
inline constexpr const char* kSyllableTableFull =
    "音節の表がいっぱいです(1000個まで)\n\n音節は追加されません";
// Some proposals were added, `count` more did not fit the table.
std::string syllables_left_out_text(int count);

inline constexpr const char* kFillLyricsCaption = "填入歌词";
inline constexpr const char* kFillLyricsLabel =
    "ひらがなかカタカナで入力してください(空白と改行は無視されます)\n"
    "選択した音節(なければ歌詞のない最初の音節)から時間順に一音ずつ入ります";
inline constexpr const char* kNoSyllableToFill = "歌詞を入れる音節がありません";
// The text holds a mora no syllable can sing: where, and that nothing was filled.
std::string unknown_mora_text(const MoraRefusal& refusal);
// Every syllable from the first filled one on got a mora and `count` were left over.
std::string leftover_morae_text(int count);
// The line the title shows after 自动分割: "自動分割: 音節を12個追加しました".
std::string segment_report_text(int added);
// After 填入歌词…: "歌詞: 12個の音節に入れました" and, when the syllables were adjusted to the
// text, "(分割2、結合1)".
std::string fill_report_text(int filled, int split, int merged);

}  // namespace tavlenor::ui
