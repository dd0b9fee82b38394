#pragma once
// The client area of the main window: paints the image the shell composes and reports the mouse
// and its own size. The image has the screen's device pixels (a whole number of them per window
// pixel), and so have the coordinates the shell is given and gives.

#include <QWidget>

#include "platform/raster.h"
#include "platform/window.h"

namespace tavlenor::platform::qt {

class ClientArea final : public QWidget {
  Q_OBJECT

 public:
  // The area is never smaller than `width` x `height` window pixels.
  ClientArea(int width, int height, QWidget* parent);
  // Events go to `events`, the area's size and scale first.
  void set_events(WindowEvents* events);
  QSize sizeHint() const override { return minimumSize(); }

  // Device pixels per window pixel: the screen's ratio, rounded to a whole number.
  int scale() const { return scale_; }
  // A rectangle of device pixels as the window pixels that cover it.
  QRect to_window(const Rect& device) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Tells the shell the size and the scale when either has changed since it was last told, with
  // an image of the new size.
  void report_geometry();
  // The device pixel under a point of the widget.
  QPoint device_point(const QPointF& position) const;
  void report_move(const QPoint& position);

  WindowEvents* events_ = nullptr;
  Raster image_;
  int scale_ = 1;
  QSize reported_size_;
  int reported_scale_ = 0;
  QPoint last_move_{-1, -1};
  bool moved_ = false;
  // Eighths of a degree not yet reported (a notch is 120); fine-grained wheels and touchpads send
  // less per event.
  int wheel_rest_ = 0;
  bool wheel_ctrl_ = false;
};

}  // namespace tavlenor::platform::qt
