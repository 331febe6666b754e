// The switch between a level's normal enemies and its fever enemies. While enabled it is the
// live Instance; the fever's entry calls OpenMiniGame, which hides the normal group and shows
// the fever group.
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

class MiniGameController : public eng::Component {
    COMPONENT(MiniGameController)
public:
    static inline eng::Ref<MiniGameController> Instance;

    eng::Ref<eng::GameObject> _feverEnemies;
    eng::Ref<eng::GameObject> _normalEnemies;

    void OnEnable() override;
    void OnDisable() override;
    void OpenMiniGame();
};

}  // namespace Tolvane::Barrier
