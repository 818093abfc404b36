#include "host/json_field.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using nlohmann::json;

void Field::fail(const std::string& expected) const {
    throw FieldError(file + ": " + (path.empty() ? "the document" : path) + ": expected " +
                     expected);
}

namespace {
std::string keyPath(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string indexPath(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}
}  // namespace

Field Field::operator[](const char* key) const {
    static const json absent;
    return {has(key) ? value.at(key) : absent, keyPath(path, key), file, asked};
}

Field Field::at(std::size_t i) const {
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
    const double x = value.get<double>();
    if (!std::isfinite(x)) fail("a finite number");
    return x;
}

double Field::positive(double fallback) const {
    const double x = number(fallback);
    if (!(x > 0)) fail("a number above 0");
    return x;
}

double Field::unit(double fallback) const {
    const double x = number(fallback);
    if (x < 0 || x > 1) fail("a number from 0 to 1");
    return x;
}

int Field::integer(int lowest, int highest) const {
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
    if (!value.is_string() || value.get<std::string>().empty()) fail("a non-empty text");
    return value.get<std::string>();
}

int Field::choice(std::initializer_list<const char*> words) const {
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
        if (key.array() != 2) key.fail("a key [time, value]");
        channel.push_back({key[0].number(), key[1].number()});
    }
    return channel;
}

std::vector<EnvelopeChannel> envelopeKeys(const Field& field) {
    if (field.get().is_array()) return {channelKeys(field)};
    field.object();
    std::vector<EnvelopeChannel> channels;
    const Field list = field["channels"];
    for (std::size_t c = 0; c < list.array(); ++c) channels.push_back(channelKeys(list[c]));
    if (channels.empty()) list.fail("at least one channel");
    return channels;
}

json parseJson(const std::string& text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& failure) {
        throw FieldError(file + ": not JSON (" + failure.what() + ")");
    }
}

namespace {
// Edits (insert, remove, replace a letter, any case) from one key to the other.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + !same});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

// Close enough to be the key meant: a letter or two off, and not most of a short word.
std::string nearestKey(const std::string& key, const std::set<std::string>& known) {
    std::string nearest;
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
    const std::set<std::string>& known = found != asked.end() ? found->second : none;
    for (const auto& [key, member] : value.items()) {
        if (known.count(key) == 0) {
            const std::string nearest = nearestKey(key, known);
            throw FieldError(file + ": " + keyPath(path, key) + ": unknown key" +
                             (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?"));
        }
        rejectUnknownKeys(member, keyPath(path, key), asked, file);
    }
}
}  // namespace

void rejectUnknownKeys(const json& document, const AskedKeys& asked, const std::string& file) {
    rejectUnknownKeys(document, "", asked, file);
}
