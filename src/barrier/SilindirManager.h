// A cylinder gate: a row of cylinders across the track. On its first frame the row deals out
// health around a middle value that grows with the player's progress and with the row's place
// along the track (Line), sorts its cylinders by health and places three previewed weapons,
// strongest cylinders first: the soldier's weapon plus 7, 5 and 3 upgrade steps. On every
// fourth level it is a bonus row instead: gold cylinders with little health, money piles and
// no weapons. On level 1 a row may use hand-set health (elle).
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Shop {
class SkinButton;
}

namespace Tolvane::Barrier {

class SilindirController;

class SilindirManager : public eng::Component {
    COMPONENT(SilindirManager)
public:
    std::vector<eng::Ref<SilindirController>> _varilArray;   // scene: the row; sorted by health when set up
    std::vector<eng::Ref<SilindirController>> varilArrayStart;
    std::vector<eng::Ref<SilindirController>> elleVaril;     // scene: hand-set cylinders for level 1
    std::vector<int> healths;                                // scene: their health factors
    bool elle = false;                                       // scene
    int midVarilHealth = 0;
    std::vector<float> otherVarilHealthMultipliers;          // scene
    std::vector<float> otherVarilHealthMultipliersStart;
    eng::Ref<eng::GameObject> mainVaril;
    bool bonus = false;
    float Line = 0.0f;                                       // scene: the row's place along the track
    std::vector<eng::Ref<eng::GameObject>> paralar;          // scene: money piles of a bonus row
    std::vector<eng::Ref<Shop::SkinButton>> _skinButtonArray;

    void Awake() override;
    void Start() override;

    // Deals out the row's health (main cylinder at the middle value, the others by their
    // multipliers); the row is whole again afterwards, in its scene order.
    void getHealth();
    // Sorts the row by health and places the three previewed weapons.
    void AdjustSilindirWeapon();
    // The row's middle health for the stored progress.
    int MiddleHealth() const;

    static constexpr float kLineGrowth = 0.6f / 10.0f;  // +6 % middle health per unit of Line
    static constexpr const char* kGoldMaterial = "DummyGoldVucut";
};

}  // namespace Tolvane::Barrier
