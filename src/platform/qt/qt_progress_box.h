#pragma once
// The box shown while the program reads or analyses a recording: the caption, one line of text,
// a bar with the fraction done and a cancel button; its close button cancels too. It blocks the
// rest of the program while it is shown: the main window takes no commands during the analysis
// (it still repaints), and the events are handled every few tens of milliseconds while the work
// reports its progress. The work starts once the box has painted.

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
  // Whether the box has painted itself at least once.
  bool painted() const { return painted_; }

  QLabel* text_label() const { return text_; }
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancel_button() const { return cancel_; }

  // The bar's range: the fraction in thousandths.
  static constexpr int kBarSteps = 1000;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void cancel();
  static void handle_pending_events();

  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QElapsedTimer since_events_;
  bool cancelled_ = false;
  bool painted_ = false;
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
