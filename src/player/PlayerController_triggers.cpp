// The soldier's reactions to the trigger volumes he runs into. The volume's tag decides; the
// first tag of the list that matches wins, and other tags have no effect.
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "boot/progress_keys.h"
#include "player/Clamper.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Player {

void PlayerController::OnTriggerEnter(Collider& other) {
    GameObject* volume = other.gameObject();
    if (volume->CompareTag("Clamp")) {
        if (auto* clamper = volume->GetComponent<Clamper>()) clamper->ClampX();
        return;
    }
    if (volume->CompareTag("level1final")) {
        if (_anim) _anim->SetBool("Run", false);
        gameOn = false;
        AnalyticsService().Event(std::to_string(levelUpCount) + "_level_up_count_on_win", Prefs().GetInt(Keys::Level, 1));
        if (Manager::UIManager::Instance) Manager::UIManager::Instance->OpenWinUI();
        return;
    }
}

}  // namespace Tolvane::Player
