/*
 * Counts the hits on a paper flag down to zero and then tears its cloth. Start builds small pools
 * of hit effects; InstantiateFlagBullet counts a hit, has Hole show the next pooled copies and
 * push the cloth, and calls TearOpen once the count is used up. On a weapon flag, kill ends the
 * hit effects. PlayerTrigger is a separate path: it runs Wind, which touches the cloth and the
 * wind object but not the counts.
 */
#include "barrier/PaperController.h"

#include <string>

#include "barrier/DoubleDoorController.h"
#include "boot/sound_names.h"
#include "boot/tuning_keys.h"
#include "platform/audio.h"
#include "platform/cloth.h"
#include "platform/instance_ring.h"
#include "platform/render.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/resources.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(PaperController, "PaperController") {
    REFLECT_FIELDS(_health, _healthText, _trueDoor, dType, _flagBulletTemplate, _ruzgarObject, _cloth, kill,
        sekmeCount, _weapon, _weaponsArray, _weaponCount, _bulletCapacity, _weaponLevel, _doubleDoorController,
        _meshRendererPaper);
    REFLECT_METHODS(PlayerTrigger, OpenHealthBar, HealthUpdate, AdjustTearing);
}

void PaperController::Start() {
    if (_cloth) _cloth->tearing = true;
    const GameObject* money = Resources::Load("MoneyParticle");
    // Each pool ends up with six entries or none, which lets Hole index by counter modulo kPooled
    // after testing only for empty.
    for (int i = 0; i < kPooled; ++i) {
        if (_flagBulletTemplate) {
            GameObject* copy = Instantiate(_flagBulletTemplate.get());
            copy->SetActive(false);
            scraps_.emplace_back(copy);
        }
        if (money) {
            GameObject* m = Instantiate(money);
            KeepForReuse(m);  // its burst would destroy it, and the next hits would show no money
            m->transform()->SetLocalScale(m->transform()->localScale() * 0.5f);
            m->SetActive(false);
            money_.emplace_back(m);
        }
    }
}

Routine PaperController::Retire(Ref<GameObject> copy, float after) {
    co_await WaitForSeconds(after);
    if (copy) copy->SetActive(false);
}

void PaperController::AdjustTearing() {
    if (_cloth) _cloth->tearing = true;
}

void PaperController::OpenHealthBar() {
    if (_healthText) _healthText->gameObject()->SetActive(true);
}

void PaperController::HealthUpdate() {
    if (_healthText) _healthText->text = std::to_string(_health);
}

void PaperController::Hole(Vector3 at, Vector3 bulletForward, bool money) {
    const Vector3 push = bulletForward * kPush;
    // The copy lives one second, as a fresh one would (it is reused after that).
    if (!scraps_.empty()) {
        // The counter wraps: the seventh hit finds nextScrap_ at 6, and 6 % 6 gives copy 0 again.
        GameObject* copy = scraps_[static_cast<size_t>(nextScrap_++ % kPooled)].get();
        if (copy) {
            copy->SetActive(false);
            copy->transform()->SetPositionAndRotation(at, Quaternion::identity());
            copy->SetActive(true);
            if (auto* rb = copy->GetComponent<Rigidbody>()) {
                // A reused body may still have speed from its last flight, which would add to the
                // new impulse.
                rb->SetVelocity(Vector3::zero());
                rb->AddForce(push, ForceMode::Impulse);
            }
            StartRoutine(Retire(copy, 1.0f));
        }
    }
    if (money && !money_.empty())
        if (GameObject* m = money_[static_cast<size_t>(nextMoney_++ % kPooled)].get()) {
            m->SetActive(false);
            m->transform()->SetPosition(at);
            m->SetActive(true);
        }
    if (_cloth) _cloth->Hit(at, bulletForward * kClothPush, kHoleRadius);
}

void PaperController::TearOpen() {
    // Tested before kill is set, so the sound plays once even though a numbered flag comes here
    // again on hits after its health is gone.
    if (!kill) Sound::PlayAt(Sounds::ClothTear, transform()->position());
    kill = true;
    if (_cloth) _cloth->tearResistanceFactor = 0.0f;
}

void PaperController::InstantiateFlagBullet(Vector3 startPos, int damage, Vector3 bulletForward) {
    if (dType == 0) {
        _bulletCapacity -= 1;
        if (kill) return;
        Hole(startPos, bulletForward, true);
        DoubleDoorController* pair = _doubleDoorController.get();
        if (pair && _meshRendererPaper) {
            // Equality ties each colour change to a single hit. With the defaults and a start of
            // 20, the 9th hit leaves 11 (orange), the 13th leaves 7 (green) and the 20th tears the
            // flag.
            if (_bulletCapacity == Remote().GetInt(Tuning::OrangeDoorBulletCount, 11))
                pair->SetOrangeDoorWeaponColorTest(_weaponLevel, _meshRendererPaper.get());
            if (_bulletCapacity == Remote().GetInt(Tuning::GreenDoorBulletCount, 7))
                pair->SetGreenDoorWeaponColorTest(_weaponLevel, _meshRendererPaper.get());
        }
        if (_bulletCapacity <= 0) {
            TearOpen();
            if (_weapon) _weapon->SetActive(true);
            if (_weaponCount >= 0 && _weaponCount < static_cast<int>(_weaponsArray.size()) &&
                _weaponsArray[static_cast<size_t>(_weaponCount)])
                _weaponsArray[static_cast<size_t>(_weaponCount)]->SetActive(true);
        }
        return;
    }
    // With 30 health and 12 damage a hit, the count goes 18, 6, -6, and the third hit tears the
    // flag and hides the label.
    _health -= damage;
    HealthUpdate();
    Hole(startPos, bulletForward, false);
    if (_health <= 0) {
        TearOpen();
        if (_healthText) _healthText->gameObject()->SetActive(false);
    }
}

void PaperController::PlayerTrigger() {
    Log::Write("Calisti");
    StartRoutine(Wind());
}

Routine PaperController::Wind() {
    co_await NextFrame();
    // Tearing stays off for 0.7 s (0.2 + 0.5), so the cloth cannot rip in the gust or in the half
    // second after it.
    if (_cloth) _cloth->tearing = false;
    if (_ruzgarObject) _ruzgarObject->SetActive(true);
    co_await WaitForSeconds(0.2f);
    if (_ruzgarObject) _ruzgarObject->SetActive(false);
    co_await WaitForSeconds(0.5f);
    if (_cloth) _cloth->tearing = true;
}

}  // namespace Tolvane::Barrier
