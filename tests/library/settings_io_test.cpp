// Settings blocks written to and read from the stand-in host's streams, byte for byte.
#include "library/settings_io.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/streams.h"
#include "tests/end_marking_stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// ---- Records and binary words -----------------------------------------------------------------

TEST(Settings, WordsAreFourBytesMostSignificantFirst) {
    // Each writeWord is one record on the stream.
    BinarySaveStream out;
    writeWord(1, out.record());
    writeWord(1.0f, out.record());
    writeWord(-2, out.record());
    writeWord(0x12345678u, out.record());
    // 1 as an int, 1.0f by its IEEE bit pattern and -2 in two's complement, each with its most
    // significant byte first.
    EXPECT_EQ(out.bytes(), (Bytes{0x00, 0x00, 0x00, 0x01, 0x3F, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                  0xFE, 0x12, 0x34, 0x56, 0x78}));
    ASSERT_EQ(out.writes().size(), 4u);
    // Each word is one write of exactly four bytes.
    for (const StreamWrite& write : out.writes()) EXPECT_EQ(write.count, 4);
}

TEST(Settings, ABlockOfWordsReadsBackInOrder) {
    BinarySaveStream out;
    // The extremes and zero must come back bit for bit, so the checks compare floats exactly.
    const float floats[] = {0.5f, -3.25f, FLT_MAX, FLT_MIN, 0.0f};
    for (float f : floats) writeWord(f, out.record());
    writeWord(-123456, out.record());
    writeWord(0xFFFFFFFFu, out.record());

    BinaryLoadStream in(out.bytes());
    for (float f : floats) EXPECT_EQ(readFloat(in.record()), f);
    EXPECT_EQ(readInt(in.record()), -123456);
    // A word of all ones read as a signed int gives -1.
    EXPECT_EQ(readInt(in.record()), -1);
    EXPECT_FALSE(in.overran());

    // Reading past the stored bytes yields 0 and sets overran, which stayed false while every read
    // was whole.
    EXPECT_EQ(readInt(in.record()), 0) << "past the end";
    EXPECT_TRUE(in.overran());
}

TEST(Settings, AReadThatDeliversNothingLeavesZeros) {
    // A load stream whose read callback always answers 0 bytes.
    LoadStream silent{streamBinary, nullptr, [](void*, void*, int) { return 0; }};
    unsigned char buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // readRecord zero-fills the buffer when the read delivers nothing, so none of the earlier
    // contents survive.
    readRecord(&silent, buffer, 8);
    EXPECT_EQ(Bytes(buffer, buffer + 8), Bytes(8, 0));
    EXPECT_EQ(readInt(&silent), 0);
    EXPECT_EQ(readFloat(&silent), 0.0f);
    // The readers built on it turn that empty read into 0, 0.0f and an empty comment.
    EXPECT_STREQ(readComment(&silent, 256).data(), "");

    BinaryLoadStream shortBlock(Bytes{0x00, 0x01});  // half a word, then nothing
    // Delivered bytes fill the word from its most significant end and the rest stay zero: 00 01
    // followed by two zero bytes reads as 0x00010000.
    EXPECT_EQ(readInt(shortBlock.record()), 0x00010000);
    EXPECT_TRUE(shortBlock.overran());
}

TEST(Settings, CommentRecordsKeepTheirNulInside) {
    BinarySaveStream out;
    // A comment record is always the full length given: the text, then zero bytes.
    writeComment(String("a comment"), 256, out.record());
    // 300 characters written into 256 bytes keep 255 and end with a zero byte.
    writeComment(std::string(300, 'x').c_str(), 256, out.record());
    // A null text writes a record of zeros.
    writeComment(nullptr, 512, out.record());
    ASSERT_EQ(out.writes().size(), 3u);

    const Bytes& first = out.writes()[0].bytes;
    ASSERT_EQ(first.size(), 256u);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 9), "a comment");
    EXPECT_EQ(Bytes(first.begin() + 9, first.end()), Bytes(247, 0));

    const Bytes& cut = out.writes()[1].bytes;
    ASSERT_EQ(cut.size(), 256u);
    EXPECT_EQ(std::string(cut.begin(), cut.end() - 1), std::string(255, 'x'));
    EXPECT_EQ(cut.back(), 0);
    EXPECT_EQ(out.writes()[2].bytes, Bytes(512, 0));

    // The three records read back in order and use up all the bytes, so overran stays false.
    BinaryLoadStream in(out.bytes());
    EXPECT_STREQ(readComment(in.record(), 256).data(), "a comment");
    EXPECT_EQ(std::string(readComment(in.record(), 256).data()), std::string(255, 'x'));
    EXPECT_STREQ(readComment(in.record(), 512).data(), "");
    EXPECT_FALSE(in.overran());
}

TEST(Settings, ACommentRecordWithoutNulEndsAtTheRecordsEnd) {
    Bytes block(256, 'y');
    // This byte must not be read into the 256-byte record.
    block.push_back('z');  // the next record's first byte
    BinaryLoadStream in(block);
    // readComment reads exactly the record length and adds one byte of its own, so a record with
    // no zero byte still ends. The size is 256 plus that 1.
    const String comment = readComment(in.record(), 256);
    EXPECT_EQ(comment.size(), 257u);
    EXPECT_EQ(std::string(comment.data()), std::string(256, 'y'));
}

TEST(Settings, AWordReaderTakesARecordOfBytesOnlyWhole) {
    // A count word of 9 followed by four flag bytes; the two extra bytes only matter at length 10.
    const Bytes block = {0x00, 0x00, 0x00, 0x09, 1, 0, 1, 0, 1, 1};
    for (std::size_t length : {8u, 7u, 10u}) {
        SCOPED_TRACE(length);
        BinaryLoadStream in(Bytes(block.begin(), block.begin() + length));
        WordReader words(in.record());
        int count = 0;
        unsigned char flags[4] = {7, 7, 7, 7};
        words >> count;
        // bytes() takes its four bytes only when all four arrive. At length 7 it reports false,
        // leaves the 7s and marks the reader ended; at length 10 the extra bytes are simply not
        // read.
        const bool whole = words.bytes(flags, 4);
        EXPECT_EQ(count, 9);
        EXPECT_EQ(whole, length >= 8);
        EXPECT_EQ(Bytes(flags, flags + 4), whole ? (Bytes{1, 0, 1, 0}) : Bytes(4, 7));
        EXPECT_EQ(words.ended(), !whole);
    }
}

TEST(Settings, AWordReaderTakesFieldsInOrderAndKeepsThoseABlockCutShortDoesNotReach) {
    BinarySaveStream out;
    writeWord(0x12345678u, out.record());  // a 16-bit field takes 0x5678
    writeWord(0xFFFF8001u, out.record());  // unsigned: 0x8001
    writeWord(0xFFFFFFFEu, out.record());  // signed 16 bits: -2
    writeWord(2.5f, out.record());
    writeWord(7, out.record());  // an envelope-present word
    writeComment("kept", 8, out.record());
    const Bytes whole = out.bytes();

    struct Case {
        const char* what;
        std::size_t length;  // bytes of the block the host delivers
        std::int16_t low;
        std::uint16_t unsignedLow;
        std::int16_t negative;
        float value;
        bool flagThere;
        const char* comment;
    };
    // Targets start as 11, 22, 33, 4.0, no flag and "old".
    const Case cases[] = {
        {"the whole block", whole.size(), 0x5678, 0x8001, -2, 2.5f, true, "kept"},
        {"a comment record cut short gives what came", whole.size() - 4, 0x5678, 0x8001, -2, 2.5f,
         true, "kept"},
        {"ends before the comment", 20, 0x5678, 0x8001, -2, 2.5f, true, "old"},
        {"ends inside the flag word", 18, 0x5678, 0x8001, -2, 2.5f, false, "old"},
        {"ends after two words", 8, 0x5678, 0x8001, 33, 4.0f, false, "old"},
        {"delivers nothing", 0, 11, 22, 33, 4.0f, false, "old"},
    };
    // The block is five 4-byte words and then an 8-byte comment, 28 bytes in all. At 24 bytes only
    // the comment's padding is lost, and at 20 the comment never arrives. At 18 the flag word is
    // half there and is not taken, unlike readInt, which zero-fills. At 8 only the first two
    // 16-bit fields change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryLoadStream in(Bytes(whole.begin(), whole.begin() + c.length));
        WordReader block(in.record());
        std::int16_t low = 11, negative = 33;
        std::uint16_t unsignedLow = 22;
        float value = 4.0f;
        String comment("old");
        bool present = false;
        // A 16-bit target keeps the low half of its word.
        block >> low >> unsignedLow >> negative >> value;
        // flag() returns whether its word arrived whole; present is only set from a whole word.
        EXPECT_EQ(block.flag(present), c.flagThere);
        block.comment(comment, 8);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(unsignedLow, c.unsignedLow);
        EXPECT_EQ(negative, c.negative);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(present, c.flagThere);  // a word of 7 is present
        EXPECT_STREQ(comment.data(), c.comment);
        // ended turns true once any read comes up short.
        EXPECT_EQ(block.ended(), c.length < whole.size());
    }
}

// Formatting follows %g with six significant digits and an exponent of at least three digits. So
// 1234567 becomes 1.23457e+006, and 999999.5 rounds up to 1e+006. The sign of a NaN is not
// printed.
TEST(Settings, FloatsPrintAsGWithAThreeDigitExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},
        {0.03, "0.03"},
        {100, "100"},
        {0.0001, "0.0001"},
        {0.00001, "1e-005"},
        {1.5e10, "1.5e+010"},
        {-2.5, "-2.5"},
        {-0.00001, "-1e-005"},
        {123456, "123456"},
        {1234567, "1.23457e+006"},
        {999999.5, "1e+006"},
        {0.000123456789, "0.000123457"},
        {1e100, "1e+100"},
        {1e-300, "1e-300"},
        {0, "0"},
        {0.1f, "0.1"},  // a float prints as its double value
        {FLT_MAX, "3.40282e+038"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    TextSaveStream out;
    // One writer is reused throughout; each send ends the current line as a record of the given
    // length.
    LineWriter line(out.record());
    for (const auto& c : cases) {
        line << c.value;
        line.send(256);
    }
    // One stored line for each send.
    ASSERT_EQ(out.lines().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(out.lines()[i], cases[i].text) << "case " << i;
    }
}

TEST(Settings, NumbersOnALineAreSeparatedByOneBlank) {
    TextSaveStream out;
    LineWriter line(out.record());
    line << 3.0f << 0.03f;
    line.send(256);
    // A bool prints as 1 or 0, and unsigned values print without a sign.
    line << 1 << true << false << 255u << static_cast<unsigned short>(65535) << -7;
    line.send(512);
    line << 1.0f << 255 << 1;
    // blank() adds one more separator, giving two blanks.
    line.blank() << 0 << 0;  // two blanks before the flags
    line.send(512);
    // comment() puts two slashes before the text; an empty comment still gives "//".
    line.comment(String("a comment"));
    line.send(256);
    line.comment("");
    line.send(256);
    line.text("plain") << 2;
    line.send(258);

    EXPECT_EQ(out.lines(), (std::vector<std::string>{"3 0.03", "1 1 0 255 65535 -7", "1 255 1  0 0",
                                                     "//a comment", "//", "plain 2"}));
    // Each record is exactly the length passed to send, with a zero byte at its end.
    const int lengths[] = {256, 512, 512, 256, 256, 258};
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        EXPECT_EQ(out.writes()[i].count, lengths[i]);
        EXPECT_EQ(out.writes()[i].bytes.back(), 0);
    }
    const Bytes& first = out.writes()[0].bytes;
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 6), (Bytes{'3', ' ', '0', '.', '0', '3'}));
    // After the six characters, the record is zero-padded to 256.
    EXPECT_EQ(Bytes(first.begin() + 6, first.end()), Bytes(250, 0));
}

TEST(Settings, ALineLongerThanItsRecordIsCutBeforeTheLastByte) {
    TextSaveStream out;
    LineWriter line(out.record());
    line << 1234 << 5678;  // nine characters
    // An 8-byte record keeps seven characters and the zero byte, so "1234 5678" loses its last
    // two.
    line.send(8);
    line.comment(std::string(300, 'c').c_str());
    // "//" plus 300 characters is cut to 255, leaving 253 of the characters.
    line.send(256);
    line << 42;  // a fresh line after a cut one
    line.send(8);

    EXPECT_EQ(out.lines()[0], "1234 56");
    EXPECT_EQ(out.writes()[0].bytes.size(), 8u);
    EXPECT_EQ(out.lines()[1], "//" + std::string(253, 'c'));
    EXPECT_EQ(out.writes()[1].bytes.size(), 256u);
    EXPECT_EQ(out.writes()[1].bytes.back(), 0);
    EXPECT_EQ(out.lines()[2], "42");
}

// ---- Text lines: reading ----------------------------------------------------------------------

// A reader over one stored line, read as a 256-byte record.
struct OneLine {
    // stream is declared before reader, and members are built in declaration order, so stream
    // exists when reader takes its record. The first record is read here, so each test starts at
    // the line's first value.
    explicit OneLine(const std::string& text) : stream({text}), reader(stream.record()) {
        reader.next(256);
    }
    TextLoadStream stream;
    LineReader reader;
};

// Magnitudes beyond the float range clamp to FLT_MAX, and nonzero ones below it clamp to FLT_MIN
// rather than 0. A number may stop at any letter or at a dangling exponent. A sign or point with
// no digits writes 0 but fails. Text that starts with no number leaves the target as it was. A
// token of 20 or more characters is converted from its first 20 and marked failed.
TEST(Settings, FloatReadingClampsAndFailsByItsRules) {
    constexpr float before = -42.0f;
    const struct {
        const char* text;
        double value;  // what the text gives as a double, before it becomes a float
        bool fails;
    } cases[] = {
        {"1e-50", FLT_MIN, false},
        {"-1e-50", -FLT_MIN, false},
        {"1e39", FLT_MAX, false},
        {"-1e39", -FLT_MAX, false},
        {"1e400", FLT_MAX, false},
        {"1e-400", FLT_MIN, false},
        {"0", 0.0, false},
        {"0e-400", 0.0, false},
        {"   \t2.5", 2.5, false},
        {"+0.03", 0.03, false},
        {"1.5e+010", 1.5e10, false},
        {".5", 0.5, false},
        {"5.", 5.0, false},
        {"7e", 7.0, false},
        {"7E+", 7.0, false},
        {"2.5x", 2.5, false},
        {"-", 0.0, true},
        {".", 0.0, true},
        {"+.", 0.0, true},
        {"x1", before, true},
        {"e5", before, true},
        {"", before, true},
        {"1234567890123456789012345", 12345678901234567890.0, true},
        {"12345678901234567890", 12345678901234567890.0, true},  // reaches 20
        {"1234567890123456789", 1234567890123456789.0, false},
        {"-1.00000000000000000e1", -1.0, true},  // 20 characters: -1.000...0 without e1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OneLine line(c.text);
        float value = before;
        line.reader >> value;
        // Expected values are written as doubles and compared after the same narrowing to float.
        EXPECT_EQ(value, static_cast<float>(c.value));
        EXPECT_EQ(line.reader.failed(), c.fails);
    }
}

// The base comes from the prefix: 0x or 0X means hex, a leading 0 means octal, anything else
// decimal. Values up to 65535 keep their low 16 bits, so 65535 reads as -1. Anything outside
// -32768 to 65535 writes -1 and fails. At most 15 characters are taken per value, so eighteen
// characters read as 15 zeros, then 012 in octal, which is 10.
TEST(Settings, ShortReadingTakesItsBaseFromTheText) {
    constexpr short before = 99;
    const struct {
        const char* text;
        short first, second;
        bool fails;
    } cases[] = {
        {"1 0", 1, 0, false},
        {"0x10 0X1f", 16, 31, false},
        {"017 -017", 15, -15, false},
        {"  +12\t-32768", 12, -32768, false},
        {"65535 32768", -1, -32768, false},
        {"08", 0, 8, false},  // octal stops at 8
        {"70000 1", -1, before, true},
        {"-32769 1", -1, before, true},
        {"a 1", 0, before, true},
        {"- 1", 0, before, true},
        {"1", 1, 0, true},                     // a missing value reads as 0
        {"0x", 0, 0, true},                    // 0, then the x cannot be read
        {"000000000000000012", 0, 10, false},  // 15 characters at most: then 012
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OneLine line(c.text);
        short first = before, second = before;
        // Unreadable or missing text writes 0 and fails. Once a read has failed, later targets
        // keep their values.
        line.reader >> first >> second;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(line.reader.failed(), c.fails);
    }
}

TEST(Settings, UnsignedShortsAndIntsShareTheIntegerRules) {
    OneLine shorts("65535 -1 0x7fff");
    unsigned short a = 0, b = 0, c = 0;
    shorts.reader >> a >> b >> c;
    EXPECT_EQ(a, 65535);
    // -1 read into an unsigned short gives 65535.
    EXPECT_EQ(b, 65535);
    EXPECT_EQ(c, 0x7fff);
    EXPECT_FALSE(shorts.reader.failed());

    OneLine ints("2147483647 -2147483648 100000 2147483648");
    int i = 0, j = 0, k = 0, l = 5;
    ints.reader >> i >> j >> k >> l;
    EXPECT_EQ(i, 2147483647);
    EXPECT_EQ(j, -2147483647 - 1);
    EXPECT_EQ(k, 100000);
    // 2147483648 is past the int range, so it writes -1 and fails.
    EXPECT_EQ(l, -1);
    EXPECT_TRUE(ints.reader.failed());
}

TEST(Settings, AFailedReaderLeavesEveryLaterTargetAsItWas) {
    TextLoadStream in({"0.5 oops 7", "1 1", "2.5 3", "//still read"});
    LineReader line(in.record());
    float multiplier = 1.0f, cutoff = 0.25f, gain = 9.0f;
    short flagA = 4, flagB = 5, count = 6;

    // "oops" fails the cutoff read and leaves cutoff as it was, so count is skipped even though 7
    // follows.
    line.next(256) >> multiplier >> cutoff >> count;
    EXPECT_EQ(multiplier, 0.5f);
    EXPECT_EQ(cutoff, 0.25f);
    EXPECT_EQ(count, 6);
    EXPECT_TRUE(line.failed());

    line.next(256) >> flagA >> flagB;  // rewound to a good line, and still failed
    EXPECT_EQ(flagA, 4);
    EXPECT_EQ(flagB, 5);
    line.next(256) >> gain;
    EXPECT_EQ(gain, 9.0f);
    // text() still shows the new record, so next() keeps reading records after a failure even
    // though no more values are taken.
    EXPECT_STREQ(line.text(), "2.5 3") << "the record itself is read";

    // comment() still returns text after a failure and does not clear it.
    EXPECT_STREQ(line.next(256).comment().data(), "still read");
    EXPECT_TRUE(line.failed());
}

TEST(Settings, ARewoundReaderStartsAtTheNewRecord) {
    TextLoadStream in({"1 0.5", "3"});
    LineReader line(in.record());
    short a = 0, c = 0;
    float b = 0;
    // next() restarts reading at the new record's first character, so c gets 3 and not anything
    // left over from the first line.
    line.next(512) >> a >> b;
    line.next(512) >> c;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0.5f);
    EXPECT_EQ(c, 3);
    EXPECT_FALSE(line.failed());
}

// comment() drops the first two characters whatever they are, so "abc" gives "c" and a record
// under three characters gives "". firstLine() stops at the first newline.
TEST(Settings, TextIsTakenFromTheThirdCharacterOrUpToTheFirstBreak) {
    const struct {
        const char* record;
        const char* comment;
        const char* firstLine;
    } cases[] = {
        {"//a comment", "a comment", "//a comment"},
        {"//", "", "//"},
        {"/", "", "/"},
        {"", "", ""},
        {"ab", "", "ab"},
        {"abc", "c", "abc"},
        {"line one\nline two", "ne one\nline two", "line one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        OneLine line(c.record);
        EXPECT_STREQ(line.reader.comment().data(), c.comment);
        EXPECT_STREQ(line.reader.firstLine().data(), c.firstLine);
    }
    OneLine longLine(std::string(300, 'w'));
    // A 300-character line read into a 256-byte record holds 255. Both sizes count one byte past
    // the text, as readComment's does: 255+1 here and 253+1 below.
    EXPECT_EQ(longLine.reader.firstLine().size(), 256u);
    EXPECT_EQ(longLine.reader.comment().size(), 254u) << "the record held 255 of them";
}

TEST(Settings, ABlockWrittenAsLinesReadsBackValueForValue) {
    TextSaveStream out;
    LineWriter writer(out.record());
    writer << 1.5f << 0.00001f << 1e10f << -3.0f;
    writer.send(512);
    // "2 0" fits in the 8-byte record along with its zero byte.
    writer << 2 << false;
    writer.send(8);
    writer.comment("note");
    writer.send(512);

    TextLoadStream in(out.lines());
    LineReader reader(in.record());
    float a = 0, b = 0, c = 0, d = 0;
    short count = 0, flag = 1;
    reader.next(512) >> a >> b >> c >> d;
    reader.next(256) >> count >> flag;  // written with 8 bytes, read as 256
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(b, 0.00001f);
    EXPECT_EQ(c, 1e10f);
    EXPECT_EQ(d, -3.0f);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(flag, 0);
    EXPECT_STREQ(reader.next(512).comment().data(), "note");
    EXPECT_FALSE(reader.failed());
    // Exactly the three stored lines are read, no more.
    EXPECT_FALSE(in.overran());
}

// Only an answer below 0 ends the stored data: 0 may be an empty line's length, and a short
// answer a short line's.
TEST(Settings, OnlyAReadAnsweredBelowZeroEndsTheBlock) {
    // Past its last line this stream answers a read with a negative count.
    EndMarkingTextStream in({"", "1 0", ""});
    LineReader reader(in.record());
    EXPECT_FALSE(reader.next(512).ended()) << "an empty line";
    short a = 7, b = 7;
    EXPECT_FALSE((reader.next(512) >> a >> b).ended()) << "a line shorter than its record";
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(reader.next(512).ended());
    EXPECT_TRUE(reader.next(512).ended()) << "past the last line";
    // ended stays true on later reads.
    EXPECT_TRUE(reader.next(512).ended());

    TextLoadStream standIn({"1"});
    LineReader plain(standIn.record());
    EXPECT_FALSE(plain.next(512).ended());
    EXPECT_FALSE(plain.next(512).ended()) << "the stand-in answers 0 past the end";
    // Here overran is the only sign that the plain stream ran out.
    EXPECT_TRUE(standIn.overran());
}

}  // namespace
