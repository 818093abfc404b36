// Reading the stand-in host's JSON files (scenes, panel scripts) field by field, with the path of
// each field kept, so a fault names the file, the field and what was expected there
// ("demo.json: items[2].radius: expected a number above 0").
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/envelopes.h"
#include "library/vector.h"

// The message names the file, the field and what was expected there.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The keys a reading asked for, by the path of the object asked: what it knows, so that a key
// it never asked for can be named as a mistake.
using AskedKeys = std::map<std::string, std::set<std::string>>;

class Field {
public:
    // Keys asked of this field and of every field taken from it are noted in `asked`, if given.
    Field(const nlohmann::json& value, std::string path, const std::string& file,
          AskedKeys* asked = nullptr)
        : value(value), path(std::move(path)), file(file), asked(asked) {}

    [[noreturn]] void fail(const std::string& expected) const;
    // A fault of the field that is not a kind of value expected: "a text may not hold a NUL".
    [[noreturn]] void refuse(const std::string& fault) const;

    const nlohmann::json& get() const { return value; }
    const std::string& name() const { return path; }
    bool has(const char* key) const {
        note(key);
        return value.is_object() && value.contains(key);
    }

    Field operator[](const char* key) const;
    // An int, not a size_t, so that a literal 0 picks this one and not the key.
    Field operator[](int i) const { return at(static_cast<std::size_t>(i)); }
    Field operator[](std::size_t i) const { return at(i); }
    Field at(std::size_t i) const;
    bool present() const { return !value.is_null(); }

    void object() const;
    std::size_t array() const;
    // An absent list is an empty one.
    std::size_t optionalArray() const { return present() ? array() : 0; }

    double number() const;
    double number(double fallback) const { return present() ? number() : fallback; }
    double positive(double fallback) const;
    double unit(double fallback) const;
    int integer(int lowest, int highest) const;
    int integer(int lowest, int highest, int fallback) const {
        return present() ? integer(lowest, highest) : fallback;
    }
    bool boolean(bool fallback) const;
    // A text handed on as a C string, a name or a path: one that holds a NUL is refused, since
    // it would end there unseen.
    std::string text() const;
    std::string text(const std::string& fallback) const { return present() ? text() : fallback; }
    // A text that may be empty, as a control's label or value may.
    std::string anyText() const;
    // One of the given words; the first is the default when the field is absent.
    int choice(std::initializer_list<const char*> words) const;
    std::array<double, 3> triple() const;
    Vector vector(const Vector& fallback) const;

private:
    void note(const char* key) const {
        if (asked != nullptr) (*asked)[path].insert(key);
    }

    const nlohmann::json& value;
    std::string path;
    const std::string& file;
    AskedKeys* asked;
};

// Throws a FieldError for the first key of the document that its reading never asked for,
// naming the known key nearest to it where one is close ("radus": did you mean "radius"?).
void rejectUnknownKeys(const nlohmann::json& document, const AskedKeys& asked,
                       const std::string& file);

// One channel as [time, value] keys, time in seconds.
EnvelopeChannel channelKeys(const Field& field);
// An envelope: its one channel's keys, or {"channels": [keys, ...]}.
std::vector<EnvelopeChannel> envelopeKeys(const Field& field);

// The document of a file's text; a text that is no JSON gives a FieldError naming the file.
nlohmann::json parseJson(const std::string& text, const std::string& file);
