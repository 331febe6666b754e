/*
 * Works out one cylinder's health when it starts, then passes it to the SilindirController on the
 * same object and to its text label.
 */
#include "barrier/SingleVaril.h"

#include <string>

#include "barrier/SilindirController.h"
#include "boot/progress_keys.h"
#include "enemy/EnemyHpManager.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(SingleVaril, "SingleVaril") {
    REFLECT_FIELDS(_health, bonus);
}

void SingleVaril::Start() {
    const int level = Prefs().GetInt(Keys::Level, 0);
    bonus = level % 4 == 0 && level != 0;
    if (Transform* parent = transform()->parent()) parent->SetLocalRotation(Quaternion::identity());

    Enemy::EnemyHpManager* hp = Enemy::EnemyHpManager::Instance.get();
    // Without a stored level or an EnemyHpManager, the health is a random whole number from about
    // 2 to 7.
    if (level != 0 && hp) _health = hp->GetVarilHealth(true, level);
    else _health = static_cast<int>(Random::Range(0.5f, 1.5f) * 5.0f);

    auto* cylinder = GetComponent<SilindirController>();
    if (!cylinder) return;
    // _health keeps the full value and only the cylinder gets the reduced one; integer division
    // turns 43 into 8.
    cylinder->_health = bonus ? _health / 5 : _health;
    if (auto* label = GetComponentInChildren<Text>(true)) label->text = std::to_string(cylinder->_health);
}

}  // namespace Tolvane::Barrier
