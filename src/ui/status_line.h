#pragma once
// The status line: two fields on the window's frame that tell the user things without a box.
//
//   readout         what lies under the pointer (the time, the F0 and its note, the selection);
//                   in the F0 row, right of its 播放 button.
//   last_operation  what the last command did ("音節を7個追加しました", an export's file and
//                   notes); in the syllable row, right of 删除.
//
// Each field holds up to kLines lines of the label font. Its texts are the program's messages, in
// Japanese like the message boxes (the menus and the controls' labels are Chinese).
//
// Using it from the shell:
//   status_.show(StatusField::last_operation, {"音節を7個追加しました"});
//   status_.show(StatusField::readout, {"12.345秒  261.6Hz C4", "選択 1.200–2.400秒"});
//   status_.clear(StatusField::readout);   // the pointer left the panels
// show and clear invalidate the field's area in the window only when what it shows changes, so
// a readout may be set on every mouse move. A line wider than its field is shortened in its middle
// with "…" (a file name keeps its start and its extension); nothing is ever drawn outside the
// field. The client area composes the fields over the frame (ui/composition.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster.h"
#include "platform/text_painter.h"
#include "platform/window.h"
#include "ui/geometry.h"

namespace tavlenor::ui {

enum class StatusField : uint8_t { readout, last_operation };

class StatusLine {
 public:
  static constexpr int kLines = 2;
  // In window pixels (scaled with the geometry).
  static constexpr int kLineHeight = 13;
  // Where `field` lies in the client area of the smallest window, in window pixels.
  static platform::Rect laid_out_area(StatusField field);
  // Where `field` lies in the client area now, in device pixels.
  platform::Rect area(StatusField field) const { return geometry_.place(laid_out_area(field)); }

  // Both ports must outlive the status line; `text` may be null (nothing is drawn then).
  StatusLine(platform::Window& window, platform::TextPainter* text);

  // The client area's geometry changed: the fields are laid out and drawn anew (and, when the
  // window has been shown, repainted).
  void set_geometry(const WindowGeometry& geometry);

  // Shows `lines` (UTF-8; past kLines they are dropped) in `field`, replacing what it showed.
  void show(StatusField field, const std::vector<std::string>& lines);
  void clear(StatusField field) { show(field, {}); }

  // The lines `field` shows, as shortened to fit.
  const std::vector<std::string>& lines(StatusField field) const;

  // Copies the part of every field that lies in `area` into `client` (the client area's image).
  void compose(platform::Raster& client, const platform::Rect& area) const;

 private:
  struct Field {
    std::vector<std::string> given;  // as shown, up to kLines
    std::vector<std::string> lines;  // as fitted
    platform::Raster surface;
  };
  Field& field(StatusField which) { return fields_[static_cast<size_t>(which)]; }
  const Field& field(StatusField which) const { return fields_[static_cast<size_t>(which)]; }
  void draw(StatusField which);
  std::vector<std::string> fitted_lines(StatusField which) const;

  platform::Window& window_;
  platform::TextPainter* text_;
  WindowGeometry geometry_ = kSmallestGeometry;
  std::array<Field, 2> fields_;
};

// `line` shortened in its middle with "…" until `painter` draws it at most `width` pixels wide
// (whole characters only); unchanged when it fits.
std::string fit_line(std::string_view line, int width, const platform::TextPainter& painter);

}  // namespace tavlenor::ui
