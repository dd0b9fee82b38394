#include "platform/qt/qt_progress_box.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_strings.h"
#include "platform/qt/qt_text.h"
#include "platform/translation.h"

namespace tavlenor::platform::qt {
namespace {

// How often the box handles its events while the work runs: often enough that it paints and
// answers its button at once, rarely enough that a fast analysis does not pay for it.
constexpr qint64 kEventIntervalMs = 30;

// How long the work waits at most for the box's first paint.
constexpr qint64 kFirstPaintWaitMs = 300;

// The bar's width: the box is a little wider than its line of text.
constexpr int kBarWidth = 200;

}  // namespace

ProgressBox::ProgressBox(QWidget* owner, const QString& caption, const QString& text)
    // A title bar with a close button (which cancels, as 取消 and Escape do), without a minimise
    // or maximise button.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  // Modal to the whole program: while the box's events are handled, input meant for the main
  // window (its menus, buttons, keys, a close or a drop) is held back by Qt.
  setWindowModality(Qt::ApplicationModal);
  setFont(label_font());

  text_ = new QLabel(text, this);
  text_->setAlignment(Qt::AlignCenter);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, kBarSteps);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setMinimumWidth(kBarWidth);
  cancel_ = new QPushButton(QString::fromStdString(platform::translate("control", "取消")), this);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &ProgressBox::cancel);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  // A fixed frame: the box keeps the size its contents ask for.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProgressBox::open_now() {
  show();
  // The window system shows a new window a moment later: the work waits until the box has
  // painted (a short while at most), so that it never stands there black or empty.
  QElapsedTimer waited;
  waited.start();
  handle_pending_events();
  while (!painted_ && waited.elapsed() < kFirstPaintWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                    kEventIntervalMs);
  }
  since_events_.start();
}

void ProgressBox::paintEvent(QPaintEvent* event) {
  painted_ = true;
  QDialog::paintEvent(event);
}

void ProgressBox::advance(double fraction) {
  const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  bar_->setValue(static_cast<int>(std::lround(clamped * kBarSteps)));
  if (since_events_.isValid() && since_events_.elapsed() < kEventIntervalMs) return;
  handle_pending_events();
  since_events_.start();
}

void ProgressBox::reject() { cancel(); }

void ProgressBox::closeEvent(QCloseEvent* event) {
  // The box stays until the work has stopped; a close asked for from outside is a cancel.
  event->ignore();
  cancel();
}

void ProgressBox::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  cancel_->setEnabled(false);
}

void ProgressBox::handle_pending_events() {
  // Everything pending, paints and timers included. The box is application-modal, so the only
  // input delivered is the box's own.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtProgress::begin(std::string_view caption, std::string_view text) {
  end();
  // The texts come from below the shell (the tracker's own), in the program's wording.
  box_ = new ProgressBox(main_window_.data(), to_qstring(caption),
                         QString::fromStdString(platform::translate("message", text)));
  box_->open_now();
}

void QtProgress::advance(double fraction) {
  if (box_) box_->advance(fraction);
}

void QtProgress::end() { delete box_.data(); }

}  // namespace tavlenor::platform::qt
