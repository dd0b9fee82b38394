#include "app/win32/win32_desktop.h"

#include <commctrl.h>

#include <clocale>
#include <cstdio>
#include <vector>

#include "platform/config_folder.h"
#include "platform/utf16.h"
#include "platform/win32/sound_system_win32.h"
#include "ui/layout.h"

namespace tavlenor::app {

void install_win32_look() {
  // The program's numbers (ruler and scale labels, the F0 limits it parses) are written with a
  // decimal point everywhere.
  std::setlocale(LC_NUMERIC, "C");
  INITCOMMONCONTROLSEX classes{sizeof(classes),
                               ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
}

Win32DesktopProgram::Win32DesktopProgram(const DesktopOptions& options)
    : clock_(options.clock ? *options.clock : steady_clock_),
      own_sound_(options.sound ? nullptr : platform::win32::make_sound_system(clock_)),
      recovery_(options.recovery_folder.empty()
                    ? nullptr
                    : std::make_unique<ui::RecoveryKeeper>(options.recovery_folder, clock_)),
      window_(ui::main_window_layout()),
      application_(
          {&window_, options.dialogs ? options.dialogs : &win32_dialogs_,
           options.progress ? options.progress : &win32_progress_,
           options.sound ? options.sound : own_sound_.get(), &clock_, &text_,
           options.config_folder.value_or(platform::user_config_folder().value_or(std::string())),
           recovery_.get()}) {
  win32_dialogs_.set_main_window(window_.handle());
  win32_progress_.set_main_window(window_.handle());
  window_.set_events(&application_);
  window_.set_on_destroyed([] { PostQuitMessage(0); });
}

Win32DesktopProgram::~Win32DesktopProgram() {
  window_.set_events(nullptr);
  window_.set_on_destroyed(nullptr);
  application_.document.reset();
}

void Win32DesktopProgram::start(std::string_view command_line) { application_.start(command_line); }

int Win32DesktopProgram::run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window_.translate_message(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

platform::Raster Win32DesktopProgram::grab_client() {
  const HWND window = window_.handle();
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int width = client.right, height = client.bottom;
  platform::Raster image(width, height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* from = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
      image.data()[i] = from[i] | 0xff000000u;
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return image;
}

bool write_bmp(const platform::Raster& image, const std::string& path) {
  const int width = image.width(), height = image.height();
  const uint32_t row = static_cast<uint32_t>((width * 3 + 3) / 4 * 4);
  const uint32_t pixels = row * static_cast<uint32_t>(height);
  std::vector<unsigned char> file(54 + pixels, 0);
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));  // bottom-up
  file[26] = 1;
  file[28] = 24;
  put32(34, pixels);
  for (int y = 0; y < height; ++y) {
    unsigned char* out = file.data() + 54 + static_cast<size_t>(height - 1 - y) * row;
    for (int x = 0; x < width; ++x) {
      const platform::Rgb c = image.pixel(x, y);
      out[3 * x] = c.b;
      out[3 * x + 1] = c.g;
      out[3 * x + 2] = c.r;
    }
  }
  std::FILE* out = _wfopen(platform::path_to_utf16(path.c_str()).c_str(), L"wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace tavlenor::app
