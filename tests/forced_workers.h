// An environment variable set for the filters' next frames, and taken away again: VELA_WORKERS,
// so that the tests of the filters that split a frame between workers hold one worker's bytes and
// many workers' bytes alike, and VELA_WIDE_VECTORS, so that they hold the loops for wide vectors
// and the loops for the vectors every processor has alike.
#pragma once

#include <cstdlib>
#include <string>

class ForcedVariable {
public:
    ForcedVariable(const char* name, const std::string& value) : name(name) { set(value.c_str()); }
    ~ForcedVariable() { set(""); }
    ForcedVariable(const ForcedVariable&) = delete;
    ForcedVariable& operator=(const ForcedVariable&) = delete;

private:
    void set(const char* value) const {
#ifdef _WIN32
        _putenv_s(name, value);  // "" removes it
#else
        if (*value != '\0') {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
#endif
    }

    const char* name;
};

class ForcedWorkers : public ForcedVariable {
public:
    explicit ForcedWorkers(int count) : ForcedVariable("VELA_WORKERS", std::to_string(count)) {}
};

// Only the vectors every processor has, or (false) whatever the processor has; "" takes the
// variable away.
class ForcedNarrowVectors : public ForcedVariable {
public:
    explicit ForcedNarrowVectors(bool narrow)
        : ForcedVariable("VELA_WIDE_VECTORS", narrow ? "0" : "") {}
};
