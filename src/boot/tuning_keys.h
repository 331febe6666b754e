// Names of the remote tuning parameters. Each read names its own default at the call site
// (the same key may carry different defaults at different places); the constants below are
// the defaults that call sites share.
#pragma once

namespace Tolvane::Tuning {

// Run, steering and player
inline constexpr const char* ForwardSpeed = "forwardspeed";              // float 6.7
inline constexpr const char* EgilmeSpeed = "egilmeSpeed";                // float 1: lean rate
inline constexpr const char* CanMoveVertical = "CanMoveVertical";        // int 0
inline constexpr const char* OtoFire = "otoFire";                        // bool true
inline constexpr const char* FinalModeGunGang = "finalModeGunGang";      // int: 0 soldier, 3 final stage
inline constexpr const char* FinalRunSpeed = "FinalRunSpeed";            // float 12
inline constexpr const char* ElevatorForwardSpeed = "elevatorforwardspeed";  // float 13
inline constexpr const char* ElevatorRunRange = "elevatorrunrange";      // float 15
inline constexpr const char* ElevatorUpMultiplier = "elevatorupmultiplier";  // float 1
inline constexpr const char* SkyChange = "SkyChange";                    // bool true

// Weapons and firing
inline constexpr const char* StartFireRate = "StartFireRate";            // float 4
inline constexpr const char* FireRate = "FireRate";                      // float 1 (remote fire-delay correction)
inline constexpr const char* PickUpSpeed = "PickUpSpeed";                // float 20 pickups, 40 doors
inline constexpr const char* PickUpTime = "PickUpTime";                  // float 0.1 pickups, 0.05 doors
inline constexpr const char* KeepCrosshair = "keepCrosshair";            // bool true
inline constexpr const char* FeverModeSniperScope = "feverModeSniperScope";  // bool false
inline constexpr const char* FeverModeReloadSpeed = "fevermodereloadspeed";  // float 2
inline constexpr const char* LevelEndCroshair = "levelEndCroshair";      // bool true
inline constexpr const char* LevelEndLazer = "levelEndLazer";            // bool true

// Cylinders, doors and obstacles
inline constexpr const char* SilindirCloseEkran = "SilindirCloseEkran";  // bool true
inline constexpr const char* SilindirDistance = "SilindirDistance";      // float 3.5
inline constexpr const char* SilindirJump = "SilindirJump";              // bool true
inline constexpr const char* SilindirFirstWeapon = "SilindirFirstWeapon";    // int 0
inline constexpr const char* SilindirSecondWeapon = "SilindirSecondWeapon";  // int 2
inline constexpr const char* SilindirLastWeapon = "SilindirLastWeapon";      // int 3
inline constexpr const char* Level1Kolaylastir = "Level1Kolaylastir";    // bool true
inline constexpr const char* Level2Kolaylastir = "Level2Kolaylastir";    // bool true
inline constexpr const char* GreenDoorBulletCount = "GreenDoorBulletCount";    // int 7
inline constexpr const char* RedDoorBulletCount = "RedDoorBulletCount";        // int 15
inline constexpr const char* OrangeDoorBulletCount = "OrangeDoorBulletCount";  // int 11

// Enemy and object health
inline constexpr const char* HardLevel = "HardLevel";                    // int 2 (1 at one site)
inline constexpr const char* HardLevel2 = "HardLevel2";                  // int 3
inline constexpr const char* StartHealthEndMan = "startHealthEndMan";    // float 1 (0.1 at two sites)
inline constexpr const char* StartHealthVaril = "startHealthVaril";      // float 3
inline constexpr const char* SecondLevelHardness = "SecondLevelHardness";  // float 1.6
inline constexpr const char* DoorHpCarpani = "doorHpCarpani";            // float 1
inline constexpr const char* EnemyHpMultiplierJson = "EnemyHpMultiplierJson";  // string
inline constexpr const char* LevelHpMultiplierJson = "LevelHpMultiplierJson";  // string
inline constexpr const char* HardFail = "hardFail";                      // int 1

// Final stage
inline constexpr const char* FinalAdamSayisi = "FinalAdamSayisi";        // int 5
inline constexpr const char* RunToFinalSpeed = "runToFinalSpeed";        // float 10
inline constexpr const char* RunToFinish = "runToFinish";                // bool true

// Economy, upgrades and coins
inline constexpr const char* StartPriceFireDamage = "startPriceFireDamage";  // int 400
inline constexpr const char* StartPriceFireRate = "startPriceFireRate";      // int 100
inline constexpr const char* DamagePriceMultiplier = "DamagePriceMultiplier";  // int 2
inline constexpr const char* RatePriceMultiplier = "RatePriceMultiplier";      // int 2
inline constexpr const char* MaxDamagePrice = "MaxDamagePrice";          // int 20000
inline constexpr const char* MaxRatePrice = "MaxRatePrice";              // int 10000
inline constexpr const char* UpgradeSystemMode = "UpgradeSystemMode";    // int 0
inline constexpr const char* ManMultiplier = "ManMultiplier";            // float 1
inline constexpr const char* VarilMultiplier = "VarilMultiplier";        // float 5
inline constexpr const char* BossMultiplier = "BossMultiplier";          // float 3 score board; int 5 result screens
inline constexpr const char* BonusVarilMultiplier = "BonusVarilMultiplier";  // float 1
inline constexpr const char* ParaArtis = "ParaArtis";                    // float 2
inline constexpr const char* HangiLevelaKadarBesteBiri = "HangiLevelaKadarBesteBiri";  // int 7
inline constexpr const char* DynamicClaim = "DynamicClaim";              // bool false

// Ads, screens and rewards
inline constexpr const char* InterBaslamaLevel = "InterBaslamaLevel";    // int 2
inline constexpr const char* InterSaniye = "InterSaniye";                // int 30
inline constexpr const char* ReklamWinUiOnce = "ReklamWinUiOnce";        // bool true
inline constexpr const char* BannerGelsin = "BannerGelsin";              // bool false
inline constexpr const char* SilahAlReklamla = "SilahAlReklamla";        // bool (false at boot)
inline constexpr const char* RateUs = "RateUs";                          // int 5
inline constexpr const char* ShopBooster = "ShopBooster";                // int 0
inline constexpr const char* AdIcon = "AdIcon";                          // int 0
inline constexpr const char* LeaderBoard = "LeaderBoard";                // bool true
inline constexpr const char* EkranUITime = "EkranUITime";                // float 0.3
inline constexpr const char* FailDivider = "failDivider";                // int 20; read by nothing, listed so remote files may carry it

// Level list, modes and graphics
inline constexpr const char* LevelIndex = "LevelIndex";                  // string: the level list
inline constexpr const char* ChestOn = "chestOn";                        // bool false
inline constexpr const char* Level3Kolaylastir = "Level3Kolaylastir";    // bool true
inline constexpr const char* AndroidOptimizationFPS = "AndroidOptimizationFPS";  // int 35

// Every key above: the keys remote settings may hold. A key outside this list is read by no
// code, and the app names it in the log.
inline constexpr const char* kAll[] = {
    ForwardSpeed, EgilmeSpeed, CanMoveVertical, OtoFire, FinalModeGunGang, FinalRunSpeed,
    ElevatorForwardSpeed, ElevatorRunRange, ElevatorUpMultiplier, SkyChange, StartFireRate, FireRate,
    PickUpSpeed, PickUpTime, KeepCrosshair, FeverModeSniperScope, FeverModeReloadSpeed, LevelEndCroshair,
    LevelEndLazer, SilindirCloseEkran, SilindirDistance, SilindirJump, SilindirFirstWeapon,
    SilindirSecondWeapon, SilindirLastWeapon, Level1Kolaylastir, Level2Kolaylastir, GreenDoorBulletCount,
    RedDoorBulletCount, OrangeDoorBulletCount, HardLevel, HardLevel2, StartHealthEndMan, StartHealthVaril,
    SecondLevelHardness, DoorHpCarpani, EnemyHpMultiplierJson, LevelHpMultiplierJson, HardFail,
    FinalAdamSayisi, RunToFinalSpeed, RunToFinish, StartPriceFireDamage, StartPriceFireRate,
    DamagePriceMultiplier, RatePriceMultiplier, MaxDamagePrice, MaxRatePrice, UpgradeSystemMode,
    ManMultiplier, VarilMultiplier, BossMultiplier, BonusVarilMultiplier, ParaArtis,
    HangiLevelaKadarBesteBiri, DynamicClaim, InterBaslamaLevel, InterSaniye, ReklamWinUiOnce, BannerGelsin,
    SilahAlReklamla, RateUs, ShopBooster, AdIcon, LeaderBoard, EkranUITime, FailDivider, LevelIndex, ChestOn,
    Level3Kolaylastir, AndroidOptimizationFPS,
};

// Defaults shared by several call sites.
inline constexpr float kForwardSpeed = 6.7f;
inline constexpr float kStartFireRate = 4.0f;
inline constexpr float kEkranUITime = 0.3f;
inline constexpr int kInterBaslamaLevel = 2;
inline constexpr int kRateUs = 5;

}  // namespace Tolvane::Tuning
