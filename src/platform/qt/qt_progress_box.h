#pragma once
// The box shown while the tracker analyses a recording: the caption, one line of text, a bar
// with the fraction done and a cancel button. It has no system menu (no close or minimise
// button) and blocks the rest of the program while it is shown: the main window takes no
// commands during the analysis, and the box's own events are handled between the tracker's
// buffers.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include "platform/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tavlenor::platform::qt {

class ProgressBox final : public QDialog {
  Q_OBJECT

 public:
  ProgressBox(QWidget* owner, const QString& caption, const QString& text);

  // Shows the box and lets it paint before the work starts.
  void open_now();
  // Moves the bar to `fraction` (0..1) and handles the pending events (paints, the cancel
  // button) at most every few tens of milliseconds, so the work is not slowed down.
  void advance(double fraction);
  // Whether the user pressed 取消 (or Escape, or closed the box through the window manager).
  bool cancelled() const { return cancelled_; }

  QLabel* text_label() const { return text_; }
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancel_button() const { return cancel_; }

  // The bar's range: the fraction in thousandths.
  static constexpr int kBarSteps = 1000;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void cancel();
  static void handle_pending_events();

  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QElapsedTimer since_events_;
  bool cancelled_ = false;
};

// The progress reporter of the desktop program: a ProgressBox owned by the main window from
// begin to end.
class QtProgress final : public ProgressReporter {
 public:
  ~QtProgress() override { end(); }

  // Until it is set the box has no owner.
  void set_main_window(QWidget* window) { main_window_ = window; }

  void begin(std::string_view caption, std::string_view text) override;
  void advance(double fraction) override;
  void end() override;
  bool cancelled() const override { return box_ && box_->cancelled(); }

  // The box while work runs, else null.
  ProgressBox* box() const { return box_.data(); }

 private:
  QPointer<QWidget> main_window_;
  QPointer<ProgressBox> box_;
};

}  // namespace tavlenor::platform::qt
