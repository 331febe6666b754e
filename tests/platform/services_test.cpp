/*
 * Exercises the social, crash reporting, haptics, random number and device info services through
 * their public calls. The social and haptics objects are local to their tests, while the random
 * generator keeps its state behind static calls, so each random test seeds before it draws. The
 * crash test lets a forked child die and then reads, in the parent, the report the child left in a
 * temporary directory.
 */
#include "platform/services.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

TEST(SocialTest, InitializeCompletesOnTheNextUpdate) {
    Social s;
    int done = 0;
    // The callback captures done by reference, so the zero below shows that Initialize only queues
    // it and Update runs it.
    s.Initialize([&] { ++done; });
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(s.initialized());
    s.Update();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(s.initialized());
    // A second Update must not run the callback again.
    s.Update();
    EXPECT_EQ(done, 1);
    s.ActivateApp();
    s.ActivateApp();
    EXPECT_EQ(s.initializeCalls(), 1);
    EXPECT_EQ(s.activateCalls(), 2);
}

// Crashes of every kind the reporter handles, each in a forked child (death test). The null
// write is meant: the undefined-behaviour sanitizer must let it reach the signal handler.
__attribute__((no_sanitize("undefined"))) void NullWrite() { *static_cast<volatile int*>(nullptr) = 1; }
// Being volatile, the flag has to be read at every level, so the compiler cannot treat the
// recursion as endless and drop it.
volatile bool g_keepGoing = true;
int Recurse(int depth) {
    // The volatile pad makes every frame take at least 512 bytes, and reading it after the call
    // keeps the recursion from becoming a loop. An 8 MiB stack is used up in fewer than 16384
    // levels.
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    return g_keepGoing ? Recurse(depth + 1) + pad[0] : 0;
}

// Runs in the child, so the core limit and the installed handlers never reach the test process. A
// crash function that returned would fail the death test.
void CrashInChild(const std::string& dir, void (*crash)()) {
    rlimit none{};
    setrlimit(RLIMIT_CORE, &none);  // no core files from the test crashes
    CrashReporter::Install(dir);
    crash();
}

TEST(CrashReporterTest, FatalSignalsWriteAReportAndStillKill) {
    struct Case {
        const char* what;
        int sig;
        void (*crash)();
    };
    const Case cases[] = {
        {"null write", SIGSEGV, NullWrite},
        {"stack overflow", SIGSEGV, [] { Recurse(0); }},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"arithmetic", SIGFPE, [] { raise(SIGFPE); }},
        {"trap", SIGILL, [] { __builtin_trap(); }},
        {"bus error", SIGBUS, [] { raise(SIGBUS); }},
    };
    // Parallel to cases and indexed by n: a new case needs its name here at the same position.
    const char* names[] = {"SIGSEGV", "SIGSEGV", "SIGABRT", "SIGFPE", "SIGILL", "SIGBUS"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The process id keeps simultaneous runs apart and the index keeps the cases apart.
        const fs::path dir = fs::temp_directory_path() / ("crash_test_" + std::to_string(getpid()) + "_" + std::to_string(n));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // KilledBySignal needs death by the signal itself, so a handler that wrote the report and
        // then called exit would fail. The text is matched against the child's stderr.
        EXPECT_EXIT(CrashInChild(dir.string(), c.crash), ::testing::KilledBySignal(c.sig), "report written to");
        std::vector<fs::path> reports;
        for (const auto& e : fs::directory_iterator(dir)) reports.push_back(e.path());
        ASSERT_EQ(reports.size(), 1u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(reports[0].filename().string().rfind("crash-", 0), 0u);
        EXPECT_EQ(reports[0].extension(), ".txt");
        std::stringstream text;
        text << std::ifstream(reports[0]).rdbuf();
        EXPECT_NE(text.str().find(names[n]), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("backtrace:\n"), std::string::npos);
        EXPECT_NE(text.str().find("[0x"), std::string::npos) << "at least one frame: " << text.str();
        fs::remove_all(dir);
        ++n;
    }
}

TEST(HapticsTest, PlaysAreCountedPerTypeOnlyWhileEnabled) {
    Haptics h;
    h.Play(HapticType::Light);
    h.Play(HapticType::Light);
    h.Play(HapticType::Failure);
    h.SetEnabled(false);
    // Capture begins after the switch-off, so the empty result covers just the two disabled plays.
    Log::BeginCapture();
    h.Play(HapticType::Light);
    h.Play(HapticType::Heavy);
    EXPECT_TRUE(Log::EndCapture().empty());
    EXPECT_EQ(h.Count(HapticType::Light), 2);
    EXPECT_EQ(h.Count(HapticType::Failure), 1);
    EXPECT_EQ(h.Count(HapticType::Heavy), 0);
    h.SetEnabled(true);
    Log::BeginCapture();
    h.Play(HapticType::Success);
    EXPECT_TRUE(Log::Captured("Success"));
    Log::EndCapture();
}

TEST(RandomTest, SameSeedSameSequence) {
    Random::Seed(1234);
    std::vector<uint64_t> a;
    for (int i = 0; i < 8; ++i) a.push_back(Random::Next());
    Random::Seed(1234);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::Next(), a[i]);
    Random::Seed(1235);
    EXPECT_NE(Random::Next(), a[0]);
}

TEST(RandomTest, StreamsComeFromTheRunSeedAndTheirKeys) {
    // Returns the first four values of stream (a, b) under the given run seed.
    auto first = [](uint64_t runSeed, uint64_t a, uint64_t b) {
        Random::Seed(runSeed);
        Random::Next();  // whatever the run drew before does not matter
        Random::StartStream(a, b);
        std::vector<uint64_t> v;
        for (int i = 0; i < 4; ++i) v.push_back(Random::Next());
        return v;
    };
    const std::vector<uint64_t> base = first(1, 10, 0);
    EXPECT_EQ(first(1, 10, 0), base);
    // Another attempt, another level, the keys swapped, another run seed: another sequence.
    for (auto other : {first(1, 10, 1), first(1, 11, 0), first(1, 0, 10), first(2, 10, 0)}) EXPECT_NE(other, base);
    // A stream leaves the run seed alone, so the next attempt's stream does not depend on this one.
    Random::Seed(5);
    // StartStream must leave RunSeed at 5 although it restarts the sequence.
    Random::StartStream(3, 0);
    EXPECT_EQ(Random::RunSeed(), 5u);
}

TEST(RandomTest, IntRangeStaysInBoundsAndCoversThem) {
    struct Case {
        int lo, hi;
    };
    // The upper bound is exclusive: {7, 8} can only give 7. The INT_MIN to INT_MAX case has a
    // width that does not fit in an int.
    const Case cases[] = {{0, 3}, {-5, -2}, {7, 8}, {INT_MIN, INT_MAX}, {-1000000, 1000000}};
    Random::Seed(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        // Starting from the opposite extremes lets the first draw replace both.
        int seenLo = INT_MAX, seenHi = INT_MIN;
        for (int i = 0; i < 20000; ++i) {
            int v = Random::Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // Widened to 64 bits because INT_MAX - INT_MIN overflows int. Only the three narrow cases
        // are checked for coverage: 20000 draws over at most three values surely hit both ends,
        // while the wide ranges need not.
        if (static_cast<int64_t>(c.hi) - c.lo <= 3) {
            EXPECT_EQ(seenLo, c.lo);
            EXPECT_EQ(seenHi, c.hi - 1);
        }
    }
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 3), 5);

    // Roughly uniform: each of 10 buckets within 10% of its share (fixed seed, so not flaky).
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i) ++buckets[Random::Range(0, 10)];
    for (int b : buckets) EXPECT_NEAR(b, 10000, 1000);
}

TEST(RandomTest, FloatValuesStayInClosedRanges) {
    Random::Seed(7);
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float r = Random::Range(-2.5f, 4.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.0f);
        // Reversed float bounds still span 1 to 3, unlike the int overload, which returns the
        // first bound.
        float swapped = Random::Range(3.0f, 1.0f);
        ASSERT_GE(swapped, 1.0f);
        ASSERT_LE(swapped, 3.0f);
    }
    // Uniform values would put about 100 of the 100000 draws below 0.001 and as many above 0.999,
    // so both checks have ample room.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(DeviceInfoTest, LanguageComesFromTheLocaleName) {
    // The language is the leading letters in lower case, ending at an underscore, dot or at sign:
    // "PT_br" gives "pt". "C", "POSIX", an empty name and one starting with digits fall back to
    // "en".
    const std::pair<const char*, const char*> cases[] = {
        {"tr_TR.UTF-8", "tr"}, {"en_US", "en"}, {"de", "de"},   {"fil_PH.UTF-8", "fil"}, {"PT_br", "pt"},
        {"sr_RS@latin", "sr"}, {"C", "en"},     {"POSIX", "en"}, {"C.UTF-8", "en"},       {"", "en"},
        {"12_34", "en"},
    };
    for (const auto& [locale, want] : cases) EXPECT_EQ(DeviceInfo::LanguageFromLocale(locale), want) << locale;

    DeviceInfo& d = DeviceInfo::Get();
    EXPECT_FALSE(d.model().empty());
    d.SetScreenSize(1080, 1920);
    EXPECT_EQ(d.screenWidth(), 1080);
    EXPECT_EQ(d.screenHeight(), 1920);
}

}  // namespace
