#pragma once
// The main window with Qt Widgets: a top-level window with the menu bar and a client area that
// shows the shell's composed image under the controls, built from a WindowLayout. It opens at the
// layout's size and can be enlarged and maximised; the shell places the controls for the size.

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <map>

#include "platform/raster.h"
#include "platform/window.h"

namespace tavlenor::platform::qt {

class ClientArea;

// The object name of the edit box that Window::edit_in_place opens.
inline constexpr const char* kInPlaceEditName = "edit-in-place";

class QtMainWindow final : public QMainWindow, public Window {
  Q_OBJECT

 public:
  explicit QtMainWindow(const WindowLayout& layout);
  ~QtMainWindow() override;

  // Events go to `events` from now on; it must outlive the window or be reset to null.
  void set_events(WindowEvents* events);
  // Shows the window centred on its screen.
  void show_centred();

  // The client area (below the menu bar), as the screenshot and the tests see it.
  QWidget* client_area() const;
  QWidget* control(int id) const;
  QAction* menu_action(int id) const;

  // platform::Window
  std::string control_text(int id) const override;
  void set_control_text(int id, std::string_view text) override;
  void enable_control(int id, bool enabled) override;
  void place_control(int id, const Rect& area) override;
  void enable_menu_item(int id, bool enabled) override;
  void set_menu_item_text(int id, std::string_view text) override;
  void show_menu_item(int id, bool visible) override;
  bool is_checked(int id) const override;
  void set_title(std::string_view title) override;
  void invalidate(const Rect& area) override;
  void scroll(const Rect& area, int dx) override;
  void capture_mouse() override;
  void release_mouse() override;
  void set_cursor(CursorShape shape) override;
  void edit_in_place(const Rect& area, std::string_view text) override;
  void focus_views() override;
  void start_tick(int milliseconds) override;
  void set_scroll_bar(const ScrollBarState& state) override;
  void request_close() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Local files dropped anywhere on the window; other drops (text, remote URLs) are refused.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void build_menu(const WindowLayout& layout);
  void build_controls(const WindowLayout& layout);
  void build_keys(const WindowLayout& layout);
  void on_scroll_action(int action);
  void command(int id);
  // Ends the edit in place, if one is open, reporting its text when `accepted`.
  void end_edit_in_place(bool accepted);

  WindowEvents* events_ = nullptr;
  ClientArea* client_ = nullptr;
  QScrollBar* scroll_bar_ = nullptr;
  ScrollBarState scroll_state_;
  QTimer tick_;
  bool in_tick_ = false;
  bool tick_rearmed_ = false;  // during a tick: start_tick was called
  std::map<int, QPointer<QWidget>> controls_;
  std::map<int, QPointer<QAction>> actions_;
  QPointer<QLineEdit> in_place_;
};

}  // namespace tavlenor::platform::qt
