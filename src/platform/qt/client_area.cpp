#include "platform/qt/client_area.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavlenor::platform::qt {

ClientArea::ClientArea(int width, int height, QWidget* parent) : QWidget(parent) {
  setMinimumSize(width, height);
  resize(width, height);
  setMouseTracking(true);
  // Every pixel is painted from the composed image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click on the views takes the keyboard focus from the edit boxes, so that the window's keys
  // work again.
  setFocusPolicy(Qt::ClickFocus);
}

void ClientArea::set_events(WindowEvents* events) {
  events_ = events;
  reported_scale_ = 0;
  report_geometry();
}

void ClientArea::report_geometry() {
  scale_ = std::max(1, static_cast<int>(std::lround(devicePixelRatioF())));
  const QSize size = this->size().expandedTo(minimumSize());
  if (size == reported_size_ && scale_ == reported_scale_ && image_.width() != 0) return;
  if (image_.width() != size.width() * scale_ || image_.height() != size.height() * scale_) {
    image_ = Raster(size.width() * scale_, size.height() * scale_);
  }
  if (events_ == nullptr) return;
  reported_size_ = size;
  reported_scale_ = scale_;
  events_->on_resize(size.width(), size.height(), scale_);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  report_geometry();
}

bool ClientArea::event(QEvent* event) {
  // Moved to a screen of another ratio: the image follows (the repaint that comes checks again).
  if (event->type() == QEvent::ScreenChangeInternal) report_geometry();
  return QWidget::event(event);
}

QRect ClientArea::to_window(const Rect& device) const {
  const auto down = [this](int v) { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); };
  const auto up = [&down, this](int v) { return down(v + scale_ - 1); };
  const int left = down(device.left);
  const int top = down(device.top);
  return {left, top, up(device.right) - left, up(device.bottom) - top};
}

namespace {

// The raster image a widget painter writes to and where the widget lies in it, in device pixels,
// when the painter only translates and scales by the widget's `scale` and the image holds 32-bit
// words in the surface's layout at that scale; null otherwise (another ratio, another kind of
// device).
QImage* plain_target(QPainter& painter, int scale, QPoint& offset) {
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
  if (image->devicePixelRatio() != scale) return nullptr;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxScale || transform.m11() != scale ||
      transform.m22() != scale) {
    return nullptr;
  }
  const QPointF shift(transform.dx(), transform.dy());
  offset = shift.toPoint();
  if (QPointF(offset) != shift) return nullptr;
  return image;
}

}  // namespace

void ClientArea::paintEvent(QPaintEvent* event) {
  // A change of ratio the window was not told of (a screen's own) shows here first.
  report_geometry();
  const int s = scale_;
  const auto device_rect = [s](const QRect& r) {
    return QRect(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
  };
  // The image keeps the earlier paints: only what the window asks for is composed again.
  const QRegion& region = event->region();
  if (events_ != nullptr) {
    for (const QRect& window_rect : region) {
      const QRect r = device_rect(window_rect);
      events_->on_paint(image_, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
  }
  QPainter painter(this);
  QPoint offset;
  if (QImage* target = plain_target(painter, s, offset)) {
    // Opaque words onto words of the same layout: copying the rows gives the pixels a blend
    // would, without the painter splitting a clipped blend over its worker threads on every paint.
    painter.end();
    const QRect bounds = QRect(QPoint(0, 0), QSize(image_.width(), image_.height()))
                             .intersected(QRect(-offset, target->size()));
    const int stride = target->bytesPerLine();
    uchar* bits = target->bits();
    for (const QRect& window_rect : region) {
      const QRect part = device_rect(window_rect).intersected(bounds);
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
  QImage view(reinterpret_cast<const uchar*>(image_.data()), image_.width(), image_.height(),
              image_.stride_bytes(), QImage::Format_RGB32);
  // Drawn at the widget's size from all of its device pixels: sharp on a scaled screen.
  view.setDevicePixelRatio(s);
  painter.setClipRegion(region);
  painter.drawImage(QPointF(0, 0), view);
}

QPoint ClientArea::device_point(const QPointF& position) const {
  return {static_cast<int>(std::floor(position.x() * scale_)),
          static_cast<int>(std::floor(position.y() * scale_))};
}

void ClientArea::report_move(const QPoint& position) {
  last_move_ = position;
  moved_ = true;
  if (events_ != nullptr) events_->on_mouse_move(position.x(), position.y());
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
  report_move(device_point(event->position()));
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A press happens where the pointer is; make sure the shell has seen it arrive there.
  const QPoint position = device_point(event->position());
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
