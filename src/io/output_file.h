#pragma once
// Writing a file so that a failed save never destroys the previous one: the platform's writer.

#include "core/result.h"
#include "platform/output_file.h"

namespace tavlenor {

using platform::OutputFile;

// Why a save through `file` failed: the folder that takes no new file, or else `otherwise` with
// the error number.
inline Result save_refusal(const OutputFile& file, MessageId otherwise) {
  if (!file.folder_not_writable()) return Result::failed(otherwise, file.error());
  return Result::failed(MessageId::folder_not_writable, file.error(), file.folder());
}

}  // namespace tavlenor
