#include "host/globals.h"

#include <cstdio>
#include <cstring>

#include "host/stand_in_host.h"

void GlobalRegistry::provide(const std::string& name, void* service) {
    // Clearing the repeats makes the next transient lookup search again, so it sees this change
    // instead of an earlier answer.
    forgetRepeats();
    services[name] = service;
}

void GlobalRegistry::withdraw(const std::string& name) {
    forgetRepeats();
    services.erase(name);
}

void GlobalRegistry::setAbsent(const std::string& name, bool isAbsent) {
    forgetRepeats();
    if (isAbsent) {
        absent.insert(name);
    } else {
        absent.erase(name);
    }
}

bool GlobalRegistry::isPresent(const std::string& name) const {
    return absent.count(name) == 0 && services.count(name) != 0;
}

void* GlobalRegistry::lookup(const char* name, int use) {
    // A null name is never reused; it falls through and is logged under the empty name.
    if (use == globalTransient && name != nullptr) {
        for (const Repeat& repeat : repeats) {
            if (std::strcmp(name, repeat.name.c_str()) == 0) {
                // For example, three transient lookups of one name in a stretch leave a single log
                // entry with count 3.
                ++log[repeat.entry].count;
                return repeat.answer;
            }
        }
    }
    const std::string key = name != nullptr ? name : "";
    log.push_back({key, use});
    switch (use) {
        case globalTransient:
            // The first transient lookup of a name in a stretch keeps its answer and the index of
            // its log entry.
            repeats.push_back({key, answer(key), log.size() - 1});
            return repeats.back().answer;
        case globalAcquire:
            forgetRepeats();
            // An acquire of an absent name is logged but not counted.
            if (!isPresent(key)) return nullptr;
            ++acquired[key];
            break;
        case globalRelease:
            forgetRepeats();
            // After one acquire, a second release finds 1 >= 1 and records a fault; the release is
            // counted all the same.
            if (released[key] >= acquired[key]) faults.push_back("release without acquire: " + key);
            ++released[key];
            return nullptr;
        default:
            forgetRepeats();
            faults.push_back("lookup of " + key + " with use " + std::to_string(use));
            return nullptr;
    }
    return answer(key);
}

void* GlobalRegistry::answer(const std::string& name) {
    return isPresent(name) ? services[name] : nullptr;
}

int GlobalRegistry::acquires(const std::string& name) const {
    const auto found = acquired.find(name);
    return found == acquired.end() ? 0 : found->second;
}

int GlobalRegistry::releases(const std::string& name) const {
    const auto found = released.find(name);
    return found == released.end() ? 0 : found->second;
}

std::vector<std::string> GlobalRegistry::unreleased() const {
    std::vector<std::string> names;
    for (const auto& [name, count] : acquired) {
        if (count > releases(name)) names.push_back(name);
    }
    return names;
}

void GlobalRegistry::clearLog() {
    forgetRepeats();
    log.clear();
}

bool MessageLog::hasErrors() const {
    for (const Message& message : kept) {
        if (message.kind == "error") return true;
    }
    return false;
}

void MessageLog::add(const char* kind, const char* text, const char* second) {
    kept.push_back(
        {kind, text != nullptr ? text : "", second != nullptr ? second : "", second == nullptr});
    if (echo != nullptr) {
        // A space separates the texts only when a second text was given.
        std::fprintf(echo, "%s: %s%s%s\n", kind, kept.back().text.c_str(),
                     second != nullptr ? " " : "", kept.back().second.c_str());
    }
}

namespace {
void errorMessage(const char* text, const char* second) {
    StandInHost::current().messages.add("error", text, second);
}
void warningMessage(const char* text, const char* second) {
    StandInHost::current().messages.add("warning", text, second);
}
}  // namespace

MessageFuncs* MessageLog::table() {
    static MessageFuncs funcs{nullptr, errorMessage, warningMessage};
    return &funcs;
}

const char* DirectoryInfo::answer(const char* kind) {
    kinds.emplace_back(kind != nullptr ? kind : "(null)");
    const bool forContent = kind != nullptr && std::strcmp(kind, contentDirectoryKind) == 0;
    // Only "Content" gets an answer, and only while `content` holds a value.
    return forContent && content ? content->c_str() : nullptr;
}

namespace {
const char* directoryOf(const char* kind) {
    return StandInHost::current().directories.answer(kind);
}
}  // namespace

DirectoryInfoFunc* DirectoryInfo::function() {
    return directoryOf;
}
