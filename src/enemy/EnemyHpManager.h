// The one place where the starting health of everything the soldier shoots down is worked out:
// soldier enemies of every kind, the paper flags of the numbered doors and the cylinders.
//
// Health follows the player's saved fire power and fire rate, the levels won, how often this
// level has been failed, whether an upgrade or a weapon reward was taken for it, and the level
// number; two per-level multiplier lists from remote settings scale it further. One manager
// lives in each level scene; the others ask it on their first frame.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "enemy/AbstractEnemy.h"
#include "platform/component.h"
#include "platform/json.h"

namespace eng {
class RemoteSettings;
}
namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Enemy {

class EnemyHpManager : public eng::Component {
    COMPONENT(EnemyHpManager)
public:
    // The wrapper element of a multiplier list: strings of the form "level:multiplier".
    struct Items {
        std::vector<std::string> Level;
        // False when the element is not an object with a "Level" array; such an element still
        // takes its place in the list so that "the first element" stays the first one.
        bool wellFormed = true;
        int nonStringEntries = 0;  // elements of "Level" that are not strings

        static bool FromJson(const eng::JsonValue& v, Items& out);
        eng::JsonValue ToJson() const;
    };
    struct LevelMultiplier {
        int Level = 0;
        float Multiplier = 1.0f;
    };
    struct EnemyMultiplier {
        int Level = 0;
        float Multiplier = 1.0f;
    };

    static inline eng::Ref<EnemyHpManager> Instance;

    bool afterCall = false;  // set by the player's first weapon level-up; picks the after-level-up rows
    eng::RemoteSettings* _remoteConfig = nullptr;
    std::string _defaultSilindirHpMultiplier;  // scene: default of "LevelHpMultiplierJson"
    std::string _defaultFinalHpMultiplier;     // scene: default of "EnemyHpMultiplierJson"
    std::vector<LevelMultiplier> multipliers;
    std::vector<EnemyMultiplier> enemyMultiplier;
    float levelMultiplierRemote = 1.0f;  // this level's cylinder multiplier
    float finalMultiplierRemote = 1.0f;  // this level's final-enemy multiplier
    eng::Ref<Player::PlayerController> _playerController;

    void Awake() override;
    void OnDestroy() override;

    // Health of an enemy; the kind does not enter the result.
    int GetHpEnemy(EnemyType enemyType, bool _finalEnemy);
    // Health of a stand-alone cylinder (single) or of one in a cylinder row; `level` is unused.
    int GetVarilHealth(bool single, int level);
    // Health of a numbered door's paper flag: 0 green, 1 orange, anything else red.
    int GetHpPaper(int enemyType);
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    int GetHpPaper(E enemyType) {
        return GetHpPaper(static_cast<int>(enemyType));
    }

    void AdjustLevelMultiplier();
    void AdjustFinalMultiplier();

    // One parsed "level:multiplier" entry.
    struct Entry {
        int level = 0;
        float multiplier = 1.0f;
    };
    // Decodes a multiplier list text. Entries whose level does not read get dropped; entries
    // whose multiplier does not read keep their level with the neutral multiplier 1. `problem`
    // is set (once, to the first problem met) when anything in the text was not as expected; an
    // empty text is no list at all and no problem.
    static std::vector<Entry> ParseMultiplierList(const std::string& json, std::string* problem = nullptr);

    // A float product turned into health: the fraction is dropped, and values beyond the int
    // range (or not a number) are held at the range's ends (0 for not a number).
    static int Truncate(float value);

private:
    // Shots per second of the player's weapon at the moment of the call.
    float PlayerShotsPerSecond() const;
};

}  // namespace Tolvane::Enemy
