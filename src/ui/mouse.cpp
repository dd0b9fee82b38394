// The mouse on the time axis and the horizontal scroll bar.

#include <algorithm>
#include <cstdlib>

#include "core/numeric.h"
#include "core/syllables.h"
#include "edit/operations.h"
#include "io/note_keys.h"
#include "io/performance.h"
#include "ui/application.h"
#include "ui/note_bars.h"
#include "ui/time_axis.h"

namespace tavlenor::ui {

using platform::CursorShape;
using platform::ScrollRequest;

void Application::on_mouse_move(int x, int y) {
  // No UserEvent: a move changes the content only during an edge drag, which the autosave waits
  // out and whose release is one.
  mouse_x_ = x;
  mouse_y_ = y;
  if (!document()) {
    window().set_cursor(CursorShape::arrow);
    return;
  }
  // Whatever the move does, the readout follows the pointer, and a drag is drawn on the next tick.
  struct AfterMove {
    Application& shell;
    ~AfterMove() {
      shell.show_readout();
      shell.arm_tick();
    }
  } after_move{*this};
  const HitZones& hits = view_.hits;
  if (note_drag_.syllable >= 0) {
    drag_note_bar();
    window().set_cursor(CursorShape::size_ns);
    return;
  }
  if (syllable_press_.syllable >= 0) {
    drag_syllable();
    if (moving_syllable_) window().set_cursor(CursorShape::size_we);
    return;
  }
  if (dragging_selection_) {
    sel_end_ = x_to_seconds(time_axis(), x);
  } else if (dragging_syl_start_ || dragging_syl_end_) {
    // One application per move, all of them one step of the history (begun at the press).
    Target edge;
    edge.syllable = selected_syllable_;
    edge.frame = frame_under(x);
    session_.apply(dragging_syl_start_ ? kMoveSyllableStart : kMoveSyllableEnd, edge);
  } else {
    const bool on_selection_edge =
        (hits_edge(geometry_, hits.sel_start_x, x) || hits_edge(geometry_, hits.sel_end_x, x)) &&
        in_curve_panel(geometry_, y);
    const bool on_syllable_edge =
        (hits_edge(geometry_, hits.syl_start_x, x) || hits_edge(geometry_, hits.syl_end_x, x)) &&
        in_syllable_lane(geometry_, y);
    const bool on_note_bar = !on_selection_edge && note_bar_at(x, y) != nullptr;
    window().set_cursor(on_selection_edge || on_syllable_edge ? CursorShape::size_we
                        : on_note_bar                         ? CursorShape::size_ns
                                                              : CursorShape::arrow);
    return;
  }
  window().set_cursor(CursorShape::size_we);
}

void Application::on_button_down() {
  const UserEvent event(*this);
  if (!document() || !in_press_columns(geometry_, mouse_x_)) return;
  const HitZones& hits = view_.hits;
  if (in_curve_panel(geometry_, mouse_y_)) {
    if (playing_) {
      stop_playback(*player_);
      stop_playing();
    }
    if (press_note_bar()) return;
    if (hits_edge(geometry_, hits.sel_start_x, mouse_x_)) {
      // The far edge becomes the fixed end; the grabbed one follows the mouse as sel_end_.
      sel_start_ = sel_end_;
    } else if (!hits_edge(geometry_, hits.sel_end_x, mouse_x_)) {
      sel_start_ = sel_end_ = x_to_seconds(time_axis(), mouse_x_);
    }
    dragging_selection_ = true;
    // The press itself changed the selection: show it even if the mouse does not move.
    drag_render_x_ = ~mouse_x_;
    window().capture_mouse();
  } else if (in_syllable_lane(geometry_, mouse_y_)) {
    if (playing_) {
      stop_playback(*player_);
      stop_playing();
    }
    if (hits_edge(geometry_, hits.syl_start_x, mouse_x_)) {
      dragging_syl_start_ = true;
      session_.begin_step();
      window().capture_mouse();
    } else if (hits_edge(geometry_, hits.syl_end_x, mouse_x_)) {
      dragging_syl_end_ = true;
      session_.begin_step();
      window().capture_mouse();
    } else {
      select_syllable_under(mouse_x_);
      render();
      if (selected_syllable_ >= 0) {
        const Syllable& s = document()->content.syllables[static_cast<size_t>(selected_syllable_)];
        const FrameClock clock = frame_clock(*document());
        syllable_press_ = {
            selected_syllable_, mouse_x_, frame_under(mouse_x_), s.start_frame,
            sel_start_ == clock.seconds(s.start_frame) && sel_end_ == clock.seconds(s.end_frame)};
        window().capture_mouse();
      }
    }
  }
}

const NoteBar* Application::note_bar_at(int x, int y) const {
  const PanelGeometry& f0 = geometry_.f0;
  if (!document() || y < f0.y || y >= f0.bottom() || !in_press_columns(geometry_, x)) {
    return nullptr;
  }
  return bar_at(view_.curves_shown.bars, view_.curves_shown.first_column, x - f0.x, y - f0.y,
                geometry_);
}

bool Application::press_note_bar() {
  const NoteBar* bar = note_bar_at(mouse_x_, mouse_y_);
  if (bar == nullptr) return false;
  note_drag_ = {bar->syllable, bar->key, bar->key, mouse_y_};
  selected_syllable_ = bar->syllable;
  window().capture_mouse();
  render();
  return true;
}

void Application::drag_note_bar() {
  // The bar follows the pointer by whole semitones, reckoned on the F0 axis from where it was
  // grabbed; the F0 moves once, when the bar is let go.
  const F0Axis& axis = view_.cache.f0_axis();
  const PanelGeometry& f0 = geometry_.f0;
  const auto hz_at = [&axis, &f0](int32_t y) {
    return std::max(f0_panel_hz(axis, f0.rows, static_cast<float>(y - f0.y) + 0.5f), 1.0f);
  };
  const double moved = semitones(hz_at(mouse_y_)) - semitones(hz_at(note_drag_.press_y));
  const int32_t key = std::clamp(note_drag_.from_key + round_half_away(moved), kLowestSettableKey,
                                 kHighestSettableKey);
  if (key == note_drag_.key) return;
  note_drag_.key = key;
  render();
}

void Application::drag_syllable() {
  SyllablePress& press = syllable_press_;
  if (!moving_syllable_) {
    // A press that stays put selects; only a move of a few pixels drags.
    if (std::abs(mouse_x_ - press.x) < kSyllableDragPixels) return;
    moving_syllable_ = true;
    session_.begin_step();
  }
  Target moved;
  moved.syllable = press.syllable;
  moved.frame = press.start_frame + (frame_under(mouse_x_) - press.frame);
  session_.apply(kMoveSyllable, moved);
  if (press.selection_follows) {
    const Syllable& s = document()->content.syllables[static_cast<size_t>(press.syllable)];
    sel_start_ = frame_to_seconds(*document(), s.start_frame);
    sel_end_ = frame_to_seconds(*document(), s.end_frame);
  }
}

void Application::on_double_click() {
  const UserEvent event(*this);
  if (!document() || !in_press_columns(geometry_, mouse_x_) ||
      !in_syllable_lane(geometry_, mouse_y_)) {
    return;
  }
  const int32_t hit = syllable_at(*document(), frame_under(mouse_x_));
  if (hit < 0) return;
  // The second press started a press on the box: the edit box takes over.
  syllable_press_ = {};
  window().release_mouse();
  begin_lyric_edit(hit);
}

void Application::select_syllable_under(int x) {
  const int32_t hit = syllable_at(*document(), frame_under(x));
  if (hit >= 0 && hit == selected_syllable_) {
    // A second press on the selected syllable makes its span the selection.
    const Syllable& s = document()->content.syllables[static_cast<size_t>(hit)];
    sel_start_ = frame_to_seconds(*document(), s.start_frame);
    sel_end_ = frame_to_seconds(*document(), s.end_frame);
  } else {
    selected_syllable_ = hit;
  }
}

void Application::on_button_up() {
  const UserEvent event(*this);
  // The tick draws the drag's last position if it has not yet.
  drag_ended_ = dragging();
  const bool edge_drag = dragging_syl_start_ || dragging_syl_end_;
  const bool moved = moving_syllable_;
  const NoteDrag note = note_drag_;
  dragging_selection_ = dragging_syl_start_ = dragging_syl_end_ = moving_syllable_ = false;
  syllable_press_ = {};
  note_drag_ = {};
  window().release_mouse();
  if (!document()) return;
  if (note.syllable >= 0) {
    Target target;
    target.syllable = note.syllable;
    target.key = note.key;
    if (note.key != note.from_key) {
      apply_to(kSetNote, target);
      show_edit_state();
    } else {
      render();
    }
    return;
  }
  if (moved) {
    session_.end_step(kMoveSyllable);
    show_edit_state();
  }
  if (sel_start_ > sel_end_) std::swap(sel_start_, sel_end_);
  // A whole edge drag is one step.
  if (edge_drag) {
    session_.end_step(kMoveSyllableStart);
    show_edit_state();
  }
  show_readout();
}

void Application::on_hscroll(ScrollRequest request, int position) {
  if (!document()) return;
  view_.cache.scroll_to(scrolled_position(time_axis(), request, position));
  arm_tick();  // the tick draws the views and moves the scroll bar
}

void Application::update_scroll_bar() { window().set_scroll_bar(scroll_bar_state(time_axis())); }

void Application::centre_on_selection(float a, float b) {
  const TimeAxis axis = time_axis();
  view_.cache.scroll_to(scroll_on_recording(axis, selection_centre_scroll(axis, a, b)));
}

void Application::select(float start, float end) {
  sel_start_ = start;
  sel_end_ = end;
  if (document()) mark_views_stale();
}

void Application::select_syllable(int32_t index) {
  selected_syllable_ = index;
  if (document()) render();
}

void Application::scroll_to(int32_t scroll_pos) {
  if (document()) view_.cache.scroll_to(scroll_on_recording(time_axis(), scroll_pos));
}

}  // namespace tavlenor::ui
