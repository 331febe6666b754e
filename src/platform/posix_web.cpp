// POSIX calls that emscripten's C library declares but does not have. WebAssembly has no
// signal stacks: a trap ends the module and the browser's console shows it, so the crash
// reporter's request for one is refused as a system without them would refuse it.
#include <cerrno>
#include <csignal>

extern "C" int sigaltstack(const stack_t*, stack_t*) {
    errno = ENOSYS;
    return -1;
}
