#include "player/KnifeTrigger.h"

#include "enemy/AbstractEnemy.h"

REFLECT(KnifeTrigger, "KnifeTrigger") { r.field("_abstractEnemy", &KnifeTrigger::_abstractEnemy); }
