/*
 * Counts calls to the global operator new and, when tracing is on, prints the call stack of each.
 * The replaced operators exist only in builds that define TOLVANE_COUNT_ALLOCS without the address
 * sanitizer; otherwise the count stays 0 and tracing cannot be turned on.
 */
#include "platform/alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counting replaces the global operator new; under the address sanitizer its own allocator stays
// in place (gcc names that build with __SANITIZE_ADDRESS__, clang through __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANE_ASAN_BUILD 1
#endif
#endif
#if defined(TOLVANE_COUNT_ALLOCS) && !defined(TOLVANE_ASAN_BUILD)
#define TOLVANE_COUNTING 1
#endif

namespace {
std::atomic<uint64_t> g_allocs{0};
std::atomic<bool> g_tracing{false};

#if defined(TOLVANE_COUNTING)
// Per thread, so one thread's trace does not silence another's. It stops Counted from recursing
// when backtrace itself allocates.
thread_local bool t_inTrace = false;

void Counted() {
    // Relaxed order is enough: the number guards no other data.
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
    t_inTrace = true;  // backtrace may allocate on its first call
    // A stack array, since a heap buffer here would itself be counted.
    void* frames[32];
    const int n = backtrace(frames, 32);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    (void)!write(STDERR_FILENO, "--\n", 3);
    t_inTrace = false;
}
#endif
}  // namespace

namespace eng {
uint64_t AllocCounter::Count() { return g_allocs.load(std::memory_order_relaxed); }
bool AllocCounter::Enabled() {
#if defined(TOLVANE_COUNTING)
    return true;
#else
    return false;
#endif
}
void AllocCounter::SetTracing(bool on) { g_tracing.store(on && Enabled(), std::memory_order_relaxed); }
}  // namespace eng

#if defined(TOLVANE_COUNTING)
void* operator new(std::size_t n) {
    Counted();
    // malloc(0) may return null, which would be mistaken for running out of memory, so zero bytes
    // becomes one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    Counted();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Counted();
    return std::malloc(n ? n : 1);
}
// Must stay paired with malloc in the operators above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
