// Names of the progress-store keys. Every read and write of saved progress goes through these
// names, so a typo is a compile error. Integers unless marked float. The comment says what the
// key holds; the default travels with each read at its call site.
#pragma once

#include <string>

namespace Tolvane::Keys {

// Level progress
inline constexpr const char* Level = "Level";                    // current level number, from 1
inline constexpr const char* SceneIndex = "sname";               // index into the level list of the next scene
inline constexpr const char* FailCount = "FailCount";            // consecutive fails on this level
inline constexpr const char* FinalEnemyCount = "FinalEnemyCount";  // +1 per won level; stored only

// Coins and earnings
inline constexpr const char* Coin = "Coin";
inline constexpr const char* AddMoney = "AddMoney";  // earnings of the level that just ended
inline constexpr const char* FirstMoneyRewardedWatched = "FirstMoneyRewardedWatched";

// Per-level upgrade flags (reset when a level is won)
inline constexpr const char* Damage = "Damage";
inline constexpr const char* Rate = "Rate";
inline constexpr const char* WeaponRewardWatched = "WeaponRewardWatched";

// Upgrades
inline constexpr const char* DamageCount = "DamageCount";   // fire-power level
inline constexpr const char* DamagePrice = "DamagePrice";
inline constexpr const char* RateCount = "RateCount";       // fire-rate level
inline constexpr const char* RatePrice = "RatePrice";
inline constexpr const char* FireRate = "FireRate";         // float: shots per second
inline constexpr const char* FakeDamageAdd = "FakeDamageAdd";
inline constexpr const char* FakeRateAdd = "FakeRateAdd";

// Difficulty counters
inline constexpr const char* DamageForLevel = "DamageForLevel";
inline constexpr const char* RateForLevel = "RateForLevel";  // float
inline constexpr const char* Multi = "Multi";                // float: enemy and door health multiplier

// Weapons and the unlock bar
inline constexpr const char* WeaponCollectLevel = "WeaponCollectLevel";
inline constexpr const char* NextWeapon = "nextWeapon";
inline constexpr const char* PlayerWeapon = "playerWeapon";            // weapons unlocked so far
inline constexpr const char* SelectedWeaponLevel = "SelectedWeaponLevel";  // shop index + 1, 0 = none
inline constexpr const char* OpenNewWeapon = "openNewWeapon";
inline constexpr const char* WeaponUpgradeCount = "weaponUpgradeCount";

// Shop selections
inline constexpr const char* SelectedSkin = "SelectedSkin";
inline constexpr const char* SelectedAcc = "SelectedAcc";
inline constexpr const char* KuklaMaterial = "kuklaMaterial";
inline constexpr const char* SkyboxCount = "skyboxCount";  // +1 each time the win screen's chest completes a weapon

// First-time hints and stages
inline constexpr const char* FirsEntry = "FirsEntry";
inline constexpr const char* ParmakPower = "ParmakPower";
inline constexpr const char* ParmakRate = "ParmakRate";

// Leaderboard
inline constexpr const char* PlayerSira = "PlayerSira";
inline constexpr const char* NextLevelLeader = "nextLevelLeader";

// Remote ad flags cached at boot
inline constexpr const char* BannerRemote = "_bannerRemote";
inline constexpr const char* WeaponCollectAds = "_weaponCollectAds";
inline constexpr const char* WinFirstRemote = "_winFirstRemote";
inline constexpr const char* RateUsRemote = "_rateUsRemote";
inline constexpr const char* InterStartLevel = "_interStartLevel";

// Settings
inline constexpr const char* Mute = "Mute";  // 1: the player switched sound and music off

// Boot bookkeeping
inline constexpr const char* Loading = "loading";  // 1 once a level scene was shown in this run
inline constexpr const char* FirstOpened22 = "FirstOpened22";
inline constexpr const char* FirstClientv1 = "FirstClientv1";
inline constexpr const char* FirstClientv2 = "FirstClientv2";
inline constexpr const char* TargetCount = "targetCount";  // never written; printed by a debug key

// Key families built by concatenation.
inline std::string WeaponOpen(int index) { return std::to_string(index) + "open"; }
inline std::string ItemUnlock(const std::string& itemName) { return itemName + "Unlock"; }
inline std::string ItemReward(const std::string& itemName) { return itemName + "Reward"; }
inline std::string WeaponCardBackground(int nextWeapon) { return std::to_string(nextWeapon) + "BG"; }

// The keys that hold floats; every other key, fixed or of a family, holds an integer.
inline constexpr const char* kFloatKeys[] = {FireRate, RateForLevel, Multi};

// Initial values written when a reader finds 0.
inline constexpr int kStartCoins = 250;
inline constexpr int kStartPlayerSira = 5000;

}  // namespace Tolvane::Keys
