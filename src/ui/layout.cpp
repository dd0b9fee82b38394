#include "ui/layout.h"

#include "ui/ids.h"

namespace tavlenor::ui {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::MenuItemSpec;
using platform::MenuPopupSpec;

constexpr int kSeparator = 0;

// The recent files' items start empty; the shell fills and shows them (an empty menu keeps
// them hidden, and the menu draws the two separators around them as one).
std::vector<MenuPopupSpec> menu() {
  static_assert(IDM_RECENT_LAST - IDM_RECENT_FIRST == 7);
  return {
      {"文件(&F)",
       {
           {IDM_OPEN, "打开(&O)", "Ctrl+O"},
           {IDM_SAVE, "保存(&S)", "Ctrl+S"},
           {IDM_SAVE_AS, "另存为(&N)", "Ctrl+Shift+S"},
           {kSeparator, "", ""},
           {IDM_OPEN_WAVE, "打开WAVE(&W)", "Ctrl+Shift+O"},
           {kSeparator, "", ""},
           {IDM_EXPORT_VSQ, "输出VSQ(&V)", ""},
           {IDM_EXPORT_SMF, "输出SMF(&M)", ""},
           {kSeparator, "", ""},
           {IDM_RECENT_FIRST, "", ""},
           {IDM_RECENT_FIRST + 1, "", ""},
           {IDM_RECENT_FIRST + 2, "", ""},
           {IDM_RECENT_FIRST + 3, "", ""},
           {IDM_RECENT_FIRST + 4, "", ""},
           {IDM_RECENT_FIRST + 5, "", ""},
           {IDM_RECENT_FIRST + 6, "", ""},
           {IDM_RECENT_LAST, "", ""},
           {kSeparator, "", ""},
           {IDM_EXIT, "退出(&X)", "Ctrl+Q"},
       }},
      {"编辑(&E)",
       {
           {IDM_UNDO, "撤销(&U)", "Ctrl+Z"},
           {IDM_REDO, "重做(&Y)", "Ctrl+Y; Ctrl+Shift+Z"},
           {kSeparator, "", ""},
           {IDM_F0_ZERO, "F0→0 (&F)", ""},
           {IDM_F0_DOUBLE, "F0→*2(&B)", ""},
           {IDM_F0_HALVE, "F0→/2(&D)", ""},
           {kSeparator, "", ""},
           {IDM_VOLUME_ZERO, "音量归零(&P)", ""},
           {IDM_RECOMPUTE_VOLUME, "重新计算音量(&R)", ""},
           {kSeparator, "", ""},
           {IDM_AUTO_SEGMENT, "自动分割(&A)", ""},
           {IDM_FILL_LYRICS, "填入歌词…(&L)", ""},
       }},
      {"帮助(&H)",
       {
           {IDM_ABOUT, "关于(&A)", ""},
       }},
  };
}

// In order of creation.
std::vector<ControlSpec> controls() {
  return {
      {IDC_SCROLL, ControlKind::scroll_bar, "", 34, 157, 754, 18},
      {IDC_ZOOM_IN, ControlKind::push_button, "+", 170, 185, 25, 25},
      {IDC_ZOOM_OUT, ControlKind::push_button, "-", 220, 185, 25, 25},
      {IDC_PLAY_BEFORE, ControlKind::push_button, "前一秒", 320, 185, 50, 25},
      {IDC_PLAY, ControlKind::push_button, "播放", 390, 185, 50, 25},
      {IDC_PLAY_AFTER, ControlKind::push_button, "后一秒", 460, 185, 50, 25},
      {IDC_STOP, ControlKind::push_button, "停止", 550, 185, 50, 25},
      {IDC_LYRIC, ControlKind::edit_box, "", 200, 272, 75, 18},
      {IDC_REGISTER, ControlKind::push_button, "注册", 320, 267, 50, 25},
      {IDC_DELETE, ControlKind::push_button, "删除", 550, 267, 50, 25},
      {IDC_MAX_F0, ControlKind::edit_box, "", 290, 424, 50, 18},
      {IDC_MIN_F0, ControlKind::edit_box, "", 200, 424, 50, 18},
      {IDC_RECOMPUTE, ControlKind::push_button, "重计算", 355, 419, 50, 25},
      {IDC_PLAY_2, ControlKind::push_button, "播放", 550, 419, 50, 25},
      {IDC_FOLLOW, ControlKind::toggle_button, "追踪", 700, 185, 50, 25},
      {IDC_AUTO, ControlKind::push_button, "自动", 415, 419, 50, 25},
  };
}

std::vector<platform::KeySpec> keys() {
  return {
      {"Space", IDK_PLAY_STOP, 0},
      {"Del", IDC_DELETE, 0},
      {"+", IDC_ZOOM_IN, 0},
      {"-", IDC_ZOOM_OUT, 0},
      {"Left", IDK_SCROLL_LEFT, 0},
      {"Right", IDK_SCROLL_RIGHT, 0},
      {"PgUp", IDK_PAGE_LEFT, 0},
      {"PgDown", IDK_PAGE_RIGHT, 0},
      {"Home", IDK_SCROLL_HOME, 0},
      {"End", IDK_SCROLL_END, 0},
      {"Return", IDC_REGISTER, IDC_LYRIC},
      {"Enter", IDC_REGISTER, IDC_LYRIC},
  };
}

}  // namespace

const platform::WindowLayout& main_window_layout() {
  static const platform::WindowLayout layout{kProgramName, kClientWidth, kClientHeight,
                                             menu(),       controls(),   keys()};
  return layout;
}

}  // namespace tavlenor::ui
