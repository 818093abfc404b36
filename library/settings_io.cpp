/*
 * Saves and loads settings in two forms. One is binary blocks of big-endian 32-bit words and
 * NUL-padded fixed-length text records; the other is text lines of space-separated numbers. Every
 * read goes through readRecord, which zeroes its buffer first, so a short read leaves zeros rather
 * than stale bytes. WordReader latches finished on its first short read, after which extractions
 * leave their targets unchanged. LineWriter gathers values in pending until send writes one
 * record. LineReader loads a record with next, then extracts fields from its cursor until failure
 * latches.
 */
#include "library/settings_io.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "library/small_math.h"

// ---- Records ----------------------------------------------------------------------------------

int readRecord(const LoadStream* in, void* buffer, int count) {
    if (count <= 0) return 0;
    std::memset(buffer, 0, static_cast<std::size_t>(count));
    // Returns the stream's own count, which callers compare with count to detect a short read.
    return in->read(in->data, buffer, count);
}

void writeTextRecord(const char* text, std::size_t length, int count, const SaveStream* out) {
    if (count <= 0) return;  // no room for the NUL
    std::vector<char> record(static_cast<std::size_t>(count), '\0');
    // At most count-1 bytes are copied, so the record always ends in a NUL. A 10-character text
    // with count 8 writes 7 characters and a NUL.
    std::memcpy(record.data(), text, std::min(length, record.size() - 1));
    out->write(out->data, record.data(), count);
}

// ---- Binary words -----------------------------------------------------------------------------

void writeWord(std::uint32_t value, const SaveStream* out) {
    // Most significant byte first whatever the machine's order: 0x01020304 is written as 01 02 03
    // 04.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    out->write(out->data, bytes, 4);
}

void writeWord(int value, const SaveStream* out) {
    writeWord(static_cast<std::uint32_t>(value), out);
}

void writeWord(float value, const SaveStream* out) {
    writeWord(std::bit_cast<std::uint32_t>(value), out);
}

int readInt(const LoadStream* in) {
    unsigned char bytes[4];
    // A short read is not reported: the missing bytes are zeros, so a stream giving only 12 34
    // yields 0x12340000.
    readRecord(in, bytes, 4);
    return static_cast<int>(std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                            std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]});
}

float readFloat(const LoadStream* in) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(readInt(in)));
}

// ---- Comment records --------------------------------------------------------------------------

void writeComment(const char* text, int length, const SaveStream* out) {
    // A null text is written as a record of length zeros.
    if (text == nullptr) text = "";
    writeTextRecord(text, std::strlen(text), length, out);
}

String readComment(const LoadStream* in, int length) {
    if (length <= 0) return String();
    // The extra byte past length stays NUL, so the String ends even when the record is full.
    std::vector<char> record(static_cast<std::size_t>(length) + 1, '\0');
    readRecord(in, record.data(), length);
    return String(record.data());
}

// ---- Binary blocks: reading --------------------------------------------------------------------

bool WordReader::word(std::uint32_t& bits) {
    // Once finished, every later read fails without touching the stream.
    if (finished) return false;
    unsigned char bytes[4];
    if (readRecord(in, bytes, 4) < 4) {
        finished = true;
        return false;
    }
    bits = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
    return true;
}

WordReader& WordReader::operator>>(int& value) {
    std::uint32_t bits = 0;
    if (word(bits)) value = static_cast<int>(bits);
    return *this;
}

WordReader& WordReader::operator>>(std::uint8_t& value) {
    std::uint32_t bits = 0;
    // Only the word's low byte is kept: 0x00000180 reads as 0x80.
    if (word(bits)) value = static_cast<std::uint8_t>(bits & 0xFF);
    return *this;
}

WordReader& WordReader::operator>>(std::int16_t& value) {
    std::uint32_t bits = 0;
    // The low 16 bits, signed: 0x0000FFFF reads as -1.
    if (word(bits)) value = static_cast<std::int16_t>(bits & 0xFFFF);
    return *this;
}

WordReader& WordReader::operator>>(std::uint16_t& value) {
    std::uint32_t bits = 0;
    if (word(bits)) value = static_cast<std::uint16_t>(bits & 0xFFFF);
    return *this;
}

WordReader& WordReader::operator>>(float& value) {
    std::uint32_t bits = 0;
    if (word(bits)) value = std::bit_cast<float>(bits);
    return *this;
}

WordReader& WordReader::comment(String& text, int length) {
    if (finished || length <= 0) return *this;
    std::vector<char> record(static_cast<std::size_t>(length) + 1, '\0');
    const int delivered = readRecord(in, record.data(), length);
    // What part of the record came is the block's text; the zeros after it end that text.
    if (delivered > 0) text = record.data();
    // A partial record still sets text, but it ends the block.
    if (delivered < length) finished = true;
    return *this;
}

bool WordReader::bytes(unsigned char* out, int count) {
    if (finished || count <= 0) return false;
    // Read into a temporary so out is untouched when the record comes up short.
    std::vector<unsigned char> record(static_cast<std::size_t>(count), 0);
    if (readRecord(in, record.data(), count) < count) {
        finished = true;
        return false;
    }
    std::copy(record.begin(), record.end(), out);
    return true;
}

bool WordReader::flag(bool& present) {
    int value = 0;
    *this >> value;
    // Tested through finished, so a reader already finished leaves present unchanged.
    if (finished) return false;
    present = value != 0;
    return true;
}

// ---- Text lines: writing ----------------------------------------------------------------------

namespace {
// to_chars gives printf's "%g" without the C runtime's locale; its exponent has two digits at
// least. Exponents get three digits everywhere: a block must read back the same wherever it was
// saved.
void appendFloat(std::string& line, double value) {
    // Written without a sign for either NaN.
    if (std::isnan(value)) {
        line += "nan";
        return;
    }
    char digits[32];
    const char* end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) {
        line += text;
        return;
    }
    const std::string_view exponent = text.substr(e + 2);  // the digits after "e+" or "e-"
    line += text.substr(0, e + 2);
    // Pads the exponent to three digits: "e+06" becomes "e+006", while "e-123" stays as it is.
    line.append(3 - std::min<std::size_t>(3, exponent.size()), '0');
    line += exponent;
}

template <class Integer>
void appendInteger(std::string& line, Integer value) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, static_cast<std::size_t>(end - digits));
}
}  // namespace

void LineWriter::separate() {
    // Numbers are separated only from what is already pending; text and comment append with no
    // space.
    if (!pending.empty()) pending += ' ';
}

LineWriter& LineWriter::operator<<(double value) {
    separate();
    appendFloat(pending, value);
    return *this;
}

LineWriter& LineWriter::operator<<(int value) {
    separate();
    appendInteger(pending, value);
    return *this;
}

LineWriter& LineWriter::operator<<(unsigned value) {
    separate();
    appendInteger(pending, value);
    return *this;
}

LineWriter& LineWriter::blank() {
    // Always adds a space, so a number that follows gets a second one from separate: 1, blank, 2
    // gives "1  2".
    pending += ' ';
    return *this;
}

LineWriter& LineWriter::comment(const char* text) {
    pending += "//";
    return this->text(text);
}

LineWriter& LineWriter::text(const char* text) {
    if (text != nullptr) pending += text;
    return *this;
}

void LineWriter::send(int length) {
    // A line longer than length-1 is cut short; pending is cleared either way.
    writeTextRecord(pending.data(), pending.size(), length, out);
    pending.clear();
}

// ---- Text lines: reading ----------------------------------------------------------------------

namespace {
// The widest float and integer fields read in one go; longer runs of digits are split across
// fields.
constexpr std::size_t floatWidth = 20;
constexpr std::size_t integerWidth = 15;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSign(char c) {
    return c == '+' || c == '-';
}
bool isPoint(char c) {
    return c == '.';
}
bool isExponentMark(char c) {
    return c == 'e' || c == 'E';
}

// The value of a digit in base 8, 10 or 16; 16 for any other character.
int digitValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 16 is not a digit in any base used here, so it ends every digit loop.
    return 16;
}

// An unsigned decimal number. Beyond the double's range the exponent's sign tells underflow from
// overflow: 20 characters of mantissa alone reach neither.
double decimalValue(std::string_view digits) {
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const std::size_t mark = digits.find_first_of("eE");
        // "1e-400" gives DBL_MIN and "1e400" gives DBL_MAX; DBL_MIN is the smallest normal double,
        // not zero.
        const bool underflow =
            mark != std::string_view::npos && mark + 1 < digits.size() && digits[mark + 1] == '-';
        return underflow ? DBL_MIN : DBL_MAX;
    }
    return value;
}
}  // namespace

DecimalScan scanDecimal(std::string_view text) {
    DecimalScan scan;
    std::size_t& i = scan.length;
    const auto at = [&](bool (*accepts)(char)) { return i < text.size() && accepts(text[i]); };
    if (at(isSign)) ++i;
    for (; at(isDigit); ++i) scan.hasDigit = true;
    if (at(isPoint)) {
        for (++i; at(isDigit); ++i) scan.hasDigit = true;
    }
    // An exponent is taken only after a digit, so "e5" scans nothing and "-." scans two characters
    // with no digit.
    if (scan.hasDigit && at(isExponentMark)) {
        ++i;
        // The mark and sign are consumed even with no digits after them: "1e+" scans three
        // characters, and decimalValue reads 1.
        if (at(isSign)) ++i;
        while (at(isDigit)) ++i;
    }
    return scan;
}

LineReader& LineReader::next(int length) {
    // One byte past length stays NUL, so the text of a full record still ends.
    record.assign(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    // Only a negative read counts as past the end; a short one just leaves zeros, which end the
    // text.
    pastTheEnd = readRecord(in, record.data(), length) < 0;
    cursor = 0;
    return *this;
}

void LineReader::skipWhiteSpace() {
    while (isWhiteSpace(record[cursor])) ++cursor;
}

LineReader& LineReader::operator>>(float& value) {
    if (failure) return *this;
    skipWhiteSpace();
    const std::string_view rest(record.data() + cursor);
    const DecimalScan scan = scanDecimal(rest.substr(0, floatWidth));
    cursor += scan.length;
    if (scan.length == 0) {
        failure = true;  // nothing here can begin a number: the value stays
        return *this;
    }
    if (!scan.hasDigit) {
        // A sign or point with no digit sets 0, unlike an empty field, which leaves value as it
        // was.
        value = 0;
        failure = true;
        return *this;
    }
    const std::string_view number = rest.substr(0, scan.length);
    // The sign is dropped before decimalValue because std::from_chars does not accept a leading
    // '+'.
    const std::string_view magnitude = isSign(number[0]) ? number.substr(1) : number;
    const double unsignedValue = decimalValue(magnitude);
    value = toFloatRange(number[0] == '-' ? -unsignedValue : unsignedValue);
    // A field filling all 20 characters may continue beyond them, so it stores its value but fails
    // the read.
    if (scan.length == floatWidth) failure = true;
    return *this;
}

template <class Integer>
LineReader& LineReader::extractInteger(Integer& value, long long lowest, long long highest) {
    if (failure) return *this;
    skipWhiteSpace();
    const std::string_view text = std::string_view(record.data() + cursor).substr(0, integerWidth);
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && isSign(text[0])) ++i;
    int base = 10;
    // A leading zero selects octal and "0x" with a hex digit selects hex: "010" is 8 and "0x1F" is
    // 31. "0xg" stays octal, reads 0 and stops at the x.
    if (i < text.size() && text[i] == '0') {
        base = 8;
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
            digitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    long long magnitude = 0;
    bool hasDigit = false;
    for (; i < text.size() && digitValue(text[i]) < base; ++i) {
        // At most 15 characters, or 13 hex digits after "0x", so magnitude stays within long long.
        magnitude = magnitude * base + digitValue(text[i]);
        hasDigit = true;
    }
    // The cursor moves past what was consumed even when the value then fails.
    cursor += i;

    const long long number = negative ? -magnitude : magnitude;
    if (!hasDigit || number < lowest || number > highest) {
        // Out of range gives -1 and no digits give 0: "70000" read into a short gives -1 and
        // fails.
        value = static_cast<Integer>(hasDigit ? -1 : 0);
        failure = true;
        return *this;
    }
    value = static_cast<Integer>(number);  // 32768..65535 keep their 16 bits in a short
    return *this;
}

LineReader& LineReader::operator>>(short& value) {
    return extractInteger(value, -32768, 65535);
}

LineReader& LineReader::operator>>(unsigned short& value) {
    // Also accepts negatives, which wrap: -1 is stored as 65535.
    return extractInteger(value, -32768, 65535);
}

LineReader& LineReader::operator>>(int& value) {
    return extractInteger(value, INT_MIN, INT_MAX);
}

String LineReader::firstLine() const {
    // A zeroed buffer with at most inputWidth characters copied, up to the first newline, so the
    // String always ends.
    char line[String::inputWidth + 1] = {};
    std::memcpy(line, text(),
                std::min<std::size_t>(std::strcspn(text(), "\n"), String::inputWidth));
    return String(line);
}

String LineReader::comment() const {
    // Drops the first two characters, the "//" that LineWriter::comment writes. Whether they are
    // slashes is not checked.
    return std::strlen(text()) < 2 ? String() : String(text() + 2);
}
