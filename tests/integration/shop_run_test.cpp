// The shop through the real binary: a finger script swipes to the second page of guns, unlocks
// one with videos and buys another, buys a skin, an accessory and an upgrade; the next scene
// starts with them and the saved keys say so, nothing is paid twice; a saved
// selection naming nothing owned starts on the first gun with one log line; the shopping bot
// spends its coins and still plays; in chest mode the bot bursts the chest on the track and
// still wins, and without it there is no chest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json.h"
#include "support/binary_run.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;
using eng::JsonValue;

namespace {

struct Outcome {
    JsonValue exit, store;
    std::string log;
    int exitCode = -1;
    int levelEnds = 0;
    std::vector<JsonValue> levelEndLines;
};

class ShopRun : public ::testing::Test {
protected:
    Outcome Play(const std::string& args) {
        const BinaryRun run = RunBinary("--headless --data-dir " + (dir / "data").string() + " --log " +
                                            (dir / "log.txt").string() + " " + args + " --dump-store",
                                        "/dev/null");
        const auto ends = run.Events("level_end");
        return {run.Last("exit"), run.Store(), ReadText(dir / "log.txt"), run.exitCode, static_cast<int>(ends.size()),
                ends};
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    // A store that has played before: no first-time hints.
    static constexpr const char* kPlayed =
        "--store-set FirstOpened22=1 --store-set FirstClientv1=1 --store-set FirstClientv2=1 --store-set ParmakRate=1 "
        "--store-set ParmakPower=1 ";
    TestFolder folder{"tolvane-shop"};
    const fs::path& dir = folder.path();
};

TEST_F(ShopRun, WhatTheFingerBuysArmsTheNextSceneAndEachIsPaidOnce) {
    const std::string script = TestPaths::Sources() + "/integration/fixtures/shop_buy.txt";
    Outcome r = Play(std::string(kPlayed) + "--store-set Coin=5000 --store-set Level=8 --ads finish --seconds 18 --input " +
                     script);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_TRUE(r.store.isObject());
    // Page two: the Hunter (shop weapon 8) for three videos, each counted once.
    EXPECT_EQ(r.store["rifle4Reward"].asInt(), 3);
    EXPECT_EQ(r.store["rifle4Unlock"].asInt(), 1);
    EXPECT_EQ(r.store["8open"].asInt(), 1);
    EXPECT_EQ(r.store["weaponUpgradeCount"].asInt(), 3);
    // The Falcon (shop weapon 9) for coins, then selected: the scene after the shop starts on it.
    EXPECT_EQ(r.store["rifle7Unlock"].asInt(), 1);
    EXPECT_EQ(r.store["9open"].asInt(), 1);
    EXPECT_EQ(r.store["playerWeapon"].asInt(), 1) << "only the coin purchase counts a weapon owned";
    EXPECT_EQ(r.store["SelectedWeaponLevel"].asInt(), 10);
    EXPECT_EQ(r.exit["weapon_tier"].asInt(), 10);
    // The Desert skin and the Scope, worn in that scene.
    EXPECT_EQ(r.store["DesertUnlock"].asInt(), 1);
    EXPECT_EQ(r.store["SelectedSkin"].asInt(), 1);
    EXPECT_EQ(r.store["ScopeUnlock"].asInt(), 1);
    EXPECT_EQ(r.store["SelectedAcc"].asInt(), 1);
    EXPECT_GE(Count(r.log, "acmak istiyor"), 1) << "the scope shows on the gun";
    EXPECT_EQ(Count(r.log, "is not owned"), 0) << r.log;
    // The upgrade in that scene.
    EXPECT_EQ(r.store["RateCount"].asInt(), 1);
    EXPECT_EQ(r.store["RatePrice"].asInt(), 200);
    // 2550 for the gun, 600 for the skin, 400 for the scope, 100 for the upgrade: the second
    // taps on the buy buttons paid nothing.
    EXPECT_EQ(r.store["Coin"].asInt(), 5000 - 2550 - 600 - 400 - 100);
    EXPECT_EQ(r.levelEnds, 0) << "leaving the shop restarts the level; nothing was played";
}

TEST_F(ShopRun, ASavedSelectionNamingNothingOwnedStartsOnTheFirstGun) {
    Outcome r = Play(std::string(kPlayed) +
                 "--store-set Level=2 --store-set SelectedWeaponLevel=7 --store-set SelectedSkin=5 --seconds 2");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.exit["weapon_tier"].asInt(), 0);
    EXPECT_EQ(Count(r.log, "SelectedWeaponLevel 7 names a weapon not owned"), 1) << r.log;
    EXPECT_EQ(Count(r.log, "SelectedSkin 5 is not owned"), 1);
    EXPECT_EQ(r.store["SelectedWeaponLevel"].asInt(), 7) << "the saved value itself is left alone";
}

TEST_F(ShopRun, TheShoppingBotSpendsOnUpgradesAndAGunAndStillWins) {
    Outcome r = Play("--bot-shop --levels 3 --ads finish");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.levelEnds, 3);
    EXPECT_GE(r.store["RateCount"].asInt() + r.store["DamageCount"].asInt(), 3) << "it bought upgrades";
    EXPECT_GE(r.store["Coin"].asInt(), 0);
    EXPECT_EQ(r.store["Level"].asInt(), 4) << "three wins";
    // The third level opened the shop for the cheapest gun and armed it.
    const int selected = r.store["SelectedWeaponLevel"].asInt();
    ASSERT_GE(selected, 1) << "a gun was bought and selected";
    EXPECT_EQ(r.store[std::to_string(selected - 1) + "open"].asInt(), 1);
    for (const JsonValue& end : r.levelEndLines) EXPECT_EQ(end["chest_hits"].asInt(), 0) << "no chest mode, no chest";
}

TEST_F(ShopRun, InChestModeTheBotBurstsEachLevelsChestAndStillWins) {
    {
        std::ofstream(dir / "remote.json") << R"({"chestOn": true})";
    }
    Outcome r = Play("--bot --levels 3 --remote " + (dir / "remote.json").string());
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.levelEnds, 3);
    for (const JsonValue& end : r.levelEndLines) {
        EXPECT_EQ(end["result"].asString(), "win") << end["scene"].asString();
        EXPECT_TRUE(end["chest_opened"].asBool()) << end["scene"].asString();
    }
    EXPECT_EQ(r.store["playerWeapon"].asInt(), 0) << "a chest gives nothing by itself";
}

}  // namespace
