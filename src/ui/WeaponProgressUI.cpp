/*
 * Keeps the weapon bar in step with the soldier through three callbacks, added when the component
 * is enabled and removed when it is disabled. A weapon level event redraws the icons and resets
 * the bar, an attachment event slides the bar by one stage step, and the fever event swaps the bar
 * for the badge for a while. The level and attachment handlers share target, the fill the bar is
 * heading for, so quick changes add up even when an animation is cut short.
 */
#include "ui/WeaponProgressUI.h"

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "ui/Artan.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(WeaponProgressUI, "WeaponProgressUI") {
    REFLECT_FIELDS(_weaponBarFill, _upWeaponSprites, _downWeaponSprites, _feverBarUI);
    REFLECT_METHODS(FeverModeOpen);
}

namespace {

void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

Tween FillTo(Image* image, float to, float duration) {
    return Tweens::To(
               image, [image] { return image->fillAmount; }, [image](float x) { image->SetFillAmount(x); }, to,
               duration)
        .SetEase(Ease::Linear);
}

}  // namespace

void WeaponProgressUI::OnEnable() {
    _playerController = world()->FindObjectOfType<Player::PlayerController>(true);
    Player::PlayerController* p = _playerController.get();
    if (!p) return;
    levelId_ = p->onUpgradeWeaponLevel.Add([this](int level, bool up) { AdjustWeaponImages(level, up); });
    itemId_ = p->onUpgradeWeaponItem.Add([this](bool up) { AdjustWeaponProgressBar(up); });
    feverId_ = p->onFeverModeOpen.Add([this] { FeverModeOpen(); });
    subscribed_ = true;
    // Events sent before this point were missed, so the current level is drawn at once, with an
    // empty bar.
    AdjustWeaponImages(p->WeaponLevel, true);
}

void WeaponProgressUI::OnDisable() {
    Player::PlayerController* p = _playerController.get();
    if (!subscribed_ || !p) return;
    p->onUpgradeWeaponLevel.Remove(levelId_);
    p->onUpgradeWeaponItem.Remove(itemId_);
    p->onFeverModeOpen.Remove(feverId_);
    subscribed_ = false;
}

float WeaponProgressUI::StageStep() const {
    const Player::PlayerController* p = _playerController.get();
    // Three stages are assumed while no player is known, which gives a step of 0.33.
    const int stages = p ? p->WeaponItemLevelCount() : 3;
    if (stages <= 0) return 0.0f;
    // The division is on integers: 3 stages give 33 and so 0.33, and three steps add up to 0.99.
    return static_cast<float>(100 / stages) / 100.0f;
}

void WeaponProgressUI::Pulse() {
    Artan* pulse = Artan::Instance.get();
    if (pulse && pulse->gameObject()->activeInHierarchy()) pulse->ScaleObject();
}

void WeaponProgressUI::AdjustWeaponImages(int currentLevel, bool levelStatus) {
    for (int k = 0; k < static_cast<int>(_downWeaponSprites.size()); ++k)
        Show(_downWeaponSprites[static_cast<size_t>(k)], k == currentLevel);

    const int maxLevel = _playerController ? _playerController->_maxLevel : 0;
    bool max = false;
    if (currentLevel == maxLevel) {
        for (const auto& icon : _upWeaponSprites) Show(icon, false);
        Log::Write("fever mode trigger");
        max = true;
    } else {
        // The cap keeps this loop off the maximum-weapon icons and the badge behind entry 21. At
        // level 4 entry 5 shows.
        const int n = std::min(static_cast<int>(_upWeaponSprites.size()), kNextIcons);
        for (int k = 0; k < n; ++k) Show(_upWeaponSprites[static_cast<size_t>(k)], k == currentLevel + 1);
    }
    // With a top level of 3 this is entry 25. Below the top level max is false, so both lines hide
    // their icons again after a lost level.
    const size_t maxIcon = static_cast<size_t>(kNextIcons + maxLevel);
    if (maxIcon < _upWeaponSprites.size()) Show(_upWeaponSprites[maxIcon], max);
    if (!_upWeaponSprites.empty()) Show(_upWeaponSprites.back(), max);

    if (Image* bar = _weaponBarFill.get()) {
        Tweens::Kill(bar);
        // A gained level starts empty; a lost one starts one step below full, such as 0.67 with
        // three stages.
        bar->SetFillAmount(levelStatus ? 0.0f : 1.0f - StageStep());
        target = bar->fillAmount;
    }
    Pulse();
}

void WeaponProgressUI::AdjustWeaponProgressBar(bool levelStatus) {
    Image* bar = _weaponBarFill.get();
    if (!bar) return;
    // A change still animating ends where it was heading before the next one starts.
    if (target != bar->fillAmount) {
        Tweens::Kill(bar);
        bar->SetFillAmount(target);
    }
    // A second pickup while the bar slides from 0 to 0.33 first jumps it to 0.33, then heads for
    // 0.66.
    target = bar->fillAmount + (levelStatus ? StageStep() : -StageStep());
    FillTo(bar, target, kFillTime);
    Pulse();
}

void WeaponProgressUI::FeverModeOpen() { StartRoutine(FeverModeAction()); }

Routine WeaponProgressUI::FeverModeAction() {
    if (_weaponBarFill) _weaponBarFill->gameObject()->SetActive(false);
    Show(_feverBarUI, true);
    // The shake lasts as long as the wait below, so the badge moves for the whole time it is
    // shown.
    if (!_upWeaponSprites.empty() && _upWeaponSprites.back())
        Tweens::ShakeScale(_upWeaponSprites.back()->transform(), kBadgeTime, 0.5f, 5, 45.0f, true);
    co_await WaitForSeconds(kBadgeTime);
    Show(_feverBarUI, false);
    if (_weaponBarFill) _weaponBarFill->gameObject()->SetActive(true);
}

}  // namespace Tolvane::UI
