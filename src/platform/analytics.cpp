#include "platform/analytics.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace eng {
namespace {

constexpr size_t kTrackedLimit = 64;

int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::FILE* OpenAppend(const std::string& path, const char* what) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) Log::Info(what, ": cannot open '", path, "' (", std::strerror(errno), "); events are kept in memory only");
    return f;
}

// Writes one line and flushes it; returns false on a write error.
bool WriteLine(std::FILE* f, const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF && std::fflush(f) == 0;
}

bool IsLowerAlnum(std::string_view s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return !s.empty();
}

}  // namespace

// ---- Analytics ----

Analytics::Analytics() = default;
Analytics::~Analytics() { Close(); }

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
    recentLimit_ = limit;
    if (recent_.size() > limit) recent_.erase(recent_.begin(), recent_.end() - static_cast<ptrdiff_t>(limit));
}

void Analytics::SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

void Analytics::Record(const char* event, std::string_view name, int level) {
    AnalyticsEvent e{event, std::string(name), level, session_, clock_ ? clock_() : WallClockMs(), ++seq_};
    if (file_) {
        nlohmann::ordered_json j = {{"event", e.event}, {"name", e.name}, {"level", e.level},
                                    {"session", e.session}, {"t", e.t}, {"seq", e.seq}};
        if (!WriteLine(file_, Dump(j)) && !writeErrorLogged_) {
            writeErrorLogged_ = true;
            Log::Info("analytics: cannot write to '", path_, "' (", std::strerror(errno), ")");
        }
    }
    if (recentLimit_ == 0) return;
    if (recent_.size() >= recentLimit_) recent_.erase(recent_.begin());
    recent_.push_back(std::move(e));
}

// ---- Attribution ----

Attribution::Attribution() = default;
Attribution::~Attribution() { Close(); }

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

std::string Attribution::MaskToken(std::string_view token) {
    return std::string(token.substr(0, 2)) + "\u2026";
}

void Attribution::WriteLine(const std::string& line) {
    if (file_ && !eng::WriteLine(file_, line)) Log::Once("attribution: cannot write the event file");
}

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
        if (!dropLogged_) Log::Info("attribution: not started; dropping event '", eventToken, "' and any later ones");
        dropLogged_ = true;
        return;
    }
    if (!IsLowerAlnum(eventToken)) {
        ++dropped_;
        Log::Info("attribution: error: event token '", eventToken, "' is not lowercase letters and digits; dropped");
        return;
    }
    nlohmann::ordered_json j = {{"event", "track"}, {"token", eventToken}, {"t", clock_ ? clock_() : WallClockMs()},
                                {"seq", ++seq_}};
    WriteLine(Dump(j));
    if (config_.logLevel == AttributionLogLevel::Info) Log::Info("attribution: event '", eventToken, "'");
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
