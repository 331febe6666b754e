/*
 * Awake takes the enemy from the parent and must run before Start, which cuts that link.
 */
#include "player/KnifeTrigger.h"

#include "enemy/AbstractEnemy.h"

REFLECT(KnifeTrigger, "KnifeTrigger") { REFLECT_FIELDS(_abstractEnemy); }

void KnifeTrigger::Awake() {
    if (eng::Transform* parent = transform()->parent())
        _abstractEnemy = parent->gameObject()->GetComponent<Tolvane::Enemy::AbstractEnemy>();
}

void KnifeTrigger::Start() { transform()->SetParent(nullptr, true); }
