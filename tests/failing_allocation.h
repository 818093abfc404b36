// Allocation that fails on purpose, for the callbacks that must answer null when the host's
// memory runs out. While a FailingAllocations lives, every operator new of the test program
// throws std::bad_alloc (the nothrow forms answer null).
#pragma once

class FailingAllocations {
public:
    FailingAllocations();
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Whether the modules the program loads take their operator new from it, and so fail too.
    // A shared object does; a Windows module carries its own.
    static bool reachModules();
};
