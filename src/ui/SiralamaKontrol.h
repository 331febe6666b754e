// One row of the leaderboard: rank, name, flag and score, plus the celebration effect that
// plays behind the player's row when the climb ends.
#pragma once

#include "platform/component.h"

namespace eng {
class Text;
class Image;
}  // namespace eng

class SiralamaKontrol : public eng::Component {
    COMPONENT(SiralamaKontrol)
public:
    eng::Ref<eng::Text> nameText;
    eng::Ref<eng::Text> siralamaText;  // the rank, "#123"
    eng::Ref<eng::Image> bayrak;       // the flag
    eng::Ref<eng::GameObject> efect;   // celebration effect (player's row)
    eng::Ref<eng::Text> scoreText;     // points that go with the rank (decoration)

    // A random name and flag from the leaderboard's lists, and rank `number`.
    void Resetle(int number);
    // Shows rank `number` (and the points that belong to it).
    void SetRank(int number);

    // The points shown next to a rank: better ranks have more points.
    static int ScoreForRank(int rank);
};
