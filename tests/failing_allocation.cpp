/*
 * Replaces the program's global operator new and delete: while a FailingAllocations lives, the
 * shared flag makes every allocation throw std::bad_alloc, and the nothrow forms answer null;
 * otherwise memory comes from malloc and goes back to free.
 */
#include "tests/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {
bool failing = false;

void* allocate(std::size_t size) {
    if (failing) throw std::bad_alloc();
    // A zero-size request asks malloc for one byte, so it gets a real pointer instead of a
    // possible null that would wrongly throw.
    if (void* memory = std::malloc(size > 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}
}  // namespace

FailingAllocations::FailingAllocations() {
    failing = true;
}
FailingAllocations::~FailingAllocations() {
    failing = false;
}

bool FailingAllocations::reachModules() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

// The program's replacements of the global allocation functions; the modules it loads bind to
// them as they bind to any symbol the program defines.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    // Forwards to the single-object nothrow form, which catches the failure and answers null.
    return operator new(size, tag);
}
// Each delete form uses std::free, since allocate takes all memory from std::malloc.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
