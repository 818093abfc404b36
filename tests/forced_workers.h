// VELA_WORKERS set for the filters' next frames, and taken away again: the tests of the filters
// that split a frame between workers hold one worker's bytes and many workers' bytes alike.
#pragma once

#include <cstdlib>
#include <string>

class ForcedWorkers {
public:
    explicit ForcedWorkers(int count) { set(std::to_string(count).c_str()); }
    ~ForcedWorkers() { set(""); }
    ForcedWorkers(const ForcedWorkers&) = delete;
    ForcedWorkers& operator=(const ForcedWorkers&) = delete;

private:
    static void set(const char* value) {
#ifdef _WIN32
        _putenv_s("VELA_WORKERS", value);  // "" removes it
#else
        if (*value != '\0') {
            setenv("VELA_WORKERS", value, 1);
        } else {
            unsetenv("VELA_WORKERS");
        }
#endif
    }
};
