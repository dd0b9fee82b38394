// The keyboard: which keys the window declares, and what their commands do in the shell.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/fake_sound.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/shell_fixture.h"
#include "ui/time_axis.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;

std::string shortcut_of(int id) {
  for (const platform::MenuPopupSpec& popup : main_window_layout().menu) {
    for (const platform::MenuItemSpec& item : popup.items) {
      if (item.id == id) return item.shortcut;
    }
  }
  return "?";
}

TEST(Keys, MenuItemsCarryTheirShortcuts) {
  EXPECT_EQ(shortcut_of(IDM_OPEN), "Ctrl+O");
  EXPECT_EQ(shortcut_of(IDM_OPEN_WAVE), "Ctrl+Shift+O");
  EXPECT_EQ(shortcut_of(IDM_SAVE), "Ctrl+S");
  EXPECT_EQ(shortcut_of(IDM_SAVE_AS), "Ctrl+Shift+S");
  EXPECT_EQ(shortcut_of(IDM_EXIT), "Ctrl+Q");
  EXPECT_EQ(shortcut_of(IDM_UNDO), "Ctrl+Z");
  EXPECT_EQ(shortcut_of(IDM_REDO), "Ctrl+Y; Ctrl+Shift+Z");
  EXPECT_EQ(shortcut_of(IDM_EXPORT_VSQ), "");
}

TEST(Keys, WindowKeysAndTheLyricBoxsEnter) {
  struct Case {
    const char* key;
    int command;
    int control;
  };
  const Case cases[] = {
      {"Space", IDK_PLAY_STOP, 0},
      {"Shift+Space", IDK_TONE_PLAY_STOP, 0},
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
  // The key table is made from the command table's rows; its order does not matter.
  const std::vector<platform::KeySpec>& keys = main_window_layout().keys;
  ASSERT_EQ(keys.size(), std::size(cases));
  for (const Case& c : cases) {
    const auto key = std::find_if(keys.begin(), keys.end(),
                                  [&c](const platform::KeySpec& k) { return k.key == c.key; });
    ASSERT_NE(key, keys.end()) << c.key;
    EXPECT_EQ(key->command, c.command) << c.key;
    EXPECT_EQ(key->control, c.control) << c.key;
  }
}

TEST_F(ShellTest, SpaceAndShiftSpacePlayAndStop) {
  start_loaded();
  app.on_command(IDK_PLAY_STOP);
  EXPECT_TRUE(app.playing());
  EXPECT_FALSE(app.player()->stream->mix->has_tone());
  app.on_command(IDK_PLAY_STOP);
  EXPECT_FALSE(app.playing());
  // Shift+Space is the second 播放: the selection as the F0 curve's tone.
  app.on_command(IDK_TONE_PLAY_STOP);
  EXPECT_TRUE(app.playing());
  EXPECT_TRUE(app.player()->stream->mix->has_tone());
  app.on_command(IDK_TONE_PLAY_STOP);
  EXPECT_FALSE(app.playing());
}

TEST_F(ShellTest, ScrollKeysMoveTheTimeAxisLikeTheScrollBar) {
  start_loaded({30.0, {}});
  app.on_command(IDC_ZOOM_IN);
  app.on_command(IDC_ZOOM_IN);
  app.scroll_to(0);
  app.on_tick();
  const TimeAxis axis = app.time_axis();
  struct Case {
    int command;
    int32_t expected;
  };
  const int32_t limit = scroll_limit(axis);
  ASSERT_GT(limit, scroll_page(axis) + scroll_line_step(axis));
  const Case cases[] = {
      {IDK_SCROLL_RIGHT, scroll_line_step(axis)},
      {IDK_PAGE_RIGHT, scroll_line_step(axis) + scroll_page(axis)},
      {IDK_PAGE_LEFT, scroll_line_step(axis)},
      {IDK_SCROLL_LEFT, 0},
      {IDK_SCROLL_END, limit},
      {IDK_SCROLL_HOME, 0},
  };
  for (const Case& c : cases) {
    app.on_command(c.command);
    EXPECT_EQ(app.view().cache.scroll_pos(), c.expected) << c.command;
    app.on_tick();
    EXPECT_TRUE(views_current()) << c.command;
    ASSERT_TRUE(window.scroll_bar.has_value());
    EXPECT_EQ(window.scroll_bar->position, c.expected) << c.command;
  }
}

// 注册 gives the focus back to the views once the lyric is registered, so that the window's keys
// work again; a refused lyric keeps the focus in the box, to be put right. Blanks around the
// lyric (the ideographic space of an input method too) are not part of it.
TEST_F(ShellTest, RegisteringGivesTheFocusToTheViewsWithoutTheBlanksAroundTheLyric) {
  const VoiceDocument& d = start_loaded({4.0, {}});
  struct Case {
    const char* typed;
    const char* stored;  // Shift-JIS; nullptr: refused
  };
  const Case cases[] = {
      {"か ", "\x82\xa9"},
      {"  \xE3\x80\x80きゃ\xE3\x80\x80 ", "\x82\xab\x82\xe1"},
      {"か か", nullptr},
      {"abc", nullptr},
  };
  float from = 0.1f;
  for (const Case& c : cases) {
    app.select(from, from + 0.2f);
    from += 0.4f;
    window.texts[IDC_LYRIC] = c.typed;
    const int focused = window.views_focused;
    app.on_command(IDC_REGISTER);
    if (c.stored == nullptr) {
      EXPECT_EQ(window.views_focused, focused) << c.typed;
      continue;
    }
    ASSERT_GE(app.selected_syllable(), 0) << c.typed;
    EXPECT_EQ(std::string(d.content.syllables[static_cast<size_t>(app.selected_syllable())].lyric),
              c.stored)
        << c.typed;
    EXPECT_EQ(window.views_focused, focused + 1) << c.typed;
  }
}

TEST_F(ShellTest, KeysWithoutADocumentDoNothing) {
  start("");
  for (int id : {IDK_PLAY_STOP, IDK_SCROLL_END, IDK_PAGE_RIGHT, IDC_DELETE, IDC_ZOOM_IN}) {
    app.on_command(id);
  }
  EXPECT_EQ(app.document(), nullptr);
  EXPECT_FALSE(app.playing());
}

}  // namespace
}  // namespace tavlenor::testing
