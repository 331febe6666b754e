/*
 * Pins down how remote settings are loaded, read and reported. Values enter as JSON text, from a
 * file or through Set, and leave through typed reads that return the caller's default when the
 * stored value does not fit. Log capture and quiet mode are static state, so a test that turns one
 * on must turn it off again. The last test uses the shared instance and clears it before and
 * after.
 */
#include "platform/remote.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/alloc_counter.h"
#include "platform/log.h"

namespace fs = std::filesystem;
using eng::Log;
using eng::RemoteSettings;

namespace {

// Each JSON value against every typed read; nullopt means that read must return its default.
TEST(RemoteSettingsTest, TypedReadsFollowTheTypeRules) {
    struct Case {
        const char* json;
        std::optional<bool> b;
        std::optional<int> i;
        std::optional<float> f;
        std::optional<std::string> s;
    };
    // 3.0 is whole and reads as the int 3, while 3.5 does not. 2147483648 is one past the largest
    // 32-bit int, so GetInt gives the default but GetFloat still returns the value. 0 and 1 are
    // not bools, and quoted text is neither a number nor a bool.
    const Case cases[] = {
        {"true", true, {}, {}, {}},
        {"false", false, {}, {}, {}},
        {"0", {}, 0, 0.0f, {}},
        {"1", {}, 1, 1.0f, {}},
        {"-3", {}, -3, -3.0f, {}},
        {"3.0", {}, 3, 3.0f, {}},
        {"3.5", {}, {}, 3.5f, {}},
        {"2147483647", {}, 2147483647, 2147483647.0f, {}},
        {"2147483648", {}, {}, 2147483648.0f, {}},
        {"-2147483649", {}, {}, -2147483649.0f, {}},
        {"1e10", {}, {}, 1e10f, {}},
        {"\"7\"", {}, {}, {}, "7"},
        {"\"true\"", {}, {}, {}, "true"},
        {"\"[1, 2, {\\\"a\\\": 3}]\"", {}, {}, {}, R"([1, 2, {"a": 3}])"},
        {"\"\"", {}, {}, {}, ""},
        {"null", {}, {}, {}, {}},
        {"[1]", {}, {}, {}, {}},
        {"{\"a\": 1}", {}, {}, {}, {}},
    };
    Log::SetQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        RemoteSettings r;
        ASSERT_TRUE(r.LoadJsonText(std::string("{\"k\": ") + c.json + "}"));
        // Both defaults are tried, because a read that wrongly returned true would go unnoticed if
        // true were the default.
        for (bool def : {false, true}) EXPECT_EQ(r.GetBool("k", def), c.b.value_or(def));
        // -99, -9.5 and dflt appear in no row, so a returned default cannot pass for a parsed
        // value.
        EXPECT_EQ(r.GetInt("k", -99), c.i.value_or(-99));
        EXPECT_EQ(r.GetFloat("k", -9.5f), c.f.value_or(-9.5f));
        EXPECT_EQ(r.GetString("k", "dflt"), c.s.value_or("dflt"));
    }
    Log::SetQuiet(false);
}

TEST(RemoteSettingsTest, WrongTypeIsLoggedOncePerKeyUntilTheNextLoad) {
    RemoteSettings r;
    r.LoadJsonText(R"({"Speed": "fast", "Lives": 2.5, "Level": 4})");
    // Starting after the load limits the count to the reads: four wrong-typed reads over two keys
    // must give two lines.
    Log::BeginCapture();
    EXPECT_EQ(r.GetInt("Speed", 5), 5);
    EXPECT_EQ(r.GetFloat("Speed", 1.0f), 1.0f);  // same key, another read: no second line
    EXPECT_EQ(r.GetInt("Lives", 3), 3);
    EXPECT_EQ(r.GetInt("Lives", 3), 3);
    EXPECT_EQ(r.GetInt("Missing", 8), 8);  // missing keys are silent
    EXPECT_EQ(r.GetInt("Level", 0), 4);
    auto lines = Log::EndCapture();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "remote setting 'Speed' has the wrong type (string, expected an integer); using the default");
    EXPECT_NE(lines[1].find("'Lives'"), std::string::npos);
    EXPECT_NE(lines[1].find("2.5"), std::string::npos);

    // Speed is wrong again, and one new line shows that the load forgot which keys were already
    // reported.
    r.LoadJsonText(R"({"Speed": "faster"})");
    Log::BeginCapture();
    r.GetInt("Speed", 5);
    EXPECT_EQ(Log::EndCapture().size(), 1u);
}

// A key no code reads is named once per load, with the known key it most likely meant; known
// keys and keys far from any known key get no suggestion of the wrong kind.
TEST(RemoteSettingsTest, UnknownKeysAreNamedWithTheClosestKnownKey) {
    RemoteSettings r;
    // HardLevel3 is one edit from both HardLevel (drop the 3) and HardLevel2 (change it to 2),
    // which sets up the tie below.
    r.SetKnownKeys({"forwardspeed", "FinalRunSpeed", "HardLevel", "HardLevel2", "InterSaniye"});
    struct Row {
        const char* key;
        const char* closest;  // empty: nothing close enough
    } rows[] = {
        {"forwardSpeed", "forwardspeed"},  // letter case only
        {"forwardsped", "forwardspeed"},   // one letter missing
        {"HardLevel3", "HardLevel"},       // ties go to the first known key in order
        {"InterSaniyes", "InterSaniye"},
        {"colour", ""},
        {"x", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(r.ClosestKnownKey(row.key), row.closest) << row.key;

    // Must start before the load, which reports unknown keys even if they are never read, as with
    // colour.
    Log::BeginCapture();
    r.LoadJsonText(R"({"forwardSpeed": 10, "HardLevel": 3, "colour": "red"})");
    r.GetFloat("forwardSpeed", 1.0f);  // reading it later adds nothing
    std::vector<std::string> lines = Log::EndCapture();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "remote setting 'colour' is not a key the game reads, so it does nothing");
    EXPECT_EQ(lines[1], "remote setting 'forwardSpeed' is not a key the game reads, so it does nothing; "
                        "did you mean 'forwardspeed'?");

    r.SetKnownKeys({});  // no list: no check
    Log::BeginCapture();
    r.LoadJsonText(R"({"anything": 1})");
    EXPECT_TRUE(Log::EndCapture().empty());
}

class RemoteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing a file.
        path_ = (fs::temp_directory_path() / ("remote_test_" + std::to_string(getpid()) + ".json")).string();
    }
    void TearDown() override { fs::remove(path_); }
    // The temporary stream closes at the end of the statement, so the text is flushed before
    // LoadFile opens the file.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::trunc) << text; }
    std::string path_;
};

TEST_F(RemoteFileTest, LoadReplacesValuesAndReportsBadFiles) {
    struct Case {
        const char* what;
        std::optional<std::string> content;  // nullopt: no file
        bool loads;
        size_t logLines;
        size_t values;
    };
    // 1e400 is beyond a double's range and fails the whole load, so the valid b is not kept
    // either. A missing file fails silently; an empty one exists but is not JSON, so it is logged.
    const Case cases[] = {
        {"object", R"({"a": 1, "b": true})", true, 0, 2},
        {"empty object", "{}", true, 0, 0},
        {"missing file", std::nullopt, false, 0, 0},
        {"not JSON", "{\"a\": 1,", false, 1, 0},
        {"number out of range", R"({"a": 1e400, "b": 2})", false, 1, 0},
        {"array", "[1, 2]", false, 1, 0},
        {"empty file", "", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoteSettings r;
        r.Set("old", 1);
        // Without this the missing-file row would find the file written by the row before it.
        fs::remove(path_);
        if (c.content) Write(*c.content);
        Log::BeginCapture();
        EXPECT_EQ(r.LoadFile(path_), c.loads);
        auto lines = Log::EndCapture();
        ASSERT_EQ(lines.size(), c.logLines);
        if (c.logLines) {
            EXPECT_NE(lines[0].find(path_), std::string::npos) << lines[0];
        }
        EXPECT_EQ(r.size(), c.values);
        EXPECT_FALSE(r.Has("old")) << "a load replaces earlier values";
    }
}

TEST(RemoteSettingsTest, SetPicksTheTypeOfTheArgument) {
    RemoteSettings r;
    // A pointer converts to bool by a standard conversion, which overload resolution prefers to
    // building a std::string, so literals need an overload of their own.
    r.Set("s", "text");  // a string literal must not become a bool
    r.Set("b", true);
    r.Set("i", 7);
    r.Set("f", 1.5);
    r.Set("str", std::string("x"));
    EXPECT_EQ(r.GetString("s", ""), "text");
    EXPECT_TRUE(r.GetBool("b", false));
    EXPECT_EQ(r.GetInt("i", 0), 7);
    EXPECT_EQ(r.GetFloat("f", 0), 1.5f);
    EXPECT_EQ(r.GetString("str", ""), "x");
    r.Set("i", "now a string");
    EXPECT_EQ(r.GetString("i", ""), "now a string");
    r.Clear();
    EXPECT_EQ(r.size(), 0u);
}

TEST(RemoteSettingsTest, NumericAndBoolReadsDoNotAllocate) {
    if (!eng::AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is compiled out";
    RemoteSettings r;
    r.LoadJsonText(R"({"AdsEnabled": true, "Lives": 3, "Speed": 2.5})");
    uint64_t before = eng::AllocCounter::Count();
    float sum = 0;
    // Each round adds 1 + 3 + 2.5 + 1 = 7.5, exact in float, so the sum also proves that the reads
    // found their values and the missing key gave its default.
    for (int n = 0; n < 100; ++n)
        sum += r.GetBool("AdsEnabled", false) + r.GetInt("Lives", 0) + r.GetFloat("Speed", 0) + r.GetInt("Nope", 1);
    EXPECT_EQ(eng::AllocCounter::Count(), before);
    EXPECT_EQ(sum, 100 * 7.5f);
}

TEST(RemoteSettingsTest, GlobalInstanceIsShared) {
    eng::Remote().Clear();
    eng::Remote().Set("x", 2);
    EXPECT_EQ(eng::Remote().GetInt("x", 0), 2);
    eng::Remote().Clear();
}

}  // namespace
