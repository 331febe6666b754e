// One cylinder of a cylinder gate (tag "Silindir"). It shows its health on its label; bullets
// add their holes to _bulletList and call OnHit with their damage (each hit flashes it white);
// at 0 it bursts: the whole cylinder gives way to its broken pieces, which fly under an
// explosion force, and the weapon holder inside flies to the soldier to be collected (a hidden
// holder, when no weapon was placed, goes too and stays hidden).
//
// The row (SilindirManager) places a previewed weapon in three of its cylinders (OpenWeapon):
// the soldier's current weapon plus _levelUpCount upgrade steps, kept in step with his weapon
// through his onUpgradeForSilindir event (one item step up on each level-up, one down on each
// level-down). _weaponArray holds one model per weapon level; a model's children from the
// second on are its item parts.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class MeshRenderer;
class Rigidbody;
class Text;
}
namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Barrier {

class SilindirManager;

class SilindirController : public eng::Component {
    COMPONENT(SilindirController)
public:
    eng::Ref<SilindirManager> _silindirManager;
    int _levelUpCount = 0;            // scene: upgrade steps its weapon gives
    eng::Ref<eng::GameObject> _weapon;  // scene: the weapon holder (SilindirWeaponController)
    std::vector<eng::Ref<eng::GameObject>> _weaponArray;  // scene: weapon models by level 0..21
    eng::Ref<eng::GameObject> _currentWeapon;
    std::vector<eng::Ref<eng::Transform>> _currentWeaponArray;  // item parts of _currentWeapon
    int _currentWeaponLevel = 0;
    int _currentItemLevel = 0;
    int _health = 0;
    eng::Ref<eng::Text> _healthText;  // scene
    bool _isDead = false;
    eng::Ref<eng::Transform> _normalSilindir, _kirikSilindir;  // scene: whole; broken pieces
    std::vector<eng::Ref<eng::Rigidbody>> _pieceBodyArray;
    std::vector<eng::Ref<eng::GameObject>> _bulletList;  // bullet holes made on this cylinder
    eng::Ref<Player::PlayerController> _playerController;
    bool bonus = false;
    std::vector<eng::Ref<eng::GameObject>> _particles;  // scene: entry 0 highlights the best weapon
    eng::Color startColor = eng::Color::white();
    eng::Ref<eng::GameObject> paralar;  // scene: this cylinder's money pile
    bool single = false;
    bool vignetteOpen = false;
    int skinCount = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    virtual void OnHit(int damage);
    void OpenWeapon(int levelUpCount, bool effect, bool skin);
    void AdjustSilindirWeapon(bool status);
    void AdjustWeaponItems(int weaponLevel);
    void LevelUp(int count);
    void LevelDown();
    void AdjustVisibleWeapon();
    void Exploid();
    void ShowHealth();
    eng::Routine HitFlash();

    static constexpr int kTopWeapon = 21;
    static constexpr int kMoneyCopies = 8;  // money bursts ready in the level (about a second each)

private:
    // The material the hit flash and the gold skin colour: the first child mesh's.
    eng::MeshRenderer* BodyRenderer() const;
    int subscription_ = 0;  // onUpgradeForSilindir, while a weapon is placed
};

}  // namespace Tolvane::Barrier
