#include "platform/qt/qt_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QUrl>

#include "platform/qt/client_area.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/qt_text.h"

namespace tavlenor::platform::qt {
namespace {

// A scroll bar that repaints only when its look changes. While 追踪 follows the cursor the
// position moves some thirty times a second, mostly by less than the thumb's pixel; a plain
// scroll bar would repaint itself on each of them.
class QuietScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void sliderChange(SliderChange change) override {
    // A new range or position often leaves the thumb on the same pixels.
    if (change != SliderOrientationChange && painted_ && look() == painted_look_) return;
    QScrollBar::sliderChange(change);
  }

  void paintEvent(QPaintEvent* event) override {
    painted_look_ = look();
    painted_ = true;
    QScrollBar::paintEvent(event);
  }

 private:
  // What the position decides of the picture: where the thumb and the two page areas lie, and
  // whether the position stands at either end (during a new range the position may still lie
  // outside it, to be moved to its end).
  struct Look {
    QRect slider, sub_page, add_page;
    bool at_minimum = false, at_maximum = false;
    bool operator==(const Look&) const = default;
  };

  Look look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const auto rect = [&](QStyle::SubControl part) {
      return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
    };
    return {rect(QStyle::SC_ScrollBarSlider), rect(QStyle::SC_ScrollBarSubPage),
            rect(QStyle::SC_ScrollBarAddPage), value() <= minimum(), value() >= maximum()};
  }

  Look painted_look_;
  bool painted_ = false;
};

}  // namespace

QtMainWindow::QtMainWindow(const WindowLayout& layout) {
  // Caption, system menu, minimise and maximise boxes and a sizing border: the window opens at
  // the layout's size, its smallest.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(to_qstring(layout.title));
  client_ = new ClientArea(layout.client_width, layout.client_height, this);
  setCentralWidget(client_);
  build_menu(layout);
  build_controls(layout);
  build_keys(layout);
  resize(layout.client_width, layout.client_height + menuBar()->sizeHint().height());
  setAcceptDrops(true);
  // The window's keys work from the start.
  client_->setFocus(Qt::OtherFocusReason);

  tick_.setTimerType(Qt::PreciseTimer);
  // The shell arms the tick again at the end of nearly every tick: the timer keeps running
  // rather than being stopped and set up anew 100 times a second, and stops when it is not.
  connect(&tick_, &QTimer::timeout, this, [this] {
    // A box opened during a tick runs its own event loop: no tick inside a tick.
    if (in_tick_) return;
    in_tick_ = true;
    tick_rearmed_ = false;
    if (events_ != nullptr) events_->on_tick();
    in_tick_ = false;
    if (!tick_rearmed_) tick_.stop();
  });
}

QtMainWindow::~QtMainWindow() { set_events(nullptr); }

void QtMainWindow::set_events(WindowEvents* events) {
  events_ = events;
  client_->set_events(events);
}

void QtMainWindow::show_centred() {
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->geometry();
    const int x = (area.width() - 800) / 2;
    const int y = std::max((area.height() - 600) / 2 - 20, 0);
    move(area.x() + x, area.y() + y);
  }
  show();
}

QWidget* QtMainWindow::client_area() const { return client_; }

QWidget* QtMainWindow::control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second.data();
}

QAction* QtMainWindow::menu_action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second.data();
}

void QtMainWindow::build_menu(const WindowLayout& layout) {
  menuBar()->setFont(label_font());
  for (const MenuPopupSpec& popup : layout.menu) {
    QMenu* menu = menuBar()->addMenu(to_qstring(popup.text));
    menu->setFont(label_font());
    // Two separators around hidden items draw as one.
    menu->setSeparatorsCollapsible(true);
    for (const MenuItemSpec& item : popup.items) {
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(to_qstring(item.text));
      if (!item.shortcut.empty()) {
        action->setShortcuts(QKeySequence::listFromString(to_qstring(item.shortcut)));
      }
      const int id = item.id;
      connect(action, &QAction::triggered, this, [this, id] { command(id); });
      actions_[id] = action;
    }
  }
}

void QtMainWindow::build_keys(const WindowLayout& layout) {
  for (const KeySpec& spec : layout.keys) {
    QWidget* target = spec.control == 0 ? this : control(spec.control);
    if (target == nullptr) continue;
    auto* shortcut = new QShortcut(QKeySequence(to_qstring(spec.key)), target);
    // A window-wide key gives way to an edit box that uses it (an edit box overrides shortcuts
    // for the keys of its own editing: letters, space, Delete, the arrows, Home, End).
    shortcut->setContext(spec.control == 0 ? Qt::WindowShortcut : Qt::WidgetShortcut);
    const int id = spec.command;
    connect(shortcut, &QShortcut::activated, this, [this, id] { command(id); });
  }
}

void QtMainWindow::build_controls(const WindowLayout& layout) {
  const QFont font = label_font();
  for (const ControlSpec& spec : layout.controls) {
    QWidget* widget = nullptr;
    const int id = spec.id;
    switch (spec.kind) {
      case ControlKind::scroll_bar: {
        scroll_bar_ = new QuietScrollBar(Qt::Horizontal, client_);
        scroll_bar_->setRange(0, 0);
        connect(scroll_bar_, &QScrollBar::actionTriggered, this, [this](int action) {
          focus_views();
          on_scroll_action(action);
        });
        connect(scroll_bar_, &QScrollBar::sliderPressed, this, [this] { focus_views(); });
        connect(scroll_bar_, &QScrollBar::sliderReleased, this, [this] {
          if (events_ != nullptr) {
            events_->on_hscroll(ScrollRequest::thumb_position, scroll_bar_->sliderPosition());
            events_->on_hscroll(ScrollRequest::end_scroll, 0);
          }
        });
        widget = scroll_bar_;
        break;
      }
      case ControlKind::push_button:
      case ControlKind::toggle_button: {
        auto* button = new QPushButton(to_qstring(spec.text), client_);
        button->setFont(font);
        button->setCheckable(spec.kind == ControlKind::toggle_button);
        // A button takes no focus of its own (Space stays the window's key), but a click on it
        // takes the focus from the edit boxes, as a click on the views does.
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::pressed, this, [this] { focus_views(); });
        connect(button, &QPushButton::clicked, this, [this, id] { command(id); });
        widget = button;
        break;
      }
      case ControlKind::edit_box: {
        auto* edit = new QLineEdit(to_qstring(spec.text), client_);
        edit->setFont(font);
        edit->setFrame(true);
        edit->setTextMargins(1, 0, 1, 0);
        // A file dropped on an edit box opens the file rather than typing its name.
        edit->setAcceptDrops(false);
        connect(edit, &QLineEdit::textChanged, this, [this, id] { command(id); });
        // Escape leaves the box (its text stays).
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), edit);
        escape->setContext(Qt::WidgetShortcut);
        connect(escape, &QShortcut::activated, this, [this] { focus_views(); });
        widget = edit;
        break;
      }
    }
    widget->setGeometry(spec.x, spec.y, spec.width, spec.height);
    widget->setEnabled(false);
    controls_[id] = widget;
  }
}

void QtMainWindow::command(int id) {
  if (events_ != nullptr) events_->on_command(id);
}

void QtMainWindow::on_scroll_action(int action) {
  if (events_ == nullptr) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      events_->on_hscroll(ScrollRequest::line_left, 0);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      events_->on_hscroll(ScrollRequest::line_right, 0);
      break;
    case QAbstractSlider::SliderPageStepSub:
      events_->on_hscroll(ScrollRequest::page_left, 0);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      events_->on_hscroll(ScrollRequest::page_right, 0);
      break;
    case QAbstractSlider::SliderToMinimum:
      events_->on_hscroll(ScrollRequest::to_left, 0);
      break;
    case QAbstractSlider::SliderToMaximum:
      events_->on_hscroll(ScrollRequest::to_right, 0);
      break;
    case QAbstractSlider::SliderMove:
      events_->on_hscroll(ScrollRequest::thumb_track, scroll_bar_->sliderPosition());
      return;  // the thumb follows the pointer while it is dragged
    default:
      return;
  }
  // The program alone moves the thumb (set_scroll_bar, after the view has moved).
  scroll_bar_->setSliderPosition(scroll_state_.position);
}

std::string QtMainWindow::control_text(int id) const {
  QWidget* widget = control(id);
  if (const auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  if (const auto* button = qobject_cast<QPushButton*>(widget)) return button->text().toStdString();
  return {};
}

void QtMainWindow::set_control_text(int id, std::string_view text) {
  QWidget* widget = control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(to_qstring(text));
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(to_qstring(text));
  }
}

void QtMainWindow::enable_control(int id, bool enabled) {
  if (QWidget* widget = control(id)) widget->setEnabled(enabled);
}

void QtMainWindow::place_control(int id, const Rect& area) {
  if (QWidget* widget = control(id)) {
    widget->setGeometry(area.left, area.top, area.right - area.left, area.bottom - area.top);
  }
}

void QtMainWindow::enable_menu_item(int id, bool enabled) {
  if (QAction* action = menu_action(id)) action->setEnabled(enabled);
}

void QtMainWindow::set_menu_item_text(int id, std::string_view text) {
  if (QAction* action = menu_action(id)) action->setText(to_qstring(text));
}

void QtMainWindow::show_menu_item(int id, bool visible) {
  if (QAction* action = menu_action(id)) action->setVisible(visible);
}

bool QtMainWindow::is_checked(int id) const {
  const auto* button = qobject_cast<QPushButton*>(control(id));
  return button != nullptr && button->isChecked();
}

void QtMainWindow::set_title(std::string_view title) { setWindowTitle(to_qstring(title)); }

void QtMainWindow::invalidate(const Rect& area) {
  const QRect rect = client_->to_window(area);
  // The controls lie on the frame, whose pixels never change after the first paint: repainting
  // the client area under one would only have it draw itself again (the play cursor's column
  // reaches the scroll bar's first row, and would repaint it on every step).
  QRegion region(rect);
  for (const auto& [id, control] : controls_) {
    if (control != nullptr && control->isVisible() && control->geometry().intersects(rect)) {
      region -= control->geometry();
    }
  }
  if (!region.isEmpty()) client_->update(region);
}

void QtMainWindow::scroll(const Rect& area, int dx) {
  const int scale = client_->scale();
  const QRect rect = client_->to_window(area);
  // A move by part of a window pixel, or of an area that does not start and end on one, cannot
  // be done in window pixels: all of the area is repainted instead.
  if (dx % scale != 0 || rect.x() * scale != area.left || rect.y() * scale != area.top ||
      (rect.x() + rect.width()) * scale != area.right ||
      (rect.y() + rect.height()) * scale != area.bottom) {
    client_->update(rect);
    return;
  }
  // Qt moves the pixels in its backing store (on the X server where it can) and repaints only
  // what comes in.
  client_->scroll(dx / scale, 0, rect);
}

void QtMainWindow::capture_mouse() { client_->grabMouse(); }

void QtMainWindow::release_mouse() { client_->releaseMouse(); }

void QtMainWindow::set_cursor(CursorShape shape) {
  switch (shape) {
    case CursorShape::size_we:
      client_->setCursor(Qt::SizeHorCursor);
      return;
    case CursorShape::size_ns:
      client_->setCursor(Qt::SizeVerCursor);
      return;
    case CursorShape::arrow:
      break;
  }
  client_->setCursor(Qt::ArrowCursor);
}

void QtMainWindow::edit_in_place(const Rect& area, std::string_view text) {
  end_edit_in_place(false);
  auto* box = new QLineEdit(to_qstring(text), client_);
  box->setObjectName(kInPlaceEditName);
  box->setGeometry(client_->to_window(area));
  box->selectAll();
  in_place_ = box;
  connect(box, &QLineEdit::returnPressed, this, [this] { end_edit_in_place(true); });
  connect(box, &QLineEdit::editingFinished, this, [this] { end_edit_in_place(true); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), box);
  escape->setContext(Qt::WidgetShortcut);
  connect(escape, &QShortcut::activated, this, [this] { end_edit_in_place(false); });
  box->show();
  box->setFocus(Qt::OtherFocusReason);
}

void QtMainWindow::end_edit_in_place(bool accepted) {
  if (!in_place_) return;
  QLineEdit* box = in_place_;
  in_place_ = nullptr;
  const std::string text = box->text().toStdString();
  // The box may be ending inside one of its own signals: it goes once they have returned, and
  // the shell hears of it after the event being handled.
  box->hide();
  box->deleteLater();
  client_->setFocus(Qt::OtherFocusReason);
  QMetaObject::invokeMethod(
      this,
      [this, accepted, text] {
        if (events_ != nullptr) events_->on_edit_in_place_done(accepted, text);
      },
      Qt::QueuedConnection);
}

void QtMainWindow::focus_views() { client_->setFocus(Qt::OtherFocusReason); }

void QtMainWindow::start_tick(int milliseconds) {
  tick_rearmed_ = true;
  if (in_tick_ && tick_.isActive() && tick_.interval() == milliseconds) return;
  // Outside a tick, a tick due as soon stays due: a stream of events does not hold it off.
  if (!in_tick_ && tick_.isActive() && tick_.remainingTime() <= milliseconds) return;
  tick_.start(milliseconds);
}

void QtMainWindow::set_scroll_bar(const ScrollBarState& state) {
  scroll_state_ = state;
  // Qt's maximum is the last thumb position: maximum - page + 1 in the proportional model.
  const int last = std::max(state.minimum, state.maximum - state.page + 1);
  const QSignalBlocker blocker(scroll_bar_);
  scroll_bar_->setRange(state.minimum, last);
  scroll_bar_->setPageStep(std::max(state.page, 1));
  scroll_bar_->setSingleStep(1);
  scroll_bar_->setValue(state.position);
}

void QtMainWindow::request_close() { close(); }

void QtMainWindow::closeEvent(QCloseEvent* event) {
  if (events_ != nullptr && !events_->on_close_request()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

namespace {

// The dropped local files, in the file system's bytes; empty when anything else is in the drop.
std::vector<std::string> dropped_files(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return paths;
}

}  // namespace

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!dropped_files(event->mimeData()).empty()) event->acceptProposedAction();
}

void QtMainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!dropped_files(event->mimeData()).empty()) event->acceptProposedAction();
}

void QtMainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = dropped_files(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  // The drop ends first: the source is not kept waiting while the file opens and asks questions.
  QTimer::singleShot(0, this, [this, paths = std::move(paths)] {
    if (events_ != nullptr) events_->on_drop_files(paths);
  });
}

}  // namespace tavlenor::platform::qt
