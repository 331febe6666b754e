// Analytics and attribution: the game's event reporting, written as JSON lines.
//
// Analytics writes one line per event to the file given to Open (analytics.jsonl in the data
// directory), flushed at once so a crash loses nothing:
//   {"event":"level_started","name":"level_started","level":3,"session":"...","t":<unix ms>,"seq":1}
// "event" is level_started, level_completed, level_failed or custom; "name" is the custom
// event's name, and the event kind for the level events. "seq" counts events from 1 per Open.
//
// Attribution starts with an app token (12 lowercase letters or digits; anything else logs an
// error and the service stays stopped) and then tracks event tokens, one line each in
// attribution.jsonl. The app token is a credential: neither the log nor the file shows more than
// its first two characters.
//
// Both keep recent events in memory for tests, and work without a file (memory only) until Open
// is called. Single-threaded; the global instances live for the whole process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AnalyticsEvent {
    std::string event;  // level_started | level_completed | level_failed | custom
    std::string name;
    int level = 0;
    std::string session;
    int64_t t = 0;  // unix milliseconds
    uint64_t seq = 0;
};

class Analytics {
public:
    Analytics();
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Appends to `path` from now on; false (logged) when the file cannot be opened, in which
    // case events stay in memory only. Starts a new session: seq restarts at 1.
    bool Open(const std::string& path, std::string sessionId);
    void Close();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& session() const { return session_; }

    void LevelStarted(int level);
    void LevelCompleted(int level);
    void LevelFailed(int level);
    void Event(std::string_view name, int level);

    // The last events, oldest first (at most recentLimit of them).
    const std::vector<AnalyticsEvent>& Recent() const { return recent_; }
    void SetRecentLimit(size_t limit);
    // Source of "t" (unix ms); an empty function restores the wall clock.
    void SetClock(std::function<int64_t()> clock);

private:
    void Record(const char* event, std::string_view name, int level);
    AnalyticsEvent& NextRecent();
    void PrepareRecent();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string session_;
    uint64_t seq_ = 0;
    bool writeErrorLogged_ = false;
    size_t recentLimit_ = 64;
    std::vector<AnalyticsEvent> recent_;
    std::vector<AnalyticsEvent> spare_;  // prepared records not yet in recent_
    std::string line_;                   // the line being written, kept for its room
    std::function<int64_t()> clock_;
};

enum class AttributionLogLevel { Suppress, Info };  // Info also logs every tracked event

struct AttributionConfig {
    std::string appToken;
    std::string environment = "production";  // production | sandbox
    AttributionLogLevel logLevel = AttributionLogLevel::Suppress;
};

class Attribution {
public:
    Attribution();
    ~Attribution();
    Attribution(const Attribution&) = delete;
    Attribution& operator=(const Attribution&) = delete;

    bool Open(const std::string& path);  // attribution.jsonl; false (logged) when it cannot be opened
    void Close();

    // Checks the config and starts tracking; logs the start with the token masked. A second
    // Start is ignored. Returns whether the service is started.
    bool Start(const AttributionConfig& config);
    bool started() const { return started_; }
    // Records an event token. Dropped (logged once) while not started; tokens that are not
    // lowercase letters and digits are dropped with an error line.
    void TrackEvent(std::string_view eventToken);

    const std::vector<std::string>& Tracked() const { return tracked_; }  // last 64 accepted tokens, oldest first
    uint64_t droppedCount() const { return dropped_; }
    void SetClock(std::function<int64_t()> clock);

    static bool IsValidAppToken(std::string_view token);
    static std::string MaskToken(std::string_view token);  // first two characters and "…"

private:
    void WriteLine(const std::string& line);

    std::FILE* file_ = nullptr;
    bool started_ = false;
    bool dropLogged_ = false;
    uint64_t dropped_ = 0;
    uint64_t seq_ = 0;
    AttributionConfig config_;
    std::vector<std::string> tracked_;
    std::function<int64_t()> clock_;
};

Analytics& AnalyticsService();
Attribution& AttributionService();

}  // namespace eng
