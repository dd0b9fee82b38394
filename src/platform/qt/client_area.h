#pragma once
// The client area of the main window: paints the image the shell composes and reports the mouse.

#include <QWidget>

#include "platform/raster.h"
#include "platform/window.h"

namespace tavlenor::platform::qt {

class ClientArea final : public QWidget {
  Q_OBJECT

 public:
  ClientArea(int width, int height, QWidget* parent);
  void set_events(WindowEvents* events) { events_ = events; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void report_move(const QPoint& position);

  WindowEvents* events_ = nullptr;
  Raster image_;
  QPoint last_move_{-1, -1};
  bool moved_ = false;
  // Eighths of a degree not yet reported (a notch is 120); fine-grained wheels and touchpads send
  // less per event.
  int wheel_rest_ = 0;
  bool wheel_ctrl_ = false;
};

}  // namespace tavlenor::platform::qt
