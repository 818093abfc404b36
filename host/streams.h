// The stand-in host's load and save streams: what an effect's save callback writes to and its load
// callback reads from. A binary stream keeps the bytes of every write, one after the other; a text
// stream keeps one line per write. Each hands a module the host's record through record().
//
// Save streams log every write as (count, bytes), so a test can assert record lengths. Load
// streams deliver zeros past the end of what they hold and remember that a read ran over. A read
// answers what it delivered: a binary stream the bytes, a text stream the length of the line.
// Either kind of block can be kept in a file and loaded back from it: a binary block as its
// bytes, a text block as one line per record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "library/host_interface.h"

struct StreamWrite {
    int count;
    std::vector<unsigned char> bytes;  // count bytes, or none for a count below 1
};

// What both save streams keep of the writes they were handed.
class SaveStreamLog {
public:
    const std::vector<StreamWrite>& writes() const { return log; }

protected:
    // The bytes of the write, now logged; empty for a count below 1 or a null buffer.
    const std::vector<unsigned char>& logWrite(const void* buffer, int count);

private:
    std::vector<StreamWrite> log;
};

// ---- Binary -----------------------------------------------------------------------------------

class BinarySaveStream : public SaveStreamLog {
public:
    // The record to hand to a module's save; valid while this stream lives.
    const SaveStream* record();
    // Every write's bytes, concatenated.
    const std::vector<unsigned char>& bytes() const { return stored; }
    // Throws std::runtime_error when the file cannot be written, or would be larger than a
    // settings file may be (maxTextInputBytes, host/input_file.h) and so never load back.
    void saveTo(const std::string& path) const;

private:
    static void write(void* data, const void* buffer, int count);

    SaveStream stream{streamBinary, nullptr, write};
    std::vector<unsigned char> stored;
};

class BinaryLoadStream {
public:
    explicit BinaryLoadStream(std::vector<unsigned char> bytes = {});
    // Throws std::runtime_error when the file cannot be read: missing, a folder, or larger than
    // maxTextInputBytes (host/input_file.h).
    static BinaryLoadStream fromFile(const std::string& path);

    // The record to hand to a module's load; valid while this stream lives.
    const LoadStream* record();
    // Whether a read asked for more than was left.
    bool overran() const { return overrun; }
    // Bytes delivered from the block so far, of size().
    std::size_t position() const { return next; }
    std::size_t size() const { return block.size(); }

private:
    static int read(void* data, void* buffer, int count);

    LoadStream stream{streamBinary, nullptr, read};
    std::vector<unsigned char> block;
    std::size_t next = 0;
    bool overrun = false;
};

// ---- Text -------------------------------------------------------------------------------------

class TextSaveStream : public SaveStreamLog {
public:
    const SaveStream* record();
    // One line per write: its bytes up to the first NUL, or all of them when there is none.
    const std::vector<std::string>& lines() const { return stored; }
    // One record per line of the file. Throws std::invalid_argument for a record holding a line
    // break (it would come back as two), std::runtime_error as a binary one.
    void saveTo(const std::string& path) const;

private:
    static void write(void* data, const void* buffer, int count);

    SaveStream stream{streamText, nullptr, write};
    std::vector<std::string> stored;
};

class TextLoadStream {
public:
    explicit TextLoadStream(std::vector<std::string> lines = {});
    // One record per line; a line's closing carriage return is dropped. Throws
    // std::runtime_error when the file cannot be read, as a binary one.
    static TextLoadStream fromFile(const std::string& path);

    // Each read delivers the next line cut to count - 1 characters, NUL-terminated and
    // zero-padded to count, and answers the length of the line it delivered, as a line reader
    // does: 0 for an empty line. Past the last line it delivers count zero bytes and answers 0.
    const LoadStream* record();
    bool overran() const { return overrun; }
    // Lines delivered so far, of size().
    std::size_t position() const { return next; }
    std::size_t size() const { return block.size(); }
    // Where the file read held a byte that no line of text holds (a NUL, a control byte other
    // than tab, carriage return and line feed), as the byte's offset; none for a text file.
    std::optional<std::size_t> firstNonTextByte() const { return nonText; }

private:
    static int read(void* data, void* buffer, int count);

    std::optional<std::size_t> nonText;
    LoadStream stream{streamText, nullptr, read};
    std::vector<std::string> block;
    std::size_t next = 0;
    bool overrun = false;
};
