// Names of the game's sounds (assets/sounds/sounds.json, made by tools/gen_sounds.py). Every
// call that plays a sound names it through these, so a typo is a compile error, and the content
// check (--check-content) fails when the table lacks one of kAll.
#pragma once

namespace Tolvane::Sounds {

// The soldier's gun, by family, and its casings.
inline constexpr const char* ShotPistol = "shot_pistol";
inline constexpr const char* ShotRifle = "shot_rifle";
inline constexpr const char* ShotHeavy = "shot_heavy";
inline constexpr const char* ShotMinigun = "shot_minigun";
inline constexpr const char* Casing = "casing";

// Bullets meeting things.
inline constexpr const char* HitFlesh = "hit_flesh";
inline constexpr const char* HitHelmet = "hit_helmet";
inline constexpr const char* HitArmor = "hit_armor";
inline constexpr const char* HitWood = "hit_wood";
inline constexpr const char* HitMetal = "hit_metal";
inline constexpr const char* HitPaper = "hit_paper";
inline constexpr const char* HitGlass = "hit_glass";
inline constexpr const char* HitConcrete = "hit_concrete";
inline constexpr const char* EnemyShot = "enemy_shot";

// The weapon's steps and the track's objects.
inline constexpr const char* GateChime = "gate_chime";  // played a step higher per attachment
inline constexpr const char* TierUp = "tier_up";
inline constexpr const char* LevelDown = "level_down";
inline constexpr const char* WeaponCrate = "weapon_crate";
inline constexpr const char* ClothTear = "cloth_tear";
inline constexpr const char* CylinderBurst = "cylinder_burst";
inline constexpr const char* BarrelBlast = "barrel_blast";
inline constexpr const char* WallCrumble = "wall_crumble";
inline constexpr const char* LiftHum = "lift_hum";
inline constexpr const char* FeverStart = "fever_start";
inline constexpr const char* FeverLoop = "fever_loop";

// Screens.
inline constexpr const char* Coin = "coin";
inline constexpr const char* ButtonTap = "button_tap";
inline constexpr const char* WinFanfare = "win_fanfare";
inline constexpr const char* FailSting = "fail_sting";
inline constexpr const char* LeaderboardClimb = "leaderboard_climb";
inline constexpr const char* AdJingle = "ad_jingle";

// Music loops.
inline constexpr const char* MusicMenu = "music_menu";
inline constexpr const char* MusicRun = "music_run";

inline constexpr const char* kAll[] = {
    ShotPistol, ShotRifle, ShotHeavy, ShotMinigun, Casing, HitFlesh, HitHelmet, HitArmor, HitWood, HitMetal,
    HitPaper, HitGlass, HitConcrete, EnemyShot, GateChime, TierUp, LevelDown, WeaponCrate, ClothTear,
    CylinderBurst, BarrelBlast, WallCrumble, LiftHum, FeverStart, FeverLoop, Coin, ButtonTap, WinFanfare,
    FailSting, LeaderboardClimb, AdJingle, MusicMenu, MusicRun};

// The shot of the gun at weapon tier 0..21: the four small guns pop, the assault rifles crack,
// the four heavy guns thump, the minigun buzzes.
inline const char* ShotFor(int tier) {
    if (tier >= 21) return ShotMinigun;
    if (tier >= 17) return ShotHeavy;
    if (tier >= 4) return ShotRifle;
    return ShotPistol;
}

}  // namespace Tolvane::Sounds
