#pragma once
// The seed inputs of the import harness, written into `dir`.

#include <filesystem>

#include "fuzz_support.h"

namespace tavlenor::fuzz {

void write_import_seeds(const std::filesystem::path& dir);

}  // namespace tavlenor::fuzz
