/*
 * Runs a shootable cylinder up to its burst, and the weapon preview inside it. OnHit lowers the
 * health and calls Exploid at zero, which swaps the whole body for loose pieces and sends the
 * weapon holder to the soldier. The preview's state is the pair _currentWeaponLevel and
 * _currentItemLevel: OpenWeapon starts it from the soldier's weapon, LevelUp and LevelDown step
 * it, and AdjustVisibleWeapon must follow to bring the models in line. _levelUpCount and skinCount
 * are handed to the holder at the burst, so the pickup matches the preview.
 */
#include "barrier/SilindirController.h"

#include <string>

#include "barrier/SilindirManager.h"
#include "barrier/SilindirWeaponController.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "enemy/EnemyHpManager.h"
#include "platform/audio.h"
#include "platform/instance_ring.h"
#include "platform/material.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/PlayerController.h"
#include "shop/SkinButton.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(SilindirController, "SilindirController") {
    REFLECT_FIELDS(_silindirManager, _levelUpCount, _weapon, _weaponArray, _health, _healthText, _isDead,
        _normalSilindir, _kirikSilindir, bonus, _particles, paralar, single, vignetteOpen, skinCount);
    REFLECT_METHODS(Exploid);
}

namespace {

constexpr float kFlyTime = 1.0f, kShrinkTime = 0.3f, kFlashTime = 0.02f;
constexpr float kDropForce = 20.0f;
constexpr const char* kGoldMaterial = "DummyGoldVucut";

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

MeshRenderer* SilindirController::BodyRenderer() const {
    // Looks under the whole cylinder first, so the flash does not pick a broken piece or the
    // weapon.
    if (_normalSilindir) return _normalSilindir->gameObject()->GetComponentInChildren<MeshRenderer>(true);
    return GetComponentInChildren<MeshRenderer>(true);
}

void SilindirController::Awake() {
    if (_kirikSilindir) {
        std::vector<Rigidbody*> bodies;
        _kirikSilindir->gameObject()->GetComponentsInChildren(bodies, true);
        _pieceBodyArray.assign(bodies.begin(), bodies.end());
    }
    ShowHealth();
    _playerController = world()->FindObjectOfType<Player::PlayerController>();

    // The holder stays hidden until OpenWeapon, and its collider off until Exploid.
    if (_weapon) {
        if (auto* box = _weapon->GetComponent<BoxCollider>()) box->SetEnabled(false);
        _weapon->SetActive(false);
    }
    if (Transform* parent = transform()->parent()) {
        parent->SetLocalRotation(Quaternion::identity());
        if (single) parent->SetLocalScale({100, 120, 100});
    }
    if (MeshRenderer* body = BodyRenderer(); body && body->sharedMaterial) startColor = body->sharedMaterial->color;
}

void SilindirController::Start() {
    // The money burst of a gold cylinder comes from the level's ring (the enemies share it).
    world()->Get<InstanceRings>().Prepare(Resources::Load("MoneyParticle"), kMoneyCopies);
    // Room is made now so that adding up to kHolesPerTarget bullet holes does not grow the list
    // during play.
    _bulletList.reserve(Weapon::BulletController::kHolesPerTarget);
    transform()->ReserveChildren(Weapon::BulletController::kHolesPerTarget);
    if (!single) return;
    // Replaces the scene's health by one for the saved level; without a manager the scene's value
    // stays.
    if (auto* hp = Enemy::EnemyHpManager::Instance.get()) _health = hp->GetVarilHealth(true, Prefs().GetInt(Keys::Level));
    ShowHealth();
}

void SilindirController::OnDestroy() {
    // The handler captures this, so it must be removed before the cylinder is gone; 0 means
    // nothing is subscribed.
    if (subscription_ && _playerController) _playerController->onUpgradeForSilindir.Remove(subscription_);
    subscription_ = 0;
}

void SilindirController::ShowHealth() {
    if (_healthText) _healthText->text = std::to_string(_health);
}

// ---- hits and the burst ----

void SilindirController::OnHit(int damage) {
    if (_isDead) return;
    Haptics::Get().Play(HapticType::Medium);
    _health -= damage;
    ShowHealth();
    if (_health <= 0) Exploid();
    StartRoutine(HitFlash());
}

Routine SilindirController::HitFlash() {
    co_await NextFrame();
    MeshRenderer* body = BodyRenderer();
    if (!body) co_return;
    const std::shared_ptr<Material>& m = body->material();
    if (bonus) startColor = m->color;  // it has turned gold since it was made
    m->color = Color::white();
    co_await WaitForSeconds(kFlashTime);
    if (MeshRenderer* again = BodyRenderer()) again->material()->color = startColor;
}

void SilindirController::Exploid() {
    _isDead = true;
    Sound::PlayAt(Sounds::CylinderBurst, transform()->position());
    if (auto* ui = Manager::UIManager::Instance.get()) ui->varilKilledForCoin += 1;
    if (_healthText) _healthText->gameObject()->SetActive(false);
    if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    if (_normalSilindir) _normalSilindir->gameObject()->SetActive(false);
    if (_kirikSilindir) _kirikSilindir->gameObject()->SetActive(true);

    std::shared_ptr<Material> gold = bonus ? Material::Load(kGoldMaterial) : nullptr;
    const Vector3 at = transform()->position();
    for (const auto& piece : _pieceBodyArray) {
        Rigidbody* rb = piece.get();
        if (!rb) continue;
        // Kinematic bodies do not react to forces, so each piece is released before the explosion
        // and torque are applied.
        rb->useGravity = true;
        rb->isKinematic = false;
        if (gold)
            if (auto* mesh = rb->GetComponent<MeshRenderer>()) mesh->sharedMaterial = gold;
        // One draw per statement: the order of a call's arguments is the compiler's choice.
        const float force = Random::Range(100.0f, 175.0f);
        const float wobble = Random::Range(-1.0f, 1.0f);
        rb->AddExplosionForce(force, {at.x, at.y, at.z + wobble}, 20.0f, 0.0f);
        // Inside braces C++ evaluates from left to right, so these three draws keep a fixed order
        // without separate statements.
        rb->AddTorque({Random::Range(-50.0f, 50.0f), Random::Range(0.0f, 25.0f), Random::Range(-50.0f, 50.0f)});
    }
    if (bonus) {
        Show(paralar, false);
        if (const GameObject* money = Resources::Load("MoneyParticle"))
            world()->Get<InstanceRings>().Take(money, at, Quaternion::identity());
    }
    if (_healthText) _healthText->SetEnabled(false);
    for (const auto& hole : _bulletList) Show(hole, false);

    // The weapon flies to the soldier (a holder left hidden goes too, unseen).
    GameObject* holder = _weapon.get();
    Player::PlayerController* player = _playerController.get();
    if (!holder || !player) return;
    if (auto* box = holder->GetComponent<BoxCollider>()) box->SetEnabled(true);
    player->weaponsToCollect.emplace_back(holder);
    if (auto* w = holder->GetComponent<SilindirWeaponController>()) {
        w->_turnable = false;
        w->_levelUpCount = _levelUpCount;
        w->_skinCount = skinCount;
    }
    Rigidbody* rb = holder->GetComponent<Rigidbody>();
    if (rb) rb->useGravity = true;
    Transform* t = holder->transform();
    // As a child of the soldier the holder moves with him while he runs, so bringing local x and z
    // to 0 ends on him wherever he is by then. Height is left to gravity and the downward force.
    t->SetParent(player->transform(), true);
    Tweens::LocalMoveZ(t, 0.0f, kFlyTime);
    Tweens::LocalMoveX(t, 0.0f, kFlyTime);
    if (rb) {
        rb->isKinematic = false;
        rb->AddForce({0, -kDropForce, 0});
    }
    // Starts when the flight ends, so the holder has shrunk to nothing at 1.3 s (1.0 + 0.3).
    Tweens::Scale(t, Vector3::zero(), kShrinkTime).SetDelay(kFlyTime);
}

// ---- the previewed weapon ----

void SilindirController::OpenWeapon(int levelUpCount, bool effect, bool skin) {
    if (effect && !_particles.empty()) Show(_particles[0], true);
    Show(_weapon, true);
    // What the preview promises is what the pickup gives.
    _levelUpCount = levelUpCount;
    // Subscribes once even if OpenWeapon is called again; a second handler would move the preview
    // two steps for each level change.
    if (_playerController && !subscription_)
        subscription_ = _playerController->onUpgradeForSilindir.Add([this](bool up) { AdjustSilindirWeapon(up); });
    // LevelUp below counts from the weapon chosen here, so this must come first; without a player
    // the preview starts from weapon 0.
    AdjustWeaponItems(_playerController ? _playerController->WeaponLevel : 0);
    if (skin) {
        // The draw starts at 1, so entry 0 is not picked. A number past the end of the manager's
        // array leaves the textures alone but is still passed on at the burst.
        skinCount = Random::Range(1, 5);
        const auto* manager = _silindirManager.get();
        const Shop::SkinButton* entry = manager && skinCount < static_cast<int>(manager->_skinButtonArray.size())
                                            ? manager->_skinButtonArray[static_cast<size_t>(skinCount)].get()
                                            : nullptr;
        if (entry && _weapon) {
            Transform* w = _weapon->transform();
            // Index k pairs a model with its texture; the holder's last two children are left out,
            // and a model without a texture keeps its own.
            for (int k = 0; k < w->childCount() - 2; ++k) {
                if (k >= static_cast<int>(entry->_weaponTextures.size()) || !entry->_weaponTextures[k]) continue;
                Transform* model = w->GetChild(k);
                for (int g = 1; g < model->childCount(); ++g)
                    if (auto* mesh = model->GetChild(g)->gameObject()->GetComponent<SkinnedMeshRenderer>())
                        mesh->material()->mainTexture = entry->_weaponTextures[static_cast<size_t>(k)];
            }
        }
    }
    LevelUp(levelUpCount);
    AdjustVisibleWeapon();
}

void SilindirController::AdjustSilindirWeapon(bool status) {
    if (status) LevelUp(1);
    else LevelDown();
    AdjustVisibleWeapon();
}

void SilindirController::AdjustWeaponItems(int weaponLevel) {
    // A level above 21 or outside the array is refused, and the current weapon and parts stay as
    // they are.
    if (weaponLevel > kTopWeapon || weaponLevel < 0 || weaponLevel >= static_cast<int>(_weaponArray.size())) return;
    _currentWeaponLevel = weaponLevel;
    GameObject* model = _weaponArray[static_cast<size_t>(weaponLevel)].get();
    // At level 20 the parts sit one node deeper, so the model's first child becomes the node whose
    // children are counted.
    if (model && weaponLevel == 20 && model->transform()->childCount() > 0)
        model = model->transform()->GetChild(0)->gameObject();
    _currentWeapon = model;
    _currentWeaponArray.clear();
    if (!model) return;
    Transform* t = model->transform();
    // Child 0 is skipped, so entry j here is child j + 1.
    for (int i = 1; i < t->childCount(); ++i) _currentWeaponArray.emplace_back(t->GetChild(i));
}

// An item level that reaches childCount - 1 rolls over to 0 on the next weapon. With five children
// in each model, top is 4: from item 2, a count of 3 gives item 3, then the next weapon at item 0,
// then item 1 there. Weapon 21 has no successor, so its item level stays at top. The body runs
// once even for a count of 0.
void SilindirController::LevelUp(int count) {
    int steps = 0;
    do {
        if (!_currentWeapon) break;
        const int top = _currentWeapon->transform()->childCount() - 1;
        if (_currentItemLevel >= top) break;  // the top weapon with every item: the preview stops
        _currentItemLevel += 1;
        if (_currentItemLevel == top && _currentWeaponLevel <= 20) {
            _currentItemLevel = 0;
            AdjustWeaponItems(_currentWeaponLevel + 1);
        }
    } while (++steps < count);
}

// From item 0 it returns to the previous weapon at childCount - 2: 3 for five children, the last
// item level LevelUp holds before rolling over. The count is read from the weapon being left,
// before AdjustWeaponItems replaces it. Weapon 0 at item 0 stays put.
void SilindirController::LevelDown() {
    if (_currentItemLevel == 0) {
        if (_currentWeaponLevel <= 0) return;
        const int shownChildren = _currentWeapon ? _currentWeapon->transform()->childCount() : 2;
        _currentItemLevel = std::max(0, shownChildren - 2);
        AdjustWeaponItems(_currentWeaponLevel - 1);
    } else {
        _currentItemLevel -= 1;
    }
}

void SilindirController::AdjustVisibleWeapon() {
    for (size_t i = 0; i < _weaponArray.size(); ++i)
        Show(_weaponArray[i], static_cast<int>(i) == _currentWeaponLevel);
    for (size_t j = 0; j < _currentWeaponArray.size(); ++j) {
        Transform* part = _currentWeaponArray[j].get();
        if (!part) continue;
        // Parts 0 and 1 are on at every item level, and a later part j appears once the level
        // reaches j. So levels 0 and 1 look alike, and level 3 shows parts 0 to 3.
        const bool on = j <= 1 || _currentItemLevel >= static_cast<int>(j);
        part->gameObject()->SetActive(on);
        // A preview shows its parts grown (the soldier's own guns grow theirs by morph).
        if (on)
            if (auto* mesh = part->gameObject()->GetComponent<SkinnedMeshRenderer>()) mesh->SetBlendShapeWeight(0, 0);
    }
}

}  // namespace Tolvane::Barrier
