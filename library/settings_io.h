// Settings blocks: what an effect's save hands to the host's SaveStream and its load reads back
// from the LoadStream, record by record in the same order. A record is one call of the stream's
// write or read. Blocks carry no version word, and the stream's mode word is not consulted.
//
// Binary blocks are 4-byte big-endian words and fixed-length comment records. Text blocks are
// fixed-length lines (8, 256, 258 or 512 bytes): the line's text, a NUL, zeros to the record's
// end. LineWriter and LineReader are the one place that prints and parses their numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/host_interface.h"
#include "library/text.h"

// ---- Records ----------------------------------------------------------------------------------

// One host read of count bytes into a buffer that is zeroed first: a short or failed read leaves
// zeros, never what the buffer held before. Answers the host's answer, which only a reader that
// must find the end of the stored data consults; 0 for a count below 1. A binary stream answers
// the bytes it delivered. What a text stream answers for a line is the host's own (the length of
// the line, 0 for an empty one, is common), so of a text stream only an answer below 0 marks the
// end.
int readRecord(const LoadStream* in, void* buffer, int count);

// One host write of a record of count bytes holding text: its first characters, a NUL, zeros. A
// text of count characters or more is cut so that the NUL stays inside the record.
void writeTextRecord(const char* text, std::size_t length, int count, const SaveStream* out);

// ---- Binary words -----------------------------------------------------------------------------

// One write of 4 bytes, most significant first. Ints go as they are, floats as their IEEE
// single-precision bit pattern; flags, bytes and choices widen to an int.
void writeWord(std::uint32_t value, const SaveStream* out);
void writeWord(int value, const SaveStream* out);
void writeWord(float value, const SaveStream* out);

// One read of 4 bytes, assembled most significant first; a failed read gives 0.
int readInt(const LoadStream* in);
float readFloat(const LoadStream* in);

// ---- Comment records --------------------------------------------------------------------------

// Free text of a binary block: a record of length bytes (256 or 512) holding the text, a NUL and
// zeros. A text that does not fit keeps length - 1 characters.
void writeComment(const char* text, int length, const SaveStream* out);
inline void writeComment(const String& text, int length, const SaveStream* out) {
    writeComment(text.data(), length, out);
}
// The text of a record of length bytes, up to its first NUL or the record's end.
String readComment(const LoadStream* in, int length);

// ---- Binary blocks: reading --------------------------------------------------------------------

// Reads a binary block field by field, in the order its save wrote them:
//
//     WordReader block(in);
//     block >> tintMode >> blurring >> samples >> spread;
//     block.comment(comment, 256);
//     if (block.flag(present)) envelope.loadWhen(present, in);
//
// Once the host delivers less than a whole word the block has ended: that read and every later
// one leave their targets as they were, so the fields a block cut short does not reach keep what
// the instance held, and no envelope is read from past its end. A 16-bit field takes the low 16
// bits of its word.
class WordReader {
public:
    explicit WordReader(const LoadStream* in) : in(in) {}

    WordReader& operator>>(int& value);
    // A one-byte flag takes the low 8 bits of its word.
    WordReader& operator>>(std::uint8_t& value);
    WordReader& operator>>(std::int16_t& value);
    WordReader& operator>>(std::uint16_t& value);
    WordReader& operator>>(float& value);
    // The text of a comment record of length bytes, up to its first NUL; kept when the block
    // has ended before it.
    WordReader& comment(String& text, int length);
    // Reads an envelope-present word into present (non-zero: 1); answers whether the word was
    // there, so that the caller leaves the envelope alone when it was not.
    bool flag(bool& present);
    // A record of count bytes as they stand (the Ocean shader's four envelope-present bytes);
    // answers whether it came whole, and leaves out as it was when it did not.
    bool bytes(unsigned char* out, int count);

    bool ended() const { return finished; }

private:
    // The word's four bytes, most significant first; false when the block has ended.
    bool word(std::uint32_t& bits);

    const LoadStream* in;
    bool finished = false;
};

// ---- Decimal numbers --------------------------------------------------------------------------

// The white space a number may follow: blank, tab, line feed, vertical tab, form feed, return.
inline bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

struct DecimalScan {
    std::size_t length = 0;
    bool hasDigit = false;  // in the mantissa
};

// The longest start of text that forms a plain decimal number: a sign, digits, one point and
// digits, then, after a mantissa digit, e or E with a sign and digits. Nothing else counts: no
// "inf", no "nan", no hexadecimal.
DecimalScan scanDecimal(std::string_view text);

// ---- Text lines: writing ----------------------------------------------------------------------

// Builds one line at a time and hands each to the save stream as one record:
//
//     LineWriter line(out);
//     line << multiplier << cutoff;      // "1.5 0.03": one blank between numbers
//     line.send(256);
//     line.comment(comment).send(256);   // "//" and the text, read back from its third character
//
// Numbers on a line are separated by one blank, with none at the end; blank() puts one more
// before the next number. Floats print as the double value in the form of printf's "%g" with
// precision 6, its exponent always a sign and three digits (1e-005, 1.5e+010), whatever the
// platform or the locale; infinities print as inf and -inf, and NaN as nan.
class LineWriter {
public:
    explicit LineWriter(const SaveStream* out) : out(out) {}

    LineWriter& operator<<(double value);
    LineWriter& operator<<(float value) { return *this << static_cast<double>(value); }
    LineWriter& operator<<(int value);
    LineWriter& operator<<(unsigned value);
    // 0 or 1.
    LineWriter& operator<<(bool flag) { return *this << (flag ? 1 : 0); }
    LineWriter& blank();

    // "//" followed by the text.
    LineWriter& comment(const char* text);
    LineWriter& comment(const String& text) { return comment(text.data()); }
    // Free text as it stands, with no blank before it.
    LineWriter& text(const char* text);
    LineWriter& text(const String& text) { return this->text(text.data()); }

    // Hands the line over as one record of length bytes: its text, a NUL and zeros, the text
    // cut so that the NUL stays inside. The next item starts a new line.
    void send(int length);

private:
    void separate();

    const SaveStream* out;
    std::string pending;
};

// ---- Text lines: reading ----------------------------------------------------------------------

// Reads a text block record by record and extracts its values in order:
//
//     LineReader line(in);
//     line.next(256) >> multiplier >> cutoff;
//     line.next(256) >> multiplierFlag >> cutoffFlag;
//     comment = line.next(256).comment();
//
// Once an extraction has failed, the reader stays failed: every later extraction leaves its
// target as it was, on this record and on the records after it, so values that cannot be read
// keep what the instance held before. The text accessors take a record as it was read, failed
// or not.
//
// A float: leading white space is skipped; at most 20 characters that form a decimal number (a
// sign, digits, one point, then e or E with a sign and digits) are taken and converted, the
// result held to the float range: beyond the largest float its value with the sign, a non-zero
// magnitude below the smallest normal float that float with the sign, 0 as 0. A character that
// cannot begin a number stores nothing and fails; a sign or point without a digit stores 0 and
// fails; a number that reaches 20 characters is converted from those and fails.
//
// A short (flags and choices): leading white space is skipped; at most 15 characters of an
// integer are taken, the base from the text (0x hexadecimal, a leading 0 octal, else decimal).
// Text without a digit stores 0 and fails; a value outside -32768..65535 stores -1 and fails;
// 32768..65535 keep their 16 bits. An int follows the same rules with the int's range.
class LineReader {
public:
    explicit LineReader(const LoadStream* in) : in(in), record(1, '\0') {}

    // Reads the next record of length bytes (zeroed first; its text ends at the first NUL or at
    // the record's end) and restarts extraction at its first character.
    LineReader& next(int length);

    LineReader& operator>>(float& value);
    LineReader& operator>>(short& value);
    LineReader& operator>>(unsigned short& value);
    LineReader& operator>>(int& value);

    bool failed() const { return failure; }
    // Whether the host answered below 0 for the latest record: its stored data has ended. An
    // answer of 0 or more says nothing of that, nor of what the record holds: a host may answer
    // a line's length, 0 for an empty line. Only extra care for blocks cut short consults this,
    // such as a count read from a damaged block that must not send a reader on past the end.
    bool ended() const { return pastTheEnd; }

    // The record's text.
    const char* text() const { return record.data(); }
    // The text up to its first line break, at most String::inputWidth characters: what String
    // input from a text stream takes.
    String firstLine() const;
    // The text from its third character: the free text of a "//" line, "" when the text is
    // shorter than two characters.
    String comment() const;

private:
    template <class Integer>
    LineReader& extractInteger(Integer& value, long long lowest, long long highest);
    void skipWhiteSpace();

    const LoadStream* in;
    std::vector<char> record;  // the record's bytes and one NUL past its end
    std::size_t cursor = 0;
    bool failure = false;
    bool pastTheEnd = false;
};
