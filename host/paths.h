// Paths as scenes and modules name them, in the Windows and the POSIX forms alike.
#pragma once

#include <string>

// A path from a root ("/x", "\x") or a drive ("C:x") stands as it is; any other is taken from
// a folder.
inline bool isAbsolutePath(const std::string& path) {
    return !path.empty() &&
           (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}
