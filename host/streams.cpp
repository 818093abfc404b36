/*
 * Implements the save and load streams that modules call through. Static write and read functions
 * recover the stream object from the record's data pointer, which record() sets. Save streams log
 * each write's count and bytes through SaveStreamLog before keeping them: binary streams as one
 * concatenated block, text streams as one string per write cut at the first NUL. Load streams hold
 * a block and a cursor, zero-fill what they cannot deliver and flag the overrun. Saves are refused
 * above maxTextInputBytes, so every saved block can be read back through readInputFile.
 */
#include "host/streams.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "host/input_file.h"
#include "host/output_file.h"

namespace {
std::string readFile(const std::string& path) {
    return readInputFile(path, "settings file");
}

// A block is saved only where it will load back from: a settings file no larger than is read.
void writeFile(const std::string& path, const char* bytes, std::size_t count) {
    if (count > maxTextInputBytes) {
        throw std::runtime_error(path + ": not saved: the block takes " + sizeText(count) +
                                 ", more than the " + sizeText(maxTextInputBytes) +
                                 " a settings file may be");
    }
    writeWholeFile(path, bytes, count, "settings file");
}

// A module's read may pass any count: only what it asked for is touched.
bool isUsable(const void* buffer, int count) {
    // A null buffer or a count of 0 or less means nothing is read or copied.
    return buffer != nullptr && count > 0;
}
}  // namespace

const std::vector<unsigned char>& SaveStreamLog::logWrite(const void* buffer, int count) {
    // Even an unusable write is logged, with its count and no bytes, so a test still sees its
    // length. The returned reference is used at once, before the next emplace_back can move the
    // log.
    StreamWrite& entry = log.emplace_back(StreamWrite{count, {}});
    if (isUsable(buffer, count)) {
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        entry.bytes.assign(bytes, bytes + count);
    }
    return entry.bytes;
}

// ---- Binary -----------------------------------------------------------------------------------

const SaveStream* BinarySaveStream::record() {
    // data is set when the record is handed out, not at construction. That way it is the object's
    // address where it now lives, for example after fromFile returned it by value.
    stream.data = this;
    return &stream;
}

void BinarySaveStream::write(void* data, const void* buffer, int count) {
    auto& self = *static_cast<BinarySaveStream*>(data);
    const std::vector<unsigned char>& bytes = self.logWrite(buffer, count);
    self.stored.insert(self.stored.end(), bytes.begin(), bytes.end());
}

void BinarySaveStream::saveTo(const std::string& path) const {
    writeFile(path, reinterpret_cast<const char*>(stored.data()), stored.size());
}

BinaryLoadStream::BinaryLoadStream(std::vector<unsigned char> bytes) : block(std::move(bytes)) {}

BinaryLoadStream BinaryLoadStream::fromFile(const std::string& path) {
    const std::string bytes = readFile(path);
    return BinaryLoadStream(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

const LoadStream* BinaryLoadStream::record() {
    stream.data = this;
    return &stream;
}

int BinaryLoadStream::read(void* data, void* buffer, int count) {
    auto& self = *static_cast<BinaryLoadStream*>(data);
    if (!isUsable(buffer, count)) return 0;
    const std::size_t wanted = static_cast<std::size_t>(count);
    // Clamps to what is left. With a 10-byte block, next at 8 and count 4, it delivers 2 bytes,
    // zeroes the other 2, moves next to 10 and flags the overrun.
    const std::size_t delivered = std::min(wanted, self.block.size() - self.next);
    if (delivered > 0) std::memcpy(buffer, self.block.data() + self.next, delivered);
    std::memset(static_cast<unsigned char*>(buffer) + delivered, 0, wanted - delivered);
    self.next += delivered;
    if (delivered < wanted) self.overrun = true;
    return static_cast<int>(delivered);
}

// ---- Text -------------------------------------------------------------------------------------

const SaveStream* TextSaveStream::record() {
    stream.data = this;
    return &stream;
}

void TextSaveStream::write(void* data, const void* buffer, int count) {
    auto& self = *static_cast<TextSaveStream*>(data);
    const std::vector<unsigned char>& bytes = self.logWrite(buffer, count);
    // A write of "ab\0cd" with count 5 stores the line "ab".
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    self.stored.emplace_back(bytes.begin(), end);
}

void TextSaveStream::saveTo(const std::string& path) const {
    std::string text;
    for (const std::string& line : stored) {
        // Checked before anything is written, so a refused save leaves the file untouched.
        if (line.find_first_of("\r\n") != std::string::npos) {
            throw std::invalid_argument("a settings line holding a line break cannot be saved to " +
                                        path);
        }
        text += line;
        text += '\n';
    }
    writeFile(path, text.data(), text.size());
}

TextLoadStream::TextLoadStream(std::vector<std::string> lines) : block(std::move(lines)) {}

TextLoadStream TextLoadStream::fromFile(const std::string& path) {
    const std::string text = readFile(path);
    // Only the offset of the first such byte is recorded. The text is still split into lines as it
    // is.
    const auto nonText = std::find_if(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F;
    });
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A closing newline adds no empty last line: "a\nb\n" gives "a" and "b", "a\n\nb" gives "a",
    // "" and "b", and an empty file gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Strips the carriage return of a CRLF line ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    TextLoadStream stream(std::move(lines));
    if (nonText != text.end()) stream.nonText = static_cast<std::size_t>(nonText - text.begin());
    return stream;
}

const LoadStream* TextLoadStream::record() {
    stream.data = this;
    return &stream;
}

int TextLoadStream::read(void* data, void* buffer, int count) {
    auto& self = *static_cast<TextLoadStream*>(data);
    if (!isUsable(buffer, count)) return 0;
    // Zeroing the whole buffer first gives the NUL terminator and the padding in one step.
    std::memset(buffer, 0, static_cast<std::size_t>(count));
    if (self.next >= self.block.size()) {
        self.overrun = true;
        return 0;
    }
    const std::string& line = self.block[self.next++];
    // count - 1 leaves room for the terminator. The line "hello" with count 4 delivers "hel" and
    // answers 3, and a count of 1 delivers nothing.
    const std::size_t delivered = std::min(line.size(), static_cast<std::size_t>(count) - 1);
    std::memcpy(buffer, line.data(), delivered);
    return static_cast<int>(delivered);
}
