// The bot and the track's walls, barrels and weapon chest. A wall pair closes the road: the bot
// keeps its gun on one wall (off the seam between the two, where it would run into the other)
// and, once that wall is down, runs through the gap it left. A barrel standing ahead is worth a
// shot: the blast takes the enemies round it. So is a closed weapon chest: a player likes to see
// it burst (the gates on the way still count for more).
#include <cmath>
#include <vector>

#include "app/Bot.h"
#include "barrier/Barrel.h"
#include "barrier/Wall.h"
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
constexpr float kBarrelPull = 3.0f;
constexpr float kChestPull = 6.0f;
constexpr float kChestNearPull = 14.0f;  // once its hits count: a person lines up and shoots it
constexpr float kChestHalf = 0.6f;    // lanes that keep the chest in the line of fire
}  // namespace

void Bot::SurveyProps(World& world) {
    props_.clear();
    std::vector<Barrier::Wall*> walls;
    world.FindObjectsOfType(walls);
    for (auto* w : walls)
        if (!w->jumpOver) props_.emplace_back(w);
    std::vector<Barrier::Barrel*> barrels;
    world.FindObjectsOfType(barrels);
    for (auto* b : barrels) props_.emplace_back(b);
    std::vector<Weapon::WeaponChess*> chests;
    world.FindObjectsOfType(chests);
    for (auto* c : chests) props_.emplace_back(c);
    propsSurveyedAt_ = Time::time;
}

void Bot::ScoreProps(World& world, float z, float* scores, int lanes) {
    if (Time::time - propsSurveyedAt_ > 0.5) SurveyProps(world);
    auto lane = [lanes](int i) { return Track::kLeftBound + (Track::kRightBound - Track::kLeftBound) * i / (lanes - 1); };
    for (const auto& p : props_) {
        Component* c = p.get();
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        const float dz = c->transform()->position().z - z;
        if (dz < -0.5f || dz > kPropLookAhead) continue;
        const float near = 1.0f - dz / (kPropLookAhead * 1.5f);
        if (auto* barrel = dynamic_cast<Barrier::Barrel*>(c)) {
            if (barrel->detonated()) continue;
            const float x = barrel->transform()->position().x;
            for (int i = 0; i < lanes; ++i)
                if (std::fabs(lane(i) - x) < 0.4f) scores[i] += kBarrelPull * near;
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
