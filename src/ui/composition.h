#pragma once
// The client area as the window shows it: the frame and labels, the view surfaces or the empty
// panels, and the play cursor. A paint composes only the part the window asks for; the frame and
// labels never change and are drawn once.

#include <cstdint>

#include "platform/raster.h"
#include "platform/text_painter.h"
#include "platform/window.h"
#include "ui/geometry.h"
#include "ui/status_line.h"
#include "ui/view_state.h"

namespace tavlenor::ui {

// What the client area shows at one moment, laid out as `geometry` says (the client image is its
// size). `view` is null without a document (empty panels); the play cursor is drawn at client x
// `cursor_x` while `playing`; the status line's fields, with a document or without, when `status`
// is given.
struct ClientScene {
  const ViewState* view = nullptr;
  bool playing = false;
  int32_t cursor_x = 0;
  const StatusLine* status = nullptr;
  const WindowGeometry* geometry = &kSmallestGeometry;
};

// The whole client area, composed from nothing.
void paint_window(platform::Raster& client, platform::TextPainter& text, const ClientScene& scene);

// Composes parts of the client area into an image that holds the previous paints. Every pixel of
// a composed area equals what paint_window gives for the same scene.
class ClientComposer {
 public:
  // Composes `area` of `scene` into `client` (client-sized) and leaves the rest untouched.
  void compose(platform::Raster& client, platform::TextPainter& text, const ClientScene& scene,
               const platform::Rect& area);

 private:
  void draw_backdrops(platform::TextPainter& text, const WindowGeometry& geometry);

  platform::Raster backdrop_;        // background, frame bars and labels
  platform::Raster empty_backdrop_;  // the same with the empty panels
  WindowGeometry drawn_for_;         // the geometry of both
};

}  // namespace tavlenor::ui
