// Files the host writes (pictures, saved settings blocks), written whole or not at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Writes the bytes to a temporary file beside the target, checks every write and the close, and
// only then renames it over the target; a failure leaves the old file as it was and throws
// std::runtime_error naming the file (as `what`, "picture" or "settings file") and the system's
// reason ("the reader closed the pipe" where it did). The temporary's name is cut where the
// target's name leaves it no room. A symbolic link is written through, to its target, which is
// made if it is missing; a link the system follows elsewhere than its text says (/dev/stdout into
// a pipe) is opened as it is. A device or pipe is written in place, opened once: it cannot be
// replaced, and a pipe that no program reads is an error, not a wait.
void writeWholeFile(const std::string& path, const void* bytes, std::size_t count,
                    const char* what);

// Throws the same way when the file could not be written later: a folder given, a folder
// missing, or no permission to write there. Checked before work that takes long, so a mistyped
// path is found at once; a device or pipe is not opened to check it.
void checkWritable(const std::string& path, const char* what);

// The reason a write failed with the system's error number, as the messages above give it.
std::string writeFailureReason(int error);

// Whether two paths name one file; false where either does not exist.
bool sameFile(const std::string& a, const std::string& b);

// Throws the same way, naming both, when the file is one of the inputs (as the same file, through
// links too).
void refuseInputs(const std::string& path, const std::vector<std::string>& inputs,
                  const char* what);

// One of a command's outputs, with what gave it ("--save p.blk", "frame 5 (OUT_0005.png)").
struct NamedOutput {
    std::string given;
    std::string path;
};

// Throws, naming both, where two of a command's outputs would write one file, so that the one
// written last would take the other's place: the same device or pipe, or one name in one folder
// (through links, however it is spelled, whether it is there yet or not). Checked before
// anything is written.
void refuseOneFileTwice(const std::vector<NamedOutput>& outputs);

// A file the command is to write, checked before the work that takes long: one of the command's
// own inputs is refused, and so is one that could not be written (as checkWritable).
void checkOutput(const std::string& path, const std::vector<std::string>& inputs,
                 const char* what);

// Whether the last part of the path has a dot in it.
bool hasExtension(const std::string& path);

// Empty for a picture's name that is fit for a PNG; otherwise what is wrong with it, after the
// option that gave it: a name for another format would hold a PNG under a false name.
std::string pictureNameFault(const std::string& option, const std::string& path);
