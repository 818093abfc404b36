/*
 * Implements the two owned texts over heap arrays filled by copyOf, which copies exactly the bytes
 * it is asked for, so every caller counts the terminating NUL in. String keeps its byte count with
 * that NUL and takes a new array on every assignment. Text keeps a length and a capacity and
 * writes a new text into its old array whenever the text fits. Wherever an array is freed, the
 * incoming text is copied first, since it may lie inside that array.
 */
#include "library/text.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

// ---- String ------------------------------------------------------------------------------------

namespace {
char* copyOf(const char* text, std::uint32_t bytes) {
    char* copy = new char[bytes];
    std::memcpy(copy, text, bytes);
    return copy;
}
}  // namespace

String::String() : characters(copyOf("", 1)), byteCount(1) {}

String::String(const char* text)
    : characters(nullptr), byteCount(text == nullptr ? 1 : std::strlen(text) + 1) {
    characters = copyOf(text == nullptr ? "" : text, byteCount);
}

String::String(const String& other)
    : characters(copyOf(other.characters, other.byteCount)), byteCount(other.byteCount) {}

String::~String() {
    delete[] characters;
}

// The new characters are copied before the old ones go: the source may be a part of them, as in
// taking a name from its third character.
void String::assign(const char* text, std::uint32_t bytes) {
    char* copy = copyOf(text, bytes);
    delete[] characters;
    characters = copy;
    byteCount = bytes;
}

String& String::operator=(const String& other) {
    if (this != &other) assign(other.characters, other.byteCount);
    return *this;
}

String& String::operator=(const char* text) {
    if (text == nullptr) text = "";
    assign(text, std::strlen(text) + 1);
    return *this;
}

bool String::operator==(const String& other) const {
    return byteCount == other.byteCount &&
           std::memcmp(characters, other.characters, byteCount) == 0;
}

bool String::operator==(const char* text) const {
    if (text == nullptr) return false;
    const std::size_t length = std::strlen(text);
    // The lengths are compared before memcmp, so no byte past either NUL is read: "ab" against
    // "abc" fails on 2 against 3.
    return length == byteCount - 1 && std::memcmp(characters, text, length) == 0;
}

String String::operator+(const String& other) const {
    if (empty()) return other;
    if (other.empty()) return *this;
    // The new array holds this String's characters without their NUL, then the other's bytes with
    // theirs. "ab" (3 bytes) + "cd" (3 bytes) gives a 5-byte array holding "abcd" and a NUL, which
    // the private constructor adopts.
    const std::uint32_t length = byteCount - 1;
    char* both = new char[length + other.byteCount];
    std::memcpy(both, characters, length);
    std::memcpy(both + length, other.characters, other.byteCount);
    return String(both, length + other.byteCount);
}

bool String::occursIn(const char* text, int lastStart) const {
    if (text == nullptr || empty() || lastStart < 0) return false;
    const std::size_t textLength = std::strlen(text);
    const std::size_t length = byteCount - 1;
    if (textLength == 0 || textLength < length) return false;
    // Starts run from 0 to the last one that leaves room, cut to lastStart when that is given.
    // "lo" in "hello" has starts 0 to 3 and is found at 3; with lastStart 2, only "he", "el" and
    // "ll" are tried.
    const std::size_t lastFitting = textLength - length;
    const std::size_t last =
        lastStart == 0 ? lastFitting : std::min<std::size_t>(lastStart, lastFitting);
    for (std::size_t start = 0; start <= last; ++start) {
        if (std::memcmp(text + start, characters, length) == 0) return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, const String& text) {
    return out << text.data();
}

std::istream& operator>>(std::istream& in, String& text) {
    char line[String::inputWidth + 1] = {};
    in.getline(line, sizeof line);
    // getline fails a line that fills the buffer; here its rest only waits for the next read.
    if (in.fail() && !in.eof() && in.gcount() == String::inputWidth) {
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
    // A read that took nothing still leaves line holding the empty text, so the String becomes
    // empty.
    text = line;
    return in;
}

// ---- Text --------------------------------------------------------------------------------------

namespace {
// The empty Text's allocation is larger than the capacity it records.
constexpr std::uint32_t emptyTextBytes = 20;

int lowerCase(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
}  // namespace

void Text::makeEmpty() {
    p = new char[emptyTextBytes]();
    count = 0;
    room = 1;
}

Text::Text() {
    makeEmpty();
}

Text::Text(const char* text) {
    if (text == nullptr) {
        makeEmpty();
        return;
    }
    count = std::strlen(text);
    room = count + 1;
    p = copyOf(text, room);
}

Text::Text(const Text& other) : Text(other.p) {}

Text::~Text() {
    delete[] p;
    p = nullptr;
    count = 0;
    room = 0;
}

Text& Text::operator=(const Text& other) {
    if (this != &other) *this = other.p;
    return *this;
}

Text& Text::operator=(const char* text) {
    if (text == nullptr) {
        delete[] p;
        makeEmpty();
        return *this;
    }
    const std::uint32_t length = std::strlen(text);
    // The array is replaced only when the text with its NUL needs more than room. With room 6 from
    // "hello", "hi" is moved into the old array and room stays 6, while "longer" needs 7 bytes and
    // gets a new array.
    if (room <= length) {
        char* copy = copyOf(text, length + 1);
        delete[] p;
        p = copy;
        room = length + 1;
    } else {
        std::memmove(p, text, length + 1);  // the text may lie in this buffer
    }
    count = length;
    return *this;
}

Text& Text::operator+=(const char* text) {
    if (text == nullptr) return *this;
    const std::uint32_t bytes = std::strlen(text) + 1;
    // The array grows to exactly the joined text with its NUL unless room is larger than that.
    // With count 3 and room 4, appending "ab" gives a new 6-byte array with count 5 and room 6.
    if (room <= count + bytes) {
        char* grown = new char[count + bytes];
        std::memcpy(grown, p, count);
        std::memcpy(grown + count, text, bytes);  // before the old buffer goes: text may be in it
        delete[] p;
        p = grown;
        room = count + bytes;
    } else {
        std::memmove(p + count, text, bytes);
    }
    count += bytes - 1;
    return *this;
}

Text operator+(const Text& text, const char* tail) {
    Text joined(text);
    joined += tail;
    return joined;
}

int Text::compare(const char* text) const {
    if (p == nullptr || text == nullptr) return 0;
    const char* mine = p;
    // Only ASCII A to Z fold to lower case; other bytes compare by their unsigned value. The
    // answer is the difference of the first unequal pair: "Abc" against "abd" gives 'c' - 'd',
    // which is -1.
    while (*mine != '\0' && lowerCase(*mine) == lowerCase(*text)) {
        ++mine;
        ++text;
    }
    return lowerCase(*mine) - lowerCase(*text);
}

bool Text::operator==(const Text& other) const {
    return p != nullptr && other.p != nullptr && std::strcmp(p, other.p) == 0;
}
