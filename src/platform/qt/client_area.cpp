#include "platform/qt/client_area.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>
#include <cstring>

namespace tavlenor::platform::qt {

ClientArea::ClientArea(int width, int height, QWidget* parent)
    : QWidget(parent), image_(width, height) {
  setFixedSize(width, height);
  setMouseTracking(true);
  // Every pixel is painted from the composed image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click on the views takes the keyboard focus from the edit boxes, so that the window's keys
  // work again.
  setFocusPolicy(Qt::ClickFocus);
}

namespace {

// The raster image a widget painter writes to and where the widget lies in it, when the painter
// only translates and the image holds 32-bit words in the surface's layout; null otherwise (a
// scaled screen, another kind of device).
QImage* plain_target(QPainter& painter, QPoint& offset) {
  // The painter's device is the widget; its engine's is what the pixels go to.
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    return nullptr;
  }
  if (image->devicePixelRatio() != 1.0) return nullptr;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate) return nullptr;
  const QPointF shift(transform.dx(), transform.dy());
  offset = shift.toPoint();
  if (QPointF(offset) != shift) return nullptr;
  return image;
}

}  // namespace

void ClientArea::paintEvent(QPaintEvent* event) {
  // The image keeps the earlier paints: only what the window asks for is composed again.
  const QRegion& region = event->region();
  if (events_ != nullptr) {
    for (const QRect& r : region) {
      events_->on_paint(image_, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
  }
  QPainter painter(this);
  QPoint offset;
  if (QImage* target = plain_target(painter, offset)) {
    // Opaque words onto words of the same layout: copying the rows gives the pixels a blend
    // would, without the painter splitting a clipped blend over its worker threads on every paint.
    painter.end();
    const QRect bounds = QRect(QPoint(0, 0), QSize(image_.width(), image_.height()))
                             .intersected(QRect(-offset, target->size()));
    const int stride = target->bytesPerLine();
    uchar* bits = target->bits();
    for (const QRect& r : region) {
      const QRect part = r.intersected(bounds);
      if (part.isEmpty()) continue;
      const auto bytes = static_cast<size_t>(part.width()) * sizeof(uint32_t);
      for (int y = part.top(); y <= part.bottom(); ++y) {
        const uint32_t* from =
            image_.data() + static_cast<size_t>(y) * image_.width() + part.left();
        uchar* to = bits + static_cast<ptrdiff_t>(y + offset.y()) * stride +
                    static_cast<ptrdiff_t>(part.left() + offset.x()) * 4;
        std::memcpy(to, from, bytes);
      }
    }
    return;
  }
  const QImage view(reinterpret_cast<const uchar*>(image_.data()), image_.width(), image_.height(),
                    image_.stride_bytes(), QImage::Format_RGB32);
  painter.setClipRegion(region);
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

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the second press of a double click as this event alone.
  mousePressEvent(event);
  if (event->button() == Qt::LeftButton && events_ != nullptr) events_->on_double_click();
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
