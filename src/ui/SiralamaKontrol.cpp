/*
 * Fills one leaderboard row; without a leaderboard the old name and flag stay, but the rank and
 * its score are still set.
 */
#include "ui/SiralamaKontrol.h"

#include <algorithm>
#include <string>

#include "platform/ui.h"
#include "ui/LeaderBoard.h"

using namespace eng;

REFLECT(SiralamaKontrol, "SiralamaKontrol") {
    REFLECT_FIELDS(nameText, siralamaText, bayrak, efect, scoreText);
}

void SiralamaKontrol::Resetle(int number) {
    if (LeaderBoard* board = LeaderBoard::Instance.get()) {
        if (const std::string* name = board->RandomName(); name && nameText) nameText->SetText(*name);
        if (auto flag = board->RandomFlag(); flag && bayrak) bayrak->sprite = std::move(flag);
    }
    SetRank(number);
}

void SiralamaKontrol::SetRank(int number) {
    if (siralamaText) siralamaText->SetText("#" + std::to_string(number));
    if (scoreText) scoreText->SetText(std::to_string(ScoreForRank(number)));
}

int SiralamaKontrol::ScoreForRank(int rank) {
    // Falls with every place: about 35 000 points at the top, 5 600 around rank 5000.
    const int r = std::max(rank, 1);
    // Rank 1 gives 200 + 25000 + 9999 = 35199. From rank 10000 on the last term is 0, and integer
    // division lets neighbouring ranks share a score.
    return 200 + 2'000'000 / (r + 79) + std::max(0, 10'000 - r);
}
