// The score pane of the panel shown after a win: how many track enemies, cylinders and
// final-stage enemies fell, what each group is worth in coins, and the run's score.
// Display values only: the coins actually paid are worked out by the screen flow.
#pragma once

#include "platform/component.h"

namespace eng {
class Text;
}

namespace Tolvane::UI {

class ScoreBoard : public eng::Component {
    COMPONENT(ScoreBoard)
public:
    eng::Ref<eng::Text> _killedEnemyText, _killedTowerText, _killedFinalText;
    eng::Ref<eng::Text> _moneyEnemyText, _moneyTowerText, _moneyFinalText;
    eng::Ref<eng::Text> _scoreText;

    void Start() override;

    // The pay factor of a level: 2 up to level 5, then "ParaArtis" (default 2) times 1, 2, 3
    // or 4, plus 2, from levels 6, 10, 15 and 20.
    static float PayFactor(int level);
};

}  // namespace Tolvane::UI
