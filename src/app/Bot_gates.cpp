// The bot at the gates. At a cylinder row it reads the printed numbers and what is inside, and
// picks the cylinder with the best weapon it can still shoot down before it gets there (the
// weakest one when none of those can fall in time); once one has burst it runs through that
// gap. At a weapon door pair it shoots the flag of the better weapon when it can tear it in
// time (the other one otherwise) and runs through that doorway.
#include <vector>

#include "app/Bot.h"
#include "barrier/DoubleDoorController.h"
#include "barrier/PaperController.h"
#include "barrier/SilindirController.h"
#include "barrier/SilindirManager.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Barrier::SilindirController;
using Tolvane::Barrier::SilindirManager;
using Tolvane::Player::PlayerController;

namespace Tolvane::App {

namespace {
// How far ahead a person commits to a cylinder (about three seconds of running) and to a door.
constexpr float kRowSight = 20.0f;
constexpr float kDoorSight = 32.0f;
constexpr float kMargin = 0.75f;    // a person counts on hitting three shots in four
}  // namespace

bool Bot::CylinderLane(World& world, const PlayerController& player, float& x) {
    static std::vector<SilindirManager*> rows;  // reused: no allocation once it has grown
    rows.clear();
    world.FindObjectsOfType(rows);
    const Vector3 me = player.transform()->position();
    const float speed = player._forwardSpeed > 0 ? player._forwardSpeed : 6.7f;
    const float interval = player._fireRatePerSecond > 0 ? player._fireRatePerSecond : 0.25f;
    const float dps = static_cast<float>(player._playerDamage) / interval;
    for (SilindirManager* row : rows) {
        const float dz = row->transform()->position().z - me.z;
        if (dz < -0.5f || dz > kRowSight) continue;
        const SilindirController* best = nullptr;
        float bestScore = -1e9f;
        for (const auto& ref : row->_varilArray) {
            const SilindirController* c = ref.get();
            if (!c || !c->gameObject()->activeInHierarchy()) continue;
            if (c->_isDead) {  // the way through
                x = c->transform()->position().x;
                return true;
            }
            const float time = (dz - 2.0f) / speed;
            const bool falls = static_cast<float>(c->_health) <= dps * time * kMargin;
            const bool armed = c->_weapon && c->_weapon->activeSelf();
            const float score = falls ? 10.0f + (armed ? static_cast<float>(c->_levelUpCount) : 0.0f)
                                      : -static_cast<float>(c->_health);
            if (score > bestScore) {
                bestScore = score;
                best = c;
            }
        }
        if (best) {
            x = best->transform()->position().x;
            return true;
        }
    }
    return false;
}

bool Bot::DoorLane(World& world, const PlayerController& player, float& x) {
    static std::vector<Barrier::DoubleDoorController*> pairs;  // reused
    pairs.clear();
    world.FindObjectsOfType(pairs);
    const Vector3 me = player.transform()->position();
    const float speed = player._forwardSpeed > 0 ? player._forwardSpeed : 6.7f;
    const float interval = player._fireRatePerSecond > 0 ? player._fireRatePerSecond : 0.25f;
    for (Barrier::DoubleDoorController* pair : pairs) {
        const float dz = pair->transform()->position().z - me.z;
        if (dz < -1.0f || dz > kDoorSight) continue;
        Barrier::PaperController* a = pair->_door1Paper.get();
        Barrier::PaperController* b = pair->_door2Paper.get();
        if (!a || !b) continue;
        Barrier::PaperController* better = pair->door1Weapon >= pair->door2Weapon ? a : b;
        Barrier::PaperController* other = better == a ? b : a;
        const float shots = (dz - 1.0f) / speed / interval;
        Barrier::PaperController* pick = nullptr;
        if (better->kill || static_cast<float>(better->_bulletCapacity) <= shots * kMargin) pick = better;
        else if (other->kill) pick = other;
        else pick = pair->door1Weapon == pair->door2Weapon || static_cast<float>(other->_bulletCapacity) <= shots
                        ? other : better;
        x = pick->transform()->position().x;
        return true;
    }
    return false;
}

}  // namespace Tolvane::App
