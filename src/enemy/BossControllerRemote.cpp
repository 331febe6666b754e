/*
 * Turns one remote int into a single flag and gives its two objects opposite active states,
 * skipping a reference that is empty.
 */
#include "enemy/BossControllerRemote.h"

#include "boot/tuning_keys.h"
#include "platform/remote.h"

namespace Tolvane::Enemy {

REFLECT(BossControllerRemote, "BossControllerRemote") {
    REFLECT_FIELDS(_bossMode, _normalMode);
}

void BossControllerRemote::Awake() {
    const bool boss = eng::Remote().GetInt(Tuning::HardFail, 1) == 1;
    if (eng::GameObject* g = _bossMode.get()) g->SetActive(boss);
    if (eng::GameObject* g = _normalMode.get()) g->SetActive(!boss);
}

}  // namespace Tolvane::Enemy
