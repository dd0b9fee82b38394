// The mouse on the time axis and the horizontal scroll bar.

#include "core/numeric.h"
#include "core/syllables.h"
#include "ui/application.h"
#include "ui/time_axis.h"

namespace tavlenor::ui {

using platform::CursorShape;
using platform::ScrollRequest;

void Application::on_mouse_move(int x, int y) {
  // No UserEvent: a move changes the content only during an edge drag, which the autosave waits
  // out and whose release is one.
  mouse_x = x;
  mouse_y = y;
  if (!document) {
    window().set_cursor(CursorShape::arrow);
    return;
  }
  VoiceDocument& d = *document;
  const HitZones& hits = view.hits;
  if (dragging_selection) {
    sel_end = x_to_seconds(time_axis(), x);
  } else if (dragging_syl_start) {
    move_syllable_start(d, selected_syllable, frame_under(x));
  } else if (dragging_syl_end) {
    move_syllable_end(d, selected_syllable, frame_under(x));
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
  if (!document || !in_press_columns(mouse_x)) return;
  const HitZones& hits = view.hits;
  if (in_curve_panel(mouse_y)) {
    if (playing) {
      stop_playback(*player);
      stop_playing();
    }
    if (hits_edge(hits.sel_start_x, mouse_x)) {
      // The far edge becomes the fixed end; the grabbed one follows the mouse as sel_end.
      sel_start = sel_end;
    } else if (!hits_edge(hits.sel_end_x, mouse_x)) {
      sel_start = sel_end = x_to_seconds(time_axis(), mouse_x);
    }
    dragging_selection = true;
    // The press itself changed the selection: show it even if the mouse does not move.
    drag_render_x = ~mouse_x;
    window().capture_mouse();
  } else if (in_syllable_lane(mouse_y)) {
    if (playing) {
      stop_playback(*player);
      stop_playing();
    }
    if (hits_edge(hits.syl_start_x, mouse_x)) {
      dragging_syl_start = true;
      drag_before_ = document->content;
      window().capture_mouse();
    } else if (hits_edge(hits.syl_end_x, mouse_x)) {
      dragging_syl_end = true;
      drag_before_ = document->content;
      window().capture_mouse();
    } else {
      select_syllable_under(mouse_x);
      render();
    }
  }
}

void Application::select_syllable_under(int x) {
  const int32_t hit = syllable_at(*document, frame_under(x));
  if (hit >= 0 && hit == selected_syllable) {
    // A second press on the selected syllable makes its span the selection.
    const Syllable& s = document->content.syllables[static_cast<size_t>(hit)];
    sel_start = frame_to_seconds(*document, s.start_frame);
    sel_end = frame_to_seconds(*document, s.end_frame);
  } else {
    selected_syllable = hit;
  }
}

void Application::on_button_up() {
  const UserEvent event(*this);
  // The tick draws the drag's last position if it has not yet.
  drag_ended_ = dragging_selection || dragging_syl_start || dragging_syl_end;
  const bool edge_drag = dragging_syl_start || dragging_syl_end;
  dragging_selection = dragging_syl_start = dragging_syl_end = false;
  window().release_mouse();
  if (sel_start > sel_end) std::swap(sel_start, sel_end);
  // A whole edge drag is one step.
  if (edge_drag && document) {
    note_step(drag_before_);
    drag_before_ = Content{};
    show_edit_state();
  }
}

void Application::on_hscroll(ScrollRequest request, int position) {
  if (!document) return;
  const TimeAxis axis = time_axis();
  const int64_t pos = view.cache.scroll_pos();
  switch (request) {
    case ScrollRequest::line_left:
      view.cache.scroll_to(clamp_to_int(pos - scroll_line_step(axis)));
      break;
    case ScrollRequest::line_right:
      view.cache.scroll_to(clamp_to_int(pos + scroll_line_step(axis)));
      break;
    case ScrollRequest::page_left:
      view.cache.scroll_to(clamp_to_int(std::max<int64_t>(pos - scroll_page(axis), 0)));
      break;
    case ScrollRequest::page_right:
      view.cache.scroll_to(
          clamp_to_int(std::min<int64_t>(pos + scroll_page(axis), scroll_limit(axis))));
      break;
    case ScrollRequest::thumb_track:
      view.cache.scroll_to(std::min(position, scroll_limit(axis)));
      break;
    case ScrollRequest::thumb_position:
    case ScrollRequest::to_left:
    case ScrollRequest::to_right:
    case ScrollRequest::end_scroll:
      break;
  }
}

void Application::update_scroll_bar() {
  const TimeAxis axis = time_axis();
  const int32_t limit = scroll_limit(axis);
  int64_t maximum = floor_div(axis.block_count, kBlocksPerScrollUnit);
  if (view.cache.scroll_pos() > limit) maximum += int64_t{view.cache.scroll_pos()} - limit;
  platform::ScrollBarState state;
  state.minimum = std::min(view.cache.scroll_pos(), 0);
  state.maximum = clamp_to_int(maximum);
  state.page = scroll_page(axis);
  state.position = view.cache.scroll_pos();
  window().set_scroll_bar(state);
}

void Application::centre_on_selection(float a, float b) {
  const auto middle = static_cast<float>((static_cast<double>(a) + b) * 0.5);
  view.cache.scroll_to(centred_scroll_pos(time_axis(), middle));
}

}  // namespace tavlenor::ui
