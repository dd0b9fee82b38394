#include "io/midi_file.h"

#include <cstring>

#include "io/output_file.h"

namespace tavlenor {

void put_be(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_text(std::vector<uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

void put_header_chunk(std::vector<uint8_t>& out, uint16_t format, uint16_t tracks) {
  put_text(out, "MThd");
  put_be(out, 6, 4);
  put_be(out, format, 2);
  put_be(out, tracks, 2);
  put_be(out, 480, 2);
}

Result write_export(const char* path, const std::vector<uint8_t>& image) {
  return write_export(path, {std::span<const uint8_t>(image)});
}

namespace {

// Writes the parts through a temporary file: done when every byte arrived, otherwise the
// refusal of a folder that takes no new file (which names the folder), or `otherwise` naming the
// file.
Result write_parts(const char* path, std::initializer_list<std::span<const uint8_t>> parts,
                   Result otherwise) {
  OutputFile file;
  if (file.open(path)) {
    for (const std::span<const uint8_t> part : parts) file.write(part.data(), part.size());
    if (file.commit()) return Result::ok();
  }
  if (file.folder_not_writable()) return save_refusal(file, MessageId::export_failed);
  return std::move(otherwise.about_file(path));
}

}  // namespace

Result write_export(const char* path, std::initializer_list<std::span<const uint8_t>> parts) {
  return write_parts(path, parts, Result::failed(MessageId::export_failed));
}

Result export_file_failure(const char* kind) {
  return Result::failed(MessageId::export_file_failed, 0, kind);
}

Result write_export(const char* path, std::span<const uint8_t> bytes, const char* kind) {
  return write_parts(path, {bytes}, export_file_failure(kind));
}

}  // namespace tavlenor
