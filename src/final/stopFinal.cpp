#include "final/stopFinal.h"

REFLECT(stopFinal, "stopFinal") {
    r.field("finalEnemies", &stopFinal::finalEnemies);
    r.field("enemySpeed", &stopFinal::enemySpeed);
    r.field("enemyToInst", &stopFinal::enemyToInst);
    r.method("checkWin", &stopFinal::checkWin);
}

eng::Routine stopFinal::sendEnemy() { co_return; }
