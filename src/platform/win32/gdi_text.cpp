#include "platform/win32/gdi_text.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/dib.h"
#include "platform/win32/win32_strings.h"

namespace tavlenor::platform::win32 {
namespace {

constexpr int kLabelPixels = 12;
// Where the period's dot starts in its advance: the column the face's own period stands in.
constexpr int kPeriodColumn = 1;

int CALLBACK note_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

bool face_installed(HDC dc, const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  if (face.size() >= LF_FACESIZE) return false;
  std::copy(face.begin(), face.end(), wanted.lfFaceName);
  bool found = false;
  EnumFontFamiliesExW(dc, &wanted, &note_found, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// A top-down 32-bit DIB section the text is drawn into, in the raster's word layout.
struct TextCanvas {
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;

  TextCanvas(HDC dc, int w, int h) : width(w), height(h) {
    const BITMAPINFO info = raster_bitmap_info(w, h);
    void* memory = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<uint32_t*>(memory);
  }
  ~TextCanvas() {
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  TextCanvas(const TextCanvas&) = delete;
  TextCanvas& operator=(const TextCanvas&) = delete;
};

}  // namespace

const std::vector<std::wstring>& label_face_candidates() {
  static const std::vector<std::wstring> faces{L"SimSun",     L"Microsoft YaHei", L"Yu Gothic",
                                               L"MS Gothic",  L"AR PL UMing CN",  L"AR PL UMing TW",
                                               L"IPAexMincho"};
  return faces;
}

std::vector<std::wstring> installed_label_faces() {
  std::vector<std::wstring> found;
  HDC dc = CreateCompatibleDC(nullptr);
  for (const std::wstring& face : label_face_candidates()) {
    if (face_installed(dc, face)) found.push_back(face);
  }
  DeleteDC(dc);
  return found;
}

std::wstring primary_label_face() {
  const std::vector<std::wstring> faces = installed_label_faces();
  return faces.empty() ? std::wstring(L"MS Shell Dlg") : faces.front();
}

HFONT create_label_font(const std::wstring& face, int pixel_height) {
  LOGFONTW font{};
  font.lfHeight = -pixel_height;  // the character height, as a pixel size means elsewhere
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = NONANTIALIASED_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const size_t n = std::min(face.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

GdiTextPainter::GdiTextPainter()
    : dc_(CreateCompatibleDC(nullptr)), faces_(installed_label_faces()) {
  if (faces_.empty()) faces_.push_back(L"MS Shell Dlg");
  make_fonts(kLabelPixels);
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
}

void GdiTextPainter::make_fonts(int pixel_height) {
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  for (HFONT font : fonts_) DeleteObject(font);
  fonts_.clear();
  for (const std::wstring& face : faces_) fonts_.push_back(create_label_font(face, pixel_height));
  // The first face sets the baseline and the line's height; the others share its baseline.
  ascent_ = 0;
  height_ = 0;
  for (size_t i = 0; i < fonts_.size(); ++i) {
    SelectObject(dc_, fonts_[i]);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    if (i == 0) ascent_ = metrics.tmAscent;
    height_ = std::max(height_, ascent_ + static_cast<int>(metrics.tmDescent));
  }
}

void GdiTextPainter::set_scale(int scale) { make_fonts(kLabelPixels * std::max(scale, 1)); }

GdiTextPainter::~GdiTextPainter() {
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  for (HFONT font : fonts_) DeleteObject(font);
  DeleteDC(dc_);
}

bool GdiTextPainter::has_glyph(size_t font, wchar_t c) const {
  SelectObject(dc_, fonts_[font]);
  WORD glyph = 0;
  if (GetGlyphIndicesW(dc_, &c, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return false;
  return glyph != 0xffff;
}

std::vector<GdiTextPainter::Run> GdiTextPainter::runs(std::wstring_view text) const {
  std::vector<Run> out;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t length = 1;
    // A surrogate pair stays together, in the run before it (glyph look-up takes single units).
    const bool pair =
        IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]);
    if (pair) length = 2;
    size_t font = out.empty() ? 0 : out.back().font;
    if (!pair) {
      font = 0;
      for (size_t f = 0; f < fonts_.size(); ++f) {
        if (has_glyph(f, text[i])) {
          font = f;
          break;
        }
      }
    }
    if (out.empty() || out.back().font != font) out.push_back({font, {}});
    out.back().text.append(text.substr(i, length));
    i += length - 1;
  }
  return out;
}

bool GdiTextPainter::covers(std::string_view utf8) const {
  const std::wstring text = widen(utf8);
  for (wchar_t c : text) {
    if (IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c)) continue;
    bool found = false;
    for (size_t f = 0; f < fonts_.size() && !found; ++f) found = has_glyph(f, c);
    if (!found) return false;
  }
  return true;
}

int GdiTextPainter::run_width(const Run& run) const {
  SelectObject(dc_, fonts_[run.font]);
  SIZE size{};
  GetTextExtentPoint32W(dc_, run.text.data(), static_cast<int>(run.text.size()), &size);
  return size.cx;
}

int GdiTextPainter::text_width(std::string_view utf8) const {
  int width = 0;
  for (const Run& run : runs(widen(utf8))) width += run_width(run);
  return width;
}

void GdiTextPainter::draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) {
  if (target.width() == 0 || target.height() == 0 || utf8.empty()) return;
  const std::vector<Run> pieces = runs(widen(utf8));
  int width = 0;
  for (const Run& run : pieces) width += run_width(run);
  // The box the text covers, within the raster; italic overhangs are not in play (regular faces).
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + width + 1, target.width());
  const int bottom = std::min(y + height_, target.height());
  if (left >= right || top >= bottom) return;
  TextCanvas canvas(dc_, right - left, bottom - top);
  if (canvas.bits == nullptr) return;
  const auto row_bytes = static_cast<size_t>(canvas.width) * sizeof(uint32_t);
  for (int row = 0; row < canvas.height; ++row) {
    std::memcpy(canvas.bits + static_cast<size_t>(row) * canvas.width,
                target.data() + static_cast<size_t>(top + row) * target.width() + left, row_bytes);
  }
  const HGDIOBJ previous = SelectObject(dc_, canvas.bitmap);
  SetTextColor(dc_, RGB(colour.r, colour.g, colour.b));
  const int baseline = y - top + ascent_;
  const HBRUSH dot_brush = CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
  int pen_x = x - left;
  for (const Run& run : pieces) {
    SelectObject(dc_, fonts_[run.font]);
    // The face's 12-px period is a one-pixel stroke two rows high, which reads as a comma
    // ("1,000"): each period is a dot of 2 x 2 pixels on the baseline instead, in the period's own
    // advance, so that widths and every other glyph stay the face's (as the Linux program draws).
    const std::wstring_view text = run.text;
    size_t from = 0;
    const auto advance_to = [&](size_t end) {
      SIZE size{};
      GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(end), &size);
      return pen_x + size.cx;
    };
    for (size_t at = text.find(L'.'); at != std::wstring_view::npos; at = text.find(L'.', from)) {
      TextOutW(dc_, advance_to(from), baseline, text.data() + from, static_cast<int>(at - from));
      const int cell = advance_to(at);
      const RECT dot{cell + kPeriodColumn, baseline - 2, cell + kPeriodColumn + 2, baseline};
      FillRect(dc_, &dot, dot_brush);
      from = at + 1;
    }
    TextOutW(dc_, advance_to(from), baseline, text.data() + from,
             static_cast<int>(text.size() - from));
    pen_x += run_width(run);
  }
  DeleteObject(dot_brush);
  GdiFlush();
  SelectObject(dc_, previous);
  // GDI leaves the top byte of the pixels it draws as it likes; the raster's words are opaque.
  for (int row = 0; row < canvas.height; ++row) {
    uint32_t* to = target.data() + static_cast<size_t>(top + row) * target.width() + left;
    const uint32_t* from = canvas.bits + static_cast<size_t>(row) * canvas.width;
    for (int col = 0; col < canvas.width; ++col) to[col] = from[col] | 0xff000000u;
  }
}

}  // namespace tavlenor::platform::win32
