// The command table against the window: every menu item is a row and is enabled exactly as its
// row says, the texts of the menu and the buttons name the operations they run, and the undo and
// redo items name the step they take back or make again.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "edit/exporters.h"
#include "ui/command_table.h"
#include "ui/commands.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/shell_fixture.h"

namespace tavlenor::testing {
namespace {

using namespace tavlenor::ui;

// Every menu item of the window, in menu order.
std::vector<platform::MenuItemSpec> menu_items() {
  std::vector<platform::MenuItemSpec> items;
  for (const platform::MenuPopupSpec& popup : main_window_layout().menu) {
    for (const platform::MenuItemSpec& item : popup.items) {
      if (item.id != 0) items.push_back(item);
    }
  }
  return items;
}

class CommandTable : public ShellTest {
 protected:
  // Each menu item is enabled as its row says for the window's state now.
  void expect_menu_as_the_table_says(const std::string& when) {
    for (const platform::MenuItemSpec& item : menu_items()) {
      const Command* command = find_command(item.id);
      ASSERT_NE(command, nullptr) << "menu item " << item.id << " has no row";
      EXPECT_EQ(window.menu_item_enabled(item.id),
                command->enabled(app.document() != nullptr, app.can_undo(), app.can_redo()))
          << "menu item " << item.id << " (" << item.text << ") " << when;
    }
  }
};

TEST_F(CommandTable, EveryMenuItemIsEnabledAsItsRowSays) {
  start("");
  expect_menu_as_the_table_says("without a document");
  start(write_project({2.0, {{40, 70, "\x82\xa9"}}}));
  ASSERT_NE(app.document(), nullptr);
  expect_menu_as_the_table_says("with a document");
  app.on_command(IDM_AUTO_SEGMENT);
  ASSERT_TRUE(app.can_undo());
  expect_menu_as_the_table_says("after a step");
  app.on_command(IDM_UNDO);
  ASSERT_TRUE(app.can_redo());
  expect_menu_as_the_table_says("after an undo");
  fakes.dialogs.chosen_paths.push_back(dir.file("missing.tvl"));
  app.on_command(IDM_OPEN);  // fails: the document stays
  ASSERT_NE(app.document(), nullptr);
  expect_menu_as_the_table_says("after a failed open");
}

// Without the table's say, a menu item is neither built nor enabled: the menu's items are rows.
TEST(CommandRows, TheMenuIsMadeOfTheRowsTextsAndShortcuts) {
  std::set<int> ids;
  for (const platform::MenuItemSpec& item : menu_items()) {
    const Command* command = find_command(item.id);
    ASSERT_NE(command, nullptr) << item.id;
    ASSERT_NE(command->menu_text, nullptr) << item.id;
    EXPECT_EQ(item.text, command->menu_text) << item.id;
    EXPECT_EQ(item.shortcut, command->shortcut) << item.id;
    EXPECT_TRUE(ids.insert(item.id).second) << "menu item " << item.id << " twice";
  }
  // And every row with a menu text is in the menu.
  for (const Command& command : commands()) {
    if (command.menu_text != nullptr) {
      EXPECT_TRUE(ids.count(command.id)) << command.id;
    }
  }
}

TEST(CommandRows, IdsAreUniqueAndEachRowRunsSomething) {
  std::set<int> ids;
  for (const Command& command : commands()) {
    EXPECT_TRUE(ids.insert(command.id).second) << command.id;
    EXPECT_NE(command.run, nullptr) << command.id;
    // An operation changes a document: it needs one.
    if (command.operation != nullptr) {
      EXPECT_NE(command.need, Need::nothing) << command.id;
    }
  }
}

// The undo step's name is the text the user knows the operation by: its menu item's or button's.
TEST(CommandRows, OperationsAreNamedAsTheirItemsAndButtonsSayThem) {
  for (const Command& command : commands()) {
    if (command.operation == nullptr) continue;
    if (command.menu_text != nullptr) {
      EXPECT_EQ(plain_text(command.menu_text), command.operation->name) << command.id;
    }
    for (const platform::ControlSpec& control : main_window_layout().controls) {
      if (control.id == command.id) {
        EXPECT_EQ(control.text, command.operation->name);
      }
    }
  }
  EXPECT_EQ(plain_text("F0→0 (&F)"), "F0→0");
  EXPECT_EQ(plain_text("填入歌词…(&L)"), "填入歌词");
  EXPECT_EQ(plain_text("注册"), "注册");
}

TEST(CommandRows, EachExportFormatWithAMenuItemIsARow) {
  std::set<int> ids;
  for (const Exporter& e : exporters()) {
    if (e.menu_id == 0) continue;
    EXPECT_TRUE(e.menu_id == IDM_EXPORT_VSQ || e.menu_id == IDM_EXPORT_SMF ||
                (e.menu_id >= 130 && e.menu_id <= 149))
        << e.menu_id;
    EXPECT_TRUE(ids.insert(e.menu_id).second) << e.menu_id;
    const Command* command = find_command(e.menu_id);
    ASSERT_NE(command, nullptr) << e.cli_command;
    EXPECT_STREQ(command->menu_text, e.menu_text);
    EXPECT_EQ(command->need, Need::document);
  }
}

TEST_F(CommandTable, UndoAndRedoNameTheStep) {
  start(write_project({2.0, {{40, 70, "\x82\xa9"}}}));
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销(&U)");
  EXPECT_EQ(window.menu_texts[IDM_REDO], "重做(&Y)");
  app.on_command(IDM_AUTO_SEGMENT);
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 自动分割(&U)");
  register_lyric(0.01f, 0.08f);  // before the voice, where segmentation added nothing
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 注册(&U)");
  app.on_command(IDM_UNDO);
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 自动分割(&U)");
  EXPECT_EQ(window.menu_texts[IDM_REDO], "重做 注册(&Y)");
  app.on_command(IDM_UNDO);
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销(&U)");
  EXPECT_EQ(window.menu_texts[IDM_REDO], "重做 自动分割(&Y)");
}

// A whole drag of a syllable's edge is one step, named as such.
TEST_F(CommandTable, AnEdgeDragIsOneNamedStep) {
  start(write_project({2.0, {{40, 70, "\x82\xa9"}}}));
  // Select the syllable with a press on it, then drag its end.
  int x = 34;
  while (x < 788 && app.frame_under(x) < 55) ++x;
  app.on_mouse_move(x, 240);
  app.on_button_down();
  app.on_button_up();
  ASSERT_EQ(app.selected_syllable(), 0);
  app.on_tick();
  const int edge = app.view().hits.syl_end_x + 33;
  app.on_mouse_move(edge, 240);
  app.on_button_down();
  ASSERT_TRUE(app.dragging());
  for (int step = 1; step <= 5; ++step) app.on_mouse_move(edge + 4 * step, 240);
  app.on_button_up();
  EXPECT_GT(app.document()->content.syllables[0].end_frame, 70);
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 移动音节边界(&U)");
  app.on_command(IDM_UNDO);
  EXPECT_EQ(app.document()->content.syllables[0].end_frame, 70);
  EXPECT_FALSE(app.can_undo());
}

}  // namespace
}  // namespace tavlenor::testing
