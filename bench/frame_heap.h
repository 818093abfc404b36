// Benchmarks that make and drop whole frames keep the freed memory in the heap.
#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Freed frames go back to the heap, not to the system: otherwise every run pays for the first
// touch of fresh pages for its buffers and the host's, and that, not the filter, is what the
// times would show. Call before the first benchmark runs.
inline void keepFreedFramesInTheHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}
