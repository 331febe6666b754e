// The dragging-finger hint of the pre-run screen: the finger slides right, then back and forth
// between the two sides, until the run starts.
#pragma once

#include "platform/component.h"

namespace eng {
class RectTransform;
}
namespace Tolvane::Player {
class PlayerController;
}

class ParmakUI : public eng::Component {
    COMPONENT(ParmakUI)
public:
    eng::Ref<Tolvane::Player::PlayerController> _playerController;
    eng::Ref<eng::RectTransform> _rectTransform;  // its own rectangle

    static constexpr float kRight = 250.0f, kLeft = -210.0f;
    static constexpr float kFirstMoveSeconds = 0.75f, kSwingSeconds = 1.5f;

    void Start() override;

private:
    // Starts the move to x unless the run has begun; the next move follows when it ends.
    void MoveTo(float x, float seconds);
};
