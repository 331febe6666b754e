// Counts heap allocations made through the global operator new, so tests and benchmarks can
// check that a running level allocates nothing per frame. The counter is a process-wide
// monotonic number; compare two readings around the code under test.
#pragma once

#include <cstdint>

namespace eng {

struct AllocCounter {
    // Number of calls to operator new since the process started (0 when counting is compiled out).
    static uint64_t Count();
    static bool Enabled();
    // While on, every allocation writes its call stack to standard error (raw frames, as
    // "binary(+offset)"; `addr2line -fCe binary offset` names them). For hunting the
    // allocations of a frame; set TOLVANE_ALLOC_TRACE=1 and --stats to trace a run's settled
    // frames.
    static void SetTracing(bool on);
};

}  // namespace eng
