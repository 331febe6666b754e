// The hidden debug money control of the pre-run screen: two invisible buttons that, pressed
// alternately four times starting with the first, switch it on; from then on every press of
// either gives 100000 coins (through the upgrade system, which redraws its buttons).
#pragma once

#include "platform/component.h"

namespace Tolvane::UI {

class Hack : public eng::Component {
    COMPONENT(Hack)
public:
    int clickCount = 0;
    bool click1True = true;
    bool click2True = false;
    bool hackon = false;

    void Click1();
    void Click2();

private:
    void Press(bool& mine, bool& other);
};

}  // namespace Tolvane::UI
