#include "host/output_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {
[[noreturn]] void fail(const char* what, const std::string& path, const std::string& reason) {
    throw std::runtime_error(std::string("cannot write the ") + what + " " + path + ": " + reason);
}

std::string systemReason(int error) {
    return error != 0 ? std::strerror(error) : "the write was cut short";
}

// A symbolic link is written through, as opening it would, not replaced by a file.
fs::path targetOf(const std::string& path) {
    std::error_code ignored;
    const fs::path given(path);
    if (fs::is_symlink(given, ignored)) {
        const fs::path resolved = fs::canonical(given, ignored);
        if (!ignored) return resolved;
    }
    return given;
}

// Devices and pipes are written in place; /dev/full replaced by a plain file would be a device
// lost, not a failure reported.
bool replaceable(const fs::path& target) {
    std::error_code ignored;
    const fs::file_status status = fs::status(target, ignored);
    return !fs::exists(status) || fs::is_regular_file(status);
}

fs::path folderOf(const fs::path& target) {
    const fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A new file beside the target, in the same folder so the rename never crosses a file system.
std::FILE* openTemporary(const fs::path& target, fs::path& temporary) {
    std::random_device seed;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.partial", static_cast<unsigned>(seed()));
        temporary = target;
        temporary += suffix;
        std::error_code ignored;
        if (fs::exists(temporary, ignored)) continue;
        return std::fopen(temporary.string().c_str(), "wb");
    }
    errno = EEXIST;
    return nullptr;
}

// A folder in the way, no folder to write in, or a file there that may not be written.
void checkTarget(const fs::path& target, const std::string& path, const char* what) {
    std::error_code ignored;
    if (fs::is_directory(target, ignored)) fail(what, path, "it is a folder");
    const fs::path folder = folderOf(target);
    if (!fs::exists(folder, ignored)) fail(what, path, "there is no folder " + folder.string());
    if (!fs::is_directory(folder, ignored)) fail(what, path, folder.string() + " is not a folder");
    if (fs::exists(target, ignored)) {
        // Opened to append and closed unwritten, it is left as it was.
        std::FILE* file = std::fopen(target.string().c_str(), "ab");
        if (file == nullptr) fail(what, path, systemReason(errno));
        std::fclose(file);
    }
}

// Writes and closes; the error number of the first failure, 0 when all went through.
int writeAndClose(std::FILE* file, const void* bytes, std::size_t count) {
    errno = 0;
    const bool written = count == 0 || std::fwrite(bytes, 1, count, file) == count;
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}
}  // namespace

void writeWholeFile(const std::string& path, const void* bytes, std::size_t count,
                    const char* what) {
    const fs::path target = targetOf(path);
    checkTarget(target, path, what);
    if (!replaceable(target)) {
        std::FILE* file = std::fopen(target.string().c_str(), "wb");
        if (file == nullptr) fail(what, path, systemReason(errno));
        if (const int error = writeAndClose(file, bytes, count)) fail(what, path, systemReason(error));
        return;
    }
    fs::path temporary;
    std::FILE* file = openTemporary(target, temporary);
    if (file == nullptr) fail(what, path, systemReason(errno));
    std::error_code ignored;
    if (const int error = writeAndClose(file, bytes, count)) {
        fs::remove(temporary, ignored);
        fail(what, path, systemReason(error));
    }
    std::error_code renamed;
    fs::rename(temporary, target, renamed);
    if (renamed) {
        fs::remove(temporary, ignored);
        fail(what, path, renamed.message());
    }
}

void checkWritable(const std::string& path, const char* what) {
    const fs::path target = targetOf(path);
    checkTarget(target, path, what);
    if (!replaceable(target)) return;
    std::error_code ignored;
    fs::path temporary;
    std::FILE* file = openTemporary(target, temporary);
    if (file == nullptr) fail(what, path, systemReason(errno));
    std::fclose(file);
    fs::remove(temporary, ignored);
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code failed;
    const bool same = fs::equivalent(a, b, failed);
    return !failed && same;
}

void checkOutput(const std::string& path, const std::vector<std::string>& inputs,
                 const char* what) {
    for (const std::string& input : inputs) {
        if (!input.empty() && sameFile(path, input)) {
            throw std::runtime_error(std::string("cannot write the ") + what + " " + path +
                                     ": it is " + input + ", which this command reads");
        }
    }
    checkWritable(path, what);
}

bool hasExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string pictureNameFault(const std::string& option, const std::string& path) {
    if (!hasExtension(path)) return {};
    std::string extension = path.substr(path.find_last_of('.'));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png") return {};
    return option + " " + path + ": pictures are written as PNG; name the file .png";
}
