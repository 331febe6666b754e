// The weapon bar of the HUD: the current weapon's icon, the next weapon's icon and a bar that
// fills by one stage step with each attachment picked up. At the level's highest weapon the
// next-weapon icon gives way to the maximum-weapon icon; when the fever opens the bar turns
// into the fever badge for 5 seconds. It follows the soldier's weapon events while enabled.
//
// _upWeaponSprites: entries 0..21 the next-weapon icons by weapon level, entry 22 + L the
// maximum-weapon icon of a level whose top weapon is L, the last entry the fever badge.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/event.h"

namespace eng {
class Image;
}
namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::UI {

class WeaponProgressUI : public eng::Component {
    COMPONENT(WeaponProgressUI)
public:
    static constexpr int kNextIcons = 22;
    static constexpr float kFillTime = 0.15f;
    static constexpr float kBadgeTime = 5.0f;

    eng::Ref<eng::Image> _weaponBarFill;
    std::vector<eng::Ref<eng::GameObject>> _upWeaponSprites;
    std::vector<eng::Ref<eng::GameObject>> _downWeaponSprites;
    eng::Ref<eng::GameObject> _feverBarUI;
    eng::Ref<Player::PlayerController> _playerController;
    float target = 0.0f;

    void OnEnable() override;
    void OnDisable() override;

    void AdjustWeaponImages(int currentLevel, bool levelStatus);
    void AdjustWeaponProgressBar(bool levelStatus);
    void FeverModeOpen();

    // One stage of the bar for the soldier's current weapon: floor(100 / stages) / 100.
    float StageStep() const;

private:
    eng::Routine FeverModeAction();
    void Pulse();
    eng::Event<int, bool>::Id levelId_{};
    eng::Event<bool>::Id itemId_{};
    eng::Event<>::Id feverId_{};
    bool subscribed_ = false;
};

}  // namespace Tolvane::UI
