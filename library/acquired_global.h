// A host global held by an object for its whole life: acquired (use 1) when the object is made,
// released (use 2) when it goes, and only when the host gave it. Effects whose instances keep a
// host table (the item info, the light info) hold it this way, so no release can be missed or
// doubled.
#pragma once

#include "library/host_interface.h"

template <class Table>
class AcquiredGlobal {
public:
    // Null when gf is null or the host has no such global.
    AcquiredGlobal(GlobalFunc* gf, const char* name)
        : gf(gf),
          name(name),
          table(gf != nullptr ? static_cast<const Table*>(gf(name, globalAcquire)) : nullptr) {}
    ~AcquiredGlobal() {
        if (table != nullptr) gf(name, globalRelease);
    }
    // A copy acquires nothing: each holder gives back what it was given.
    AcquiredGlobal(const AcquiredGlobal&) = delete;
    AcquiredGlobal& operator=(const AcquiredGlobal&) = delete;

    const Table* get() const { return table; }
    const Table* operator->() const { return table; }
    explicit operator bool() const { return table != nullptr; }

private:
    GlobalFunc* const gf;
    const char* const name;
    const Table* const table;
};
