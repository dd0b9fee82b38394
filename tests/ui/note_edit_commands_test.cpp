// The note and syllable edits as the user makes them in the window: a note bar dragged to another
// key, the keys and menu items of 音节, a lyric typed in place, a syllable moved whole; each one
// step of the history.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/lyric.h"
#include "io/note_keys.h"
#include "shell_fixture.h"
#include "ui/ids.h"
#include "ui/lyric_edit.h"
#include "ui/note_bars.h"

namespace tavlenor::testing {
namespace {

using namespace ui;
using platform::CursorShape;

class NoteEditCommands : public ShellTest {
 protected:
  void SetUp() override {
    start_loaded({2.0, {{30, 60, "\x82\xa9"}, {100, 150, "\x82\xab"}, {150, 170, ""}}});
    render_now();
  }
  const VoiceDocument& d() const { return *app.document(); }
  const Syllable& syllable(int entry) const {
    return d().content.syllables[static_cast<size_t>(entry)];
  }
  int key_of(int entry) { return app.syllable_keys()[static_cast<size_t>(entry)].key; }
  int x_of(int32_t frame) {
    for (int x = kSmallestGeometry.first_data_x(); x < 788; ++x) {
      if (app.frame_under(x) == frame) return x;
    }
    throw std::runtime_error("frame not on screen");
  }
  // The client y of the row `key` is drawn at in the F0 panel.
  int y_of_key(int32_t key) const {
    return kSmallestGeometry.f0.y +
           f0_panel_row(app.view().cache.f0_axis(), kSmallestGeometry.f0.rows, key_hz(key));
  }
  const NoteBar& bar_of(int entry) const {
    for (const NoteBar& bar : app.view().curves_shown.bars) {
      if (bar.syllable == entry) return bar;
    }
    throw std::runtime_error("no bar");
  }
  void press_lane(int x) {
    app.on_mouse_move(x, kSmallestGeometry.syllables.y + 10);
    app.on_button_down();
  }
};

TEST_F(NoteEditCommands, ANoteBarDraggedUpTwoSemitonesIsWrittenTwoSemitonesHigher) {
  const int from = key_of(1);
  const NoteBar& bar = bar_of(1);
  EXPECT_EQ(bar.key, from);
  const int x = x_of(120);
  app.on_mouse_move(x, y_of_key(from));
  EXPECT_EQ(window.cursor, CursorShape::size_ns);
  app.on_button_down();
  EXPECT_TRUE(app.dragging());
  EXPECT_EQ(app.selected_syllable(), 1);
  app.on_mouse_move(x, y_of_key(from + 2));
  // While dragged, the bar shows where it goes; the F0 has not moved yet.
  EXPECT_EQ(bar_of(1).key, from + 2);
  EXPECT_EQ(bar_of(1).style, NoteBarStyle::dragged);
  EXPECT_EQ(key_of(1), from);
  EXPECT_FALSE(app.can_undo());
  app.on_button_up();
  EXPECT_FALSE(app.dragging());
  EXPECT_EQ(key_of(1), from + 2);
  EXPECT_EQ(bar_of(1).key, from + 2);
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 改变音符(&U)");
  app.on_command(IDM_UNDO);
  EXPECT_EQ(key_of(1), from);
  EXPECT_EQ(bar_of(1).key, from);
}

TEST_F(NoteEditCommands, ABarLetGoWhereItWasChangesNothingAndAPressBesideItSelects) {
  const int from = key_of(1);
  const int x = x_of(120);
  app.on_mouse_move(x, y_of_key(from));
  app.on_button_down();
  app.on_mouse_move(x, y_of_key(from) + 1);
  app.on_button_up();
  EXPECT_FALSE(app.can_undo());
  // Well above the bar a press starts a time selection, as anywhere in the panel.
  app.on_mouse_move(x, y_of_key(from) - 15);
  EXPECT_EQ(window.cursor, CursorShape::arrow);
  app.on_button_down();
  app.on_mouse_move(x + 20, y_of_key(from) - 15);
  app.on_button_up();
  EXPECT_LT(app.selection().start, app.selection().end);
  EXPECT_EQ(key_of(1), from);
}

TEST_F(NoteEditCommands, KeysAndMenuItemsMoveTheSelectedNote) {
  const int from = key_of(1);
  app.on_command(IDM_NOTE_UP);  // nothing selected: nothing happens
  EXPECT_FALSE(app.can_undo());
  app.select_syllable(1);
  const struct {
    int id;
    int key;
    const char* undo;
  } steps[] = {
      {IDM_NOTE_UP, from + 1, "撤销 音符升高半音(&U)"},
      {IDM_OCTAVE_DOWN, from - 11, "撤销 音符降低八度(&U)"},
      {IDM_NOTE_DOWN, from - 12, "撤销 音符降低半音(&U)"},
      {IDM_OCTAVE_UP, from, "撤销 音符升高八度(&U)"},
  };
  for (const auto& step : steps) {
    app.on_command(step.id);
    EXPECT_EQ(key_of(1), step.key) << step.undo;
    EXPECT_EQ(window.menu_texts[IDM_UNDO], step.undo);
  }
  // A syllable made unvoiced cannot move: it says so, and nothing changes.
  app.select(frame_to_seconds(d(), 150), frame_to_seconds(d(), 170));
  app.on_command(IDM_F0_ZERO);
  app.select_syllable(2);
  fakes.dialogs.clear();
  const Content before = d().content;
  app.on_command(IDM_NOTE_UP);
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_TRUE(fakes.dialogs.messages[0].text.starts_with("この音節には有声のフレームがない"));
  EXPECT_TRUE(d().content == before);
}

// 分割音节 splits the syllable under the pointer there; from the menu, where the pointer is not on
// the views, at the point last clicked. 与下一音节合并 joins the selected one and the next.
TEST_F(NoteEditCommands, SplitAtThePointerAndMergeWithTheNext) {
  app.on_mouse_move(x_of(120), kSmallestGeometry.syllables.y + 10);
  app.on_command(IDM_SPLIT);
  EXPECT_EQ(syllable(1).end_frame, 120);
  const int32_t right = app.selected_syllable();
  ASSERT_GE(right, 0);
  EXPECT_EQ(syllable(right).start_frame, 120);
  EXPECT_EQ(syllable(right).end_frame, 150);
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 分割音节(&U)");
  // From the menu: at the selection's start.
  app.select(frame_to_seconds(d(), 40), frame_to_seconds(d(), 40));
  app.on_mouse_move(400, -10);
  app.on_command(IDM_SPLIT);
  EXPECT_EQ(syllable(0).end_frame, 40);
  // Nowhere inside a syllable: nothing.
  app.select(frame_to_seconds(d(), 80), frame_to_seconds(d(), 80));
  const Content split = d().content;
  app.on_command(IDM_SPLIT);
  EXPECT_TRUE(d().content == split);

  app.select_syllable(1);
  app.on_command(IDM_MERGE);
  EXPECT_EQ(syllable(1).end_frame, 150);
  EXPECT_FALSE(syllable(right).occupied());
  EXPECT_STREQ(syllable(1).lyric, "\x82\xab");
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 与下一音节合并(&U)");
  app.on_command(IDM_UNDO);
  EXPECT_EQ(syllable(1).end_frame, 120);
  EXPECT_TRUE(syllable(right).occupied());
}

// A double click on a syllable's box opens an edit box over it with its lyric; Enter stores what
// was typed under the rule of 注册, Escape nothing.
TEST_F(NoteEditCommands, ALyricIsTypedInPlaceOverItsBox) {
  press_lane(x_of(40));
  app.on_button_up();
  press_lane(x_of(40));
  app.on_double_click();
  app.on_button_up();
  ASSERT_TRUE(window.in_place.has_value());
  EXPECT_EQ(window.in_place->text, "か");
  EXPECT_EQ(app.editing_syllable(), 0);
  const platform::Rect area = window.in_place->area;
  EXPECT_EQ(area.top, kSmallestGeometry.syllables.y + 5);
  EXPECT_LE(area.left, x_of(30) + 2);
  EXPECT_GE(area.right - area.left, kLyricEditMinWidth);
  EXPECT_FALSE(app.can_undo());  // the presses moved nothing
  app.on_edit_in_place_done(true, "さ");
  EXPECT_STREQ(syllable(0).lyric, "\x82\xb3");
  EXPECT_EQ(app.editing_syllable(), -1);
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 修改歌词(&U)");

  // F2 edits the selected one; a lyric 注册 would refuse is refused with its message.
  app.select_syllable(1);
  app.on_command(IDM_EDIT_LYRIC);
  EXPECT_EQ(window.in_place->text, "き");
  fakes.dialogs.clear();
  app.on_edit_in_place_done(true, "a,b");
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text, kLyricForbiddenCharacter);
  EXPECT_STREQ(syllable(1).lyric, "\x82\xab");
  fakes.dialogs.clear();
  app.on_command(IDM_EDIT_LYRIC);
  app.on_edit_in_place_done(true, "ヴ");
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_TRUE(fakes.dialogs.messages[0].text.starts_with("「ヴ」は歌詞にできません"));
  EXPECT_STREQ(syllable(1).lyric, "\x82\xab");
  app.on_command(IDM_EDIT_LYRIC);
  app.on_edit_in_place_done(false, "た");
  EXPECT_STREQ(syllable(1).lyric, "\x82\xab");
  app.on_command(IDM_UNDO);
  EXPECT_STREQ(syllable(0).lyric, "\x82\xa9");
}

// A press on a box and a drag moves the syllable whole, up to its neighbour, in one step; a press
// that stays within a few pixels only selects.
TEST_F(NoteEditCommands, ASyllableDraggedByItsBoxMovesWholeInOneStep) {
  press_lane(x_of(40));
  app.on_mouse_move(x_of(40) + 2, kSmallestGeometry.syllables.y + 10);
  app.on_button_up();
  EXPECT_EQ(app.selected_syllable(), 0);
  EXPECT_EQ(syllable(0).start_frame, 30);
  EXPECT_FALSE(app.can_undo());

  press_lane(x_of(40));
  EXPECT_TRUE(window.captured);
  app.on_mouse_move(x_of(55), kSmallestGeometry.syllables.y + 10);
  EXPECT_TRUE(app.dragging());
  EXPECT_EQ(window.cursor, CursorShape::size_we);
  EXPECT_EQ(syllable(0).start_frame, 45);
  EXPECT_EQ(syllable(0).end_frame, 75);
  app.on_mouse_move(x_of(150),
                    kSmallestGeometry.syllables.y + 10);  // up to the next one, not over it
  EXPECT_EQ(syllable(0).end_frame, 100);
  app.on_button_up();
  EXPECT_FALSE(app.dragging());
  EXPECT_EQ(window.menu_texts[IDM_UNDO], "撤销 移动音节(&U)");
  app.on_command(IDM_UNDO);
  EXPECT_EQ(syllable(0).start_frame, 30);
  EXPECT_FALSE(app.can_undo());
}

}  // namespace
}  // namespace tavlenor::testing
