// The fail screen's content: a lost level also pays its earnings, either five times through a
// rewarded video or once with the restart button, which then restarts the same level.
#pragma once

#include "platform/component.h"

namespace eng {
class Text;
}

namespace Tolvane::UI {

class FailUI : public eng::Component {
    COMPONENT(FailUI)
public:
    int _addMoney = 0;       // not driven: the earnings live in the progress store
    bool startAnim = false;  // the multiplier arrow is running
    bool clicked = false;    // guards the multiplied claim; cleared by the ads layer
    eng::Ref<eng::GameObject> arrow;  // the animated arrow of the multiplied offer
    int multipleGold = 5;
    eng::Ref<eng::Text> _multipleCoin, normalText;      // not driven
    eng::Ref<eng::GameObject> rewardedFail, normalFail;  // not driven
    bool failInGame = false;
    static inline eng::Ref<FailUI> instance;

    void Awake() override;
    void Start() override;
    void Update() override;

    void ClickMultipleGold();
    void RestartButton();
    void AdjustCoins(int coin) {}

    eng::Routine CallInter(float delay);

private:
    bool restartPaid_ = false;
};

}  // namespace Tolvane::UI
