/*
 * Runs deferred social callbacks, writes a report when a fatal signal arrives, counts haptic
 * effects, generates seeded random numbers and reads the machine's model and language. Social,
 * Haptics and DeviceInfo are function-local singletons, while the crash reporter and the random
 * generator keep their state in file-level globals. Install has to fill the directory, warm up
 * backtrace and set the alternate stack before OnCrash can rely on them. Seed and StartStream both
 * fill the four state words that Next advances, and Value and both Range overloads draw from Next,
 * so each draw shifts the later results.
 */
#include "platform/services.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/log.h"

namespace eng {

// ---- Social ----

Social& Social::Get() {
    static Social instance;
    return instance;
}

void Social::Initialize(std::function<void()> onDone) {
    ++initializeCalls_;
    pending_.push_back(std::move(onDone));
}

void Social::Update() {
    if (pending_.empty()) return;
    initialized_ = true;
    // The waiting list is emptied before the callbacks run. One that calls Initialize again then
    // adds to pending_, not to the vector being walked, and completes on the next Update.
    std::vector<std::function<void()>> due;
    due.swap(pending_);
    for (auto& done : due)
        if (done) done();
}

void Social::ActivateApp() { ++activateCalls_; }

// ---- CrashReporter ----

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
char g_crashDir[1024];          // written before the handlers are installed, read in them
alignas(16) char g_altStack[64 * 1024];

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGBUS: return "SIGBUS";
        default: return "signal";
    }
}

// Async-signal-safe string building into a fixed buffer.
struct Buf {
    char data[1400];
    size_t len = 0;
    void Add(const char* s) {
        while (*s && len + 1 < sizeof data) data[len++] = *s++;
        data[len] = '\0';
    }
    void Add(long long v) {
        char digits[24];
        int n = 0;
        bool neg = v < 0;
        // Subtracting in unsigned arithmetic also gives the magnitude of the smallest long long,
        // which a plain negation would overflow.
        unsigned long long u = neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do digits[n++] = static_cast<char>('0' + u % 10); while ((u /= 10) && n < 23);
        if (neg) Add("-");
        while (n > 0 && len + 1 < sizeof data) data[len++] = digits[--n];
        data[len] = '\0';
    }
};

void WriteAll(int fd, const char* s, size_t n) {
    while (n > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped; an
        // error ends it.
        ssize_t w = write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void OnCrash(int sig, siginfo_t*, void*) {
    const long long now = static_cast<long long>(time(nullptr));
    Buf path;
    path.Add(g_crashDir);
    path.Add("/crash-");
    path.Add(now);
    path.Add(".txt");

    int fd = open(path.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        Buf head;
        head.Add("crash: signal ");
        head.Add(static_cast<long long>(sig));
        head.Add(" (");
        head.Add(SignalName(sig));
        head.Add(")\ntime: ");
        head.Add(now);
        head.Add("\nbacktrace:\n");
        WriteAll(fd, head.data, head.len);
        void* frames[64];
        int n = backtrace(frames, 64);
        backtrace_symbols_fd(frames, n, fd);
        close(fd);
    }
    Buf note;
    note.Add("crash: ");
    note.Add(SignalName(sig));
    note.Add(fd >= 0 ? "; report written to " : "; could not write ");
    note.Add(path.data);
    note.Add("\n");
    WriteAll(STDERR_FILENO, note.data, note.len);

    // Die the way the signal would have killed us without the handler.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // The signal is still blocked while its handler runs, so this one stays pending and kills the
    // process when OnCrash returns.
    raise(sig);
}

}  // namespace

bool CrashReporter::Install(const std::string& dataDir) {
    // The 32 spare bytes hold "/crash-" (7), up to 20 characters of time, ".txt" (4) and the
    // terminator, so the longest accepted directory has 991 characters.
    if (dataDir.size() + 32 >= sizeof g_crashDir) {
        Log::Info("crash reporter: data directory path too long: '", dataDir, "'");
        return false;
    }
    std::memcpy(g_crashDir, dataDir.c_str(), dataDir.size() + 1);

    // The first backtrace() call loads the unwinder, which allocates: do it here, not in the handler.
    void* warm[4];
    backtrace(warm, 4);

    stack_t alt{};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof g_altStack;
    sigaltstack(&alt, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = OnCrash;
    // SA_ONSTACK moves the handler to g_altStack, which a stack overflow needs because the normal
    // stack is full. SA_RESETHAND restores the default action on entry, so the same signal raised
    // again cannot start the handler twice.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kCrashSignals) {
        if (sigaction(sig, &sa, nullptr) != 0) {
            Log::Info("crash reporter: cannot install the ", SignalName(sig), " handler");
            return false;
        }
    }
    return true;
}

// ---- Haptics ----

const char* ToString(HapticType type) {
    switch (type) {
        case HapticType::Light: return "Light";
        case HapticType::Medium: return "Medium";
        case HapticType::Heavy: return "Heavy";
        case HapticType::Success: return "Success";
        case HapticType::Failure: return "Failure";
    }
    return "?";
}

Haptics& Haptics::Get() {
    static Haptics instance;
    return instance;
}

void Haptics::Play(HapticType type) {
    if (!enabled_) return;
    // The enum value is the index, so counts_ needs one element for each HapticType.
    ++counts_[static_cast<size_t>(type)];
    Log::Info("haptic: ", ToString(type));  // the desktop build has no motor
}

// ---- Random (xoshiro256**, seeded through splitmix64) ----

namespace {

uint64_t g_rng[4];
bool g_rngSeeded = false;
uint64_t g_runSeed = 0;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
    g_runSeed = seed;
    // SplitMix advances the local copy of the seed on each call, so the four words differ and
    // cannot all be zero, a state Next could never leave. g_runSeed was stored before that and
    // keeps the original value.
    for (uint64_t& s : g_rng) s = SplitMix(seed);
    g_rngSeeded = true;
}

void Random::StartStream(uint64_t a, uint64_t b) {
    // Each key goes through the mixer before the next joins, so (a, b) and (b, a) differ and
    // neighbouring keys give unrelated sequences.
    uint64_t x = g_runSeed;
    uint64_t mixed = SplitMix(x);
    x = mixed ^ a;
    mixed = SplitMix(x);
    x = mixed ^ b;
    mixed = SplitMix(x);
    for (uint64_t& s : g_rng) s = SplitMix(mixed);
    g_rngSeeded = true;
}

uint64_t Random::RunSeed() { return g_runSeed; }

uint64_t Random::Next() {
    if (!g_rngSeeded) Seed(0);
    uint64_t* s = g_rng;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

float Random::Value() {
    // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 makes 1.0 reachable.
    return static_cast<float>(Next() >> 40) * (1.0f / 16777215.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float v = minInclusive + (maxInclusive - minInclusive) * Value();
    // The bounds are sorted because std::clamp needs them in order: Range(3, 1) with a Value of
    // 0.25 gives 2.5, clamped to [1, 3].
    const float lo = std::min(minInclusive, maxInclusive), hi = std::max(minInclusive, maxInclusive);
    return std::clamp(v, lo, hi);  // rounding must never step outside the bounds
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so the sequence stays where it was.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The difference is taken in 64 bits because the full int range does not fit in an int. With a
    // span of 10, a draw of 2^63 gives offset 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift maps 64 random bits onto [0, span) with negligible bias.
    const uint64_t offset = static_cast<uint64_t>((static_cast<unsigned __int128>(Next()) * span) >> 64);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(offset));
}

// ---- DeviceInfo ----

DeviceInfo& DeviceInfo::Get() {
    static DeviceInfo instance;
    return instance;
}

DeviceInfo::DeviceInfo() {
    const char* lang = std::getenv("LANG");
    language_ = LanguageFromLocale(lang ? lang : "");
    std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
    // If the file cannot be read, model_ stays empty and becomes "Desktop" below.
    std::getline(product, model_);
    while (!model_.empty() && (model_.back() == ' ' || model_.back() == '\r')) model_.pop_back();
    if (model_.empty()) model_ = "Desktop";
}

std::string DeviceInfo::LanguageFromLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Anything but a letter before the first separator makes the whole name unusable, so the
        // answer is "en" and not a partial code.
        if (c < 'a' || c > 'z') return "en";
        code += c;
    }
    if (code.size() < 2 || code.size() > 3) return "en";  // also "C" and "POSIX"
    return code;
}

}  // namespace eng
