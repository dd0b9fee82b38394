#pragma once
// Writing a file so that a failed save never destroys the previous one: the platform's writer.

#include "platform/output_file.h"

namespace tavlenor {

using platform::OutputFile;

}  // namespace tavlenor
