// What the parsers of vela-host's commands share.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The options of a command that take one value each. Given twice, which of the two the user
// meant is not known: the second is a fault that names the option, as a key given twice in a
// scene is.
class SingleValueOptions {
public:
    explicit SingleValueOptions(std::vector<std::string> options) : options(std::move(options)) {}

    // Empty unless the argument is one of these options, given before.
    std::string repeated(const std::string& arg) {
        if (std::find(options.begin(), options.end(), arg) == options.end() ||
            given.insert(arg).second) {
            return {};
        }
        return arg + " is given twice; it takes one value";
    }

private:
    std::vector<std::string> options;
    std::set<std::string> given;
};
