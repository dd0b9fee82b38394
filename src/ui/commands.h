#pragma once
// The fixed parts of the commands: dialog shapes, prompt texts, play ranges and the about text.
// What each command is and does is its row of the command table (ui/command_table.h).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "core/text.h"
#include "edit/exporters.h"
#include "edit/operations.h"
#include "platform/dialogs.h"
#include "platform/translation.h"
#include "ui/ids.h"

namespace tavlenor::ui {

enum class FileDialogUse {
  open_project,
  open_wave,
  save_converted_wave,
  save_project,
  export_sequence,  // any format of the exporter registry
};
// The dialog for `use`; for export_sequence the one of the format `exporter`.
platform::FileDialogSpec file_dialog_spec(FileDialogUse use);
platform::FileDialogSpec file_dialog_spec(const Exporter& exporter);

// The question before unsaved changes would be lost (保存 / 不保存 / 取消).
inline constexpr const char* kUnsavedChangesQuestion =
    TAVLENOR_TEXT("message", "変更が保存されていません\n\n保存しますか？");

// A drop of several files at once opens none of them.
inline constexpr const char* kDropOneFile =
    TAVLENOR_TEXT("message", "ファイルは1つずつドロップしてください\n\n何も開いていません");
// A dropped file that is neither a project (*.tvl) nor a recording.
inline constexpr const char* kDropUnknownFile =
    TAVLENOR_TEXT("message",
                  "このファイルは開けません\n\n"
                  "開けるのはプロジェクト(*.tvl)と、WAVEなどの音声ファイルです");
// The status line after an export of `notes` notes of `exporter`'s format to `path`, and after
// a save to `path`: what was written, then the file's name.
std::vector<std::string> export_note(const Exporter& exporter, int notes, const std::string& path);
std::vector<std::string> saved_note(const std::string& path);

// A recent file that no longer exists; it leaves the list.
std::string recent_file_missing(const std::string& path);

// How many of the scroll bar's line steps one notch of the mouse wheel scrolls.
inline constexpr int kWheelLineSteps = 3;

// The 填入歌词… box, which asks for the kana to give to the syllables.
inline constexpr const char* kFillLyricsCaption = TAVLENOR_TEXT("caption", "填入歌词");
inline constexpr const char* kFillLyricsLabel =
    TAVLENOR_TEXT("message",
                  "ひらがなかカタカナで入力してください(改行・空白・、。でフレーズを区切ります)\n"
                  "選択した音節(なければ歌詞のない最初の音節)から時間順に合わせて入ります");

// Asked after 重计算 when the limits typed (in `target`) leave no voiced frame: take the empty
// analysis, or keep the one there was.
std::string no_voiced_frame_question(const Target& target);

// The 设置速度… box: the tempo typed as a whole number, the one the syllables suggest beside it.
inline constexpr const char* kSetTempoCaption = TAVLENOR_TEXT("caption", "设置速度");
// Its text: what to type, and the tempo the syllables' starts suggest with how well they fit it
// (`estimate` 0: none, too few syllables).
std::string set_tempo_label(int32_t estimate, double confidence);

// The 乐谱设置… box: the grid and time signature of the MusicXML score.
inline constexpr const char* kScoreSettingsCaption = TAVLENOR_TEXT("caption", "乐谱设置");
inline constexpr const char* kScoreSettingsLabel = TAVLENOR_TEXT(
    "message",
    "MusicXML(楽譜)のグリッドと拍子を空白で区切って入力してください(例: 1/16 4/4)\n"
    "グリッド: 1/8、1/16、1/32、1/8t(8分3連)、1/16t(16分3連)\n"
    "拍子: 拍数/1拍の音符(2、4、8、16)、3/4 や 6/8 など\n"
    "(「输出VSQ/SMF/UST时对齐网格」がオンのときは、VSQ・SMF・USTもこのグリッドに揃えます)");
inline constexpr const char* kScoreSettingsRefused =
    TAVLENOR_TEXT("message",
                  "グリッドか拍子が読めないか、その組み合わせでは楽譜が書けません\n"
                  "(8分3連には4分音符で割り切れる小節が必要です)\n\n設定は変わっていません");

// The export settings turned on and off from the menu; their items' texts get a check mark while
// they are on.
inline constexpr const char* kLyricsInSmfItem = TAVLENOR_TEXT("menu", "输出SMF时写入歌词(&L)");
inline constexpr const char* kSequencesOnGridItem =
    TAVLENOR_TEXT("menu", "输出VSQ/SMF/UST时对齐网格(&Q)");
std::string checked_item_text(const char* text, bool on);

// Listening: the play buttons loop the selection (for the run only), and the second 播放 plays the
// F0 curve's tone with the voice or alone (kept in the config folder); their items get a check
// mark while they are on.
// The language items of 帮助 and what each writes to the config folder's file "language", which
// the next start reads ("": the system's language). Each language is named in itself.
struct LanguageItem {
  int id;
  const char* text;
  const char* setting;
};
inline constexpr std::array<LanguageItem, 4> kLanguageItems{{
    {IDM_LANGUAGE_SYSTEM, TAVLENOR_TEXT("menu", "系统语言(&L)"), ""},
    {IDM_LANGUAGE_JAPANESE, TAVLENOR_TEXT("menu", "日本語(&J)"), "ja"},
    {IDM_LANGUAGE_ENGLISH, TAVLENOR_TEXT("menu", "English(&N)"), "en"},
    {IDM_LANGUAGE_ORIGINAL, TAVLENOR_TEXT("menu", "中文(原文)(&C)"), "original"},
}};
inline constexpr const char* kLanguageFileName = "language";
// After a choice: when it takes effect.
inline constexpr const char* kLanguageChosen =
    TAVLENOR_TEXT("message", "界面语言将在下次启动时更改。");

inline constexpr const char* kLoopItem = TAVLENOR_TEXT("menu", "循环播放(&L)");
inline constexpr const char* kToneWithVoiceItem = TAVLENOR_TEXT("menu", "F0音与人声一起播放(&V)");
// The F0音的比例… box: the tone's share of the mix with the voice.
inline constexpr const char* kToneShareCaption = TAVLENOR_TEXT("caption", "F0音的比例");
inline constexpr const char* kToneShareLabel = TAVLENOR_TEXT(
    "message",
    "F0の音を声と一緒に鳴らすときの、F0の音の割合を0〜100(%)の整数で入力してください\n"
    "(0: 声だけ、50: 半々、100: F0の音だけ。下の「播放」がF0の曲線を音にして鳴らします)");
inline constexpr const char* kToneShareRefused =
    TAVLENOR_TEXT("message", "0〜100の整数を入力してください\n\n設定は変わっていません");

// The undo and redo menu items' texts: "撤销 自动分割(&U)" for a step named 自动分割, "撤销(&U)"
// for none.
std::string undo_item_text(std::string_view step_name);
std::string redo_item_text(std::string_view step_name);

struct PlayRange {
  float from = 0;
  float to = 0;
};
// The range the play buttons 202..204 and the second 播放 (215, as 203) play for the selection
// sel_start..sel_end.
std::optional<PlayRange> play_range(int id, float sel_start, float sel_end, float duration);

std::string about_text();

}  // namespace tavlenor::ui
