// Files the host writes (pictures, saved settings blocks), written whole or not at all.
#pragma once

#include <cstddef>
#include <string>

// Writes the bytes to a temporary file beside the target, checks every write and the close, and
// only then renames it over the target; a failure leaves the old file as it was and throws
// std::runtime_error naming the file (as `what`, "picture" or "settings file") and the system's
// reason. A device or pipe is written in place: it cannot be replaced.
void writeWholeFile(const std::string& path, const void* bytes, std::size_t count,
                    const char* what);

// Throws the same way when the file could not be written later: a folder given, a folder
// missing, or no permission to write there. Checked before work that takes long, so a mistyped
// path is found at once.
void checkWritable(const std::string& path, const char* what);

// Whether two paths name one file; false where either does not exist.
bool sameFile(const std::string& a, const std::string& b);
