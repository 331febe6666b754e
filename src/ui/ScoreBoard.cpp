/*
 * Fills the labels once, in Start, from the kill counters of the UI manager and the remote
 * multipliers. Without a manager the counts are 0, and unset labels are skipped. Nothing is
 * written back to the store.
 */
#include "ui/ScoreBoard.h"

#include <string>

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(ScoreBoard, "ScoreBoard") {
    REFLECT_FIELDS(_killedEnemyText, _killedTowerText, _killedFinalText, _moneyEnemyText, _moneyTowerText,
        _moneyFinalText, _scoreText);
}

namespace {
void Put(const Ref<Text>& t, const std::string& s) {
    if (t) t->SetText(s);
}
}  // namespace

// Levels below 6 never ask for the remote value. With the default of 2, level 12 gives 2 * 2 + 2 =
// 6.
float ScoreBoard::PayFactor(int level) {
    if (level < 6) return 2.0f;
    const float a = Remote().GetFloat(Tuning::ParaArtis, 2.0f);
    const float steps = level <= 9 ? 1.0f : level <= 14 ? 2.0f : level <= 19 ? 3.0f : 4.0f;
    return steps * a + 2.0f;
}

void ScoreBoard::Start() {
    const float f = PayFactor(Prefs().GetInt(Keys::Level, 1));
    const Manager::UIManager* ui = Manager::UIManager::Instance.get();
    const int men = ui ? ui->manKilledForCoin : 0;
    const int barrels = ui ? ui->varilKilledForCoin : 0;
    const int bosses = ui ? ui->bossKilledForCoin : 0;
    const float mm = Remote().GetFloat(Tuning::ManMultiplier, 1.0f);
    const float mc = Remote().GetFloat(Tuning::VarilMultiplier, 5.0f);
    const float mb = Remote().GetFloat(Tuning::BossMultiplier, 3.0f);

    Put(_killedEnemyText, "x" + std::to_string(men));
    Put(_killedTowerText, "x" + std::to_string(barrels));
    Put(_killedFinalText, "x" + std::to_string(bosses));
    Put(_moneyEnemyText, std::to_string(static_cast<int>(f * (mm * men))));
    Put(_moneyTowerText, std::to_string(static_cast<int>(mc * barrels)));
    Put(_moneyFinalText, std::to_string(static_cast<int>(mb * bosses)));
    // Only the first group is scaled by the pay factor. With factor 2 and the default multipliers,
    // 10 enemies and 2 barrels give (20 + 10) * 13.8 = 414.
    const float score = (f * men * mm + mc * barrels + mb * bosses) * 13.8f;
    Put(_scoreText, "SCORE        " + std::to_string(static_cast<int>(score)));
}

}  // namespace Tolvane::UI
