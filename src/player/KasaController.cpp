/*
 * Awake publishes the instance and looks for an animator if none is set; the play methods fire
 * triggers on it.
 */
#include "player/KasaController.h"

#include "platform/animator.h"

REFLECT(KasaController, "KasaController") {
    REFLECT_FIELDS(_anim);
    REFLECT_METHODS(PlayHitAnim, PlayAnim);
}

void KasaController::Awake() {
    instance = this;
    if (!_anim) _anim = GetComponentInChildren<eng::Animator>(true);
}

void KasaController::PlayHitAnim() {
    if (_anim) _anim->SetTrigger("HitStart");
}

void KasaController::PlayAnim() {
    if (_anim) _anim->SetTrigger("Open");
}
