#include "io/midi_file.h"

#include <cstring>
#include <optional>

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

Result report_export_failure(const VoiceDocument& document) {
  return shown(document_dialogs(document), Result::failed(MessageId::export_failed));
}

Result write_export(const VoiceDocument& document, const char* path,
                    const std::vector<uint8_t>& image) {
  return write_export(document, path, {std::span<const uint8_t>(image)});
}

namespace {

// Writes the parts through a temporary file; an empty result when every byte arrived, otherwise
// the refusal of a folder that takes no new file, or `otherwise`.
std::optional<Result> write_parts(const char* path,
                                  std::initializer_list<std::span<const uint8_t>> parts,
                                  Result otherwise) {
  OutputFile file;
  if (file.open(path)) {
    for (const std::span<const uint8_t> part : parts) file.write(part.data(), part.size());
    if (file.commit()) return std::nullopt;
  }
  if (file.folder_not_writable()) return save_refusal(file, MessageId::export_failed);
  return otherwise;
}

Result kind_failure(const char* kind) {
  Result refused = Result::failed(MessageId::export_file_failed);
  refused.detail = kind;
  return refused;
}

}  // namespace

Result write_export(const VoiceDocument& document, const char* path,
                    std::initializer_list<std::span<const uint8_t>> parts) {
  const std::optional<Result> refused =
      write_parts(path, parts, Result::failed(MessageId::export_failed));
  return refused ? shown(document_dialogs(document), *refused) : Result::ok();
}

Result report_export_failure(const VoiceDocument& document, const char* kind) {
  return shown(document_dialogs(document), kind_failure(kind));
}

Result write_export(const VoiceDocument& document, const char* path, std::span<const uint8_t> bytes,
                    const char* kind) {
  const std::optional<Result> refused = write_parts(path, {bytes}, kind_failure(kind));
  return refused ? shown(document_dialogs(document), *refused) : Result::ok();
}

}  // namespace tavlenor
