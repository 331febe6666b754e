// The placement codes of AdManager: every request for a rewarded video or an interstitial names
// one of these. The rewarded code decides what a finished video pays; the interstitial code what
// happens around the ad. Codes are stable numbers (the analytics and the ads account know them).
#pragma once

// Rewarded videos (CallRewarded); what a finished video pays.
enum class RewardedPlacement : int {
    WinWeapon = 0,             // win screen, take the new weapon: one more weapon, then the next level
    WinMultiple = 1,           // multiplied win claim: AddMoney x multipleGold, coins from the claim button
    WinMultipleNewWeapon = 2,  // multiplied win claim while a new weapon is due
    ShopItem = 3,              // shop item: one more watched ad for it (_openItemAction)
    DamageUpgrade = 4,         // one more fire-power level at the next price
    RateUpgrade = 5,           // one more fire-rate level at the next price
    FailMultiple = 6,          // multiplied fail claim
    NextWeaponInGame = 7,      // the in-run offer: one more weapon, the level is replayed with it
    WeaponCard = 8,            // weapon card of the unlock bar (_openWeaponAction, playerWeaponLevel)
};

// Interstitials (CallInterstital).
enum class InterstitialPlacement : int {
    Plain = 0,        // nothing around the ad
    LeaderBoard = 1,  // the leaderboard opens
    Restart = 2,      // the boot scene is loaded (the level restarts or the next begins)
};
