// The enemy waves of a final stop ("StopFinal"). The soldier runs sendEnemy as his own timed
// sequence when he stops, and aims at the transforms of finalEnemies. Creating and sending the
// waves arrives with the final stage.
#pragma once

#include <vector>

#include "platform/component.h"

class stopFinal : public eng::Component {
    COMPONENT(stopFinal)
public:
    std::vector<eng::Ref<eng::GameObject>> finalEnemies;  // final enemies still alive
    bool sendEnemies = false;
    bool calledOnce = false;
    float enemySpeed = 0.0f;
    int enemyToInst = 0;

    eng::Routine sendEnemy();
    void checkWin() {}
};
