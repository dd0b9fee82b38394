/*
 * Each field keeps its messages both as given and as shortened to its width, along with a surface
 * that has the shortened ones already drawn. show() refits and redraws the one field it is handed,
 * while set_geometry() does so for both, starting again from the given lines. compose() measures
 * and draws no text: it copies the finished surfaces into the client image.
 */
#include "ui/status_line.h"

#include <algorithm>
#include <cstddef>

#include "ui/palette.h"

namespace tavlenor::ui {

using platform::Rect;

namespace {

// Both fields lie in a control row's free part right of its last button (删除, the F0 row's 播放:
// x 550..600), as tall as the buttons, up to the panels' right edge.
constexpr int kFieldLeft = 606;
constexpr int kFieldRight = 788;
// Both areas are 27 pixels tall: a top margin of 1 and two lines of 13.
constexpr Rect kReadoutArea{kFieldLeft, 418, kFieldRight, 445};
constexpr Rect kLastOperationArea{kFieldLeft, 266, kFieldRight, 293};
constexpr int kTextInset = 1;

// The UTF-8 code points of `text`, each as its bytes.
std::vector<std::string_view> code_points(std::string_view text) {
  std::vector<std::string_view> points;
  size_t i = 0;
  while (i < text.size()) {
    // The first byte is taken whatever it is, so the loop advances even on malformed text. The
    // three bytes of "…" come out as one view into `text`.
    size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    points.push_back(text.substr(i, end - i));
    i = end;
  }
  return points;
}

}  // namespace

Rect StatusLine::laid_out_area(StatusField field) {
  return field == StatusField::readout ? kReadoutArea : kLastOperationArea;
}

void StatusLine::set_geometry(const WindowGeometry& geometry) {
  if (geometry == geometry_) return;
  geometry_ = geometry;
  for (const StatusField which : {StatusField::readout, StatusField::last_operation}) {
    // Another width may fit more of the lines given, or less.
    Field& f = field(which);
    // An empty surface makes draw() allocate one of the new size.
    f.surface = platform::Raster();
    f.lines = fitted_lines(which);
    draw(which);
  }
}

StatusLine::StatusLine(platform::Window& window, platform::TextPainter* text)
    : window_(window), text_(text) {
  // Drawn before the first show(), so that compose() has surfaces to copy.
  for (const StatusField which : {StatusField::readout, StatusField::last_operation}) draw(which);
}

std::vector<std::string> StatusLine::fitted_lines(StatusField which) const {
  const Rect a = area(which);
  const int width = a.right - a.left - 2 * geometry_.px(kTextInset);
  std::vector<std::string> fitted;
  for (const std::string& line : field(which).given) {
    fitted.push_back(text_ != nullptr ? fit_line(line, width, *text_) : line);
  }
  return fitted;
}

void StatusLine::show(StatusField which, const std::vector<std::string>& lines) {
  Field& f = field(which);
  f.given.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min<size_t>(lines.size(), kLines)));
  std::vector<std::string> fitted = fitted_lines(which);
  // The fitted lines are compared, not the given ones: two messages that shorten to the same text
  // need no redraw, yet the new one is already kept for the next geometry.
  if (fitted == f.lines) return;
  f.lines = std::move(fitted);
  draw(which);
  window_.invalidate(area(which));
}

const std::vector<std::string>& StatusLine::lines(StatusField which) const {
  return field(which).lines;
}

void StatusLine::draw(StatusField which) {
  const Rect a = area(which);
  Field& f = field(which);
  if (f.surface.width() == 0) f.surface = platform::Raster(a.right - a.left, a.bottom - a.top);
  f.surface.fill_rect(0, 0, f.surface.width(), f.surface.height(), palette::kFrameGrey);
  if (text_ == nullptr) return;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    text_->draw_text(f.surface, geometry_.px(kTextInset),
                     geometry_.px(1 + static_cast<int>(i) * kLineHeight), f.lines[i],
                     palette::kWhite);
  }
}

void StatusLine::compose(platform::Raster& client, const Rect& clip) const {
  for (const StatusField which : {StatusField::readout, StatusField::last_operation}) {
    const Rect a = area(which);
    const Rect part{std::max(a.left, clip.left), std::max(a.top, clip.top),
                    std::min(a.right, clip.right), std::min(a.bottom, clip.bottom)};
    if (part.left >= part.right || part.top >= part.bottom) continue;
    // The source position counts from the field's corner, the target from the client area's. A
    // clip ending 14 pixels into the field copies its columns 0 to 13.
    client.copy_from(field(which).surface, part.left - a.left, part.top - a.top,
                     part.right - part.left, part.bottom - part.top, part.left, part.top);
  }
}

std::string fit_line(std::string_view line, int width, const platform::TextPainter& painter) {
  if (painter.text_width(line) <= width) return std::string(line);
  static constexpr std::string_view kEllipsis = "…";
  const std::vector<std::string_view> points = code_points(line);
  // Keep `kept` characters, the larger half at the start, as many as fit beside the ellipsis.
  for (size_t kept = points.size(); kept-- > 0;) {
    // `kept` is already one lower here, so the first try drops one character and the last is the
    // ellipsis alone. Of "ABCDEFG", 5 kept characters give a head of 3 and a tail of 2: "ABC…FG".
    const size_t head = (kept + 1) / 2;
    const size_t tail = kept - head;
    std::string shortened;
    for (size_t i = 0; i < head; ++i) shortened += points[i];
    shortened += kEllipsis;
    for (size_t i = points.size() - tail; i < points.size(); ++i) shortened += points[i];
    if (painter.text_width(shortened) <= width) return shortened;
  }
  // Not even the ellipsis fits.
  return {};
}

}  // namespace tavlenor::ui
