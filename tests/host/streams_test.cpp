/*
 * Tests the host's load and save streams in binary and text modes: what each write stores and
 * logs, how reads deliver, pad and report their bytes, when a load counts as overrun, and how
 * blocks go through files. Small helpers call the stream records' function pointers the way a
 * module does, passing the record's own data pointer. TemporaryFile deletes its file when the test
 * ends. The last tests pin the size limit and the error messages for saving and loading settings
 * files.
 */
#include "host/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/input_file.h"
#include "tests/temporary_path.h"

namespace {

using Bytes = std::vector<unsigned char>;

void write(const SaveStream* out, const std::string& bytes) {
    // The record's data pointer goes back in as the first argument, as the streams' function
    // pointers expect.
    out->write(out->data, bytes.data(), static_cast<int>(bytes.size()));
}

Bytes read(const LoadStream* in, int count, int* answer = nullptr) {
    // The buffer is prefilled with 0xEE, so a byte the stream never writes stays 0xEE. Expected
    // zeros therefore prove the stream wrote the padding itself.
    Bytes buffer(static_cast<std::size_t>(count), 0xEE);
    const int delivered = in->read(in->data, buffer.data(), count);
    if (answer != nullptr) *answer = delivered;
    return buffer;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A file in the test's temporary folder, removed when the test ends.
struct TemporaryFile {
    // TempDir ends with a separator, so the name is appended directly.
    explicit TemporaryFile(const char* name) : path(::testing::TempDir() + name) {}
    // Removing a file that was never created just fails quietly.
    ~TemporaryFile() { std::remove(path.c_str()); }
    std::string contents() const {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    std::string path;
};

// ---- Binary -----------------------------------------------------------------------------------

TEST(BinaryStreams, WritesAreConcatenatedAndLoggedWithTheirCounts) {
    BinarySaveStream out;
    EXPECT_EQ(out.record()->mode, streamBinary);
    write(out.record(), std::string("\0\0\0\1", 4));
    write(out.record(), std::string("ab\0d", 4));
    // A zero-count write with null data is still logged, which gives three entries.
    out.record()->write(out.record()->data, nullptr, 0);

    EXPECT_EQ(out.bytes(), (Bytes{0, 0, 0, 1, 'a', 'b', 0, 'd'}));
    ASSERT_EQ(out.writes().size(), 3u);
    EXPECT_EQ(out.writes()[1].count, 4);
    EXPECT_EQ(out.writes()[1].bytes, (Bytes{'a', 'b', 0, 'd'}));
    EXPECT_EQ(out.writes()[2].count, 0);
    EXPECT_TRUE(out.writes()[2].bytes.empty());
}

TEST(BinaryStreams, ReadsDeliverTheNextBytesThenZeros) {
    BinaryLoadStream in(Bytes{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(in.record()->mode, streamBinary);
    int answer = 0;
    EXPECT_EQ(read(in.record(), 4, &answer), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(answer, 4);
    EXPECT_FALSE(in.overran());

    // Only two bytes remain: they arrive, the rest of the buffer is zero-filled, the answer is 2
    // and overran turns true, while position stays at the block's end, 6.
    EXPECT_EQ(read(in.record(), 4, &answer), (Bytes{5, 6, 0, 0}));
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(in.overran());
    EXPECT_EQ(in.position(), 6u);
    // Past the end, every byte is zero and the answer is 0.
    EXPECT_EQ(read(in.record(), 3, &answer), (Bytes{0, 0, 0}));
    EXPECT_EQ(answer, 0);
}

TEST(BinaryStreams, ABlockSurvivesAFile) {
    // Line breaks and 0xFF are in the block to show that the file keeps binary bytes untranslated.
    const Bytes block{0x3F, 0x80, 0, 0, 0, '\n', '\r', 0xFF};
    BinarySaveStream out;
    write(out.record(), std::string(block.begin(), block.end()));
    TemporaryFile file("binary_block.bin");
    out.saveTo(file.path);
    EXPECT_EQ(bytesOf(file.contents()), block);

    BinaryLoadStream in = BinaryLoadStream::fromFile(file.path);
    EXPECT_EQ(read(in.record(), 8), block);
    EXPECT_FALSE(in.overran());
}

// ---- Text -------------------------------------------------------------------------------------

TEST(TextStreams, EachWriteStoresOneLineUpToItsFirstNul) {
    TextSaveStream out;
    EXPECT_EQ(out.record()->mode, streamText);
    // Ten bytes are written; the line keeps only "3 0.03", up to the first NUL, while the log
    // keeps the full count of 10.
    write(out.record(), std::string("3 0.03\0\0\0\0", 10));
    write(out.record(), std::string("//no terminator"));
    // A leading NUL gives an empty line, but the log still keeps all five bytes.
    write(out.record(), std::string("\0junk", 5));
    write(out.record(), std::string("a\0b", 3));

    EXPECT_EQ(out.lines(), (std::vector<std::string>{"3 0.03", "//no terminator", "", "a"}));
    ASSERT_EQ(out.writes().size(), 4u);
    EXPECT_EQ(out.writes()[0].count, 10);
    EXPECT_EQ(out.writes()[1].count, 15);
    EXPECT_EQ(out.writes()[2].bytes, (Bytes{0, 'j', 'u', 'n', 'k'}));
}

// A read answers as a line reader does, the length of the line it delivered: an empty line
// answers 0 like the end of the block, which tells a module nothing.
TEST(TextStreams, ReadsDeliverLinesCutTerminatedAndPaddedAndAnswerTheirLength) {
    TextLoadStream in({"1 0", "abcdefghij", ""});
    EXPECT_EQ(in.record()->mode, streamText);
    int answer = -1;
    EXPECT_EQ(read(in.record(), 8, &answer), (Bytes{'1', ' ', '0', 0, 0, 0, 0, 0}));
    EXPECT_EQ(answer, 3);
    // A ten-character line read into five bytes gives four characters and a terminating NUL, and
    // the answer is 4.
    EXPECT_EQ(read(in.record(), 5, &answer), (Bytes{'a', 'b', 'c', 'd', 0}));
    EXPECT_EQ(answer, 4);
    // The empty third line answers 0 but is no overrun. Position is 3 after three lines.
    EXPECT_EQ(read(in.record(), 2, &answer), (Bytes{0, 0}));
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(in.overran());
    EXPECT_EQ(in.position(), 3u);

    answer = -1;
    // A fourth read goes past the last line, which is what sets overran.
    EXPECT_EQ(read(in.record(), 4, &answer), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(in.overran());
}

TEST(TextStreams, ALineWrittenShortReadsBackInALongerRecord) {
    TextSaveStream out;
    write(out.record(), std::string("1 0\0\0\0\0\0", 8));
    // 9 characters plus 247 NULs make a fixed 256-byte record; only the text before the first NUL
    // becomes the line.
    write(out.record(), std::string("//comment") + std::string(247, '\0'));

    TextLoadStream in(out.lines());
    // The 256-byte read holds the three characters, a NUL and 252 more zero bytes.
    Bytes first = read(in.record(), 256);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 4), (Bytes{'1', ' ', '0', 0}));
    EXPECT_EQ(Bytes(first.begin() + 4, first.end()), Bytes(252, 0));
    Bytes second = read(in.record(), 256);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.data())), "//comment");
}

TEST(TextStreams, ABlockSurvivesAFileOneRecordPerLine) {
    TextSaveStream out;
    // The records written are: one ending in a NUL, one with no terminator, a lone NUL for an
    // empty line, and one that is a plain string.
    write(out.record(), std::string("1.5 2\0", 6));
    write(out.record(), std::string("//", 2));
    write(out.record(), std::string("\0", 1));
    write(out.record(), std::string("0 1"));
    TemporaryFile file("text_block.txt");
    out.saveTo(file.path);
    // Every record becomes one line ending in a break, the last one included.
    EXPECT_EQ(file.contents(), "1.5 2\n//\n\n0 1\n");

    TextLoadStream in = TextLoadStream::fromFile(file.path);
    EXPECT_EQ(read(in.record(), 6), bytesOf(std::string("1.5 2\0", 6)));
    EXPECT_EQ(read(in.record(), 3), bytesOf(std::string("//\0", 3)));
    EXPECT_EQ(read(in.record(), 1), Bytes{0});
    EXPECT_EQ(read(in.record(), 4), bytesOf(std::string("0 1\0", 4)));
    EXPECT_FALSE(in.overran());
    // After four lines, a fifth read overruns instead of finding an empty line after the closing
    // break.
    read(in.record(), 4);
    EXPECT_TRUE(in.overran()) << "the file's closing line break ends the last record";
}

TEST(TextStreams, AFileWithCarriageReturnsOrNoClosingBreakReadsTheSame) {
    TemporaryFile file("hand_written.txt");
    {
        std::ofstream text(file.path, std::ios::binary);
        // Windows line ends and a last line without a break must load the same lines as the saved
        // form.
        text << "3 0.03\r\n//note\r\nlast";
    }
    TextLoadStream in = TextLoadStream::fromFile(file.path);
    EXPECT_EQ(read(in.record(), 7), bytesOf(std::string("3 0.03\0", 7)));
    EXPECT_EQ(read(in.record(), 7), bytesOf(std::string("//note\0", 7)));
    EXPECT_EQ(read(in.record(), 5), bytesOf(std::string("last\0", 5)));
    EXPECT_FALSE(in.overran());
}

// A binary block loaded as text is told apart by a byte that no line of text holds; tabs, line
// ends of either kind and the bytes of UTF-8 text are no such byte.
TEST(TextStreams, AByteThatNoTextLineHoldsIsFoundWhereItLies) {
    struct Case {
        std::string bytes;
        std::optional<std::size_t> found;
    };
    // found is the offset of the first non-text byte: the NUL at 3, 0x01 at 3, the escape at 4 and
    // DEL at 1. Tab, CR/LF and the UTF-8 bytes in the first case are text.
    const Case cases[] = {
        {"3\t0.03\r\n//caf\xc3\xa9\n", std::nullopt},
        {std::string("1 2\0\0\0\x01", 7), 3},
        {"//a\x01 comment\n", 3},
        {"0 1\n\x1b[0m\n", 4},
        {"1\x7f", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TemporaryFile file("typed.txt");
        // The temporary stream writes and closes at the end of this statement, before fromFile
        // reads the file.
        std::ofstream(file.path, std::ios::binary) << c.bytes;
        EXPECT_EQ(TextLoadStream::fromFile(file.path).firstNonTextByte(), c.found);
    }
}

TEST(TextStreams, ARecordThatCannotBeOneLineIsNotSaved) {
    TextSaveStream out;
    // A record that holds a line break would read back as two lines, so saveTo throws instead.
    write(out.record(), std::string("two\nlines"));
    TemporaryFile file("refused.txt");
    EXPECT_THROW(out.saveTo(file.path), std::invalid_argument);
}

TEST(Streams, ABlockIsSavedOnlyWhereItLoadsBackFrom) {
    // In either mode a file of the limit is saved and reads back whole; a byte more is refused
    // by name, the file kept as it was.
    const std::string line(1023, 'k');  // with its line break, a KiB of the file
    // maxTextInputBytes / 1024 lines, each 1023 characters plus a break, fill the limit exactly.
    const std::size_t linesAtLimit = maxTextInputBytes / 1024;
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        TemporaryFile file(text ? "limit.txt" : "limit.blk");
        BinarySaveStream binary;
        TextSaveStream lines;
        if (text) {
            for (std::size_t i = 0; i < linesAtLimit; ++i) write(lines.record(), line);
        } else {
            write(binary.record(), std::string(maxTextInputBytes, 'k'));
        }
        const auto save = [&] { text ? lines.saveTo(file.path) : binary.saveTo(file.path); };
        save();
        EXPECT_EQ(text ? TextLoadStream::fromFile(file.path).size()
                       : BinaryLoadStream::fromFile(file.path).size(),
                  text ? linesAtLimit : maxTextInputBytes);

        // One more write goes past the limit: in text mode an empty line still adds its break
        // byte, in binary one more 'k'.
        write(text ? lines.record() : binary.record(), text ? "" : "k");
        // The file is overwritten so that a refused save can be seen to leave it untouched.
        std::ofstream(file.path) << "kept";
        try {
            save();
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& error) {
            // One byte past 16 MiB is reported as 17, so the size in the message is rounded up to
            // whole MiB.
            EXPECT_EQ(std::string(error.what()),
                      file.path +
                          ": not saved: the block takes 17 MiB, more than the 16 MiB a "
                          "settings file may be");
        }
        EXPECT_EQ(file.contents(), "kept");
    }
}

TEST(Streams, AFileThatCannotBeABlockIsRefusedByNameBeforeItIsReadWhole) {
    const std::string folder = temporaryPath("folder");
    std::filesystem::create_directories(folder);
    // Sparse: a size from the system, with next to nothing on the disk.
    const auto sparse = [](const char* name, std::uintmax_t size) {
        const std::string path = temporaryPath(name);
        // The temporary stream creates the empty file and closes it before resize_file extends it.
        std::ofstream{path};
        std::filesystem::resize_file(path, size);
        return path;
    };
    const std::string atLimit = sparse("at_limit.blk", maxTextInputBytes);
    const std::string pastLimit = sparse("past_limit.blk", maxTextInputBytes + 1);
    const std::string gigabyte = sparse("gigabyte.blk", std::uintmax_t(1) << 30);
    struct Case {
        std::string path;
        const char* says;  // empty: read
    };
    const Case cases[] = {
        {temporaryPath("no_such_settings_file"), ": cannot read the settings file: No such file"},
        {folder, ": a folder, not a settings file"},
        {atLimit, ""},
        {pastLimit, ": larger than the 16 MiB a settings file may be"},
        {gigabyte, ": larger than the 16 MiB a settings file may be"},
#ifndef _WIN32
        {"/dev/zero", ": larger than the 16 MiB a settings file may be"},  // no size: read so far
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const bool text : {false, true}) {
            const auto load = [&] {
                return text ? TextLoadStream::fromFile(c.path).size()
                            : BinaryLoadStream::fromFile(c.path).size();
            };
            // An empty message marks the case where the load must succeed.
            if (*c.says == '\0') {
                // A zero-filled file at the limit has no line break, so as text it is one line; as
                // binary it is every byte.
                EXPECT_EQ(load(), text ? 1u : maxTextInputBytes);
                continue;
            }
            try {
                load();
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                // The message must start with the path and the expected words; any system error
                // text may follow.
                EXPECT_EQ(std::string(error.what()).rfind(c.path + c.says, 0), 0u) << error.what();
            }
        }
    }
    // Saving into a folder that does not exist throws instead of failing silently.
    EXPECT_THROW(BinarySaveStream().saveTo(::testing::TempDir() + "no_such_folder/x.bin"),
                 std::runtime_error);
}

}  // namespace
