#pragma once
// The fixed parts of the commands: dialog shapes, prompt texts, play ranges and the about text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "platform/dialogs.h"

namespace tavlenor::ui {

enum class FileDialogUse {
  open_project,
  open_wave,
  save_converted_wave,
  save_project,
  export_vsq,
  export_smf
};
platform::FileDialogSpec file_dialog_spec(FileDialogUse use);

// The confirmation asked before a track edit (menu items 110..114); null for other ids.
const char* confirmation_text(int id);

// Whether command `id` may change the document's content (and so make a step of the undo
// history). Edge drags are steps as well; the mouse code records them.
bool changes_content(int id);

// The question before unsaved changes would be lost (保存 / 不保存 / 取消).
inline constexpr const char* kUnsavedChangesQuestion = "変更が保存されていません\n\n保存しますか？";

// A drop of several files at once opens none of them.
inline constexpr const char* kDropOneFile =
    "ファイルは1つずつドロップしてください\n\n何も開いていません";
// A dropped file that is neither a project (*.tvl) nor a recording.
inline constexpr const char* kDropUnknownFile =
    "このファイルは開けません\n\n"
    "開けるのはプロジェクト(*.tvl)と、WAVEなどの音声ファイルです";
// A recent file that no longer exists; it leaves the list.
std::string recent_file_missing(const std::string& path);

// How many of the scroll bar's line steps one notch of the mouse wheel scrolls.
inline constexpr int kWheelLineSteps = 3;

// Shown instead of registering when the lyric box holds a character Shift-JIS cannot encode.
inline constexpr const char* kUnencodableLyric =
    "発音にShift-JISで表せない文字が含まれています\n\n音節は登録されません";

// The lyric box holds an edit box's 19 bytes of Shift-JIS text (registration then takes at most 9
// of them).
inline constexpr size_t kLyricBoxBytes = kEditBoxBytes;

// The lyric box's text (UTF-8) as registration receives it: converted to Shift-JIS and cut to
// kLyricBoxBytes at a character boundary; nothing when a character has no Shift-JIS form.
std::optional<std::string> lyric_box_bytes(std::string_view box_text);

struct PlayRange {
  float from = 0;
  float to = 0;
};
// The range the play buttons 202..204 play for the selection sel_start..sel_end.
std::optional<PlayRange> play_range(int id, float sel_start, float sel_end, float duration);

std::string about_text();

}  // namespace tavlenor::ui
