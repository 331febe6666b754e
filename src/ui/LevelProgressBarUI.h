// The four-step chapter bar of the result panel: how many levels of the current chapter of
// four are behind the player. It sits on the result panel, so it fills in when that opens
// (after a win the level number has already advanced).
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class Image;
class Sprite;
}  // namespace eng

namespace Tolvane::UI {

class LevelProgressBarUI : public eng::Component {
    COMPONENT(LevelProgressBarUI)
public:
    std::vector<eng::Ref<eng::Image>> _imageArray;
    std::shared_ptr<eng::Sprite> _complatedSprite;
    std::shared_ptr<eng::Sprite> _unComplatedSprite;

    void Start() override;
};

}  // namespace Tolvane::UI
