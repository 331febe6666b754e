// A side track's final: the soldier's turn into it (TurnWayEnumrator) re-parents him under
// _parent and takes _finalManager as his final manager from then on.
#pragma once

#include "platform/component.h"

namespace Tolvane::Final {

class FinalManager;

class DoubleFinalController : public eng::Component {
    COMPONENT(DoubleFinalController)
public:
    eng::Ref<FinalManager> _finalManager;
    eng::Ref<eng::Transform> _parent;
};

}  // namespace Tolvane::Final
