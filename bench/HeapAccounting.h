// Heap accounting for the benchmarks: every C++ allocation of the process is counted, so
// the peak during a run is seen exactly, not sampled. Include it in exactly one source
// file of a benchmark program: it replaces the global operators new and delete.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace heap {
inline std::atomic<long long> gHeap{0}, gPeak{0};

inline void Count(void* p, bool add) {
    if (!p) return;
    const long long n = static_cast<long long>(malloc_usable_size(p));
    const long long now = add ? gHeap += n : gHeap -= n;
    long long peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}
inline void* Take(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    Count(p, true);
    return p;
}
inline void Give(void* p) noexcept {
    Count(p, false);
    std::free(p);
}
}  // namespace heap

void* operator new(std::size_t n) { return heap::Take(n); }
void* operator new[](std::size_t n) { return heap::Take(n); }
void operator delete(void* p) noexcept { heap::Give(p); }
void operator delete[](void* p) noexcept { heap::Give(p); }
void operator delete(void* p, std::size_t) noexcept { heap::Give(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::Give(p); }
