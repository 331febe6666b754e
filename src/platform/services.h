// Small device and platform services the game talks to:
//
// - Social: the social SDK stand-in. Initialize completes (calls onDone) on the next Update, never
//   inside Initialize; ActivateApp marks an app launch. Both are counted for tests.
// - CrashReporter: Install(dataDir) makes fatal signals (SEGV, ABRT, FPE, ILL, BUS) write
//   "crash-<unix time>.txt" into dataDir with the signal and a backtrace, then die with the
//   default action of that signal (so exit codes and core dumps stay as usual). The handler uses
//   only async-signal-safe calls and runs on its own stack, so stack overflows are reported too.
// - Haptics: vibration feedback. Play does nothing while disabled; played effects are counted
//   per type and logged on desktop.
// - Random: the game's deterministic random numbers (xoshiro256**). The sequence depends only on
//   the seed; before any Seed call it is the sequence of Seed(0). Seed also sets the run's seed,
//   from which StartStream(a, b) derives a fresh sequence for two keys (for example a level and
//   an attempt): the same run seed and keys always give the same sequence, other keys another.
// - DeviceInfo: model name, system language (from LANG) and screen size, which the app sets.
//
// All of this is single-threaded, run from the frame loop; the instances live for the process.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Social {
public:
    static Social& Get();

    void Initialize(std::function<void()> onDone);
    void Update();  // called every frame; completes a pending Initialize
    void ActivateApp();

    bool initialized() const { return initialized_; }
    int initializeCalls() const { return initializeCalls_; }
    int activateCalls() const { return activateCalls_; }

private:
    std::vector<std::function<void()>> pending_;
    bool initialized_ = false;
    int initializeCalls_ = 0, activateCalls_ = 0;
};

class CrashReporter {
public:
    // Installs the handlers; false (logged) when dataDir is too long or a handler cannot be set.
    // Installing again only changes the directory.
    static bool Install(const std::string& dataDir);
};

enum class HapticType { Light, Medium, Heavy, Success, Failure };
const char* ToString(HapticType type);

class Haptics {
public:
    static Haptics& Get();

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    void Play(HapticType type);

    int Count(HapticType type) const { return counts_[static_cast<size_t>(type)]; }  // played while enabled
    void ResetCounts() { counts_ = {}; }

private:
    bool enabled_ = true;
    std::array<int, 5> counts_{};
};

class Random {
public:
    static void Seed(uint64_t seed);
    static void StartStream(uint64_t a, uint64_t b);  // the run's seed stays
    static uint64_t RunSeed();
    static float Value();                                        // [0, 1], both ends included
    static float Range(float minInclusive, float maxInclusive);  // either order of bounds
    // [min, max). Returns minInclusive when maxExclusive <= minInclusive (Range(5, 5) is 5).
    static int Range(int minInclusive, int maxExclusive);
    static uint64_t Next();  // 64 raw bits
};

class DeviceInfo {
public:
    static DeviceInfo& Get();

    const std::string& model() const { return model_; }
    const std::string& language() const { return language_; }  // two/three-letter code, e.g. "tr"
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    void SetModel(std::string model) { model_ = std::move(model); }
    void SetLanguage(std::string language) { language_ = std::move(language); }
    void SetScreenSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    // The language part of a POSIX locale name: "tr_TR.UTF-8" -> "tr"; "", "C", "POSIX" -> "en".
    static std::string LanguageFromLocale(std::string_view locale);

private:
    DeviceInfo();
    std::string model_, language_;
    int width_ = 0, height_ = 0;
};

}  // namespace eng
