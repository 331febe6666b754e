#include "app/Bot.h"

#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

#include "boot/object_tags.h"
#include "boot/track_bounds.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/time.h"
#include "enemy/EnemyController.h"
#include "enemy/ShieldEnemyController.h"
#include "enemy/ShieldPatrolEnemyController.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Player::PlayerController;

namespace Tolvane::App {

namespace {
// How long a person looks at the pre-run screen before tapping, and the side of the road he
// leans to when nothing else decides: both vary from attempt to attempt (drawn from the game's
// random stream when a scene opens, so the same run seed and progress still play the same).
constexpr float kTapDelayMin = 0.5f, kTapDelayMax = 0.9f;
constexpr float kHabitMax = 1.2f;  // units either side of the middle
// Fastest drag a person makes, in pixels per frame of a 540-wide screen.
constexpr float kMaxDragPerFrame = 24.0f;
// How far ahead a player looks when choosing a lane.
constexpr float kLookAhead = 30.0f;
using Track::kLeftBound;
using Track::kRightBound;

// What the track holds for the soldier, by tag: things to run through and things to avoid,
// and how far ahead each starts to matter. Pickups count from afar, gates most of all: the
// weapon steps they give are what wins a level. A road block counts only when it is near:
// there is time to step round it after taking the gate in front of it, so a block further on
// never keeps him from a gate. Enemy bullets count only once they are close.
struct TagValue {
    std::string_view tag;
    float value;
    float sight;
};
constexpr TagValue kTagValues[] = {
    {Tags::ScoreItem, 20.0f, kLookAhead},     {Tags::RewardWeapon, 24.0f, kLookAhead},
    {Tags::SilindirWeapon, 16.0f, kLookAhead}, {Tags::KapiWeapon, 12.0f, kLookAhead},
    {Tags::Barrier, -30.0f, 12.0f},           {Tags::EnemyBullet, -6.0f, 10.0f},
    {Tags::Enemy, 6.0f, kLookAhead},
};
// An enemy who does not fire (a sentry who only aims, a chatting pair) is worth far less of the
// line of fire than one who does: a person turns his gun on whoever shoots at him.
constexpr float kHarmlessEnemy = 0.15f;
// One who fires and is near (he opens fire at 15 units) comes before the pickups further on:
// dropped first, he lands no more hits while the soldier goes for them.
constexpr float kNearShooter = 20.0f;
constexpr float kNearShooterWeight = 4.0f;

// Whether the enemy behind a hit box tagged "Enemy" (the box's parent carries it) is a soldier
// or shield enemy who fires at the soldier. The other kinds have rules of their own
// (Bot_enemies.cpp).
bool EnemyFires(GameObject* hitBox) {
    Transform* parent = hitBox->transform()->parent();
    GameObject* body = parent ? parent->gameObject() : hitBox;
    if (auto* soldier = body->GetComponent<Tolvane::Enemy::EnemyController>()) return soldier->_fireable && !soldier->_died;
    if (auto* shield = body->GetComponent<Tolvane::Enemy::ShieldEnemyController>()) return !shield->died;
    if (auto* patrol = body->GetComponent<Tolvane::Enemy::ShieldPatrolEnemyController>()) return !patrol->died;
    return false;
}
// A road block the soldier cannot afford (a hit would leave him unable to fire, or lose the
// level) is kept out of at all costs and with a wider berth.
constexpr float kUnaffordableBlock = 8.0f;

// True when one step down leaves the soldier without fire (tier 0 below item 2, or tier 1 item
// 0 when the run started there) or fails the level (at the lowest step).
bool HitWouldDisarm(const PlayerController& p) {
    if (p.WeaponLevel == p._minLevel && p.WeaponItemLevel == 0) return true;
    if (p.WeaponLevel == 0) return p.WeaponItemLevel <= 2;
    if (p.WeaponLevel == 1 && p._startLevel == 1) return p.WeaponItemLevel <= 1;
    return false;
}

// The lateral extent of an object: its collider's bounds, or a narrow default around it.
void Extent(GameObject* go, float& lo, float& hi) {
    float x = go->transform()->position().x;
    lo = x - 0.6f;
    hi = x + 0.6f;
    if (auto* c = go->GetComponent<Collider>(); c && c->enabled()) {
        Bounds b = c->bounds();
        lo = b.min().x;
        hi = b.max().x;
    }
}
}  // namespace

// Result screens: the rewarded claims come first (a player likes five times the coins), the
// plain claims when no video pays, then whatever moves on to the next level.
constexpr std::string_view kMultiClaims[] = {"ClaimMultiButton", "DynamicClaimMultiButton", "FailClaimMultiButton"};
constexpr std::string_view kPlainClaims[] = {"ClaimButton", "DynamicClaimButton", "NoThanksButton"};
// The close button of the test ad screen shown in a window.
constexpr std::string_view kAdCloseButton = "TestAdCloseButton";
// Later screens open over earlier ones, so the buttons of the later ones come first.
constexpr std::string_view kOnwards[] = {kAdCloseButton, "TakeWeaponButton", "RewardNoThanksButton",
                                         "NextButton", "ContinueButton", "RetryButton"};
// A rewarded claim that did not move the screen on (no video, a skipped or failed one) is given
// up after this many taps, and the plain claim taken, as a player would.
constexpr int kMultiClaimTries = 1;

Button* FindActiveButton(World& world, std::string_view name) {
    // The world keeps its buttons in a list by type: a walk over a few dozen of them, where a
    // search by name would compare against every object of the scene.
    static std::vector<Button*> buttons;
    buttons.clear();
    world.FindObjectsOfType(buttons);
    for (Button* b : buttons)
        if (b->gameObject()->name == name) return b->isActiveAndEnabled() && b->IsInteractable() ? b : nullptr;
    return nullptr;
}

void TapOn(Button* b, RawInput& raw) {
    Vector3 c[4];
    b->GetComponent<RectTransform>()->GetWorldCorners(c);
    raw.pointer = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    raw.pressed = raw.released = true;
    raw.held = false;
}

bool Bot::PressResultButton(World& world, RawInput& raw) {
    if (Time::unscaledTime < nextButtonTapAt_ || Time::unscaledTime < nextButtonLookAt_) return false;
    // A person glances at the screen a few times a second, not every frame (and each look is a
    // search by name through the whole scene).
    nextButtonLookAt_ = Time::unscaledTime + 0.1;
    auto tap = [&](Button* b) {
        Log::Write("bot taps " + b->gameObject()->name);
        TapOn(b, raw);
        // Give the screen time to react before the next tap, as a person would.
        nextButtonTapAt_ = Time::unscaledTime + 0.8;
        return true;
    };
    // A full-screen ad covers the result screen: only its own close button can be pressed.
    if (Ads().IsShowing()) {
        if (Button* close = FindActiveButton(world, kAdCloseButton)) return tap(close);
        return false;
    }
    for (auto name : kOnwards)
        if (Button* b = FindActiveButton(world, name)) {
            if (name == "ContinueButton" || name == "NextButton" || name == "RetryButton") multiClaimTaps_ = 0;
            return tap(b);
        }
    if (multiClaimTaps_ < kMultiClaimTries)
        for (auto name : kMultiClaims)
            if (Button* b = FindActiveButton(world, name)) {
                ++multiClaimTaps_;
                return tap(b);
            }
    for (auto name : kPlainClaims)
        if (Button* b = FindActiveButton(world, name)) return tap(b);
    return false;
}

void Bot::Survey(World& world) {
    // One pass over the scene, sorted into one list per tag (kept in tag order).
    constexpr size_t kTags = std::size(kTagValues);
    static std::vector<GameObject*> found[kTags];
    for (auto& f : found) f.clear();
    for (const auto& o : world.objects()) {
        // Pooled enemy bullets are listed while they wait in the pool: one fired between two
        // surveys is seen the frame it flies.
        if (o->destroyed() || (!o->activeInHierarchy() && o->tag != Tags::EnemyBullet)) continue;
        for (size_t t = 0; t < kTags; ++t)
            if (o->tag == kTagValues[t].tag) {
                found[t].push_back(o.get());
                break;
            }
    }
    SurveyEnemyKinds(world);
    sightings_.clear();
    for (size_t t = 0; t < kTags; ++t)
        for (GameObject* go : found[t]) sightings_.push_back({go, t});
    surveyedAt_ = Time::time;
}

PlayerController* Bot::Soldier(World& world) {
    if (!player_) player_ = world.FindObjectOfType<PlayerController>();
    return player_.get();
}

float Bot::ChooseLane(World& world, float currentX) {
    PlayerController* player = Soldier(world);
    if (!player) return currentX;
    if (float x; FinalLane(*player, x) || SafeLane(*player, x) || CylinderLane(world, *player, x) ||
                 DoorLane(world, *player, x))
        return x;
    // Objects come and go (bullets, spawned pickups): look again twice a second.
    if (Time::time - surveyedAt_ > 0.5) Survey(world);
    const float z = player->transform()->position().z;
    // Score candidate lanes across the road; nearer things weigh more.
    constexpr int kLanes = 17;
    float scores[kLanes] = {};
    const bool blocksUnaffordable = HitWouldDisarm(*player);
    for (const auto& s : sightings_) {
        GameObject* go = s.object.get();
        if (!go || !go->activeInHierarchy()) continue;
        const TagValue& kind = kTagValues[s.kind];
        // A fallen enemy's hit box is off: nothing to aim at any more.
        if (auto* c = go->GetComponent<Collider>(); c && !c->enabled() && kind.value > 0) continue;
        const float dz = go->transform()->position().z - z;
        if (dz < -0.5f || dz > kind.sight) continue;
        float lo, hi;
        Extent(go, lo, hi);
        float value = kind.value;
        // Obstacles are avoided with a margin for the soldier's width.
        float margin = value < 0 ? 0.7f : -0.2f;
        if (kind.tag == Tags::Enemy) value *= !EnemyFires(go) ? kHarmlessEnemy : dz < kNearShooter ? kNearShooterWeight : 1.0f;
        if (kind.tag == Tags::Barrier && blocksUnaffordable) {
            value *= kUnaffordableBlock;
            margin = 1.0f;
        }
        const float weight = value * (1.0f - dz / (kLookAhead * 1.5f));
        for (int i = 0; i < kLanes; ++i) {
            const float x = kLeftBound + (kRightBound - kLeftBound) * i / (kLanes - 1);
            if (x >= lo - margin && x <= hi + margin) scores[i] += weight;
        }
    }
    ScoreEnemyKinds(world, z, scores, kLanes);
    ScoreProps(world, z, scores, kLanes);
    float best = 0.0f, bestScore = -1e9f;
    for (int i = 0; i < kLanes; ++i) {
        const float x = kLeftBound + (kRightBound - kLeftBound) * i / (kLanes - 1);
        // A slight preference for staying put and for his usual line near the middle.
        const float s = scores[i] - 0.15f * std::fabs(x - currentX) - 0.05f * std::fabs(x - habitX_);
        if (s > bestScore) {
            bestScore = s;
            best = x;
        }
    }
    return best;
}

void Bot::Think(World& world, RawInput& raw) {
    raw.pressed = raw.released = false;
    raw.keysPressed.reset();
    if (world.sceneLoadCount() != sceneLoads_) {
        sceneLoads_ = world.sceneLoadCount();
        sceneEnteredAt_ = Time::time;
        tapDelay_ = Random::Range(kTapDelayMin, kTapDelayMax);
        habitX_ = Random::Range(-kHabitMax, kHabitMax);
        surveyedAt_ = -1e9;
        propsSurveyedAt_ = -1e9;
        player_ = nullptr;
        multiClaimTaps_ = 0;
        holding_ = false;
        raw.held = false;
    }
    PlayerController* player = Soldier(world);
    if (!player) return;

    const Vector2 center{Screen::width * 0.5f, Screen::height * 0.35f};
    if (!player->gameOn) {
        if (holding_) {
            holding_ = false;
            raw.held = false;
            raw.released = true;
            return;
        }
        // Once the run is over only the result screens' buttons are pressed.
        if (Time::time - sceneEnteredAt_ > tapDelay_ && player->control) {
            PressResultButton(world, raw);
            return;
        }
        if (Time::time - sceneEnteredAt_ >= tapDelay_ && PreRunShopping(world, raw)) return;
        // Tap to play once the pre-run screen has been seen; tap again now and then in case
        // the first tap landed while the screen was still changing.
        if (Time::time - sceneEnteredAt_ >= tapDelay_ && Time::time >= waitTapUntil_) {
            raw.pointer = center;
            raw.pressed = raw.released = true;
            ++taps_;
            waitTapUntil_ = static_cast<float>(Time::time + 1.0);
        }
        return;
    }

    if (!holding_) {
        raw.pointer = center;
        raw.pressed = true;
        raw.held = true;
        holding_ = true;
        return;
    }

    if (player->_finalControl) {
        // Aiming: the drag turns the soldier instead of moving him.
        raw.pointer = {raw.pointer.x + AimDrag(*player), raw.pointer.y};
        if (raw.pointer.x < Screen::width * 0.05f || raw.pointer.x > Screen::width * 0.95f) {
            raw.released = true;
            raw.held = false;
            holding_ = false;
            return;
        }
        raw.held = true;
        return;
    }
    const float x = player->transform()->localPosition().x;
    const float target = ChooseLane(world, x);
    const float dt = Time::deltaTime > 0 ? Time::deltaTime : 1.0f / 60.0f;
    const float speed = player->_swipeSpeed > 0 ? player->_swipeSpeed : 1.0f;
    // The soldier moves dt * dx * swipeSpeed per frame: ask for the pixels that close the gap.
    float dx = (target - x) / (dt * speed);
    const float maxDrag = kMaxDragPerFrame * Screen::width / 540.0f;
    dx = std::fmax(-maxDrag, std::fmin(maxDrag, dx));
    Vector2 next{raw.pointer.x + dx, raw.pointer.y};
    // Re-grip near the screen edge, as a thumb would.
    if (next.x < Screen::width * 0.05f || next.x > Screen::width * 0.95f) {
        raw.released = true;
        raw.held = false;
        holding_ = false;
        return;
    }
    raw.pointer = next;
    raw.held = true;
}

}  // namespace Tolvane::App
