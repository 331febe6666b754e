// The run-to-finish volume of a final stage. On its first frame the volume stretches far ahead
// and collects every enemy inside it; once the soldier has entered it and every one of those
// enemies is down or behind him, he sprints on to the finish at "runToFinalSpeed" (and a
// running fever is wound down). Happens once per scene.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Enemy {
class AbstractEnemy;
}
namespace Tolvane::Player {
class PlayerController;
}

class FinalCollider : public eng::Component {
    COMPONENT(FinalCollider)
public:
    std::vector<eng::Ref<Tolvane::Enemy::AbstractEnemy>> enemies;  // enemies inside the volume
    bool _finalTrigger = false;  // the soldier entered
    bool _runStarted = false;    // not driven
    eng::Ref<Tolvane::Player::PlayerController> _playerController;
    bool calledOnce = false;
    float finalRunSpeed = 0.0f;
    int finalMode = 0;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    // As when the soldier enters the volume.
    void PlayerEntered() { _finalTrigger = true; }

    static constexpr float kStretchedDepth = 100.0f, kStretchTime = 0.2f;
};
