// The list of tuning keys the app hands to remote settings (so a key no code reads is named in
// the log) must hold every key the header declares: a key added without being listed would be
// reported as unknown although the game reads it.
#include "boot/tuning_keys.h"

#include <gtest/gtest.h>

#include "support/test_paths.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(TuningKeysTest, EveryDeclaredKeyIsListedOnce) {
    std::ifstream in(TestPaths::Sources() + "/../src/boot/tuning_keys.h");
    ASSERT_TRUE(in) << "cannot read the header";
    std::stringstream text;
    text << in.rdbuf();
    const std::string header = text.str();

    std::set<std::string> declared;
    const std::regex decl(R"re(inline constexpr const char\* \w+ = "([^"]+)")re");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), decl); it != std::sregex_iterator(); ++it)
        declared.insert((*it)[1].str());
    ASSERT_GT(declared.size(), 50u) << "the declarations were not found; did their form change?";

    std::set<std::string> listed;
    for (const char* key : Tolvane::Tuning::kAll) EXPECT_TRUE(listed.insert(key).second) << key << " is listed twice";
    for (const std::string& key : declared) EXPECT_TRUE(listed.count(key)) << key << " is missing from kAll";
    EXPECT_EQ(listed.size(), declared.size());
}

}  // namespace
