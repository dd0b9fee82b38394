#pragma once
// Where a project keeps and finds its recording. The project stores the recording's absolute path,
// so it opens from any working folder; a project moved together with its recording finds it again
// beside itself.

#include <cstddef>
#include <optional>
#include <string>

namespace tavlenor {

// The longest path the document and the project file can hold (a 256-byte field with its
// terminator).
constexpr size_t kLongestWavePath = 255;

// `path` made absolute against the current folder, as platform::absolute_path does: on POSIX
// systems "." components dropped and ".." kept, since a folder may be a link. A path that starts
// with a separator comes back unchanged. Nothing when the current folder cannot be determined.
std::optional<std::string> absolute_path(const std::string& path);

// The path to open for the recording of the project at `project_path` whose stored path is
// `stored`: the stored path when a file opens there; otherwise a file of the same name in the
// project's folder when one opens there (a name after a backslash counts too, for a path written
// on Windows) and the path fits the document's 255 bytes; otherwise the stored path, which the
// caller then reports as missing.
std::string locate_wave(const std::string& stored, const std::string& project_path);

}  // namespace tavlenor
