/*
 * Checks what Analytics and Attribution write to their JSON Lines files, keep in memory and log.
 * Events go in through the public calls, and the tests read the file back while the writer still
 * has it open, so an event must reach the file by the time its call returns. Injected clocks make
 * timestamps predictable, and log capture counts the lines that failures produce. Attribution
 * accepts events only after a successful Start, and its token must not appear in full in the log
 * or the file.
 */
#include "platform/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/alloc_counter.h"
#include "platform/log.h"

namespace fs = std::filesystem;
using eng::Analytics;
using eng::Attribution;
using eng::AttributionConfig;
using eng::Log;

namespace {

class EventFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("analytics_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        path_ = (dir_ / "events.jsonl").string();
        // Open appends, so a file left by an earlier process with the same id would add lines and
        // upset the counts.
        fs::remove(path_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The file's lines as raw text and as parsed objects (keeping key order).
    std::vector<std::string> Lines() const {
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Parsing throws on a malformed line, so each call also proves that the lines are valid JSON.
    std::vector<nlohmann::ordered_json> Parsed() const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& l : Lines()) out.push_back(nlohmann::ordered_json::parse(l));
        return out;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(EventFileTest, AnalyticsWritesOneOrderedLinePerEvent) {
    Analytics a;
    // The clock moves on by one per reading. Timestamps equal the base plus the event's index only
    // if the clock is read once per event and not by Open.
    int64_t now = 1700000000000;
    a.SetClock([&] { return now++; });
    ASSERT_TRUE(a.Open(path_, "s-1"));
    a.LevelStarted(3);
    a.LevelFailed(3);
    a.Event("shop \"opened\"", 3);
    a.LevelCompleted(4);

    auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // Comparing the raw text pins the key order and spacing, which a comparison of parsed objects
    // would miss.
    EXPECT_EQ(lines[0], R"({"event":"level_started","name":"level_started","level":3,"session":"s-1","t":1700000000000,"seq":1})");
    auto j = Parsed();
    const char* kinds[] = {"level_started", "level_failed", "custom", "level_completed"};
    for (size_t n = 0; n < j.size(); ++n) {
        EXPECT_EQ(j[n]["event"], kinds[n]);
        EXPECT_EQ(j[n]["seq"], n + 1);
        EXPECT_EQ(j[n]["t"], 1700000000000 + static_cast<int64_t>(n));
    }
    EXPECT_EQ(j[2]["name"], "shop \"opened\"");
    EXPECT_EQ(j[3]["level"], 4);

    ASSERT_EQ(a.Recent().size(), 4u);
    EXPECT_EQ(a.Recent()[2].event, "custom");
    EXPECT_EQ(a.Recent()[2].name, "shop \"opened\"");
    EXPECT_EQ(a.Recent()[3].seq, 4u);

    // A second session appends to the same file and counts from 1 again.
    a.Open(path_, "s-2");
    a.LevelStarted(5);
    j = Parsed();
    ASSERT_EQ(j.size(), 5u);
    EXPECT_EQ(j[4]["session"], "s-2");
    EXPECT_EQ(j[4]["seq"], 1);
}

TEST_F(EventFileTest, AnalyticsWithoutFileKeepsTheLastEventsInMemory) {
    Analytics a;
    Log::BeginCapture();
    // Open does not create missing folders: it returns false and logs one line, and the object
    // stays usable.
    EXPECT_FALSE(a.Open((dir_ / "no_such_dir" / "a.jsonl").string(), "s"));
    EXPECT_EQ(Log::EndCapture().size(), 1u);
    a.SetRecentLimit(3);
    // Five events with room for three leave levels 3, 4 and 5. The sequence number still counts
    // the discarded ones, so the last is 5.
    for (int level = 1; level <= 5; ++level) a.LevelStarted(level);
    ASSERT_EQ(a.Recent().size(), 3u);
    EXPECT_EQ(a.Recent().front().level, 3);
    EXPECT_EQ(a.Recent().back().level, 5);
    EXPECT_EQ(a.Recent().back().seq, 5u);
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(EventFileTest, AnalyticsEscapesNamesAndWritesEventsWithoutAllocating) {
    Analytics a;
    a.SetClock([] { return int64_t{5}; });
    ASSERT_TRUE(a.Open(path_, "s-1"));
    a.Event("tab\tline\nquote\"back\\slash", 1);
    a.Event("caf\xc3\xa9 \xff end", 2);  // one good two-byte letter, one stray byte
    a.Event("cut \xe2\x82", 3);            // a three-byte letter cut short
    auto j = Parsed();
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[0]["name"], "tab\tline\nquote\"back\\slash");
    // The stray byte becomes the replacement character U+FFFD, which is EF BF BD in UTF-8. The
    // truncated letter below yields two of them, one for each leftover byte.
    EXPECT_EQ(j[1]["name"], "caf\xc3\xa9 \xef\xbf\xbd end");
    EXPECT_EQ(j[2]["name"], "cut \xef\xbf\xbd\xef\xbf\xbd");

    // A level's worth of events, with the file open and recent events kept: nothing allocated.
    const uint64_t before = eng::AllocCounter::Count();
    // The last index, 199, is odd and picks the longer name. With the three events above, the
    // sequence number ends at 203.
    for (int i = 0; i < 200; ++i) a.Event(i % 2 ? "shop_weapon_bought" : "kill", i);
    if (eng::AllocCounter::Enabled()) { EXPECT_EQ(eng::AllocCounter::Count() - before, 0u); }
    EXPECT_EQ(a.Recent().back().name, "shop_weapon_bought");
    EXPECT_EQ(a.Recent().back().seq, 203u);
}

TEST(AttributionTest, OnlyWellFormedAppTokensStart) {
    struct Case {
        std::string token;
        std::string environment;
        bool starts;
    };
    const Case cases[] = {
        {"abc123def456", "production", true},
        {"abc123def456", "sandbox", true},
        {"abc123def45", "production", false},    // 11 characters
        {"abc123def4567", "production", false},  // 13
        {"Abc123def456", "production", false},   // upper case
        {"abc123-ef456", "production", false},
        {"", "production", false},
        {"abc123def456", "staging", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token + " / " + c.environment);
        Attribution at;
        Log::BeginCapture();
        EXPECT_EQ(at.Start({c.token, c.environment}), c.starts);
        auto lines = Log::EndCapture();
        EXPECT_EQ(at.started(), c.starts);
        // Success and refusal each log exactly one line, and the word "error" tells them apart.
        ASSERT_EQ(lines.size(), 1u);
        // The guard is needed because substr(2) throws on the empty token.
        if (c.token.size() > 2) {
            EXPECT_EQ(lines[0].find(c.token.substr(2)), std::string::npos) << lines[0];
        }
        EXPECT_EQ(lines[0].find("error") != std::string::npos, !c.starts) << lines[0];
    }
}

TEST_F(EventFileTest, AttributionTracksEventsWithoutWritingTheAppToken) {
    const std::string token = "qwe123rty456";
    Attribution at;
    at.SetClock([] { return int64_t{42}; });
    ASSERT_TRUE(at.Open(path_));

    Log::BeginCapture();
    at.TrackEvent("early1");
    at.TrackEvent("early2");
    EXPECT_EQ(Log::EndCapture().size(), 1u) << "events before start are dropped with one line";

    Log::BeginCapture();
    // The environment is left out here, and the start line must then say "production".
    ASSERT_TRUE(at.Start({token}));
    at.TrackEvent("lvl5ok");
    at.TrackEvent("BAD!");
    at.TrackEvent("buy1x2");
    auto lines = Log::EndCapture();
    ASSERT_EQ(lines.size(), 2u) << "start line and the bad token; suppressed level logs nothing else";
    EXPECT_NE(lines[0].find("qw\u2026"), std::string::npos) << lines[0];

    EXPECT_EQ(at.Tracked(), (std::vector<std::string>{"lvl5ok", "buy1x2"}));
    // Two events came before Start and one had a malformed token.
    EXPECT_EQ(at.droppedCount(), 3u);
    auto file = Lines();
    ASSERT_EQ(file.size(), 3u);
    for (const auto& l : file) EXPECT_EQ(l.find(token.substr(2)), std::string::npos) << l;
    auto start = nlohmann::json::parse(file[0]);
    EXPECT_EQ(start["event"], "start");
    EXPECT_EQ(start["app"], "qw\u2026");
    EXPECT_EQ(start["environment"], "production");
    // Numbering starts with the first tracked event: neither the start line before it nor the
    // dropped events push it past 1.
    EXPECT_EQ(file[1], R"({"event":"track","token":"lvl5ok","t":42,"seq":1})");
    EXPECT_EQ(nlohmann::json::parse(file[2])["seq"], 2);
}

TEST(AttributionTest, GlobalServicesWorkWithoutFiles) {
    // The global instance records into memory without Open having been called here. It is shared
    // by the whole process, so only the latest event is checked.
    eng::AnalyticsService().LevelStarted(1);
    EXPECT_EQ(eng::AnalyticsService().Recent().back().event, "level_started");
    EXPECT_FALSE(eng::AttributionService().started());
}

}  // namespace
