/*
 * Reads a parsed JSON document through `Field`, which pairs a value with its path and file name,
 * so every typed accessor throws a `FieldError` that names the file and the field, such as
 * "items[2].radius". `parseJson` follows the parser's events with `ParsePlace` to name where a
 * duplicate key, trailing bytes or an out-of-range number lies. `rejectUnknownKeys` then walks the
 * document against `AskedKeys`, a map from each path to the keys read there, and refuses any key
 * outside it with a suggested spelling. Paths are built by `keyPath` and `indexPath` in both
 * places, so the two must agree.
 */
#include "host/json_field.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using nlohmann::json;

void Field::fail(const std::string& expected) const { refuse("expected " + expected); }

void Field::refuse(const std::string& fault) const {
    // Example message: "scene.json: items[2].radius: expected a number". An empty path becomes
    // "the document".
    throw FieldError(file + ": " + (path.empty() ? "the document" : path) + ": " + fault);
}

namespace {
// A key as a message names it: a NUL written as JSON writes it, since the message would end
// there.
std::string keyPath(const std::string& path, const std::string& key) {
    std::string shown;
    for (const char c : key) {
        if (c == '\0') {
            shown += "\\u0000";
        } else {
            shown += c;
        }
    }
    // A top-level key has no leading dot: key "r" gives "r", and under "items" it gives "items.r".
    return path.empty() ? shown : path + "." + shown;
}

std::string indexPath(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}
}  // namespace

Field Field::operator[](const char* key) const {
    static const json absent;
    // A missing key gives a Field over a static null value that still carries the key's path, so a
    // later failure names the key that was missing.
    return {has(key) ? value.at(key) : absent, keyPath(path, key), file, asked};
}

Field Field::at(std::size_t i) const {
    // In the JSON library `at` throws its own out-of-range exception for an index past the end.
    return {value.at(i), indexPath(path, i), file, asked};
}

void Field::object() const {
    if (!value.is_object()) fail("an object");
}

std::size_t Field::array() const {
    if (!value.is_array()) fail("an array");
    return value.size();
}

double Field::number() const {
    if (!value.is_number()) fail("a number");
    // Integers are converted to double here; the finiteness check comes after the type check.
    const double x = value.get<double>();
    if (!std::isfinite(x)) fail("a finite number");
    return x;
}

double Field::positive(double fallback) const {
    const double x = number(fallback);
    // Written as !(x > 0) so that 0 and negative numbers are both refused.
    if (!(x > 0)) fail("a number above 0");
    return x;
}

double Field::unit(double fallback) const {
    const double x = number(fallback);
    // Both ends are included: 0 and 1 pass.
    if (x < 0 || x > 1) fail("a number from 0 to 1");
    return x;
}

int Field::integer(int lowest, int highest) const {
    // A number written as 2.0 is not an integer here. The range is checked on the wide value
    // before narrowing to `int`.
    if (!value.is_number_integer()) fail("a whole number");
    const auto i = value.get<long long>();
    if (i < lowest || i > highest) {
        fail("a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return static_cast<int>(i);
}

bool Field::boolean(bool fallback) const {
    if (!present()) return fallback;
    if (!value.is_boolean()) fail("true or false");
    return value.get<bool>();
}

std::string Field::text() const {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        fail("a non-empty text");
    }
    return anyText();
}

std::string Field::anyText() const {
    if (!value.is_string()) fail("a text");
    const std::string& text = value.get_ref<const std::string&>();
    // A NUL is refused through `refuse`, so the message has no "expected" in front.
    if (text.find('\0') != std::string::npos) refuse("a text may not hold a NUL");
    return text;
}

int Field::choice(std::initializer_list<const char*> words) const {
    // An absent field answers 0, the first word. Matching is exact and case-sensitive.
    if (!present()) return 0;
    int index = 0;
    if (value.is_string()) {
        for (const char* word : words) {
            if (value.get<std::string>() == word) return index;
            ++index;
        }
    }
    std::string list;
    for (const char* word : words)
        list += (list.empty() ? "\"" : ", \"") + std::string(word) + "\"";
    fail("one of " + list);
}

std::array<double, 3> Field::triple() const {
    // Exactly three elements are required, and each is checked by `number()`.
    if (!value.is_array() || value.size() != 3) fail("an array of three numbers");
    return {(*this)[0].number(), (*this)[1].number(), (*this)[2].number()};
}

Vector Field::vector(const Vector& fallback) const {
    if (!present()) return fallback;
    const auto v = triple();
    return {v[0], v[1], v[2]};
}

EnvelopeChannel channelKeys(const Field& field) {
    EnvelopeChannel channel;
    for (std::size_t k = 0; k < field.array(); ++k) {
        const Field key = field[k];
        // Each key must be a two-element array of finite numbers, such as [0, 1].
        if (key.array() != 2) key.fail("a key [time, value]");
        channel.push_back({key[0].number(), key[1].number()});
    }
    return channel;
}

std::vector<EnvelopeChannel> envelopeKeys(const Field& field) {
    // A bare array of keys is taken as a single channel; otherwise an object must hold "channels"
    // with between one and `envelopeMostChannels` channel arrays.
    if (field.get().is_array()) return {channelKeys(field)};
    field.object();
    std::vector<EnvelopeChannel> channels;
    const Field list = field["channels"];
    const std::size_t count = list.array();
    if (count == 0) list.fail("at least one channel");
    if (count > envelopeMostChannels) {
        list.fail("at most the " + std::to_string(envelopeMostChannels) +
                  " channels an envelope holds");
    }
    for (std::size_t c = 0; c < count; ++c) channels.push_back(channelKeys(list[c]));
    return channels;
}

namespace {
// Where the parser stands in the document, followed through its events, so that a fault it meets
// in the text is named by the field it lies in.
class ParsePlace {
public:
    // Holds a reference to the file name, so the string must outlive this object, as it does
    // within `parseJson`.
    explicit ParsePlace(const std::string& file) : file(file) {}

    bool onEvent(json::parse_event_t event, const json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // Each object or array opens a level, and the level's index counts the elements
                // finished so far.
                levels.push_back({event == json::parse_event_t::array_start, 0, {}, {}});
                break;
            case json::parse_event_t::key: {
                Level& object = levels.back();
                object.key = parsed.get<std::string>();
                // The parser keeps the last of two values, so the first would be lost unseen.
                if (!object.keys.insert(object.key).second) {
                    throw FieldError(file + ": " + path() + ": a key given twice in one object");
                }
                break;
            }
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                // The closed container is itself a finished value of its parent, so it advances
                // the parent's index.
                levels.pop_back();
                valueDone();
                break;
            case json::parse_event_t::value:
                valueDone();
                break;
        }
        // Returning true keeps every value, so the callback only watches the parse.
        return true;
    }

    // The field being read: "items[2].radius"; empty at the top of the document.
    std::string path() const {
        std::string text;
        for (const Level& level : levels) {
            // Example: levels of an object at "items", an array at index 2 and an object at
            // "radius" give "items[2].radius". An object level with no key read yet adds nothing.
            if (level.array) {
                text = indexPath(text, level.index);
            } else if (!level.keys.empty()) {
                text = keyPath(text, level.key);
            }
        }
        return text;
    }

    bool documentEnded() const { return ended; }

private:
    struct Level {
        bool array;
        std::size_t index;  // of the element being read, in an array
        std::string key;    // of the member being read, in an object
        std::set<std::string> keys;
    };

    void valueDone() {
        // No level left means the top value is complete; any parse error after that point lies
        // past the document.
        if (levels.empty()) {
            ended = true;
        } else if (levels.back().array) {
            ++levels.back().index;
        }
    }

    const std::string& file;
    std::vector<Level> levels;
    bool ended = false;
};
}  // namespace

json parseJson(const std::string& text, const std::string& file) {
    // The parser takes a NUL for the end of the text, and would not see what follows it.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        // If the text before the NUL is a whole document, the NUL is trailing data. Example:
        // "{}\0x" reports bytes after the document, at byte 2.
        const bool after = json::accept(text.substr(0, nul));
        throw FieldError(file + ": " + (after ? "bytes after the document" : "a NUL byte") +
                         ", at byte " + std::to_string(nul));
    }
    ParsePlace place(file);
    try {
        return json::parse(text, [&](int, json::parse_event_t event, json& parsed) {
            return place.onEvent(event, parsed);
        });
    } catch (const json::parse_error& failure) {
        if (place.documentEnded()) {
            throw FieldError(file + ": bytes after the document, at byte " +
                             std::to_string(failure.byte > 0 ? failure.byte - 1 : 0));
        }
        throw FieldError(file + ": not JSON (" + failure.what() + ")");
    } catch (const json::out_of_range& failure) {
        // A number past the range of a double ("1e999"): the parser names only the number.
        const std::string message = failure.what();
        const std::size_t open = message.find('\''), close = message.rfind('\'');
        // The number is taken from between the first and last quote in the library's message; "the
        // number" is used when there is no such pair.
        const std::string number =
            open < close ? message.substr(open + 1, close - open - 1) : "the number";
        const std::string field = place.path();
        throw FieldError(file + ": " + (field.empty() ? "the document" : field) +
                         ": expected a finite number, not " + number +
                         ", which is beyond the range of numbers");
    }
}

namespace {
// Edits (insert, remove, replace a letter, swap two neighbours; any case) from one key to the
// other.
std::size_t editDistance(const std::string& a, const std::string& b) {
    const auto same = [&](std::size_t i, std::size_t j) {
        return std::tolower(static_cast<unsigned char>(a[i])) ==
               std::tolower(static_cast<unsigned char>(b[j]));
    };
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] =
                std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + !same(i - 1, j - 1)});
            if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1)) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Close enough to be the key meant: a letter or two off, and not most of a short word.
std::string nearestKey(const std::string& key, const std::set<std::string>& known) {
    std::string nearest;
    // The threshold is min(2, (length+1)/3): key "a" allows 0 (case only), "ab" allows 1 and
    // "abcdef" allows 2. A tie keeps the candidate found first, and the set is walked in sorted
    // order.
    std::size_t best = std::min<std::size_t>(2, (key.size() + 1) / 3);
    for (const std::string& candidate : known) {
        const std::size_t distance = editDistance(key, candidate);
        if (distance <= best && (nearest.empty() || distance < best)) {
            nearest = candidate;
            best = distance;
        }
    }
    return nearest;
}

void rejectUnknownKeys(const json& value, const std::string& path, const AskedKeys& asked,
                       const std::string& file) {
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            rejectUnknownKeys(value[i], indexPath(path, i), asked, file);
        }
        return;
    }
    if (!value.is_object()) return;
    static const std::set<std::string> none;
    const auto found = asked.find(path);
    // A path with no asked keys makes every key there unknown.
    const std::set<std::string>& known = found != asked.end() ? found->second : none;
    for (const auto& [key, member] : value.items()) {
        if (known.count(key) == 0) {
            const std::string nearest = nearestKey(key, known);
            throw FieldError(file + ": " + keyPath(path, key) + ": unknown key" +
                             (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?"));
        }
        // Members are checked only after their own key has passed, so the first unknown key in
        // document order is the one reported.
        rejectUnknownKeys(member, keyPath(path, key), asked, file);
    }
}
}  // namespace

void rejectUnknownKeys(const json& document, const AskedKeys& asked, const std::string& file) {
    // The walk starts at the empty path, which is the path the top-level Field carries.
    rejectUnknownKeys(document, "", asked, file);
}
