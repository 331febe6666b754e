/*
 * The chest becomes hittable once the player comes near, counts hits and, at kHitsToOpen, plays
 * its opening as a routine. Opening shows the gun picked by ShownWeapon, throws it to the target
 * and makes the chest vanish, while Update does the spinning as soon as `rotate` is set.
 */
#include "shop/WeaponChess.h"

#include "boot/progress_keys.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::Weapon {

REFLECT(WeaponChess, "WeaponChess") {
    REFLECT_FIELDS(_anim, _coll, _weapons, _target, _weaponArray);
    REFLECT_METHODS(OnHit);
}

void WeaponChess::Start() {
    _playerController = world()->FindObjectOfType<Player::PlayerController>();
    if (!_anim) _anim = GetComponent<Animator>();
    if (!_coll) _coll = GetComponent<Collider>();
}

void WeaponChess::Update() {
    // Stays set once reached: walking away does not lock the chest again, and the distance is no
    // longer measured.
    if (!_canHit && _playerController &&
        Vector3::Distance(_playerController->transform()->position(), transform()->position()) < kReach)
        _canHit = true;
    if (rotate) {
        Transform* t = transform();
        Vector3 e = t->localEulerAngles();
        e.y += kSpinSpeed * Time::deltaTime;
        t->SetLocalEulerAngles(e);
    }
}

void WeaponChess::OnHit() {
    if (!_canHit || opened()) return;
    Haptics::Get().Play(HapticType::Medium);
    ++_hitCount;
    if (_hitCount >= kHitsToOpen) {
        // Switched off on the opening hit, before the routine starts, so the collider takes no
        // more hits during the animation.
        if (_coll) _coll->SetEnabled(false);
        StartRoutine(Opening());
    }
    if (_anim) _anim->SetTrigger("Hit");
}

// Keeps the index inside the array: with 5 guns, 7 gives 4 and -2 gives 0. An empty array gives
// -1, so the caller has to check for that first.
int WeaponChess::ShownWeapon() const {
    const int n = static_cast<int>(_weaponArray.size());
    const int k = Prefs().GetInt(Keys::PlayerWeapon);
    if (k >= n) return n - 1;
    return k < 0 ? 0 : k;
}

Routine WeaponChess::Opening() {
    // OnHit still fires "Hit" after starting this routine; the one-frame wait puts "Open" behind
    // it.
    co_await NextFrame();
    if (_anim) _anim->SetTrigger("Open");
    co_await WaitForSeconds(1.0f);
    if (!_weaponArray.empty())
        if (GameObject* gun = _weaponArray[static_cast<size_t>(ShownWeapon())].get()) gun->SetActive(true);
    if (_weapons && _target) {
        // The weapon leaves the chest, which shrinks away behind it.
        Transform* w = _weapons->transform();
        // Detached with its world position kept; as a child it would shrink to nothing along with
        // the chest.
        w->SetParent(nullptr, true);
        Tweens::Jump(w, _target->position(), 2.0f, 2, 0.8f).SetEase(Ease::Linear);
    }
    Transform* t = transform();
    Tweens::Scale(t, 1.8f, 0.2f).SetEase(Ease::Linear);
    rotate = true;
    Tweens::LocalMoveY(t, t->localPosition().y + 2.0f, 0.2f);
    // Lasts as long as the growth tween, so the two scale tweens do not compete for the same
    // transform.
    co_await WaitForSeconds(0.2f);
    Tweens::Scale(t, 0.0f, 0.4f).SetEase(Ease::Linear);
}

}  // namespace Tolvane::Weapon
