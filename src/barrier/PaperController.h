// A weapon door's paper flag: a cloth sheet with the door's weapon printed on it. Bullets that
// cross the flag's box ("KagitFireTrigger") report themselves once each through
// InstantiateFlagBullet: a weapon flag counts bullets (its picture turns from red to orange to
// green as the count runs down), a numbered flag counts damage against its printed health.
// Each hit knocks a hole in the cloth; at the end the flag tears open (its tear resistance goes
// to 0, so it rips apart under its own weight) and shows the weapon behind it. The soldier
// bumping into a whole flag ("Kagit", a child volume) calls PlayerTrigger: a gust of wind, and
// the cloth holds for a moment.
#pragma once

#include <vector>

#include "platform/component.h"

namespace eng {
class Cloth;
class MeshRenderer;
class Text;
}

namespace Tolvane::Barrier {

class DoubleDoorController;

class PaperController : public eng::Component {
    COMPONENT(PaperController)
public:
    int _health = 0;                      // numbered flag: remaining health
    eng::Ref<eng::Text> _healthText;      // numbered flag: shows _health
    bool _trueDoor = false;               // the good door (names the bump's analytics event)
    int dType = 0;                        // 0 weapon flag (counts bullets), otherwise numbered (counts damage)
    eng::Ref<eng::GameObject> _flagBulletTemplate;  // scene: shot through the flag at each hit
    eng::Ref<eng::GameObject> _ruzgarObject;        // scene: the wind of a bump
    eng::Ref<eng::Cloth> _cloth;                    // scene: the flag's cloth
    bool kill = false;                    // torn open
    int sekmeCount = 0;                   // bumps of the soldier into this weapon flag
    eng::Ref<eng::GameObject> _weapon;    // scene: shown when the flag tears
    std::vector<eng::Ref<eng::GameObject>> _weaponsArray;  // scene: weapon models by door weapon index
    int _weaponCount = 0;
    int _bulletCapacity = 0;              // weapon flag: bullets still needed
    int _weaponLevel = 0;                 // door weapon index (picks the pictures)
    eng::Ref<DoubleDoorController> _doubleDoorController;
    eng::Ref<eng::MeshRenderer> _meshRendererPaper;  // scene: the printed surface

    void Start() override;

    virtual void InstantiateFlagBullet(eng::Vector3 startPos, int damage, eng::Vector3 bulletForward);
    virtual void PlayerTrigger();
    void OpenHealthBar();
    void HealthUpdate();
    void AdjustTearing();
    eng::Routine Wind();

    static constexpr float kPush = 750.0f;       // impulse of the flag bullet
    static constexpr float kClothPush = 2.5f;    // what a hit gives the cloth around it
    static constexpr float kHoleRadius = 0.32f;  // links cut around a hit

    // Copies of the flag bullet and of the money effect made ahead of time and reused in turn,
    // so a volley into a flag creates no objects.
    static constexpr int kPooled = 6;

private:
    void Hole(eng::Vector3 at, eng::Vector3 bulletForward, bool money);
    eng::Routine Retire(eng::Ref<eng::GameObject> copy, float after);
    std::vector<eng::Ref<eng::GameObject>> scraps_, money_;
    int nextScrap_ = 0, nextMoney_ = 0;
    void TearOpen();
};

}  // namespace Tolvane::Barrier
