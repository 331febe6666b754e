// The backdrop behind the banner ad: a strip along the bottom of the screen, one tenth of the
// screen high (one thirteenth on an iPad, whose banner is relatively smaller).
#pragma once

#include "platform/component.h"

namespace eng {
class Image;
}

namespace Tolvane::UI {

class BannerUI : public eng::Component {
    COMPONENT(BannerUI)
public:
    int witdh = 0, height = 0;  // the screen size in pixels at creation
    eng::Ref<eng::Image> bannerBackGround;
    float BannerOran = 10.0f;   // screen height / banner height
    float BannerOranIpad = 13.0f;

    void Awake() override;
};

}  // namespace Tolvane::UI
