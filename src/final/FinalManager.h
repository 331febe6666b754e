// The final stage's line of target dummies: the dummies become shootable one after the other.
// For now only the soldier's entry point into the line; the line itself arrives with the final
// stage.
#pragma once

#include "platform/component.h"

namespace Tolvane::Final {

class FinalTargetController;

class FinalManager : public eng::Component {
    COMPONENT(FinalManager)
public:
    // The soldier reached the finish: the last dummy of the line becomes the current target.
    void AdjustFireableTarget() {}
    // `now` left the line: the next dummy opens.
    void AdjustFireableTarget(FinalTargetController* now) {}
};

}  // namespace Tolvane::Final
