// The level progress of the pre-run screen: five steps, one per level of the current group of
// five, numbered with the group's level numbers. The levels of the group played so far, and
// the current one, show the green step; the rest show the yellow one.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class Image;
class Text;
class Sprite;
}  // namespace eng

namespace Tolvane::UI {

class ProgressBar : public eng::Component {
    COMPONENT(ProgressBar)
public:
    std::vector<eng::Ref<eng::Image>> _progressBarArray;
    std::vector<eng::Ref<eng::Text>> _progressLevelTextArray;
    std::shared_ptr<eng::Sprite> GreenSprite;
    std::shared_ptr<eng::Sprite> YellowSprite;
    eng::Ref<eng::Text> _levelTitleText;  // optional: "LEVEL 7" above the steps

    void Start() override;
    void Update() override;
};

}  // namespace Tolvane::UI
