// The content of a fight: the track objects of every level (gates, road blocks, weapon crates,
// enemy groups) are volumes the soldier meets and his bullets fly through, laid out so that a
// player has time to react; the soldier carries the weapon rig with every tier's points wired,
// the level has its bullet pools and enemy health manager; and the autopilot, playing like a
// person, wins every level of the boot list.
#include <gtest/gtest.h>

#include "barrier/MiniGameController.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "barrier/Barrel.h"
#include "barrier/BarrierPuff.h"
#include "barrier/DonenDiken.h"
#include "barrier/ScoreItemRotate.h"
#include "barrier/SingleVaril.h"
#include "barrier/VideoKuklaBomb.h"
#include "barrier/Wall.h"
#include "barrier/WallController.h"
#include "barrier/LiftController.h"
#include "boot/Kontrol.h"
#include "boot/progress_keys.h"
#include "enemy/EnemyController.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/ScoutTowerController.h"
#include "platform/animator.h"
#include "platform/content.h"
#include "platform/layers.h"
#include "platform/machine_output.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/remote.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "player/BonusLevelCollider.h"
#include "player/BulletController.h"
#include "player/KasaController.h"
#include "player/KnifeTrigger.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"
#include "player/WeaponManager.h"
#include "ui/UIManager.h"
#include "level_content_helpers.h"

using namespace eng;
using Tolvane::Enemy::EnemyController;
using Tolvane::Player::PlayerController;

namespace {

using level_content::AllOf;
using level_content::BoxOf;
using level_content::kLeftBound;
using level_content::kRightBound;
using level_content::kSoldierHeight;
using level_content::LevelNames;
using level_content::QuietWorld;
using level_content::WithTag;


constexpr float kRoadHalf = 4.8f;
constexpr float kSoldierHalf = 0.4f;   // half the soldier's box

// What the soldier meets on the track, as a player reads it: where it stands and how much of
// the road it takes.
bool InFeverGroup(const Component* c) {
    auto* mini = c->GetComponentInParent<Tolvane::Barrier::MiniGameController>();
    if (!mini || !mini->_feverEnemies) return false;
    for (const Transform* t = c->transform(); t; t = t->parent())
        if (t == mini->_feverEnemies->transform()) return true;
    return false;
}

struct Item {
    enum Kind { Gate, Block, Crate, Enemy } kind;
    float z, lo, hi;
    bool shooter = false;  // an enemy that fires at the soldier
};

bool Shooter(const EnemyController* e) { return e->_fireable || e->_patrolable; }

// Everything on the track of a built level scene before the finish line, sorted by z (what
// stands past it belongs to the final stage).
std::vector<Item> TrackOf(World& w, float finishZ = std::numeric_limits<float>::infinity()) {
    std::vector<Item> items;
    const std::pair<const char*, Item::Kind> volumes[] = {
        {"ScoreItem", Item::Gate}, {"Barrier", Item::Block}, {"RewardWeapon", Item::Crate}};
    for (const auto& [tag, kind] : volumes)
        for (GameObject* go : WithTag(w, tag))
            if (auto* box = go->GetComponent<BoxCollider>()) {
                const Bounds b = BoxOf(box);
                items.push_back({kind, b.center.z, b.min().x, b.max().x});
            }
    for (EnemyController* e : AllOf<EnemyController>(w)) {
        // A fever group stands hidden in the place of the group ahead until a fever swaps them.
        if (InFeverGroup(e)) continue;
        // A sentry who never fires and has a knife volume before him is met with the knife, not
        // in a fight (one stands where the soldier cannot fire yet).
        if (!Shooter(e) && e->GetComponentInChildren<KnifeTrigger>(true)) continue;
        const Vector3 p = e->transform()->position();
        float lo = p.x, hi = p.x;
        if (e->_patrolable && !e->_forward) {
            lo = std::min(e->_leftX, e->_rightX);
            hi = std::max(e->_leftX, e->_rightX);
        }
        items.push_back({Item::Enemy, p.z, lo, hi, Shooter(e)});
    }
    // The other kinds (shields, trenches, ropes, towers, the boss) all fight from where they stand.
    for (Tolvane::Enemy::AbstractEnemy* e : AllOf<Tolvane::Enemy::AbstractEnemy>(w)) {
        if (dynamic_cast<EnemyController*>(e)) continue;
        const Vector3 p = e->transform()->position();
        items.push_back({Item::Enemy, p.z, p.x, p.x, true});
    }
    for (Tolvane::Enemy::ScoutTowerController* t : AllOf<Tolvane::Enemy::ScoutTowerController>(w)) {
        const Vector3 p = t->transform()->position();
        items.push_back({Item::Enemy, p.z, p.x, p.x, true});
    }
    items.erase(std::remove_if(items.begin(), items.end(), [&](const Item& i) { return i.z > finishZ; }), items.end());
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });
    return items;
}

// Rows: items within 4 units of z of the previous one belong to the same row.
std::vector<std::vector<Item>> RowsOf(const std::vector<Item>& items) {
    std::vector<std::vector<Item>> rows;
    for (const Item& it : items) {
        if (rows.empty() || it.z - rows.back().back().z > 4.0f) rows.emplace_back();
        rows.back().push_back(it);
    }
    return rows;
}

bool HasKind(const std::vector<Item>& row, Item::Kind k) {
    return std::any_of(row.begin(), row.end(), [k](const Item& i) { return i.kind == k; });
}

Object* RefTarget(Component* c, const std::string& field) {
    const FieldInfo* f = c->type()->FindField(field);
    if (!f || (f->kind != FieldKind::ObjectRef && f->kind != FieldKind::ComponentRef)) return nullptr;
    return static_cast<RefBase*>(f->addr(c))->object();
}

Transform* TransformOf(Object* o) {
    if (auto* t = dynamic_cast<Transform*>(o)) return t;
    if (auto* g = dynamic_cast<GameObject*>(o)) return g->transform();
    if (auto* c = dynamic_cast<Component*>(o)) return c->transform();
    return nullptr;
}

int LayerBit(const GameObject* go) { return 1 << go->layer; }

}  // namespace

// ---- one fixture per level of the boot list ----

class FightLevel : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::vector<ContentError> errors;
        ASSERT_TRUE(Content::BuildScene(q.world, GetParam(), &errors));
        for (const ContentError& e : errors) ADD_FAILURE() << e.ToString();
        player = q.world.FindObjectOfType<PlayerController>(true);
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->_finishPoint);
        finishZ = player->_finishPoint->position().z;
        items = TrackOf(q.world, finishZ);
    }
    QuietWorld q;
    PlayerController* player = nullptr;
    float finishZ = 0;
    std::vector<Item> items;
};

TEST_P(FightLevel, TrackObjectsAreVolumesTheSoldierMeetsAndBulletsFlyThrough) {
    auto* pooling = q.world.FindObjectOfType<Tolvane::Manager::ObjectPooling>(true);
    ASSERT_NE(pooling, nullptr);
    int bulletMasks = 0;
    for (size_t i = 0; i < pooling->poolTags.size() && i < pooling->poolPrefabs.size(); ++i)
        if (pooling->poolTags[i] == "HeawyBullet" && pooling->poolPrefabs[i])
            if (auto* b = pooling->poolPrefabs[i]->GetComponent<Tolvane::Weapon::BulletController>())
                bulletMasks = b->_enemyMask | b->_wallMask;
    ASSERT_NE(bulletMasks, 0) << "no soldier bullet to compare with";

    const int playerLayer = player->gameObject()->layer;
    const struct {
        const char* tag;
        size_t atLeast;
    } kinds[] = {{"ScoreItem", 4}, {"Barrier", 2}, {"RewardWeapon", 1}};
    for (const auto& k : kinds) {
        const auto objects = WithTag(q.world, k.tag);
        EXPECT_GE(objects.size(), k.atLeast) << k.tag;
        for (GameObject* go : objects) {
            SCOPED_TRACE(std::string(k.tag) + " at z " + std::to_string(go->transform()->position().z));
            // The reaction reads the volume's own collider; a second one would react twice.
            std::vector<Collider*> colliders;
            go->GetComponents<Collider>(colliders);
            ASSERT_EQ(colliders.size(), 1u);
            auto* box = go->GetComponent<BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger);
            EXPECT_TRUE(box->enabled() && go->activeInHierarchy());
            EXPECT_TRUE(Layers::Collide(go->layer, playerLayer)) << Layers::LayerToName(go->layer);
            EXPECT_EQ(bulletMasks & LayerBit(go), 0) << "bullets would stop at it";
            const Bounds b = BoxOf(box);
            EXPECT_GE(b.min().x, -kRoadHalf);
            EXPECT_LE(b.max().x, kRoadHalf);
            EXPECT_GE(b.size().x, 1.5f) << "too narrow to aim for or to read";
            // On the road, or on a deck a lift carries him up to.
            const float floor = Tolvane::Barrier::LiftController::kFloorHeight;
            const float ground = std::round(b.min().y / floor) * floor;
            EXPECT_LE(b.min().y - ground, 0.2f);
            EXPECT_GE(b.max().y - ground, kSoldierHeight * 0.7f);
        }
    }
    // A gate bursts when taken: its puff effect is wired.
    for (GameObject* gate : WithTag(q.world, "ScoreItem")) {
        auto* puff = gate->GetComponentInChildren<Tolvane::Barrier::BarrierPuff>(true);
        ASSERT_NE(puff, nullptr);
        EXPECT_TRUE(puff->_puff);
    }
}

TEST_P(FightLevel, LayoutLeavesTimeToReact) {
    const auto rows = RowsOf(items);
    ASSERT_GE(rows.size(), 8u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i].front().z - rows[i - 1].back().z, 8.0f)
            << "rows at z " << rows[i - 1].back().z << " and " << rows[i].front().z;
    for (const Item& it : items) {
        EXPECT_GE(it.z, 10.0f) << "nothing in the first second and a half";
        EXPECT_LE(it.z, finishZ - 8.0f) << "nothing on the finish";
        EXPECT_GE(it.lo, kLeftBound - 0.5f);
        EXPECT_LE(it.hi, kRightBound + 0.5f);
    }
    // The soldier fires only from his second weapon step on and fails at his first hit on the
    // lowest one: he meets gates before anything that hurts.
    size_t gatesBeforeEnemy = 0;
    for (const auto& row : rows) {
        if (HasKind(row, Item::Enemy)) break;
        gatesBeforeEnemy += HasKind(row, Item::Gate);
    }
    EXPECT_GE(gatesBeforeEnemy, 3u);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(HasKind(rows.front(), Item::Gate)) << "the track opens with a gate";
    // Wherever road blocks stand there is a way through.
    for (const auto& row : rows) {
        std::vector<std::pair<float, float>> blocked;
        for (const Item& it : row)
            if (it.kind == Item::Block) blocked.push_back({it.lo - kSoldierHalf, it.hi + kSoldierHalf});
        if (blocked.empty()) continue;
        std::sort(blocked.begin(), blocked.end());
        float edge = kLeftBound - kSoldierHalf, widest = 0;
        for (const auto& [a, b] : blocked) {
            widest = std::max(widest, a - edge);
            edge = std::max(edge, b);
        }
        widest = std::max(widest, kRightBound + kSoldierHalf - edge);
        EXPECT_GE(widest, 0.6f) << "the road blocks at z " << row.front().z << " close the road";
        for (const Item& it : row)
            if (it.kind == Item::Gate || it.kind == Item::Crate) {
                for (const auto& [a, b] : blocked)
                    EXPECT_FALSE(it.lo < b - kSoldierHalf && a + kSoldierHalf < it.hi)
                        << "a pickup at z " << it.z << " overlaps a road block";
            }
    }
    // Taking a gate or a crate never runs the soldier into a road block: within 3.5 seconds of
    // running after it, some of its width stays clear of blocks.
    for (const Item& g : items) {
        if (g.kind != Item::Gate && g.kind != Item::Crate) continue;
        std::vector<std::pair<float, float>> free{{g.lo + 0.2f, g.hi - 0.2f}};
        for (const Item& b : items) {
            if (b.kind != Item::Block || b.z <= g.z || b.z > g.z + 24.0f) continue;
            std::vector<std::pair<float, float>> next;
            for (const auto& [a, c] : free) {
                if (std::min(c, b.lo - kSoldierHalf) > a) next.push_back({a, std::min(c, b.lo - kSoldierHalf)});
                if (c > std::max(a, b.hi + kSoldierHalf)) next.push_back({std::max(a, b.hi + kSoldierHalf), c});
            }
            free = next;
        }
        float widest = 0;
        for (const auto& [a, c] : free) widest = std::max(widest, c - a);
        EXPECT_GE(widest, 1.0f) << "the pickup at z " << g.z << " leads into a road block";
    }
}

TEST_P(FightLevel, EnemiesComeInGroupsFacingTheSoldier) {
    auto enemies = AllOf<EnemyController>(q.world);
    ASSERT_GE(AllOf<Tolvane::Enemy::AbstractEnemy>(q.world).size(), 6u);
    enemies.erase(std::remove_if(enemies.begin(), enemies.end(),
                                 [&](EnemyController* e) { return e->transform()->position().z > finishZ; }),
                  enemies.end());
    size_t secondHalf = 0, shooters = 0;
    for (EnemyController* e : enemies) {
        const Vector3 p = e->transform()->position();
        SCOPED_TRACE(e->gameObject()->name + " at z " + std::to_string(p.z));
        EXPECT_GE(p.x, kLeftBound - 0.3f);
        EXPECT_LE(p.x, kRightBound + 0.3f);
        EXPECT_LT(e->transform()->forward().z, 0.0f) << "turned away from the soldier";
        EXPECT_TRUE(e->_healthUI) << "no health bar";
        if (e->_patrolable && !e->_forward) {
            EXPECT_LT(e->_leftX, e->_rightX);
            EXPECT_GE(e->_leftX, kLeftBound);
            EXPECT_LE(e->_rightX, kRightBound);
        }
        if (e->_patrolable && e->_forward) { EXPECT_GT(e->_forwardDistance, 0.0f); }
    }
    // The track ends in its gates (a cylinder row, a door pair) before the finish: the fights
    // are judged on the stretch up to the last enemy.
    float fightEnd = 0;
    for (const Item& it : items)
        if (it.kind == Item::Enemy) fightEnd = std::max(fightEnd, it.z);
    size_t all = 0;
    for (const Item& it : items) {
        if (it.kind != Item::Enemy) continue;
        ++all;
        secondHalf += it.z > fightEnd * 0.45f;
        shooters += it.shooter;
    }
    EXPECT_GE(secondHalf * 4, all * 3) << "the fights belong to the second half of the track";
    EXPECT_GE(shooters, 2u);
    for (const auto& row : RowsOf(items)) {
        const auto n = std::count_if(row.begin(), row.end(), [](const Item& i) { return i.kind == Item::Enemy; });
        if (n == 0) continue;
        EXPECT_GE(n, 2) << "a lone enemy at z " << row.front().z;
        EXPECT_LE(n, 4) << "a crowd at z " << row.front().z;
    }
    // One health manager per level, and it knows the soldier.
    const auto managers = AllOf<Tolvane::Enemy::EnemyHpManager>(q.world);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0]->_playerController.get(), player);
}

TEST_P(FightLevel, SoldierCarriesTheWeaponRigAndTheLevelItsBulletPools) {
    GameObject* soldier = player->gameObject();
    EXPECT_EQ(Layers::LayerToName(soldier->layer), "Player");
    std::vector<Collider*> colliders;
    soldier->GetComponents<Collider>(colliders);
    ASSERT_EQ(colliders.size(), 1u) << "every volume would react once per collider";
    auto* box = soldier->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr) << "the trigger reactions expect a box on the soldier";
    EXPECT_FALSE(box->isTrigger);
    auto* body = soldier->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic);

    // 22 tier roots in the hand, each with its own muzzle and casing points and animator.
    ASSERT_TRUE(player->_hand);
    ASSERT_EQ(player->_weapons.size(), 22u);
    ASSERT_EQ(player->_weaponAnimationArray.size(), 22u);
    std::set<Transform*> roots;
    for (size_t t = 0; t < player->_weapons.size(); ++t) {
        Transform* root = player->_weapons[t].get();
        ASSERT_NE(root, nullptr) << "tier " << t;
        SCOPED_TRACE("tier " + std::to_string(t) + " " + root->gameObject()->name);
        roots.insert(root);
        EXPECT_TRUE(root->IsChildOf(player->_hand.get()));
        EXPECT_GE(root->childCount(), 2) << "a gun body and at least one attachment";
        for (const char* kind : {"FirePoss", "KovanPoss"}) {
            Transform* point = TransformOf(RefTarget(player, "_" + root->gameObject()->name + kind));
            ASSERT_NE(point, nullptr) << kind;
            EXPECT_TRUE(point->IsChildOf(root)) << kind << " belongs to another gun";
        }
        Animator* anim = player->_weaponAnimationArray[t].get();
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->transform(), root);
    }
    EXPECT_EQ(roots.size(), 22u) << "two tiers share a gun";

    // Bullets start at gun height in front of the soldier, on the line the crosshair marks.
    ASSERT_TRUE(player->_mainFirePoss);
    Transform* fire = player->_mainFirePoss.get();
    EXPECT_TRUE(fire->IsChildOf(soldier->transform()));
    const Vector3 local = soldier->transform()->InverseTransformPoint(fire->position());
    EXPECT_GT(local.y, 1.0f);
    EXPECT_LT(local.y, kSoldierHeight);
    EXPECT_GT(local.z, 0.5f);
    EXPECT_LE(std::fabs(local.x), 0.3f);

    auto* weapons = soldier->GetComponent<Tolvane::Weapon::WeaponManager>();
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(player->_weaponManager.get(), weapons);
    EXPECT_EQ(weapons->_playerController.get(), player);

    // The three pools, big enough for the fastest gun, and bullets that can hit this level's
    // enemies and be touched by the soldier.
    const auto pools = AllOf<Tolvane::Manager::ObjectPooling>(q.world);
    ASSERT_EQ(pools.size(), 1u);
    const auto* pool = pools[0];
    ASSERT_EQ(pool->poolTags.size(), pool->poolPrefabs.size());
    ASSERT_EQ(pool->poolTags.size(), pool->poolSizes.size());
    const std::map<std::string, int> least{{"HeawyBullet", 12}, {"EnemyBullet", 20}, {"BosKovan", 10}};
    std::map<std::string, const GameObject*> prefabs;
    for (size_t i = 0; i < pool->poolTags.size(); ++i) {
        ASSERT_TRUE(pool->poolPrefabs[i]) << pool->poolTags[i];
        prefabs[pool->poolTags[i]] = pool->poolPrefabs[i].get();
        if (least.count(pool->poolTags[i])) { EXPECT_GE(pool->poolSizes[i], least.at(pool->poolTags[i])); }
    }
    ASSERT_EQ(prefabs.size(), 3u);
    for (const auto& [tag, n] : least) ASSERT_TRUE(prefabs.count(tag)) << tag;
    const auto* shot = prefabs["HeawyBullet"]->GetComponent<Tolvane::Weapon::BulletController>();
    ASSERT_NE(shot, nullptr);
    for (GameObject* hit : WithTag(q.world, "Enemy"))
        EXPECT_NE(shot->_enemyMask & LayerBit(hit), 0) << "bullets never see " << Layers::LayerToName(hit->layer);
    const GameObject* enemyShot = prefabs["EnemyBullet"];
    EXPECT_EQ(enemyShot->tag, "EnemyBullet");
    auto* touch = enemyShot->GetComponent<Collider>();
    ASSERT_NE(touch, nullptr);
    EXPECT_TRUE(touch->isTrigger);
    EXPECT_TRUE(Layers::Collide(enemyShot->layer, soldier->layer));
}

INSTANTIATE_TEST_SUITE_P(Levels, FightLevel, ::testing::ValuesIn(LevelNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// ---- the levels together ----

// Every kind of track prop, scripted run and fever piece stands in at least one level of the
// list, so a player meets it (and the bot's level runs play it).
TEST(FightLevels, EveryTrackPropStandsInSomeShippedLevel) {
    const auto names = LevelNames();
    ASSERT_FALSE(names.empty());
    std::map<std::string, std::vector<std::string>> where;
    auto note = [&](const char* what, bool found, const std::string& level) {
        auto& list = where[what];
        if (found) list.push_back(level);
    };
    for (const std::string& name : names) {
        QuietWorld q;
        ASSERT_TRUE(Content::BuildScene(q.world, name));
        World& w = q.world;
        bool wall = false, jumpWall = false;
        for (auto* wl : AllOf<Tolvane::Barrier::Wall>(w)) (wl->jumpOver ? jumpWall : wall) = true;
        note("wall", wall, name);
        note("jump wall", jumpWall, name);
        note("wall pair", !AllOf<Tolvane::Barrier::WallController>(w).empty(), name);
        note("barrel", !AllOf<Tolvane::Barrier::Barrel>(w).empty(), name);
        note("lone cylinder", !AllOf<Tolvane::Barrier::SingleVaril>(w).empty(), name);
        note("lift", !AllOf<Tolvane::Barrier::LiftController>(w).empty(), name);
        note("rotating spikes", !AllOf<Tolvane::Barrier::DonenDiken>(w).empty(), name);
        note("score pickup", !AllOf<Tolvane::Barrier::ScoreItemRotate>(w).empty(), name);
        note("pickup puff", !AllOf<Tolvane::Barrier::BarrierPuff>(w).empty(), name);
        note("fever group", !AllOf<Tolvane::Barrier::MiniGameController>(w).empty(), name);
        note("knife sentry", !AllOf<KnifeTrigger>(w).empty(), name);
        note("bonus run", !AllOf<Tolvane::Player::BonusLevelCollider>(w).empty(), name);
        note("safe", !AllOf<KasaController>(w).empty(), name);
        note("video prop", !AllOf<Tolvane::Barrier::VideoKuklaBomb>(w).empty(), name);
    }
    for (const auto& [what, levels] : where) EXPECT_FALSE(levels.empty()) << "no shipped level has a " << what;
}

TEST(FightLevels, SixLevelsEachWithItsOwnTrackAndTheFourthTheRichest) {
    const auto names = LevelNames();
    ASSERT_GE(names.size(), 6u);
    std::vector<std::set<std::tuple<int, int, int>>> layouts;
    std::vector<size_t> gates, shooters;
    for (const std::string& name : names) {
        QuietWorld q;
        ASSERT_TRUE(Content::BuildScene(q.world, name));
        std::set<std::tuple<int, int, int>> layout;
        size_t g = 0, s = 0;
        for (const Item& it : TrackOf(q.world)) {
            layout.insert({it.kind, static_cast<int>(std::lround(it.z)), static_cast<int>(std::lround(it.lo * 10))});
            g += it.kind == Item::Gate;
            s += it.shooter;
        }
        layouts.push_back(layout);
        gates.push_back(g);
        shooters.push_back(s);
    }
    for (size_t a = 0; a < layouts.size(); ++a)
        for (size_t b = a + 1; b < layouts.size(); ++b)
            EXPECT_NE(layouts[a], layouts[b]) << names[a] << " and " << names[b] << " share their track";
    // Level 4 gives two steps per gate and gold enemies: more gates and more shooters than
    // each of the three levels before it.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GT(gates[3], gates[i]) << names[i];
        EXPECT_GT(shooters[3], shooters[i]) << names[i];
    }
}

// ---- playing ----

namespace {

struct PlayResult {
    bool ended = false, won = false;
    int kills = 0, levelUps = 0;
    bool fightBy12s = false;  // an enemy ahead showed his health bar within 12 s of the run's start
};

// Plays the level at `index` of the boot list as level number index + 1 with the autopilot.
PlayResult Play(int index) {
    PlayResult r;
    Remote().Clear();
    Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
    for (const char* key : {Tolvane::Keys::FirstOpened22, Tolvane::Keys::FirstClientv1, Tolvane::Keys::FirstClientv2}) s.store().SetInt(key, 1);
    s.store().SetInt(Tolvane::Keys::SceneIndex, index);
    s.store().SetInt(Tolvane::Keys::Level, index + 1);
    if (!s.Boot(60)) return r;
    Tolvane::App::Bot bot;
    auto* ui = Tolvane::Manager::UIManager::Instance.get();
    int runFrames = 0;  // frames since the tap to play (the first scene shows the loading panel first)
    for (int frame = 0; frame < 60 * 90 && ui && !ui->resultShown(); ++frame) {
        bot.Think(s.world(), s.input());
        s.Step();
        if (s.player() && (s.player()->gameOn || runFrames > 0)) ++runFrames;
        if (runFrames < 60 * 12 && !r.fightBy12s)
            for (Tolvane::Enemy::AbstractEnemy* e : AllOf<Tolvane::Enemy::AbstractEnemy>(s.world())) {
                // An enemy ahead within 40 m: a soldier shows his health bar, the other kinds start.
                const float ahead = s.player() ? e->transform()->position().z - s.player()->transform()->position().z : -1;
                r.fightBy12s = r.fightBy12s || (ahead > 0 && ahead <= 40 && e->gameObject()->activeInHierarchy());
            }
    }
    if (!ui || !ui->resultShown()) return r;
    r.ended = true;
    r.won = ui->_status;
    for (int k : ui->killsByKind) r.kills += k;  // every kind, towers too
    if (PlayerController* p = s.player()) r.levelUps = p->levelUpCount;
    return r;
}

}  // namespace

TEST(FightPlay, TheAutopilotWinsEveryLevelAndMeetsItsFirstFightEarly) {
    MachineOutput::SetEnabled(false);
    const auto names = LevelNames();
    ASSERT_GE(names.size(), 6u);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i] + " as level " + std::to_string(i + 1));
        const PlayResult r = Play(static_cast<int>(i));
        ASSERT_TRUE(r.ended) << "no result screen";
        EXPECT_TRUE(r.won);
        EXPECT_GE(r.kills, 2) << "the fights passed him by";
        EXPECT_GE(r.levelUps, 6) << "LevelUp counts twice: at least three gates";
        EXPECT_TRUE(r.fightBy12s);
    }
    MachineOutput::SetEnabled(true);
}
