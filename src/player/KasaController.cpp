#include "player/KasaController.h"

#include "platform/animator.h"

REFLECT(KasaController, "KasaController") {
    r.field("_anim", &KasaController::_anim);
    r.method("PlayHitAnim", &KasaController::PlayHitAnim);
    r.method("PlayAnim", &KasaController::PlayAnim);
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
