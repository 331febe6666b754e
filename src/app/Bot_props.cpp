// The bot and the track's walls, barrels and weapon chest. A wall pair closes the road: the bot
// keeps its gun on one wall (off the seam between the two, where it would run into the other)
// and, once that wall is down, runs through the gap it left. A barrel is worth a shot when its
// blast would take something: soldier enemies standing round it, or a wall pair in its reach. The
// bot then steers so that its line of fire (the muzzle's, a little off its own centre) meets the
// barrel, and holds it there until the barrel goes up; a barrel with nothing round it is left
// alone. A cylinder standing alone in a lane is stepped round like a road block once it is near
// (shot on the way when it stands in the line of fire). A closed weapon chest is worth a shot too: a player likes to see it burst (the gates on
// the way still count for more).
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Bot.h"
#include "barrier/Barrel.h"
#include "barrier/SilindirController.h"
#include "barrier/SingleVaril.h"
#include "barrier/Wall.h"
#include "barrier/WallController.h"
#include "enemy/EnemyController.h"
#include "player/PlayerController.h"
#include "boot/track_bounds.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "shop/WeaponChess.h"

using namespace eng;

namespace Tolvane::App {

namespace {
constexpr float kPropLookAhead = 32.0f;
constexpr float kSoldierHalf = 0.5f;  // half the soldier's width, and a little more
constexpr float kGapPull = 12.0f;     // run through a broken wall's gap
constexpr float kWallPull = 2.0f;     // keep shooting one wall
constexpr float kSeamPush = -6.0f;    // but not its edge, where the other wall stands
constexpr float kBarrelPull = 12.0f;      // a barrel whose blast takes something
constexpr float kBarrelVictimPull = 3.0f;  // and more for each enemy or wall pair it takes
constexpr int kBarrelVictimsCounted = 4;
constexpr float kBarrelNearest = 3.0f;     // closer than this there is no time left to aim
// Farther than this the row before it (rows stand 12 apart) is still to be taken: a gate is
// not given up for a barrel behind it.
constexpr float kBarrelSight = 11.0f;
constexpr float kBarrelHalf = 0.3f;        // the line of fire meets the barrel's body
constexpr float kLoneCylinderPush = -30.0f;  // as much as a road block
constexpr float kLoneCylinderSight = 12.0f;
constexpr float kLoneCylinderMargin = 0.7f;
constexpr float kChestPull = 6.0f;
constexpr float kChestNearPull = 14.0f;  // once its hits count: a person lines up and shoots it
constexpr float kChestHalf = 0.6f;    // lanes that keep the chest in the line of fire
// Appends every live component of type T that `keep` accepts, in scene order; returns how many
// were found. The list it gathers into is reused, so a survey allocates nothing once it has grown.
template <class T, class Keep>
size_t AppendFound(World& world, std::vector<Ref<Component>>& out, Keep keep) {
    static std::vector<T*> found;
    found.clear();
    world.FindObjectsOfType(found);
    for (T* c : found)
        if (keep(*c)) out.emplace_back(c);
    return found.size();
}
template <class T>
size_t AppendFound(World& world, std::vector<Ref<Component>>& out) {
    return AppendFound<T>(world, out, [](const T&) { return true; });
}
}  // namespace

void Bot::SurveyProps(World& world) {
    props_.clear();
    AppendFound<Barrier::Wall>(world, props_, [](const Barrier::Wall& w) { return !w.jumpOver; });
    const size_t barrels = AppendFound<Barrier::Barrel>(world, props_);
    AppendFound<Weapon::WeaponChess>(world, props_);
    AppendFound<Barrier::SingleVaril>(world, props_);
    blastTargets_.clear();
    if (barrels > 0) {
        AppendFound<Enemy::EnemyController>(world, blastTargets_);
        AppendFound<Barrier::WallController>(world, blastTargets_);
    }
    propsSurveyedAt_ = Time::time;
}

int Bot::BlastVictims(const Vector3& at, float radius) const {
    int n = 0;
    for (const auto& t : blastTargets_) {
        Component* c = t.get();
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        if (auto* enemy = dynamic_cast<Enemy::EnemyController*>(c)) {
            if (!enemy->_died && (enemy->transform()->position() - at).magnitude() <= radius) ++n;
            continue;
        }
        auto* pair = static_cast<Barrier::WallController*>(c);
        bool standing = false;
        for (const auto& w : pair->_walls) standing = standing || (w && !w->_exploidWall);
        auto* box = pair->GetComponent<BoxCollider>();
        if (!standing || !box || !box->enabled()) continue;
        // The blast reaches the pair when it reaches the nearest point of its volume.
        const Bounds b = box->bounds();
        const Vector3 lo = b.min(), hi = b.max();
        const Vector3 nearest{std::fmax(lo.x, std::fmin(at.x, hi.x)), std::fmax(lo.y, std::fmin(at.y, hi.y)),
                              std::fmax(lo.z, std::fmin(at.z, hi.z))};
        if ((nearest - at).magnitude() <= radius) ++n;
    }
    return n;
}

void Bot::ScoreProps(World& world, float z, float* scores, int lanes) {
    if (Time::time - propsSurveyedAt_ > 0.5) SurveyProps(world);
    auto lane = [lanes](int i) { return Track::kLeftBound + (Track::kRightBound - Track::kLeftBound) * i / (lanes - 1); };
    // The bullets leave from the main fire point, a little to the side of the soldier's centre.
    float fireOffset = 0.0f;
    if (Player::PlayerController* p = Soldier(world); p && p->_mainFirePoss)
        fireOffset = p->_mainFirePoss->position().x - p->transform()->position().x;
    for (const auto& p : props_) {
        Component* c = p.get();
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        const float dz = c->transform()->position().z - z;
        if (dz < -0.5f || dz > kPropLookAhead) continue;
        const float near = 1.0f - dz / (kPropLookAhead * 1.5f);
        if (auto* barrel = dynamic_cast<Barrier::Barrel*>(c)) {
            if (barrel->detonated() || dz < kBarrelNearest || dz > kBarrelSight) continue;
            const int victims = BlastVictims(barrel->transform()->position(), barrel->_radius);
            if (victims == 0) continue;
            const float pull = kBarrelPull + kBarrelVictimPull * static_cast<float>(std::min(victims, kBarrelVictimsCounted));
            const float x = barrel->transform()->position().x;
            for (int i = 0; i < lanes; ++i)
                if (std::fabs(lane(i) + fireOffset - x) < kBarrelHalf) scores[i] += pull * near;
            continue;
        }
        if (dynamic_cast<Barrier::SingleVaril*>(c)) {
            auto* cylinder = c->GetComponent<Barrier::SilindirController>();
            auto* box = c->GetComponent<BoxCollider>();
            if (!cylinder || cylinder->_isDead || !box || !box->enabled() || dz > kLoneCylinderSight) continue;
            const Bounds b = box->bounds();
            for (int i = 0; i < lanes; ++i)
                if (lane(i) >= b.min().x - kLoneCylinderMargin && lane(i) <= b.max().x + kLoneCylinderMargin)
                    scores[i] += kLoneCylinderPush * near;
            continue;
        }
        if (auto* chest = dynamic_cast<Weapon::WeaponChess*>(c)) {
            if (chest->opened()) continue;
            const float x = chest->transform()->position().x;
            const float pull = dz < Weapon::WeaponChess::kReach ? kChestNearPull : kChestPull;
            for (int i = 0; i < lanes; ++i)
                if (std::fabs(lane(i) - x) < kChestHalf) scores[i] += pull * near;
            continue;
        }
        auto* wall = static_cast<Barrier::Wall*>(c);
        auto* box = wall->GetComponent<BoxCollider>();
        if (!box) continue;
        const Bounds b = box->bounds();
        const float lo = b.min().x, hi = b.max().x;
        for (int i = 0; i < lanes; ++i) {
            const float x = lane(i);
            if (wall->_exploidWall) {
                if (x >= lo + kSoldierHalf && x <= hi - kSoldierHalf) scores[i] += kGapPull * near;
            } else if (x >= lo - kSoldierHalf && x <= hi + kSoldierHalf) {
                const bool edge = x < lo + kSoldierHalf || x > hi - kSoldierHalf;
                scores[i] += (edge ? kSeamPush : kWallPull) * near;
            }
        }
    }
}

}  // namespace Tolvane::App
