#include "ui/layout.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "edit/exporters.h"
#include "platform/translation.h"
#include "ui/command_table.h"
#include "ui/ids.h"

namespace tavlenor::ui {

using platform::translate;
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::MenuItemSpec;
using platform::MenuPopupSpec;

constexpr int kSeparator = 0;

// A menu item of the command table; a separator for kSeparator.
MenuItemSpec item(int id) {
  if (id == kSeparator) return {kSeparator, "", ""};
  const Command* command = find_command(id);
  if (command == nullptr || command->menu_text == nullptr) return {id, "", ""};  // not a command
  return {id, translate("menu", command->menu_text), command->shortcut};
}

std::vector<MenuItemSpec> items(std::initializer_list<int> ids) {
  std::vector<MenuItemSpec> built;
  for (int id : ids) built.push_back(item(id));
  return built;
}

// Where each item goes; the texts and shortcuts are the command table's. The recent files' items
// start empty; the shell fills and shows them (an empty menu keeps them hidden, and the menu draws
// the two separators around them as one).
std::vector<MenuPopupSpec> menu() {
  static_assert(IDM_RECENT_LAST - IDM_RECENT_FIRST == 7);
  std::vector<MenuItemSpec> file =
      items({IDM_OPEN, IDM_SAVE, IDM_SAVE_AS, kSeparator, IDM_OPEN_WAVE, kSeparator});
  for (const Exporter& e : exporters()) {
    if (e.menu_id != 0) file.push_back(item(e.menu_id));
  }
  file.push_back(item(kSeparator));
  for (int id : {IDM_SET_TEMPO, IDM_SCORE_SETTINGS, IDM_LYRICS_IN_SMF, IDM_SEQUENCES_ON_GRID}) {
    file.push_back(item(id));
  }
  file.push_back(item(kSeparator));
  for (int id = IDM_RECENT_FIRST; id <= IDM_RECENT_LAST; ++id) file.push_back(item(id));
  file.push_back(item(kSeparator));
  file.push_back(item(IDM_EXIT));
  return {
      {translate("menu", "文件(&F)"), file},
      {translate("menu", "编辑(&E)"),
       items({IDM_UNDO, IDM_REDO, kSeparator, IDM_F0_ZERO, IDM_F0_DOUBLE, IDM_F0_HALVE, kSeparator,
              IDM_VOLUME_ZERO, IDM_RECOMPUTE_VOLUME, kSeparator, IDM_AUTO_SEGMENT,
              IDM_FILL_LYRICS})},
      {translate("menu", "音节(&S)"),
       items({IDM_EDIT_LYRIC, IDM_SPLIT, IDM_MERGE, kSeparator, IDM_NOTE_UP, IDM_NOTE_DOWN,
              IDM_OCTAVE_UP, IDM_OCTAVE_DOWN})},
      {translate("menu", "播放(&P)"),
       items({IDM_LOOP, kSeparator, IDM_TONE_WITH_VOICE, IDM_TONE_SHARE})},
      {translate("menu", "帮助(&H)"),
       items({IDM_LANGUAGE_SYSTEM, IDM_LANGUAGE_JAPANESE, IDM_LANGUAGE_ENGLISH,
              IDM_LANGUAGE_ORIGINAL, kSeparator, IDM_ABOUT})},
  };
}

// In order of creation.
std::vector<ControlSpec> controls() {
  return {
      {IDC_SCROLL, ControlKind::scroll_bar, "", 34, 157, 754, 18},
      {IDC_ZOOM_IN, ControlKind::push_button, "+", 170, 185, 25, 25},
      {IDC_ZOOM_OUT, ControlKind::push_button, "-", 220, 185, 25, 25},
      {IDC_PLAY_BEFORE, ControlKind::push_button, translate("control", "前一秒"), 320, 185, 50, 25},
      {IDC_PLAY, ControlKind::push_button, translate("control", "播放"), 390, 185, 50, 25},
      {IDC_PLAY_AFTER, ControlKind::push_button, translate("control", "后一秒"), 460, 185, 50, 25},
      {IDC_STOP, ControlKind::push_button, translate("control", "停止"), 550, 185, 50, 25},
      {IDC_LYRIC, ControlKind::edit_box, "", 200, 272, 75, 18},
      {IDC_REGISTER, ControlKind::push_button, translate("control", "注册"), 320, 267, 50, 25},
      {IDC_DELETE, ControlKind::push_button, translate("control", "删除"), 550, 267, 50, 25},
      {IDC_MAX_F0, ControlKind::edit_box, "", 290, 424, 50, 18},
      {IDC_MIN_F0, ControlKind::edit_box, "", 200, 424, 50, 18},
      {IDC_RECOMPUTE, ControlKind::push_button, translate("control", "重计算"), 355, 419, 50, 25},
      {IDC_PLAY_2, ControlKind::push_button, translate("control", "播放"), 550, 419, 50, 25},
      {IDC_FOLLOW, ControlKind::toggle_button, translate("control", "追踪"), 700, 185, 50, 25},
      {IDC_AUTO, ControlKind::push_button, translate("control", "自动"), 415, 419, 50, 25},
  };
}

// The keys of the command table's rows, each of its "; "-separated sequences.
std::vector<platform::KeySpec> keys() {
  std::vector<platform::KeySpec> built;
  for (const Command& command : commands()) {
    std::string_view rest = command.keys;
    while (!rest.empty()) {
      const size_t end = std::min(rest.find("; "), rest.size());
      built.push_back({std::string(rest.substr(0, end)), command.id, command.key_control});
      rest.remove_prefix(std::min(end + 2, rest.size()));
    }
  }
  return built;
}

}  // namespace

const platform::WindowLayout& main_window_layout() {
  static const platform::WindowLayout layout{kProgramName, kClientWidth, kClientHeight,
                                             menu(),       controls(),   keys()};
  return layout;
}

platform::Rect control_place(const platform::ControlSpec& control, const WindowGeometry& g) {
  return {g.window_x(control.x), g.window_y(control.y), g.window_x(control.x + control.width),
          g.window_y(control.y + control.height)};
}

}  // namespace tavlenor::ui
