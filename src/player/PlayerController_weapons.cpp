// The soldier's weapon level: the starting gun, one-step level-ups and level-downs with their
// grow and shrink morphs, the pickup sequences, the per-tier fire and casing points, which
// attachments show, and the skin textures of the guns.
#include <algorithm>
#include <memory>

#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "boot/tuning_keys.h"
#include "enemy/EnemyController.h"
#include "enemy/EnemyHpManager.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/material.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "player/PlayerController.h"
#include "player/WeaponItemController.h"
#include "player/WeaponManager.h"
#include "shop/GunSkin.h"
#include "shop/ShopSelection.h"
#include "shop/SkinButton.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Player {

namespace {

using PointField = Ref<Transform> PlayerController::*;

struct Tier {
    const char* fireField;
    const char* kovanField;
    PointField fire;
    PointField kovan;
    float casingScale;
};

#define TIER(gun, scale) \
    {"_" #gun "FirePoss", "_" #gun "KovanPoss", &PlayerController::_##gun##FirePoss, &PlayerController::_##gun##KovanPoss, scale}
constexpr Tier kTiers[PlayerController::kTierCount] = {
    TIER(glock, 0.5f),          TIER(mp5, 0.5f),     TIER(smg1, 0.6f),   TIER(p90, 0.6f),
    TIER(m7, 0.6f),             TIER(ak47, 0.75f),   TIER(aug, 0.75f),   TIER(mtar, 0.85f),
    TIER(rifle5, 0.85f),        TIER(rifle4, 0.85f), TIER(rifle7, 0.85f), TIER(scarL, 0.85f),
    TIER(m4a1, 0.85f),          TIER(assoultRifle2, 1.0f), TIER(rifle3, 1.0f), TIER(rifle6, 1.0f),
    TIER(assoultRifle1, 1.0f),  TIER(cobra, 1.0f),   TIER(bandy, 1.0f),  TIER(m249, 1.0f),
    TIER(megagun, 1.0f),        TIER(minigun, 1.0f),
};
#undef TIER

// The tier and item on which the soldier stands a little taller (the gun's bipod is out).
constexpr int kRaisedTier = 12;
constexpr int kRaisedItem = 3;
constexpr float kRaise = 0.28f;
constexpr float kRaiseTime = 0.4f;

// The weapon fields and operations live in this file, so they are registered here, on the
// soldier's reflection data.
REFLECT_MORE(PlayerController) {
    REFLECT_FIELDS(_weapons, _mainFirePoss);
    for (const Tier& t : kTiers) {
        r.field(t.fireField, t.fire);
        r.field(t.kovanField, t.kovan);
    }
    REFLECT_FIELDS(_weaponAnimationArray, _feverWeapons, _postProcessVolume);
    REFLECT_METHODS(AdjustStartWeapon, AdjustWeaponStatus, RefreshWeapon, WeaponVisualControl);
    r.method("AdjustWeaponMaterial", static_cast<void (PlayerController::*)()>(&PlayerController::AdjustWeaponMaterial));
    REFLECT_METHODS(LevelDown, WeaponFailEvent);
    r.method("PickUpWeapon", static_cast<Routine (PlayerController::*)()>(&PlayerController::PickUpWeapon));
    REFLECT_METHODS(CloseAllWeapon, OpenAllWeapon, CloseCurrentWeapon, OpenCurrentWeapon, StartPostProcess);
}

// The weapon texture `index` of a skin button, or null. Skin buttons carry their per-tier
// weapon textures once the shop gives them; until then no skin changes the guns.
template <class Button>
std::shared_ptr<Texture> SkinTexture(const Button* button, int index) {
    if constexpr (requires { button->_weaponTextures.size(); std::shared_ptr<Texture>(button->_weaponTextures[0]); }) {
        if (button && index >= 0 && index < static_cast<int>(button->_weaponTextures.size()))
            return button->_weaponTextures[static_cast<size_t>(index)];
    }
    return nullptr;
}

void SetMainTexture(MeshRenderer* renderer, const std::shared_ptr<Texture>& texture) {
    if (renderer && texture) renderer->material()->mainTexture = texture;
}

MeshRenderer* FeverRenderer(GameObject* fever) {
    MeshRenderer* r = fever->GetComponent<MeshRenderer>();
    return r ? r : fever->GetComponentInChildren<MeshRenderer>(true);
}

}  // namespace

Transform* PlayerController::WeaponRoot(int tier) const {
    if (tier < 0 || tier >= static_cast<int>(_weapons.size())) return nullptr;
    return _weapons[static_cast<size_t>(tier)].get();
}

Weapon::WeaponItemController* PlayerController::ItemController(int item) const {
    if (item < 0 || item >= static_cast<int>(_weaponItems.size()) || !_weaponItems[static_cast<size_t>(item)])
        return nullptr;
    return _weaponItems[static_cast<size_t>(item)]->GetComponent<Weapon::WeaponItemController>();
}

// ---- start and per-tier data ----

void PlayerController::AdjustStartWeapon() {
    ProgressStore& store = Prefs();
    const int level = store.GetInt(Keys::Level, 1);
    const bool newWeapon = store.GetInt(Keys::OpenNewWeapon, 0) != 0;
    // A saved choice that names no owned gun (a damaged store) starts on the first one.
    const int s = Shop::SelectedWeapon(kTopTier);
    int start = s;
    int cap = kTopTier;
    if (level % 4 != 0) {
        start = newWeapon ? std::min(s + 3, kTopTier) : s;
    } else if (!newWeapon) {
        cap = s + 3;  // every fourth level the run is limited to three tiers above the start
    } else if (s + 3 < kTierCount) {
        start = s + 3;
        cap = s + 6;
    } else {
        start = kTopTier;
    }
    WeaponLevel = _minLevel = _startLevel = start;
    _maxLevel = std::min(cap, kTopTier);  // there is no gun above the minigun
    WeaponItemLevel = 0;
}

void PlayerController::AdjustWeaponStatus() {
    if (WeaponLevel >= 0 && WeaponLevel <= kTopTier) {
        const Tier& t = kTiers[WeaponLevel];
        if (Transform* fire = (this->*t.fire).get()) firePos = fire->position();
        if (Transform* kovan = (this->*t.kovan).get()) kovanPos = kovan->position();
        if (bulletName != PoolTags::HeawyBullet) bulletName = PoolTags::HeawyBullet;
        bulletScale = t.casingScale;
    }
    dirFirePos = firePos.z - transform()->position().z;
    // Bullets always leave from the main fire point; the gun's own muzzle only sets the distance.
    if (_mainFirePoss) firePos = _mainFirePoss->position();
}

// ---- what shows ----

void PlayerController::RefreshWeapon() {
    Log::Write("Opened New Weapon");
    // One gun in the hand: the roots of the other tiers are put away.
    for (int t = 0; t < static_cast<int>(_weapons.size()); ++t)
        if (t != WeaponLevel && _weapons[static_cast<size_t>(t)]) _weapons[static_cast<size_t>(t)]->gameObject()->SetActive(false);
    _weaponItems.clear();
    Transform* root = WeaponRoot(WeaponLevel);
    if (!root) return;
    root->gameObject()->SetActive(true);
    _weaponItems.reserve(static_cast<size_t>(std::max(0, root->childCount() - 1)));
    for (int i = 1; i < root->childCount(); ++i)
        _weaponItems.emplace_back(root->GetChild(i)->gameObject()->GetComponent<SkinnedMeshRenderer>());
}

void PlayerController::WeaponVisualControl() {
    const int n = static_cast<int>(_weaponItems.size());
    for (int i = 0; i < n; ++i)
        if (SkinnedMeshRenderer* item = _weaponItems[static_cast<size_t>(i)].get())
            item->gameObject()->SetActive(WeaponItemLevel >= i);
    CurrentWeaponRenderer = WeaponItemLevel >= 0 && WeaponItemLevel < n ? _weaponItems[static_cast<size_t>(WeaponItemLevel)].get()
                                                                       : nullptr;
}

int PlayerController::WeaponItemLevelCount() const {
    return WeaponLevel == 0 ? 3 : static_cast<int>(_weaponItems.size());
}

void PlayerController::AdjustWeaponMaterial() { AdjustWeaponMaterial(Shop::SelectedSkin(_skinButtonArray)); }

void PlayerController::AdjustWeaponMaterial(int skin) {
    auto button = [this](int k) -> const Shop::SkinButton* {
        return k >= 0 && k < static_cast<int>(_skinButtonArray.size()) ? _skinButtonArray[static_cast<size_t>(k)].get()
                                                                       : nullptr;
    };
    // Every gun gets its own materials at the first call (the soldier's Start), so a skin put
    // on in the middle of a run, by a cylinder's gun, copies nothing then.
    for (const auto& root : _weapons)
        if (root)
            for (int i = 1; i < root->childCount(); ++i)
                if (auto* r = root->GetChild(i)->gameObject()->GetComponent<MeshRenderer>()) r->material();
    // The body's parts too, whichever skin the soldier starts with (the classic look dresses
    // none of them here).
    for (const auto& root : _weapons)
        if (root && root->childCount() > 0)
            Shop::ForEachSkinnedPart(root->GetChild(0), [](MeshRenderer& r) { r.material(); });
    for (const auto& fever : _feverWeapons)
        if (fever)
            if (MeshRenderer* r = FeverRenderer(fever.get())) r->material();
    if (const Shop::SkinButton* tiers = button(skin)) {
        for (int t = 0; t < static_cast<int>(_weapons.size()); ++t) {
            Transform* root = WeaponRoot(t);
            if (!root) continue;
            const std::shared_ptr<Texture> texture = SkinTexture(tiers, t);
            if (!texture) continue;
            for (int i = 1; i < root->childCount(); ++i)
                SetMainTexture(root->GetChild(i)->gameObject()->GetComponent<MeshRenderer>(), texture);
            // The gun itself too (the Body, child 0), not only its attachments: its own
            // materials are made here at the soldier's start; later calls with the same skin
            // (after fever mode) only set them again.
            if (root->childCount() > 0)
                Shop::ForEachSkinnedPart(root->GetChild(0), [&texture](MeshRenderer& r) { Shop::Dress(r, texture); });
        }
    }
    // The fever weapons always wear the saved skin.
    if (const Shop::SkinButton* saved = button(Shop::SelectedSkin(_skinButtonArray))) {
        for (int i = 0; i < static_cast<int>(_feverWeapons.size()); ++i) {
            GameObject* fever = _feverWeapons[static_cast<size_t>(i)].get();
            if (!fever) continue;
            SetMainTexture(FeverRenderer(fever), SkinTexture(saved, i + 3));
        }
    }
}

void PlayerController::CloseAllWeapon() {
    for (const auto& root : _weapons)
        if (root) root->gameObject()->SetActive(false);
}

void PlayerController::OpenAllWeapon() {
    for (const auto& root : _weapons)
        if (root) root->gameObject()->SetActive(true);
}

void PlayerController::CloseCurrentWeapon() {
    for (const auto& item : _weaponItems)
        if (item) item->gameObject()->SetActive(false);
}

void PlayerController::OpenCurrentWeapon() {
    for (const auto& item : _weaponItems)
        if (item) item->gameObject()->SetActive(true);
}

// ---- steps ----

void PlayerController::LevelUp(float upgradeSpeed) {
    if (_isDead) return;
    levelUpCount += 1;
    _fireRatePerSecond = 1.0f / (1.0f / _fireRatePerSecond + 0.03f);  // 0.03 more shots per second

    // Final enemies follow the player's fire power: their health is worked out again, once
    // with the rows before the first level-up and once with the rows after it.
    RefreshFinalEnemyHealth();
    if (Enemy::EnemyHpManager::Instance) Enemy::EnemyHpManager::Instance->afterCall = true;
    RefreshFinalEnemyHealth();
    levelUpCount += 1;

    if (fearOn) return;
    Haptics::Get().Play(HapticType::Medium);
    if (_finalFinishEnemies) return;

    // The complete top gun opens fever mode once per attempt, on every fourth level; on other
    // levels the chance is used up without a fever. A lift ahead holds the chance back.
    if (WeaponLevel == _maxLevel && OnLastItem() && !_liftFeverControl && !fearModeOpened) {
        Log::Write("fear mode on");
        fearModeOpened = true;
        if (Prefs().GetInt(Keys::Level, 0) % 4 == 0) feverRoutine = StartRoutine(FearModeEnumarator(WeaponLevel - 3));
    }

    // A grow still running jumps to its end.
    if (!(WeaponLevel == 0 && WeaponItemLevel == 0) && CurrentWeaponRenderer) CurrentWeaponRenderer->SetBlendShapeWeight(0, 0.0f);
    const float speed = upgradeSpeed * 1.5f;

    if (WeaponItemLevel < static_cast<int>(_weaponItems.size()) - 1) {
        WeaponItemLevel += 1;
        WeaponVisualControl();
        if (auto* item = ItemController(WeaponItemLevel)) item->OnLevelUp();
        Sound::Play(Sounds::GateChime, Sound::Semitones(2.0f * static_cast<float>(WeaponItemLevel)));
        StartRoutine(WeaponBlendLevelUP(speed));
        if (_weaponManager) _weaponManager->AdjustFireDelay();
        Log::Write("calisti");
        onUpgradeWeaponItem.Invoke(true);
        if (WeaponLevel == kRaisedTier && WeaponItemLevel == kRaisedItem)
            Tweens::LocalMoveY(transform(), kRaise, kRaiseTime).SetRelative(true);
    } else if (WeaponLevel < _maxLevel && WeaponLevel < kTopTier) {
        WeaponLevel += 1;
        WeaponItemLevel = 0;
        onUpgradeWeaponLevel.Invoke(WeaponLevel, true);
        AdjustWeaponStatus();
        RefreshWeapon();
        WeaponVisualControl();
        if (auto* item = ItemController(0)) item->OnLevelUp();
        Sound::Play(Sounds::TierUp);
        StartRoutine(WeaponBlendLevelUP(speed));
        if (_weaponManager) _weaponManager->AdjustFireDelay();
    }
    // else: the top gun is complete; the level stays.

    onUpgradeForSilindir.Invoke(true);
    if (WeaponLevel >= 2 && !_isRunning) {
        if (_laser) _laser->SetActive(true);
        if (!Remote().GetBool(Tuning::KeepCrosshair, true) && _crosshair) _crosshair->SetActive(false);
    }
}

void PlayerController::RefreshFinalEnemyHealth() {
    static std::vector<Enemy::EnemyController*> enemies;  // reused: pickups level up many times a run
    enemies.clear();
    world()->FindObjectsOfType(enemies);
    for (Enemy::EnemyController* e : enemies)
        if (e->_finalEnemy) e->getHealth();
}

void PlayerController::LevelDown() {
    levelDownCount += 1;
    if (fearOn) return;
    Haptics::Get().Play(HapticType::Medium);
    Sound::Play(Sounds::LevelDown);
    ScreenRedFlash();
    onUpgradeForSilindir.Invoke(false);

    if (WeaponLevel != _minLevel || WeaponItemLevel != 0) {
        // The step itself is taken when the shrink ends (WeaponFailEvent).
        if (CurrentWeaponRenderer) CurrentWeaponRenderer->SetBlendShapeWeight(0, 0.0f);
        if (auto* item = ItemController(WeaponItemLevel)) item->OnLevelDown();
        StartRoutine(WeaponBlendLevelDown(15.0f));
    } else {
        LoseLastStep();
    }

    if (WeaponLevel == kRaisedTier && WeaponItemLevel == kRaisedItem) {
        Tweens::LocalMoveY(transform(), -kRaise, kRaiseTime).SetRelative(true);
        return;
    }
    if (WeaponLevel == 0 || WeaponLevel == 1) {
        if (_laser) _laser->SetActive(false);
        if (_crosshair) _crosshair->SetActive(true);
    }
}

void PlayerController::LoseLastStep() {
    _levelDownInGame = true;
    FailFromWeapon();
    AnalyticsService().Event("_stack_lost_fail", Prefs().GetInt(Keys::Level, 1));
}

void PlayerController::FailFromWeapon() {
    // Losing the last weapon step plays the fail sequence, which opens the fail screen.
    StartRoutine(FailGameEvent());
}

void PlayerController::WeaponFailEvent() {
    // Two hits in quick succession shrink the same item twice. When the first shrink already
    // took the last step, the second one has no step left to take: it loses the level, as a
    // hit at the bottom does, instead of stepping below the lowest gun.
    if (WeaponLevel == _minLevel && WeaponItemLevel == 0) {
        LoseLastStep();
        return;
    }
    if (auto* item = ItemController(WeaponItemLevel)) item->CloseItem();
    if (WeaponItemLevel == 0) {
        WeaponLevel -= 1;
        onUpgradeWeaponLevel.Invoke(WeaponLevel, false);
        Transform* root = WeaponRoot(WeaponLevel);
        WeaponItemLevel = root ? std::max(0, root->childCount() - 2) : 0;
        AdjustWeaponStatus();
        RefreshWeapon();
        WeaponVisualControl();
    } else {
        WeaponItemLevel -= 1;
        WeaponVisualControl();
        onUpgradeWeaponItem.Invoke(false);
    }
    if (_weaponManager) _weaponManager->AdjustFireDelay();
}

// ---- morphs ----

void PlayerController::WeaponBlendUpgrade(bool positive, float upgradeSpeed) {
    if (positive) StartRoutine(WeaponBlendLevelUP(upgradeSpeed * 1.5f));
    else StartRoutine(WeaponBlendLevelDown(15.0f));
}

Routine PlayerController::WeaponBlendLevelUP(float blendSpeed) {
    // One step a frame from "not yet grown" (100) to the finished item (0).
    for (;;) {
        co_await NextFrame();
        _blendTimePositive -= blendSpeed;
        SkinnedMeshRenderer* r = CurrentWeaponRenderer.get();
        if (r) {
            r->SetBlendShapeWeight(0, _blendTimePositive);
            if (r->GetBlendShapeWeight(0) > 0.0f) continue;
        }
        _blendTimePositive = 100.0f;
        if (r) r->SetBlendShapeWeight(0, 0.0f);
        if (auto* item = ItemController(WeaponItemLevel)) item->ParticleOpen();
        co_return;
    }
}

Routine PlayerController::WeaponBlendLevelDown(float blendSpeed) {
    // One step a frame from the finished item (0) back to "not yet grown" (100).
    for (;;) {
        co_await NextFrame();
        _blendTimeNegative += blendSpeed;
        SkinnedMeshRenderer* r = CurrentWeaponRenderer.get();
        if (r) {
            r->SetBlendShapeWeight(0, _blendTimeNegative);
            if (r->GetBlendShapeWeight(0) < 100.0f) continue;
        }
        Log::Write("level dustu");
        _blendTimeNegative = 0.0f;
        WeaponFailEvent();
        co_return;
    }
}

// ---- pickups ----

Routine PlayerController::PickUpWeapon(int levelUps) {
    co_await WaitForSeconds(0);
    const float speed = Remote().GetFloat(Tuning::PickUpSpeed, 20.0f);
    const float wait = Remote().GetFloat(Tuning::PickUpTime, 0.1f);
    for (int i = 0; i < levelUps; ++i) {
        LevelUp(speed);
        co_await WaitForSeconds(wait);
    }
}

Routine PlayerController::PickUpWeapon() {
    co_await WaitForSeconds(0);
    const float speed = Remote().GetFloat(Tuning::PickUpSpeed, 20.0f);
    const float wait = Remote().GetFloat(Tuning::PickUpTime, 0.1f);
    if (_maxLevel != 12) _maxLevel = std::min(_maxLevel + 1, kTopTier);
    while (WeaponLevel < _maxLevel || !OnLastItem()) {
        LevelUp(speed);
        co_await WaitForSeconds(wait);
    }
}

Routine PlayerController::PickUpWeaponDoor(int _pickWeaponLevel) {
    co_await WaitForSeconds(0);
    const float speed = Remote().GetFloat(Tuning::PickUpSpeed, 40.0f);
    const float wait = Remote().GetFloat(Tuning::PickUpTime, 0.05f);
    _maxLevel = std::clamp(_pickWeaponLevel, 0, kTopTier);  // a door may lower the cap
    while (WeaponLevel < _maxLevel || !OnLastItem()) {
        LevelUp(speed);
        co_await WaitForSeconds(wait);
    }
    LevelUp(5);  // at the top this is the call that can open fever mode
}

// ---- post-processing ----

void PlayerController::StartPostProcess() {
    _postVignette = _postProcessVolume ? _postProcessVolume.get() : world()->FindObjectOfType<PostProcessVolume>();
}

}  // namespace Tolvane::Player
