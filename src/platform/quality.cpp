/*
 * Holds one set of quality levels for the whole process and hands out the selected one. The
 * accessors first call EnsureLoaded, which reads the default settings file once through LoadFile
 * and Parse and falls back to a built-in level on failure. Parse is the only way in for file data:
 * it checks the whole text before it replaces the shared state. A successful LoadFile or Parse
 * before the first access therefore takes the place of the default file. There is no locking.
 */
#include "platform/quality.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.h"
#include "platform/math.h"
#include "platform/resources.h"

namespace eng {

namespace {

// Once loaded, levels is never empty, current is a valid index into it, and names repeats the
// level names in the same order.
struct State {
    bool loaded = false;
    int current = 0;
    std::vector<QualityLevel> levels;
    std::vector<std::string> names;
};

State& S() {
    static State s;
    return s;
}

void UseBuiltIn(State& s) {
    // Only used when the settings file is missing: one plain level.
    s.levels = {{"Default", false, 0}};
    s.names = {"Default"};
    s.current = 0;
}

void EnsureLoaded() {
    State& s = S();
    if (s.loaded) return;
    // Set before the attempt, so a failed load is neither repeated nor logged again on later
    // calls.
    s.loaded = true;
    std::string err;
    // A file that exists but does not parse also ends in the built-in level; without it the
    // accessors would index an empty vector.
    if (!QualitySettings::LoadFile(Resources::defaultAssetDir() + "/settings/quality.json", &err)) {
        Log::Write("QualitySettings: " + err);
        UseBuiltIn(s);
    }
}

}  // namespace

bool QualitySettings::Parse(const std::string& text, std::string* error) {
    // Fills in the message if the caller wants one and returns false, so each check can leave in
    // one statement.
    auto fail = [&](const std::string& msg) {
        if (error) *error = msg;
        return false;
    };
    // With exceptions turned off, malformed text comes back as a discarded value, tested on the
    // next line.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    if (!doc.contains("levels") || !doc["levels"].is_array() || doc["levels"].empty())
        return fail("levels: expected a non-empty array");
    std::vector<QualityLevel> levels;
    for (size_t i = 0; i < doc["levels"].size(); ++i) {
        const auto& l = doc["levels"][i];
        const std::string at = "levels[" + std::to_string(i) + "]";
        if (!l.is_object() || !l.contains("name") || !l["name"].is_string()) return fail(at + ".name: expected a string");
        QualityLevel q;
        q.name = l["name"].get<std::string>();
        if (l.contains("postProcessing")) {
            if (!l["postProcessing"].is_boolean()) return fail(at + ".postProcessing: expected true or false");
            q.postProcessing = l["postProcessing"].get<bool>();
        }
        if (l.contains("antiAliasing")) {
            if (!l["antiAliasing"].is_number_integer()) return fail(at + ".antiAliasing: expected an integer");
            q.antiAliasing = l["antiAliasing"].get<int>();
        }
        levels.push_back(std::move(q));
    }
    // Without a "default" entry the last level is chosen: index 3 of four. An entry of 9 would be
    // clamped to 3 as well.
    int def = static_cast<int>(levels.size()) - 1;
    if (doc.contains("default")) {
        if (!doc["default"].is_number_integer()) return fail("default: expected an integer");
        def = Mathf::Clamp(doc["default"].get<int>(), 0, static_cast<int>(levels.size()) - 1);
    }
    State& s = S();
    // Keeps a later EnsureLoaded from replacing these levels with the default file.
    s.loaded = true;
    s.levels = std::move(levels);
    s.names.clear();
    for (const auto& l : s.levels) s.names.push_back(l.name);
    s.current = def;
    return true;
}

bool QualitySettings::LoadFile(const std::string& path, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        if (error) *error = path + ": cannot read";
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string err;
    if (!Parse(ss.str(), &err)) {
        if (error) *error = path + ": " + err;
        return false;
    }
    return true;
}

int QualitySettings::GetQualityLevel() {
    EnsureLoaded();
    return S().current;
}

void QualitySettings::SetQualityLevel(int level, bool) {
    EnsureLoaded();
    State& s = S();
    const int clamped = Mathf::Clamp(level, 0, static_cast<int>(s.levels.size()) - 1);
    if (clamped != level) Log::Info("QualitySettings: no quality level ", level, ", using ", clamped);
    s.current = clamped;
}

int QualitySettings::levelCount() {
    EnsureLoaded();
    return static_cast<int>(S().levels.size());
}

const std::vector<std::string>& QualitySettings::names() {
    EnsureLoaded();
    return S().names;
}

// The reference points into the shared vector, so do not keep it across a successful Parse or
// LoadFile, which replaces the elements.
const QualityLevel& QualitySettings::current() {
    EnsureLoaded();
    return S().levels[static_cast<size_t>(S().current)];
}

const QualityLevel& QualitySettings::level(int index) {
    EnsureLoaded();
    const State& s = S();
    return s.levels[static_cast<size_t>(Mathf::Clamp(index, 0, static_cast<int>(s.levels.size()) - 1))];
}

}  // namespace eng
