// The library's two owned texts. String holds every comment, light name, image name and file name
// of the effects and is what the settings blocks read and write; Text holds the About panel's
// lines and the items of list controls. Both own one heap buffer and copy it on copy.
#pragma once

#include <cstdint>
#include <iosfwd>

// ---- String ------------------------------------------------------------------------------------

class String {
public:
    // Input from a text stream reads at most this many characters of a line.
    static constexpr std::uint32_t inputWidth = 255;

    String();
    // Null gives the empty String.
    String(const char* text);
    String(const String& other);
    ~String();

    String& operator=(const String& other);
    // Null gives the empty String. The text may lie inside this String's own characters.
    String& operator=(const char* text);

    // Never null; NUL-terminated.
    const char* data() const { return characters; }
    // Bytes in use, the terminating NUL included: the empty String has size 1.
    std::uint32_t size() const { return byteCount; }
    std::uint32_t readWidth() const { return width; }
    bool empty() const { return byteCount == 1; }

    bool operator==(const String& other) const;
    // False for null.
    bool operator==(const char* text) const;
    String operator+(const String& other) const;

    // Whether these characters occur in text at a start from 0 to lastStart (0: every start
    // that leaves room for them; below 0: none). False for a null or empty text and for an empty
    // String.
    bool occursIn(const char* text, int lastStart) const;

private:
    // Takes over a buffer of bytes characters, its NUL included.
    String(char* adopted, std::uint32_t bytes) : characters(adopted), byteCount(bytes) {}
    void assign(const char* text, std::uint32_t bytes);

    char* characters;
    std::uint32_t byteCount;
    std::uint32_t width = inputWidth;
};

std::ostream& operator<<(std::ostream& out, const String& text);

// Reads one line of at most 255 characters; its '\n' is taken from the stream and not kept, and
// the rest of a longer line stays in the stream for the next read. At the end of the stream, or
// on a failed one, the String becomes empty (and an end reached before any character fails it).
std::istream& operator>>(std::istream& in, String& text);

// ---- Text --------------------------------------------------------------------------------------

class Text {
public:
    Text();
    // Null gives the empty Text.
    Text(const char* text);
    Text(const Text& other);
    ~Text();

    Text& operator=(const Text& other);
    // Null gives the empty Text. The buffer is replaced only when the text does not fit.
    Text& operator=(const char* text);
    // Null appends nothing.
    Text& operator+=(const char* text);
    friend Text operator+(const Text& text, const char* tail);

    const char* chars() const { return p; }
    std::uint32_t length() const { return count; }
    std::uint32_t capacity() const { return room; }

    // Case-insensitive order of the two texts (0 equal); 0 when either is null.
    int compare(const char* text) const;
    // Byte for byte.
    bool operator==(const Text& other) const;

private:
    void makeEmpty();

    char* p;
    std::uint32_t count;
    std::uint32_t room;
};
