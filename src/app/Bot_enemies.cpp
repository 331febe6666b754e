// How the bot fights the enemy kinds that a lane alone does not beat: it lines up with a rope
// enemy once he has slid onto his post, with a trench enemy only while he leans out of his
// sandbags (hidden, he is not worth a step), with a scout tower's charge until it blows, and
// with the boss while he is still out of his swing's range: a person shoots the giant down
// from afar, and if he still stands once his hammer can reach, steers wide of him instead.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "app/Bot.h"
#include "boot/track_bounds.h"
#include "enemy/BossController.h"
#include "enemy/RopeEnemyController.h"
#include "enemy/ScoutTowerController.h"
#include "enemy/TrenchEnemyController.h"
#include "platform/scene.h"

using namespace eng;

namespace Tolvane::App {

namespace {
constexpr float kLook = 30.0f;
// On the scale of the bot's table of tags (a gate is worth 20, a shooter 6 and four times that
// once he is near).
constexpr float kRopeValue = 12.0f;
constexpr float kTrenchValue = 12.0f;
constexpr float kBossValue = 18.0f;
constexpr float kTowerValue = 24.0f;  // one bullet on the charge, before the scout sees him
constexpr float kHalfWidth = 0.35f;  // a standing enemy's hull
// The boss swings from 12 m and his hammer lands 0.75 s later; from a little before that the
// lanes within his reach (and a margin) are shunned, the nearer to him the more.
constexpr float kBossSwing = Enemy::BossController::kStrikeDistance + 2.0f;
constexpr float kBossBerth = Enemy::BossController::kReach + 0.6f;
constexpr float kBossKeepAway = 60.0f;  // more than any pickup or enemy is worth
}  // namespace

void Bot::SurveyEnemyKinds(World& world) {
    // The four kinds, in scene order; an object holding more than one counts once, as its
    // first kind in this list.
    enemyKinds_.clear();
    kindScratch_.clear();
    auto gather = [&](auto* kind, int rank) {
        using T = std::remove_pointer_t<decltype(kind)>;
        static std::vector<T*> found;  // reused: no allocation once it has grown
        found.clear();
        world.FindObjectsOfType(found);
        for (T* c : found) kindScratch_.push_back({c->gameObject()->instanceId(), rank, c});
    };
    gather(static_cast<Enemy::RopeEnemyController*>(nullptr), 0);
    gather(static_cast<Enemy::TrenchEnemyController*>(nullptr), 1);
    gather(static_cast<Enemy::BossController*>(nullptr), 2);
    gather(static_cast<Enemy::ScoutTowerController*>(nullptr), 3);
    std::sort(kindScratch_.begin(), kindScratch_.end(), [](const KindSighting& a, const KindSighting& b) {
        return a.object != b.object ? a.object < b.object : a.rank < b.rank;
    });
    for (size_t i = 0; i < kindScratch_.size(); ++i)
        if (i == 0 || kindScratch_[i].object != kindScratch_[i - 1].object) enemyKinds_.emplace_back(kindScratch_[i].component);
}

void Bot::ScoreEnemyKinds(World& world, float z, float* scores, int lanes) {
    for (const Ref<Component>& ref : enemyKinds_) {
        Component* c = ref.get();
        if (!c) continue;
        float x = 0.0f, value = 0.0f;
        if (auto* rope = dynamic_cast<Enemy::RopeEnemyController*>(c)) {
            if (rope->died || !rope->_startAction || !rope->_rootObject) continue;
            x = rope->_rootObject->position().x;
            // Not until he is over the road: chasing him along his rope runs into the blocks.
            if (std::fabs(x) > Track::kRightBound + 0.5f) continue;
            value = kRopeValue;
        } else if (auto* trench = dynamic_cast<Enemy::TrenchEnemyController*>(c)) {
            if (trench->died || !trench->started) continue;
            const float local = trench->transform()->localPosition().x;
            const bool out = local < trench->leftX * 0.5f || local > trench->rightX * 0.75f;
            if (!out) continue;
            x = trench->transform()->position().x;
            value = kTrenchValue;
        } else if (auto* boss = dynamic_cast<Enemy::BossController*>(c)) {
            if (boss->_died) continue;
            x = boss->transform()->position().x;
            value = kBossValue;
            const float dz = boss->transform()->position().z - z;
            if (dz < kBossSwing && dz > -Enemy::BossController::kReach) {
                for (int i = 0; i < lanes; ++i) {
                    const float lx = Track::kLeftBound + (Track::kRightBound - Track::kLeftBound) * i / (lanes - 1);
                    const float d = std::fabs(lx - x);
                    if (d < kBossBerth) scores[i] -= kBossKeepAway * (1.0f - d / kBossBerth);
                }
                continue;
            }
        } else if (auto* tower = dynamic_cast<Enemy::ScoutTowerController*>(c)) {
            if (tower->_died) continue;
            x = tower->transform()->position().x;
            value = kTowerValue;
        } else {
            continue;
        }
        const float dz = c->transform()->position().z - z;
        if (dz < 0.0f || dz > kLook) continue;
        const float weight = value * (1.0f - dz / (kLook * 1.5f));
        for (int i = 0; i < lanes; ++i) {
            const float lx = Track::kLeftBound + (Track::kRightBound - Track::kLeftBound) * i / (lanes - 1);
            if (std::fabs(lx + 0.1f - x) <= kHalfWidth) scores[i] += weight;
        }
    }
}

}  // namespace Tolvane::App
