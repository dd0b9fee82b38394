#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace tavlenor::platform {
namespace {

// One conversion descriptor per call keeps the functions free of shared state.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; `stopped_at` is where it had to stop (the input size on success).
  std::string run(std::string_view input, size_t& stopped_at) {
    std::string out;
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    char buffer[256];
    while (in_left > 0) {
      char* outp = buffer;
      size_t out_left = sizeof buffer;
      const size_t rc = iconv(cd_, &in, &in_left, &outp, &out_left);
      out.append(buffer, static_cast<size_t>(outp - buffer));
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    stopped_at = input.size() - in_left;
    return out;
  }

 private:
  iconv_t cd_;
};

std::optional<std::string> convert(std::string_view text, const char* to, const char* from) {
  Converter converter(to, from);
  if (!converter.valid()) return std::nullopt;
  size_t stopped_at = 0;
  std::string out = converter.run(text, stopped_at);
  if (stopped_at != text.size()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  return convert(utf8, "CP932", "UTF-8");
}

std::optional<std::string> cp932_to_utf8(std::string_view cp932) {
  return convert(cp932, "UTF-8", "CP932");
}

std::string cp932_to_utf8_lossy(std::string_view cp932) {
  std::string out;
  while (!cp932.empty()) {
    Converter converter("UTF-8", "CP932");
    if (!converter.valid()) return out;
    size_t stopped_at = 0;
    out += converter.run(cp932, stopped_at);
    if (stopped_at >= cp932.size()) break;
    out += "\xEF\xBF\xBD";  // U+FFFD for the byte that would not decode
    cp932.remove_prefix(stopped_at + 1);
  }
  return out;
}

}  // namespace tavlenor::platform
