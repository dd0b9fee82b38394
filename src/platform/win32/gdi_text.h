#pragma once
// The label font and the text port with GDI: a 12-pixel CJK face that every Windows has, drawn
// without antialiasing into the raster's own pixels. Each character comes from the first face in
// the list that has a glyph for it, so a label never shows a box while any installed face could
// draw it.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_painter.h"

namespace tavlenor::platform::win32 {

// The faces asked for, first choice first: SimSun (a Song face with crisp 12-pixel bitmaps, as the
// labels are drawn on Linux), Microsoft YaHei and Yu Gothic (on every Windows since Vista and 8.1),
// then the faces Linux uses (found where wine reads the system's fonts).
const std::vector<std::wstring>& label_face_candidates();

// The candidates that are installed, in the same order; empty when none is.
std::vector<std::wstring> installed_label_faces();

// The face the controls and boxes use: the first installed candidate, else the system's
// "MS Shell Dlg".
std::wstring primary_label_face();

// A font of `face` `pixel_height` pixels high (the cell, as the labels' 12 pixels are meant),
// without antialiasing. The caller deletes it.
HFONT create_label_font(const std::wstring& face, int pixel_height);

class GdiTextPainter final : public TextPainter {
 public:
  GdiTextPainter();
  ~GdiTextPainter() override;
  GdiTextPainter(const GdiTextPainter&) = delete;
  GdiTextPainter& operator=(const GdiTextPainter&) = delete;

  void draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) override;
  int text_width(std::string_view utf8) const override;
  void set_scale(int scale) override;

  // A run of characters drawn with one face.
  struct Run {
    size_t font = 0;  // index into the faces in use
    std::wstring text;
  };
  // `text` cut into runs, each character in the first face that has it (the first face when none
  // has it).
  std::vector<Run> runs(std::wstring_view text) const;
  // The faces in use, first choice first.
  const std::vector<std::wstring>& faces() const { return faces_; }
  // Whether some face in use has a glyph for each character of `utf8`.
  bool covers(std::string_view utf8) const;
  // How far the baseline lies below the top of a line: the first face's ascent.
  int ascent() const { return ascent_; }

 private:
  // The faces in use at `pixel_height`, with the line's ascent and height.
  void make_fonts(int pixel_height);
  bool has_glyph(size_t font, wchar_t c) const;
  int run_width(const Run& run) const;

  HDC dc_ = nullptr;
  std::vector<std::wstring> faces_;
  std::vector<HFONT> fonts_;
  int ascent_ = 0;
  int height_ = 0;
};

}  // namespace tavlenor::platform::win32
