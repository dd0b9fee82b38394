// Following playback, one scroll step (64 blocks) at a time on a three-minute recording: the
// render of the views and the composition of what it asked the window to repaint, as the tick and
// the paint do it 33 times a second. At zoom 0 a step moves the curves by less than a column; at
// zoom 3 and deeper by whole columns, which the window moves itself.
//   zoom, selection: the view's zoom, and whether a shaded stretch lies in the view
//   composed_px:     client pixels composed per step
//   moved:           steps that had the window move the curve panels' pixels (of all steps)

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "synthetic_document.h"
#include "ui/composition.h"
#include "ui/render.h"
#include "ui/time_axis.h"
#include "ui/view_state.h"

namespace {

using tavlenor::platform::Rect;

// The window's side of a step: what it is asked to repaint, and how often it moves pixels.
class CountingWindow final : public tavlenor::platform::Window {
 public:
  std::string control_text(int) const override { return {}; }
  void set_control_text(int, std::string_view) override {}
  void enable_control(int, bool) override {}
  void place_control(int, const Rect&) override {}
  void enable_menu_item(int, bool) override {}
  void set_menu_item_text(int, std::string_view) override {}
  void show_menu_item(int, bool) override {}
  bool is_checked(int) const override { return false; }
  void set_title(std::string_view) override {}
  void invalidate(const Rect& area) override { invalidated.push_back(area); }
  void scroll(const Rect&, int) override { ++scrolls; }
  void capture_mouse() override {}
  void release_mouse() override {}
  void set_cursor(tavlenor::platform::CursorShape) override {}
  void edit_in_place(const Rect&, std::string_view) override {}
  void focus_views() override {}
  void start_tick(int) override {}
  void set_scroll_bar(const tavlenor::platform::ScrollBarState&) override {}
  void request_close() override {}

  std::vector<Rect> invalidated;
  int64_t scrolls = 0;
};

// Labels as boxes of their measured width: the bench is about moving pixels, not fonts.
class BoxText final : public tavlenor::platform::TextPainter {
 public:
  void draw_text(tavlenor::platform::Raster& target, int x, int y, std::string_view utf8,
                 tavlenor::platform::Rgb colour) override {
    target.fill_rect(x, y + 2, x + text_width(utf8), y + 10, colour);
  }
  int text_width(std::string_view utf8) const override { return 6 * static_cast<int>(utf8.size()); }
  void set_scale(int) override {}
};

void BM_FollowStep(benchmark::State& state) {
  static const auto doc = tavlenor::bench::synthetic_document(180);
  const auto zoom = static_cast<int32_t>(state.range(0));
  const bool selection = state.range(1) != 0;
  tavlenor::ui::ViewState view;
  view.surfaces = tavlenor::ui::create_surfaces(tavlenor::ui::kSmallestGeometry);
  view.cache.refresh_f0_axis(doc->document.content.analysis);
  view.cache.scroll_to(doc->document.recording.block_count / 64 / 3);
  view.cache.zoom_to(zoom, doc->source());
  CountingWindow window;
  BoxText text;
  tavlenor::ui::ClientComposer composer;
  tavlenor::platform::Raster client(794, 556);
  const auto step = [&] {
    const float t = tavlenor::ui::time_axis(doc->document.recording, view).start_seconds();
    const tavlenor::ui::Selection shaded{t + 1.0f, t + 3.0f, -1};
    window.invalidated.clear();
    render_views(doc->document, view, text, window, selection ? shaded : tavlenor::ui::Selection{});
    int64_t pixels = 0;
    for (const Rect& area : window.invalidated) {
      composer.compose(client, text, {&view, true, 411}, area);
      pixels += int64_t{area.right - area.left} * (area.bottom - area.top);
    }
    return pixels;
  };
  step();  // the first render draws everything
  int64_t pixels = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    view.cache.scroll_to(view.cache.scroll_pos() + 1);
    pixels += step();
    ++steps;
  }
  state.counters["zoom"] = zoom;
  state.counters["selection"] = selection ? 1 : 0;
  state.counters["composed_px"] = steps > 0 ? static_cast<double>(pixels) / steps : 0;
  state.counters["moved"] = steps > 0 ? static_cast<double>(window.scrolls) / 3 / steps : 0;
}
BENCHMARK(BM_FollowStep)->ArgsProduct({{0, 3, 6}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
