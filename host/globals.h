// The stand-in host's globals: every service a module can look up by name, each one present or
// absent per test, with every lookup logged and every acquire and release counted.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/host_interface.h"

class GlobalRegistry {
public:
    // Between two acquires, releases or changes to what is served, transient lookups are logged
    // once per name, in the order first asked, with how often each was asked: a shader that asks
    // per sample leaves an entry per name, not one per sample.
    struct Lookup {
        std::string name;
        int use;
        long long count = 1;
    };

    void provide(const std::string& name, void* service);
    // The name is answered by nobody from now on (a test's absence setting stays).
    void withdraw(const std::string& name);
    // An absent global answers null, as a host without that service would.
    void setAbsent(const std::string& name, bool absent = true);
    bool isPresent(const std::string& name) const;

    // A transient lookup asked again in such a stretch answers what it answered first, without a
    // search of the registry, so asking per sample costs what a host's lookup would.
    void* lookup(const char* name, int use);

    const std::vector<Lookup>& lookups() const { return log; }
    int acquires(const std::string& name) const;
    int releases(const std::string& name) const;
    // Names whose acquires outnumber their releases.
    std::vector<std::string> unreleased() const;
    // Host-side faults a test can see: a release without an acquire, an unknown use.
    const std::vector<std::string>& errors() const { return faults; }
    void clearLog();

private:
    struct Repeat {
        std::string name;
        void* answer;
        std::size_t entry;  // in log
    };
    void* answer(const std::string& name);
    void forgetRepeats() { repeats.clear(); }

    std::vector<Repeat> repeats;  // the transient lookups of the current stretch
    std::map<std::string, void*> services;
    std::set<std::string> absent;
    std::vector<Lookup> log;
    std::map<std::string, int> acquired;
    std::map<std::string, int> released;
    std::vector<std::string> faults;
};

// "Info Messages": error and warning calls kept in order.
class MessageLog {
public:
    struct Message {
        std::string kind;  // "error" or "warning"
        std::string text;
        std::string second;
        bool secondWasNull;
    };

    void add(const char* kind, const char* text, const char* second);
    const std::vector<Message>& messages() const { return kept; }
    bool hasErrors() const;
    void clear() { kept.clear(); }
    // Messages are also printed as they come, for the command line.
    void echoTo(std::FILE* stream) { echo = stream; }

    static MessageFuncs* table();

private:
    std::vector<Message> kept;
    std::FILE* echo = nullptr;
};

// "Directory Info": the global's answer is a function of the kind of directory asked for. It
// answers its content directory for "Content" and null for any other kind, or for "Content" too
// when a test takes the directory away; every kind asked is kept in order.
class DirectoryInfo {
public:
    std::optional<std::string> content = "C:\\StandIn\\Content";

    const std::vector<std::string>& asked() const { return kinds; }
    void clearAsked() { kinds.clear(); }
    const char* answer(const char* kind);

    static DirectoryInfoFunc* function();

private:
    std::vector<std::string> kinds;
};
