#include "platform/qt/client_area.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>

namespace tavlenor::platform::qt {

ClientArea::ClientArea(int width, int height, QWidget* parent)
    : QWidget(parent), image_(width, height) {
  setFixedSize(width, height);
  setMouseTracking(true);
  // Every pixel is painted from the composed image.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::paintEvent(QPaintEvent* event) {
  // The image keeps the earlier paints: only what the window asks for is composed again.
  if (events_ != nullptr) {
    for (const QRect& r : event->region()) {
      events_->on_paint(image_, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
  }
  const QImage view(reinterpret_cast<const uchar*>(image_.data()), image_.width(), image_.height(),
                    image_.stride_bytes(), QImage::Format_RGB32);
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(0, 0, view);
}

void ClientArea::report_move(const QPoint& position) {
  last_move_ = position;
  moved_ = true;
  if (events_ != nullptr) events_->on_mouse_move(position.x(), position.y());
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) { report_move(event->position().toPoint()); }

void ClientArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A press happens where the pointer is; make sure the shell has seen it arrive there.
  const QPoint position = event->position().toPoint();
  if (!moved_ || position != last_move_) report_move(position);
  if (events_ != nullptr) events_->on_button_down();
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (events_ != nullptr) events_->on_button_up();
}

void ClientArea::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Qt counts a turn away from the user, and a tilt to the left, as positive: both mean earlier.
  const QPoint delta = event->angleDelta();
  const int towards_later = std::abs(delta.x()) > std::abs(delta.y()) ? -delta.x() : -delta.y();
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  // What was gathered for scrolling does not zoom, and a turn back starts afresh.
  if (ctrl != wheel_ctrl_ || (wheel_rest_ > 0 && towards_later < 0) ||
      (wheel_rest_ < 0 && towards_later > 0)) {
    wheel_rest_ = 0;
  }
  wheel_ctrl_ = ctrl;
  wheel_rest_ += towards_later;
  constexpr int kNotch = 120;
  const int notches = wheel_rest_ / kNotch;
  if (notches == 0) return;
  wheel_rest_ -= notches * kNotch;
  if (events_ != nullptr) events_->on_wheel(notches, ctrl);
}

}  // namespace tavlenor::platform::qt
