// The enemy waves of a final stop ("StopFinal"). On creation the final enemies are placed in a
// formation of two columns, three units between rows, below the component's object, with
// their health bars closed. When the soldier reaches the stop he runs sendEnemy as his own
// timed sequence: the enemies go in groups of three, each group walks to the three gathering
// places for 1.5 s and then runs at him, one group every 1.6 s. Every final enemy that dies
// leaves finalEnemies and calls checkWin; the last one starts the soldier's final win.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Player {
class PlayerController;
}

class stopFinal : public eng::Component {
    COMPONENT(stopFinal)
public:
    std::vector<eng::Ref<eng::GameObject>> finalEnemies;  // final enemies still alive
    bool sendEnemies = false;  // not driven
    bool calledOnce = false;   // the waves were sent
    float enemySpeed = 0.0f;   // scene: base run speed of released enemies
    eng::Ref<Tolvane::Player::PlayerController> _player;
    std::vector<eng::Ref<eng::GameObject>> enemyStartMovePos;  // scene: the three gathering places
    int whichX = 0;             // column of the next formation place: 0 left, 1 right
    eng::Ref<eng::GameObject> dummy;  // scene: the final enemy template
    int finalEnemyCarpani = 0;  // not driven
    int enemyToInst = 0;        // number of final enemies
    std::vector<eng::Vector3> posList;  // formation places (local)
    eng::Ref<eng::Transform> ZPosTransform;  // scene: its local z is the first row's depth

    void Awake() override;
    void Start() override;

    eng::Routine sendEnemy();
    void checkWin();
    // Appends posCount formation places to posList: left column first, rows three units apart.
    void fillPosList(int posCount);

    static constexpr float kLeftX = -6.15f, kRightX = 0.45f, kRowY = -3.0f, kRowGap = 3.0f;
    static constexpr float kGatherTime = 1.5f, kWaveGap = 1.6f;
};
