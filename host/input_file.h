// Files the host reads (scenes, settings blocks, panel scripts, images), each opened once and read
// no further than a limit fit for its kind: a file of the wrong kind, an endless device or a
// sparse file of gigabytes is refused with its name, never read into memory whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

class InputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The limit of the files that hold JSON or settings blocks: a scene, a panel script or a block
// of thousands of envelope keys stays far below it.
constexpr std::uint64_t maxTextInputBytes = 16u << 20;

// "16 MiB": a limit as the messages and the README give it.
std::string sizeText(std::uint64_t bytes);

class InputFile {
public:
    // Opens the file; `what` names its kind in messages ("scene file", "image"). Throws
    // InputFileError naming the file: a folder, or one that cannot be opened, with the system's
    // reason.
    InputFile(std::string path, std::string what);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Fills `out` with the next `count` bytes, or with fewer where the file ends; answers how
    // many.
    std::size_t read(void* out, std::size_t count);
    // Appends to `into` until it holds `count` bytes or the file ends.
    void read(std::string& into, std::size_t count);
    // Appends the rest of the file. A file longer than `limit` bytes in all is refused, as
    // InputFileError naming the file and `limitText`; a file whose size is known is refused
    // before anything more is read.
    void readRest(std::string& into, std::uint64_t limit, const std::string& limitText);
    // Refuses, as readRest does, a file whose size is known to be over the limit.
    void checkSize(std::uint64_t limit, const std::string& limitText) const;
    // The refusal of a file longer than the limit: "scene.json: larger than the 16 MiB ...".
    InputFileError tooLarge(const std::string& limitText) const;

    const std::string& path() const { return name; }
    // The size of a plain file; none for a device or a pipe.
    std::optional<std::uint64_t> size() const { return knownSize; }

private:
    [[noreturn]] void failRead(int error) const;

    std::string name;
    std::string what;
    std::FILE* file = nullptr;
    std::optional<std::uint64_t> knownSize;
};

// The whole file, at most `limit` bytes; each fault names the file first ("scene.json: a folder,
// not a scene file", "scene.json: larger than the 16 MiB a scene file may be").
std::string readInputFile(const std::string& path, const std::string& what,
                          std::uint64_t limit = maxTextInputBytes);
