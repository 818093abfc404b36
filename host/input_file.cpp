/*
 * Opens an input file once, learns its size beforehand when it is a regular file, and reads it in
 * bounded blocks. A file over the caller's limit is refused before reading when its size is known,
 * and otherwise one byte after the limit is passed. Every failure is an `InputFileError` whose
 * message starts with the file's name.
 */
#include "host/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
const char* article(const std::string& noun) {
    // Only a lowercase vowel first letter gives "an": "image" becomes "an image" and "scene file"
    // becomes "a scene file".
    return !noun.empty() && std::string("aeiou").find(noun[0]) != std::string::npos ? "an" : "a";
}
}  // namespace

std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = 1u << 20;
    if (bytes < mebibyte) return std::to_string(bytes) + " bytes";
    // Sizes of 1 MiB and over are rounded up to whole MiB. 16<<20 gives "16 MiB", and 1048577
    // bytes gives "2 MiB".
    return std::to_string((bytes + mebibyte - 1) / mebibyte) + " MiB";
}

InputFile::InputFile(std::string path, std::string what)
    : name(std::move(path)), what(std::move(what)) {
    std::error_code failed;
    const fs::file_status status = fs::status(name, failed);
    // Opened, a folder reads as a failure that names neither the file nor the mistake.
    if (!failed && fs::is_directory(status)) {
        throw InputFileError(name + ": a folder, not " + article(this->what) + " " + this->what);
    }
    // Only a regular file gets a known size. When the status query fails, the size stays unknown
    // and `fopen` decides whether the file can be read.
    if (!failed && fs::is_regular_file(status)) {
        const std::uintmax_t bytes = fs::file_size(name, failed);
        if (!failed) knownSize = bytes;
    }
    file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) failRead(errno);
}

InputFile::~InputFile() {
    if (file != nullptr) std::fclose(file);
}

void InputFile::failRead(int error) const {
    throw InputFileError(name + ": cannot read the " + what + ": " +
                         (error != 0 ? std::strerror(error) : "the read failed"));
}

std::size_t InputFile::read(void* out, std::size_t count) {
    // Clearing `errno` first keeps a stale value from being reported; a failure that leaves it at
    // 0 reads "the read failed".
    errno = 0;
    const std::size_t got = std::fread(out, 1, count, file);
    if (got < count && std::ferror(file) != 0) failRead(errno);
    return got;
}

void InputFile::read(std::string& into, std::size_t count) {
    char block[1 << 16];
    while (into.size() < count) {
        const std::size_t wanted = std::min(sizeof block, count - into.size());
        const std::size_t got = read(block, wanted);
        into.append(block, got);
        // A short read means the file has ended, because `read()` has already thrown on an error.
        if (got < wanted) return;
    }
}

void InputFile::readRest(std::string& into, std::uint64_t limit, const std::string& limitText) {
    checkSize(limit, limitText);
    // One byte past the limit tells a file of exactly the limit from a longer one.
    const std::uint64_t most = std::min<std::uint64_t>(limit + 1, into.max_size());
    read(into, static_cast<std::size_t>(most));
    if (into.size() > limit) throw tooLarge(limitText);
}

void InputFile::checkSize(std::uint64_t limit, const std::string& limitText) const {
    if (knownSize && *knownSize > limit) throw tooLarge(limitText);
}

InputFileError InputFile::tooLarge(const std::string& limitText) const {
    return InputFileError(name + ": larger than " + limitText);
}

std::string readInputFile(const std::string& path, const std::string& what, std::uint64_t limit) {
    InputFile file(path, what);
    std::string bytes;
    file.readRest(bytes, limit,
                  "the " + sizeText(limit) + " " + article(what) + " " + what + " may be");
    return bytes;
}
