#include "platform/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocs{0};
}

namespace eng {
uint64_t AllocCounter::Count() { return g_allocs.load(std::memory_order_relaxed); }
bool AllocCounter::Enabled() {
#if defined(TOLVANE_COUNT_ALLOCS) && !defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}
}  // namespace eng

#if defined(TOLVANE_COUNT_ALLOCS) && !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
