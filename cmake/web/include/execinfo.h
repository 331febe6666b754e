// The browser build's <execinfo.h>: WebAssembly has no walkable native stack, so a crash report
// written in the browser carries its message without a backtrace (the browser's console shows
// the JavaScript stack of a trap).
#pragma once
static inline int backtrace(void** buffer, int size) { (void)buffer; (void)size; return 0; }
static inline char** backtrace_symbols(void* const* buffer, int size) { (void)buffer; (void)size; return 0; }
static inline void backtrace_symbols_fd(void* const* buffer, int size, int fd) { (void)buffer; (void)size; (void)fd; }
