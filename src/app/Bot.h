// The autopilot: plays like a person with one finger. It reads the state of the level and
// produces the same pointer input a finger would (tap to play, then hold and drag to steer),
// so everything it does goes through the game's real input path.
#pragma once

#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"

namespace eng {
class Button;
class World;
}

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::App {

// The active, interactable button of the object named `name`, or null.
eng::Button* FindActiveButton(eng::World& world, std::string_view name);
// Fills `raw` with a tap in the middle of the button.
void TapOn(eng::Button* b, eng::RawInput& raw);

class Bot {
public:
    // Called once per frame after the frame's time advanced; fills `raw` for the next frame.
    void Think(eng::World& world, eng::RawInput& raw);

    int taps() const { return taps_; }

    // The shopping habit (--bot-shop): before each run buy the upgrade the coins reach and now
    // and then a weapon. Without it the bot only presses a card a finger hint points at.
    bool shopping = false;

private:
    // The lateral position the soldier should run at now.
    float ChooseLane(eng::World& world, float currentX);
    // Final stage (Bot_final.cpp): the lane of the dummy that is up, when a target line runs;
    // the drag that turns an aiming soldier onto the nearest final enemy (0 with none left).
    bool FinalLane(const Player::PlayerController& player, float& x) const;
    // The bonus safe's lane once the run to it is on (Bot_final.cpp): a person lines the gun up
    // with the safe he is about to shoot open.
    bool SafeLane(const Player::PlayerController& player, float& x) const;
    float AimDrag(const Player::PlayerController& player) const;
    // Cylinder gates (Bot_gates.cpp): the lane of the cylinder to shoot down, or of the gap
    // once one has burst, while a row is ahead.
    bool CylinderLane(eng::World& world, const Player::PlayerController& player, float& x);
    // Weapon doors (Bot_gates.cpp): the doorway whose flag to shoot open and run through.
    bool DoorLane(eng::World& world, const Player::PlayerController& player, float& x);
    // The track objects the bot cares about, gathered now and then rather than every frame.
    void Survey(eng::World& world);
    // The enemy kinds that need more than a lane to aim at (Bot_enemies.cpp): adds their pull
    // to the scores of the `lanes` lanes from kLeftBound to kRightBound, the soldier at `z`.
    void ScoreEnemyKinds(eng::World& world, float z, float* scores, int lanes);
    void SurveyEnemyKinds(eng::World& world);
    std::vector<eng::Ref<eng::Component>> enemyKinds_;
    struct KindSighting {
        uint64_t object;  // the object's id: scene order
        int rank;         // the kind's place in the survey's list
        eng::Component* component;
    };
    std::vector<KindSighting> kindScratch_;
    // Walls and barrels (Bot_props.cpp): a broken wall's gap draws the bot, an intact wall's
    // edge pushes it off (the other wall of the pair stands there), a barrel is worth a shot.
    void ScoreProps(eng::World& world, float z, float* scores, int lanes);
    void SurveyProps(eng::World& world);
    std::vector<eng::Ref<eng::Component>> props_;
    // What a barrel's blast can take: the soldier enemies and the wall pairs on the track.
    std::vector<eng::Ref<eng::Component>> blastTargets_;
    // How many living soldier enemies and intact wall pairs the blast of a barrel at `at` with
    // radius `radius` would take.
    int BlastVictims(const eng::Vector3& at, float radius) const;
    double propsSurveyedAt_ = -1e9;

    struct Sighting {
        eng::Ref<eng::GameObject> object;
        size_t kind;  // index into the bot's table of tags
    };
    std::vector<Sighting> sightings_;
    // The soldier of the current scene, looked up once per scene.
    Player::PlayerController* Soldier(eng::World& world);
    eng::Ref<Player::PlayerController> player_;
    // On a result screen: taps the button a player would press next. True when it tapped.
    bool PressResultButton(eng::World& world, eng::RawInput& raw);
    // Before the run: presses the card a finger hint points at and, with the shopping habit,
    // buys. True when it tapped (the run waits).
    bool PreRunShopping(eng::World& world, eng::RawInput& raw);
    // The shop visit of the shopping habit, one tap per call; true when it tapped.
    bool WeaponShopping(eng::World& world, eng::RawInput& raw);
    int shopStep_ = 0;       // 0 not shopping; then choose, buy, select twice, leave
    int shoppedLevel_ = 0;   // the level whose shop was visited
    eng::Ref<eng::Component> shopGun_;
    double nextButtonTapAt_ = 0;
    double nextButtonLookAt_ = 0;
    int multiClaimTaps_ = 0;  // rewarded claims tried on this result screen
    double surveyedAt_ = -1e9;

    bool holding_ = false;
    int taps_ = 0;
    double sceneEnteredAt_ = -1;
    int sceneLoads_ = -1;
    float waitTapUntil_ = 0;
    // This attempt's human touch (see Bot.cpp).
    double tapDelay_ = 0.7;
    float habitX_ = 0.0f;
};

}  // namespace Tolvane::App
