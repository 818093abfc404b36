#include "host/json_field.h"

#include <cmath>

using nlohmann::json;

void Field::fail(const std::string& expected) const {
    throw FieldError(file + ": " + (path.empty() ? "the document" : path) + ": expected " +
                     expected);
}

Field Field::operator[](const char* key) const {
    static const json absent;
    return {has(key) ? value.at(key) : absent, path.empty() ? key : path + "." + key, file};
}

Field Field::at(std::size_t i) const {
    return {value.at(i), path + "[" + std::to_string(i) + "]", file};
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
