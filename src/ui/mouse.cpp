// The mouse on the time axis and the horizontal scroll bar.

#include "core/numeric.h"
#include "core/syllables.h"
#include "edit/operations.h"
#include "ui/application.h"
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
  const HitZones& hits = view_.hits;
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
        (hits_edge(hits.sel_start_x, x) || hits_edge(hits.sel_end_x, x)) && in_curve_panel(y);
    const bool on_syllable_edge =
        (hits_edge(hits.syl_start_x, x) || hits_edge(hits.syl_end_x, x)) && in_syllable_lane(y);
    window().set_cursor(on_selection_edge || on_syllable_edge ? CursorShape::size_we
                                                              : CursorShape::arrow);
    return;
  }
  window().set_cursor(CursorShape::size_we);
}

void Application::on_button_down() {
  const UserEvent event(*this);
  if (!document() || !in_press_columns(mouse_x_)) return;
  const HitZones& hits = view_.hits;
  if (in_curve_panel(mouse_y_)) {
    if (playing_) {
      stop_playback(*player_);
      stop_playing();
    }
    if (hits_edge(hits.sel_start_x, mouse_x_)) {
      // The far edge becomes the fixed end; the grabbed one follows the mouse as sel_end_.
      sel_start_ = sel_end_;
    } else if (!hits_edge(hits.sel_end_x, mouse_x_)) {
      sel_start_ = sel_end_ = x_to_seconds(time_axis(), mouse_x_);
    }
    dragging_selection_ = true;
    // The press itself changed the selection: show it even if the mouse does not move.
    drag_render_x_ = ~mouse_x_;
    window().capture_mouse();
  } else if (in_syllable_lane(mouse_y_)) {
    if (playing_) {
      stop_playback(*player_);
      stop_playing();
    }
    if (hits_edge(hits.syl_start_x, mouse_x_)) {
      dragging_syl_start_ = true;
      session_.begin_step();
      window().capture_mouse();
    } else if (hits_edge(hits.syl_end_x, mouse_x_)) {
      dragging_syl_end_ = true;
      session_.begin_step();
      window().capture_mouse();
    } else {
      select_syllable_under(mouse_x_);
      render();
    }
  }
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
  dragging_selection_ = dragging_syl_start_ = dragging_syl_end_ = false;
  window().release_mouse();
  if (sel_start_ > sel_end_) std::swap(sel_start_, sel_end_);
  // A whole edge drag is one step.
  if (edge_drag && document()) {
    session_.end_step(kMoveSyllableStart);
    show_edit_state();
  }
}

void Application::on_hscroll(ScrollRequest request, int position) {
  if (!document()) return;
  view_.cache.scroll_to(scrolled_position(time_axis(), request, position));
}

void Application::update_scroll_bar() { window().set_scroll_bar(scroll_bar_state(time_axis())); }

void Application::centre_on_selection(float a, float b) {
  view_.cache.scroll_to(selection_centre_scroll(time_axis(), a, b));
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
  if (document()) view_.cache.scroll_to(scroll_pos);
}

}  // namespace tavlenor::ui
