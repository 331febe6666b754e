// Names of the object tags: every tag the game compares on a trigger entry, a ray hit or a
// lookup, and every tag the content gives its objects. Code compares tags only through these
// names (`go->CompareTag(Tags::ScoreItem)`), so a typo is a compile error; the content check
// rejects a tag in a scene, prefab or model that is not listed here; the generators in tools/
// read this file (tools/object_tags.py) and refuse to write a tag it does not list.
//
// Adding a tag is one line in TOLVANE_OBJECT_TAGS below:
//     X(ConstantName, "TagText", "what carries it and who reacts")
// in the group it belongs to. The text is the tag exactly as the content spells it (tags are
// case-sensitive); the constant is its upper-camel form. Nothing else needs to change: the
// constant `Tags::ConstantName`, the content check and the generators pick it up.
// Keep each entry on one line (the generators read the file line by line).
//
// Pool tags (the keys of ObjectPooling's queues, not object tags) are listed the same way in
// TOLVANE_POOL_TAGS.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content.h"

// clang-format off
#define TOLVANE_OBJECT_TAGS(X) \
    /* Tags the engine gives meaning to */ \
    X(Untagged,             "Untagged",             "an object without a tag (the default)") \
    X(MainCamera,           "MainCamera",           "the camera that renders the scene") \
    /* Objects found by tag */ \
    X(Player,               "Player",               "the soldier's object") \
    X(AdManager,            "AdManager",            "the ads manager that survives scene loads; boot scene and soldier look it up") \
    X(SkinPanel,            "skinPanel",            "the shop's skin panel; the soldier collects its skin buttons") \
    /* The soldier's trigger volumes, in the order he tests them */ \
    X(ScoreItem,            "ScoreItem",            "weapon gate: one level-up, two on every fourth level") \
    X(EnvoirmentTriggerTag, "EnvoirmentTriggerTag", "lift or prop volume; also seen by the lift look-ahead ray") \
    X(KnifeTrigger,         "KnifeTrigger",         "knife volume in front of an enemy") \
    X(Barrier,              "Barrier",              "road block: one step down") \
    X(RightMove,            "RightMove",            "turn into a side track on the right") \
    X(SilindirWeapon,       "SilindirWeapon",       "weapon released by a cylinder gate") \
    X(KapiWeapon,           "kapiWeapon",           "weapon behind a weapon door") \
    X(LeftMove,             "LeftMove",             "turn into a side track on the left") \
    X(NewFinish,            "NewFinish",            "arrival at the final stage") \
    X(EnemyBullet,          "EnemyBullet",          "an enemy bullet: one step down") \
    X(Clamp,                "Clamp",                "temporary lateral bounds (Clamper)") \
    X(RewardWeapon,         "RewardWeapon",         "weapon crate: one tier more") \
    X(JumpWall,             "JumpWall",             "a wall to vault") \
    X(Kagit,                "Kagit",                "paper door cloth the soldier runs into") \
    X(FinalKuklaTrigger,    "FinalKuklaTrigger",    "end dummy of a final line: won") \
    X(Diken,                "Diken",                "spikes to slide under into the final stage") \
    X(FinalDuvar,           "FinalDuvar",           "final wall: the dummies behind it become targets") \
    X(StopFinal,            "StopFinal",            "the stop final: the soldier stops and aims") \
    X(EnemyFireControl,     "EnemyFireControl",     "the final enemies reached the soldier: lost") \
    X(Level1Final,          "level1final",          "finish of a level without a final stage: won") \
    X(BonusColider,         "BonusColider",         "the bonus safe: stop and shoot it open") \
    X(BonusLevelStarter,    "BonusLevelStarter",    "start of a bonus run") \
    X(FinalRunner,          "FinalRunner",          "the run to the finish after the final stage") \
    /* The soldier's look-ahead rays (besides Silindir and EnvoirmentTriggerTag) */ \
    X(Wall,                 "Wall",                 "wall: running into it fails; bullets make holes, the tenth breaks it") \
    X(Silindir,             "Silindir",             "cylinder gate: bullets hit it; running into it bounces or fails") \
    X(KuklaTrigger,         "KuklaTrigger",         "end-of-level dummy ahead: won") \
    X(Video,                "Video",                "video stop ahead") \
    /* What the soldier's bullets hit */ \
    X(FinalKukla,           "FinalKukla",           "final-stage target dummy") \
    X(Enemy,                "Enemy",                "enemy hit box; the enemy sits on its parent") \
    X(EnemyAir,             "EnemyAir",             "enemy limb collider (EnemyColliderParent)") \
    X(Barrel,               "Barrel",               "explosive barrel") \
    X(Finish,               "Finish",               "finish arch: stops bullets") \
    X(BombTower,            "BombTower",            "scout tower charge") \
    X(Kalkan,               "Kalkan",               "enemy shield") \
    X(KagitFireTrigger,     "KagitFireTrigger",     "paper door flag: counts each bullet once") \
    X(Sandik,               "sandik",               "weapon chest of the win screen") \
    /* Other volumes */ \
    X(DuvarEnemyHit,        "DuvarEnemyHit",        "body or object that breaks a wall it falls into") \
    /* Content engineers: add new tags above this line */

#define TOLVANE_POOL_TAGS(X) \
    X(HeawyBullet, "HeawyBullet", "the soldier's bullets (also fired by trench enemies)") \
    X(EnemyBullet, "EnemyBullet", "bullets of soldier, rope, scout tower and shield enemies") \
    X(BosKovan,    "BosKovan",    "shell casings")
// clang-format on

namespace Tolvane::Tags {

#define TOLVANE_TAG_CONSTANT(name, text, what) inline constexpr std::string_view name = text;
TOLVANE_OBJECT_TAGS(TOLVANE_TAG_CONSTANT)
#undef TOLVANE_TAG_CONSTANT

// Every object tag above, in listing order.
inline constexpr auto kAll = std::to_array<std::string_view>({
#define TOLVANE_TAG_TEXT(name, text, what) text,
    TOLVANE_OBJECT_TAGS(TOLVANE_TAG_TEXT)
#undef TOLVANE_TAG_TEXT
});

// Makes the content loader reject every tag that is not listed above.
inline void InstallContentCheck() { eng::Content::SetKnownTags(std::vector<std::string>(kAll.begin(), kAll.end())); }

}  // namespace Tolvane::Tags

namespace Tolvane::PoolTags {

#define TOLVANE_TAG_CONSTANT(name, text, what) inline constexpr std::string_view name = text;
TOLVANE_POOL_TAGS(TOLVANE_TAG_CONSTANT)
#undef TOLVANE_TAG_CONSTANT

inline constexpr auto kAll = std::to_array<std::string_view>({
#define TOLVANE_TAG_TEXT(name, text, what) text,
    TOLVANE_POOL_TAGS(TOLVANE_TAG_TEXT)
#undef TOLVANE_TAG_TEXT
});

}  // namespace Tolvane::PoolTags
