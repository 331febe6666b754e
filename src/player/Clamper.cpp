/*
 * ClampX starts a routine that lends its bounds to the player, raises the player's _changeClamp
 * flag for the hold time and then lowers it again.
 */
#include "player/Clamper.h"

#include "platform/physics.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Player::PlayerController;

REFLECT(Clamper, "Clamper") {
    REFLECT_FIELDS(clampLeft, clampRight, _colider, time1, time2);
    REFLECT_METHODS(ClampX);
}

void Clamper::Start() { _playerController = world()->FindObjectOfType<PlayerController>(); }

void Clamper::ClampX() { StartRoutine(ClampSequence()); }

Routine Clamper::ClampSequence() {
    Log::Write("kilit");
    co_await WaitForSeconds(0);
    Log::Write("kilit2");
    // By default the hold is 1.0 s, or 1.5 s when there is a collider.
    float hold = time2;
    if (_colider) {
        _colider->SetEnabled(false);
        hold = time1;
    }
    if (_playerController) {
        _playerController->ChangeClamp(clampLeft, clampRight);
        _playerController->_changeClamp = true;
    }
    co_await WaitForSeconds(hold);
    // Tested again, because the player may have gone during the wait.
    if (_playerController) _playerController->_changeClamp = false;
    Log::Write("Kilit Bitti");
}
