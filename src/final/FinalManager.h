// The final stage's line of target dummies. The dummies stand below the manager; the last one
// of the line (in hierarchy order) is the one to shoot next. When the soldier reaches the
// finish (NewFinishEvent) that last dummy becomes shootable and the current target; each dummy
// that dies or bursts leaves the line and the next one stands up. The soldier reads
// _currentFinalTarget every frame of the final and wins once he has run past it, or at once
// when the line is empty.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Final {

class FinalTargetController;

class FinalManager : public eng::Component {
    COMPONENT(FinalManager)
public:
    std::vector<eng::Ref<FinalTargetController>> _targetControllerList;  // still standing; the last is next
    eng::Ref<FinalTargetController> _currentFinalTarget;                 // shootable now, or none
    std::vector<float> _xPositionArray;                                  // scene: allowed local x of the dummies
    eng::Ref<Player::PlayerController> _playerController;
    int whichFinal = 0;
    eng::Ref<eng::GameObject> diken;  // scene reference; not driven

    void Start() override;

    // The final starts: the last dummy of the line becomes shootable and the current target.
    void AdjustFireableTarget();
    // `now` left the line (died or burst): the next dummy stands up.
    void AdjustFireableTarget(FinalTargetController* now);

    // What the scene's final stage is, for the level report: "targets" (a line of dummies),
    // "waves" (a stop with final enemies), "run" (a run-to-finish volume), "bonus" (a bonus run to
    // the safe) or "none".
    static const char* StageKind(const eng::World& world);
    // Dummies of the scene's target lines that were shot down (died or burst).
    static int DummiesDown(const eng::World& world);

    // The dummies' skin: "kuklaMaterial" 0..4 picks the texture "Kukla<m>"; anything else is
    // written back as 0. Returns the skin used.
    static int DummySkin();
    // The resource holding skin m's texture (a material file whose main texture is the skin).
    static std::string SkinResource(int m);
};

}  // namespace Tolvane::Final
