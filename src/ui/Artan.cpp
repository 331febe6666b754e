/*
 * Plays a grow-and-shrink pulse as a routine, with at most one running at a time. ScaleObject
 * stops the old pulse and resets the scale before it starts the next, so quick repeats do not add
 * up.
 */
#include "ui/Artan.h"

using namespace eng;

REFLECT(Artan, "Artan") {
    REFLECT_FIELDS(scaleSpeed);
    REFLECT_METHODS(ScaleObject);
}

void Artan::Start() {
    startScale = Vector3::one();
    endScale = Vector3::one() * 1.2f;
}

void Artan::OnDestroy() {
    if (_SetScale.running()) StopRoutine(_SetScale);
}

void Artan::ScaleObject() {
    if (_SetScale.running()) StopRoutine(_SetScale);
    down = false;
    transform()->SetLocalScale(startScale);
    // A speed of zero would never reach the end: the object then just stays at its size.
    if (scaleSpeed <= 0.0f) return;
    _SetScale = StartRoutine(SetScale());
}

Routine Artan::SetScale() {
    Transform* t = transform();
    while (!down) {
        co_await NextFrame();
        const Vector3 s = Vector3::MoveTowards(t->localScale(), endScale, scaleSpeed * Time::deltaTime);
        t->SetLocalScale(s);
        // The exact comparison works because MoveTowards ends on the target itself instead of
        // passing it.
        if (s == endScale) down = true;
    }
    while (t->localScale() != startScale) {
        co_await NextFrame();
        t->SetLocalScale(Vector3::MoveTowards(t->localScale(), startScale, scaleSpeed * Time::deltaTime));
    }
}
