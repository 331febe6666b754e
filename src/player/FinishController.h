// The last enemies before the finish: on its first frame every soldier enemy on it or below it
// gets health 1 and joins the list; SearchFinalEnemy tells whether all of them are down.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Enemy {
class EnemyController;
}

namespace Tolvane::Player {

class FinishController : public eng::Component {
    COMPONENT(FinishController)
public:
    static inline eng::Ref<FinishController> Instance;

    std::vector<eng::Ref<Enemy::EnemyController>> _enemyList;
    const std::vector<eng::Ref<Enemy::EnemyController>>& EnemyList() const { return _enemyList; }

    void Awake() override;
    void Start() override;
    void AddEnemyToList();
    bool SearchFinalEnemy() const;
};

}  // namespace Tolvane::Player
