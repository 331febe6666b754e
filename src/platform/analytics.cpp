/*
 * Writes game events and attribution tokens as flushed JSON lines and keeps the recent ones in
 * memory. Analytics builds its line by hand in a reused buffer and fills prepared records, so that
 * events during play need no heap allocation; Attribution builds a JSON object per event and has
 * to be started with a valid token before it accepts any. In both, a missing or failing file
 * affects only the file output. Each class owns its file handle, and closes the old one before
 * opening another.
 */
#include "platform/analytics.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/log.h"

namespace eng {
namespace {

constexpr size_t kTrackedLimit = 64;
// Records made up front, with room for texts this long, so the events of a level allocate
// nothing.
constexpr size_t kPreparedEvents = 64;
// An event name or session id longer than this still works, but the record has to grow its string.
constexpr size_t kPreparedText = 40;

int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Indent -1 keeps the object on one line, as the file format needs. The replace handler
// substitutes invalid UTF-8 instead of throwing.
std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Append mode keeps the lines of earlier runs. A null result is a normal state for the callers,
// which then skip the file.
std::FILE* OpenAppend(const std::string& path, const char* what) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) Log::Info(what, ": cannot open '", path, "' (", std::strerror(errno), "); events are kept in memory only");
    return f;
}

// Writes one line and flushes it; returns false on a write error.
bool WriteLine(std::FILE* f, const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF && std::fflush(f) == 0;
}

// Returns false for empty text, so an empty event token is rejected along with malformed ones.
bool IsLowerAlnum(std::string_view s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return !s.empty();
}

}  // namespace

// ---- Analytics ----

Analytics::Analytics() {
    line_.reserve(256);
    spare_.reserve(kPreparedEvents);
    PrepareRecent();
}
Analytics::~Analytics() { Close(); }

// Resets the per-session state even if the file cannot be opened. Record increments before use, so
// a seq_ of 0 makes the first event number 1. Events already in recent_ stay, with their old
// session and seq.
bool Analytics::Open(const std::string& path, std::string sessionId) {
    Close();
    path_ = path;
    session_ = std::move(sessionId);
    seq_ = 0;
    writeErrorLogged_ = false;
    file_ = OpenAppend(path, "analytics");
    return file_ != nullptr;
}

void Analytics::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Analytics::LevelStarted(int level) { Record("level_started", "level_started", level); }
void Analytics::LevelCompleted(int level) { Record("level_completed", "level_completed", level); }
void Analytics::LevelFailed(int level) { Record("level_failed", "level_failed", level); }
void Analytics::Event(std::string_view name, int level) { Record("custom", name, level); }

void Analytics::SetRecentLimit(size_t limit) {
    // Drops the oldest records: with 5 kept and a limit of 3, the first 2 go. A limit of 0 empties
    // the list.
    recentLimit_ = limit;
    if (recent_.size() > limit) recent_.erase(recent_.begin(), recent_.end() - static_cast<ptrdiff_t>(limit));
    PrepareRecent();
}

void Analytics::SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

void Analytics::Record(const char* event, std::string_view name, int level) {
    // Read once, so the file line and the record in memory carry the same time.
    const int64_t t = clock_ ? clock_() : WallClockMs();
    ++seq_;
    if (file_) {
        // Written into a buffer kept across events, so an event during play allocates nothing.
        line_.assign(R"({"event":")");
        AppendJsonText(line_, event);
        line_.append(R"(","name":")");
        AppendJsonText(line_, name);
        line_.append(R"(","level":)");
        AppendJsonInt(line_, level);
        line_.append(R"(,"session":")");
        AppendJsonText(line_, session_);
        line_.append(R"(","t":)");
        AppendJsonInt(line_, t);
        line_.append(R"(,"seq":)");
        AppendJsonInt(line_, static_cast<long long>(seq_));
        line_.push_back('}');
        // Logged once per Open; later events still try to write and are still kept in memory.
        if (!WriteLine(file_, line_) && !writeErrorLogged_) {
            writeErrorLogged_ = true;
            Log::Info("analytics: cannot write to '", path_, "' (", std::strerror(errno), ")");
        }
    }
    // Must come before NextRecent, which with a limit of 0 would rotate an empty list.
    if (recentLimit_ == 0) return;
    AnalyticsEvent& e = NextRecent();
    // assign copies into the slot's existing storage; building a fresh AnalyticsEvent would lose
    // the reserved room.
    e.event.assign(event);
    e.name.assign(name);
    e.level = level;
    e.session.assign(session_);
    e.t = t;
    e.seq = seq_;
}

// The slot for the next event: the oldest one rotated to the back when the list is full, else
// a prepared record (its texts already have room) or, past the prepared ones, a new one.
AnalyticsEvent& Analytics::NextRecent() {
    if (recent_.size() >= recentLimit_) {
        // With a limit of 3 and events 1, 2, 3 the list becomes 2, 3, 1, and Record then
        // overwrites the last slot with event 4. The rotation keeps the oldest first and reuses
        // the strings' storage.
        std::rotate(recent_.begin(), recent_.begin() + 1, recent_.end());
        return recent_.back();
    }
    if (!spare_.empty()) {
        recent_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    } else {
        recent_.emplace_back();
    }
    return recent_.back();
}

// Tops up the spare records so that used and spare together reach the smaller of the limit and 64.
// A limit of 1000 prepares 64, and later events may allocate as the list grows.
void Analytics::PrepareRecent() {
    const size_t prepared = std::min(recentLimit_, kPreparedEvents);
    recent_.reserve(prepared);
    while (recent_.size() + spare_.size() < prepared) {
        AnalyticsEvent& e = spare_.emplace_back();
        e.event.reserve(kPreparedText);
        e.name.reserve(kPreparedText);
        e.session.reserve(kPreparedText);
    }
}

// ---- Attribution ----

Attribution::Attribution() = default;
Attribution::~Attribution() { Close(); }

// Unlike Analytics::Open this leaves seq_ alone, so numbering continues across files.
bool Attribution::Open(const std::string& path) {
    Close();
    file_ = OpenAppend(path, "attribution");
    return file_ != nullptr;
}

void Attribution::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Attribution::SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

bool Attribution::IsValidAppToken(std::string_view token) { return token.size() == 12 && IsLowerAlnum(token); }

// substr stops at the end of the text, so an empty or one-character token is handled too.
std::string Attribution::MaskToken(std::string_view token) {
    return std::string(token.substr(0, 2)) + "\u2026";
}

void Attribution::WriteLine(const std::string& line) {
    // The eng:: prefix is needed because this member hides the free function of the same name.
    if (file_ && !eng::WriteLine(file_, line)) Log::Once("attribution: cannot write the event file");
}

// Both checks come before any state changes, so after a refused start a corrected config can still
// be passed.
bool Attribution::Start(const AttributionConfig& config) {
    if (started_) {
        Log::Write("attribution: already started; the second start is ignored");
        return true;
    }
    if (!IsValidAppToken(config.appToken)) {
        Log::Info("attribution: error: the app token (", config.appToken.size(), " characters, ",
                  MaskToken(config.appToken), ") is not 12 lowercase letters or digits; attribution is off");
        return false;
    }
    if (config.environment != "production" && config.environment != "sandbox") {
        Log::Info("attribution: error: unknown environment '", config.environment, "' (production or sandbox); attribution is off");
        return false;
    }
    config_ = config;
    started_ = true;
    // config_ keeps the full token; the log and the file must be given only this masked form.
    const std::string masked = MaskToken(config.appToken);
    Log::Info("attribution: started (app token ", masked, ", environment ", config.environment, ")");
    nlohmann::ordered_json j = {{"event", "start"}, {"app", masked}, {"environment", config.environment},
                                {"t", clock_ ? clock_() : WallClockMs()}};
    WriteLine(Dump(j));
    return true;
}

void Attribution::TrackEvent(std::string_view eventToken) {
    if (!started_) {
        ++dropped_;
        // Only the first early event is logged, but dropped_ counts each one.
        if (!dropLogged_) Log::Info("attribution: not started; dropping event '", eventToken, "' and any later ones");
        dropLogged_ = true;
        return;
    }
    if (!IsLowerAlnum(eventToken)) {
        ++dropped_;
        Log::Info("attribution: error: event token '", eventToken, "' is not lowercase letters and digits; dropped");
        return;
    }
    // seq_ advances for accepted tokens only, so dropped ones leave no gap in the numbers.
    nlohmann::ordered_json j = {{"event", "track"}, {"token", eventToken}, {"t", clock_ ? clock_() : WallClockMs()},
                                {"seq", ++seq_}};
    WriteLine(Dump(j));
    if (config_.logLevel == AttributionLogLevel::Info) Log::Info("attribution: event '", eventToken, "'");
    // Makes room before adding, which keeps the list at 64 or fewer with the oldest first.
    if (tracked_.size() >= kTrackedLimit) tracked_.erase(tracked_.begin());
    tracked_.emplace_back(eventToken);
}

Analytics& AnalyticsService() {
    static Analytics instance;
    return instance;
}

Attribution& AttributionService() {
    static Attribution instance;
    return instance;
}

}  // namespace eng
