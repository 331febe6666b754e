// The leaderboard after a win: the list around the stored rank, the climb by the number of
// final dummies that died (ranks, rows and "PlayerSira"), the once-per-scene opening, the remote
// switch, the player's flag by language and where the next button leads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/progress_keys.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/sprites.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "ui/LeaderBoard.h"
#include "ui/SiralamaKontrol.h"
#include "ui/UIManager.h"
#include "ui/WinUI.h"

using namespace eng;
namespace Keys = Tolvane::Keys;

namespace {

// Builds a complete board by hand and follows the player's row through the list, the climb and the
// way out of the screen. Make wires the objects and runs the frame in which the board fills its
// list from the stored rank; a test then sets listUpNum, calls LeaderBoardOn and runs time
// forward. Rows, Ranks and PlayerIndex read the result back from the list's children, so sibling
// order is what counts as the order on screen. The store links the steps: the board reads its rank
// there, saves the new one there and takes the next button's choice from it.
constexpr float kDt = 1.0f / 60.0f;
// Also fixes the list's height in Make: 8 rows of 110 and 7 gaps of 12 come to 964.
constexpr float kRowHeight = 110.0f;

// The order matters: the language test expects flags by index into this list, for example 4 for
// French and 9 for Turkish. Make takes entries from the front, so its flags argument must not
// exceed the ten names here.
const char* const kFlagNames[] = {"hud_flag_us", "hud_flag_br", "hud_flag_cn", "hud_flag_es", "hud_flag_fr",
                                  "hud_flag_de", "hud_flag_it", "hud_flag_kr", "hud_flag_ru", "hud_flag_tr"};

class LeaderBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        Screen::width = 540;
        Screen::height = 960;
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        Random::Seed(11);
        // The language is process-wide, so the machine's own value is kept for TearDown, and
        // English makes the player's flag predictable in the other tests.
        language = DeviceInfo::Get().language();
        DeviceInfo::Get().SetLanguage("en");
    }
    void TearDown() override {
        // Cleared before the store member is freed, which happens after this method returns.
        SetCurrentStore(nullptr);
        Remote().Clear();
        DeviceInfo::Get().SetLanguage(language);
    }
    void Frame() { loop.Frame(kDt, raw); }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) Frame();
    }

    // Without a parent the object becomes a root. One anchor point is used for both corners, so
    // size is the real size and does not stretch with the parent.
    RectTransform* Rect(GameObject* parent, const std::string& name, Vector2 size, Vector2 anchor = {0.5f, 0.5f},
                        Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* go = GameObject::Create(name, &world);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        return rt;
    }

    // A board as the level's canvas holds it: the panel with the list and the waiting holder
    // over it, an inactive row template, the next button. `rank` 0 leaves the store new.
    LeaderBoard* Make(int rank, int flags = 10) {
        // Rank 0 writes nothing, so a rank left in the store by an earlier board stays in force.
        // Tests that need a new store call DeleteAll first.
        if (rank > 0) store->SetInt(Keys::PlayerSira, rank);
        GameObject* canvas = GameObject::Create("Canvas", &world);
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        GameObject* panel = Rect(canvas, "Panel", {1000, 1600})->gameObject();
        const Vector2 listSize{900, 8 * kRowHeight + 7 * 12};
        RectTransform* list = Rect(panel, "List", listSize);
        RectTransform* waiting = Rect(panel, "Waiting", listSize);

        // Anchor and pivot are both at the top centre, so a row's position is measured down from
        // the top of its parent.
        RectTransform* row = Rect(canvas, "Row", {900, kRowHeight}, {0.5f, 1}, {0.5f, 1});
        row->gameObject()->AddComponent<Image>();
        auto* kontrol = row->gameObject()->AddComponent<SiralamaKontrol>();
        kontrol->nameText = Rect(row->gameObject(), "Name", {400, 80})->gameObject()->AddComponent<Text>();
        kontrol->siralamaText = Rect(row->gameObject(), "Rank", {200, 80})->gameObject()->AddComponent<Text>();
        kontrol->scoreText = Rect(row->gameObject(), "Score", {200, 80})->gameObject()->AddComponent<Text>();
        kontrol->bayrak = Rect(row->gameObject(), "Flag", {84, 56})->gameObject()->AddComponent<Image>();
        GameObject* efect = Rect(row->gameObject(), "Effect", {960, 150})->gameObject();
        // The effect starts hidden, so finding it active after a climb shows that the board
        // switched it on.
        efect->SetActive(false);
        kontrol->efect = efect;
        // Hidden only once its parts are wired. It is the pattern the list rows come from, not a
        // row itself.
        row->gameObject()->SetActive(false);

        GameObject* boardObject = Rect(canvas, "Board", {10, 10})->gameObject();
        auto* board = boardObject->AddComponent<LeaderBoard>();
        // Every field from here on must be set before the frame at the end, because that is when
        // the list is built from them.
        board->startParent = list->transform();
        board->playerWaitingParent = waiting->transform();
        board->obj = row->gameObject();
        board->leaderCanvas = panel;
        board->nextButton = Rect(panel, "Next", {400, 140})->gameObject();
        board->beforeLeaderCanvas = Rect(canvas, "WinPanel", {100, 100})->gameObject();
        board->isimListesi = {"Mert", "Aylin", "Lucas", "Sofia", "Kenji", "Emma"};
        for (int i = 0; i < flags; ++i) board->bayrakListesi.push_back(Sprites::Get(kFlagNames[i]));
        board->playerHolder = Sprites::Get("hud_row_player");
        board->kaymaHizi = 6.0f;
        Frame();  // start: the list is built
        return board;
    }

    // Children without a SiralamaKontrol are skipped, so anything else under the list does not
    // shift the indices.
    static std::vector<SiralamaKontrol*> Rows(const LeaderBoard& b) {
        std::vector<SiralamaKontrol*> rows;
        for (Transform* t : b.startParent->children())
            if (auto* r = t->GetComponent<SiralamaKontrol>()) rows.push_back(r);
        return rows;
    }
    static std::vector<int> Ranks(const LeaderBoard& b) {
        std::vector<int> ranks;
        // Drops the leading # before the conversion. std::stoi throws on a text without a number,
        // so a row that was never filled in fails the test.
        for (SiralamaKontrol* r : Rows(b)) ranks.push_back(std::stoi(r->siralamaText->text.substr(1)));
        return ranks;
    }
    // Gives the player's place from the top, counted from 0, or -1 when the player's row is not
    // among the list's children.
    static int PlayerIndex(const LeaderBoard& b) {
        const auto rows = Rows(b);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->gameObject() == b.playerObject.get()) return static_cast<int>(i);
        return -1;
    }
    static std::vector<int> Consecutive(int first, int count) {
        std::vector<int> v;
        for (int i = 0; i < count; ++i) v.push_back(first + i);
        return v;
    }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    std::string language;
};

TEST_F(LeaderBoardTest, ListsEightRowsAroundTheStoredRank) {
    // The player stands fourth with three better ranks above, as long as there are three: the
    // first rank is max(1, stored - 3). Rank 250 gives 247 to 254 with the player at index 3,
    // while rank 2 gives 1 to 8 at index 1.
    struct Row {
        int stored;  // 0: a new store
        int firstRank, playerIndex;
    } rows[] = {{0, 4997, 3}, {250, 247, 3}, {4, 1, 3}, {3, 1, 2}, {2, 1, 1}, {1, 1, 0}};
    for (const Row& r : rows) {
        store->DeleteAll();
        // A value left from an earlier win. Building the board has to put it back to 0, which is
        // checked below.
        store->SetInt(Keys::NextLevelLeader, 2);
        LeaderBoard* board = Make(r.stored);
        const int rank = r.stored ? r.stored : 5000;
        const std::string at = "rank " + std::to_string(rank);
        // For a new store this also shows that the starting rank of 5000 is written back, not just
        // displayed.
        EXPECT_EQ(store->GetInt(Keys::PlayerSira), rank) << at;
        EXPECT_EQ(store->GetInt(Keys::NextLevelLeader, -1), 0) << at;
        EXPECT_FALSE(board->leaderCanvas->activeSelf());
        EXPECT_FALSE(board->nextButton->activeSelf());
        EXPECT_EQ(Ranks(*board), Consecutive(r.firstRank, 8)) << at;
        ASSERT_EQ(PlayerIndex(*board), r.playerIndex) << at;

        const auto list = Rows(*board);
        const SiralamaKontrol* you = list[static_cast<size_t>(r.playerIndex)];
        EXPECT_EQ(you->nameText->text, "You");
        EXPECT_EQ(you->nameText->color, Color::Hex(0xffd23f));
        EXPECT_EQ(you->GetComponent<Image>()->sprite, board->playerHolder);
        EXPECT_EQ(you->bayrak->sprite, board->bayrakListesi[0]);  // English
        // Starts far above any row so that the first comparison passes. After that each top edge
        // must lie strictly below the one before.
        float lastTop = 1e9f;
        for (const SiralamaKontrol* row : list) {
            if (row != you) {
                const auto& names = board->isimListesi;
                EXPECT_NE(std::find(names.begin(), names.end(), row->nameText->text), names.end());
                const auto& flags = board->bayrakListesi;
                EXPECT_NE(std::find(flags.begin(), flags.end(), row->bayrak->sprite), flags.end());
            }
            // Stacked top to bottom in list order, none past the bottom of the list.
            Vector2 c[4];
            row->GetComponent<RectTransform>()->GetCanvasCorners(c);
            EXPECT_LT(c[1].y, lastTop) << at;
            lastTop = c[1].y;
        }
        Destroy(board->transform()->root()->gameObject());
        Frame();
    }
}

TEST_F(LeaderBoardTest, ClimbsByTheDummiesThatDied) {
    // The new rank is max(1, stored - places). From 5000, 3 dummies give 4 places and rank 4996;
    // from 10, 10 dummies give 15 places, which would pass the top and stops at 1.
    struct Row {
        int stored, dummies, places, newRank;
    } rows[] = {
        {5000, 3, 4, 4996}, {5000, 13, 30, 4970}, {5000, 1, 2, 4998}, {10, 10, 15, 1},
        {12, 9, 10, 2},     {5, 2, 3, 2},         {3, 1, 2, 1},       {400, 11, 20, 380},
    };
    for (const Row& r : rows) {
        store->DeleteAll();
        LeaderBoard* board = Make(r.stored);
        const std::string at = std::to_string(r.stored) + " with " + std::to_string(r.dummies) + " dummies";
        board->listUpNum = r.dummies;
        board->LeaderBoardOn();
        // The number of places is settled inside the call, before any frame runs, so it can be
        // checked at once.
        EXPECT_EQ(board->temp, r.places) << at;
        EXPECT_EQ(board->bonusAmount, r.places) << at;
        // Long enough for the panel to reach full scale, but short of the delay before the climb,
        // so the stored rank must still be the old one.
        Run(0.6f);
        EXPECT_TRUE(board->leaderCanvas->activeSelf()) << at;
        EXPECT_FLOAT_EQ(board->leaderCanvas->transform()->localScale().x, 1.0f) << at;
        EXPECT_EQ(store->GetInt(Keys::PlayerSira), r.stored) << at;  // the climb waits a second
        Run(5.0f);

        EXPECT_EQ(board->playerYeniSira, r.newRank) << at;
        EXPECT_EQ(store->GetInt(Keys::PlayerSira), r.newRank) << at;
        EXPECT_TRUE(board->nextButton->activeSelf()) << at;
        EXPECT_FALSE(board->textSay);
        // Near the top there are fewer than three ranks above the player: new rank 2 means second
        // place, while any rank from 4 on means fourth.
        const int place = std::min(r.newRank, 4);  // from the top, 1-based
        ASSERT_EQ(PlayerIndex(*board), place - 1) << at;
        const auto ranks = Ranks(*board);
        EXPECT_EQ(ranks, Consecutive(r.newRank - place + 1, static_cast<int>(ranks.size()))) << at;
        // New rows came in above the player until rank 2 was reached.
        const int created = std::min(r.places, std::max(0, r.stored - 4 - 1));
        EXPECT_EQ(ranks.size(), 8u + static_cast<size_t>(created)) << at;
        const auto list = Rows(*board);
        EXPECT_EQ(list[static_cast<size_t>(place - 1)]->siralamaText->text, "#" + std::to_string(r.newRank));
        EXPECT_TRUE(board->scaledObject.empty()) << at;
        int shown = 0;
        for (SiralamaKontrol* row : list) {
            EXPECT_EQ(row->transform()->localScale(), Vector3::one()) << at;
            shown += row->gameObject()->activeSelf();
        }
        // The list grows, but only eight rows stay active; rows pushed out at the bottom are
        // hidden rather than removed.
        EXPECT_EQ(shown, std::min<int>(8, static_cast<int>(list.size()))) << at;
        EXPECT_TRUE(list[static_cast<size_t>(place - 1)]->efect->activeSelf()) << at;
        Destroy(board->transform()->root()->gameObject());
        Frame();
    }
}

TEST_F(LeaderBoardTest, RankIsSavedWhenTheClimbStartsAndCountsDown) {
    LeaderBoard* board = Make(0);
    board->listUpNum = 13;  // 30 places
    board->LeaderBoardOn();
    // The climb has run for about 0.23 s, some 6 of its 30 ranks, so the label is still counting
    // while the store already holds the final rank. Leaving the scene at this point would not lose
    // the climb.
    Run(1.45f);  // the climb started at about 1.22 s
    EXPECT_EQ(store->GetInt(Keys::PlayerSira), 4970);
    ASSERT_TRUE(board->textSay);
    const int shown = std::stoi(board->playerSiraText->text.substr(1));
    EXPECT_LT(shown, 5000);
    EXPECT_GT(shown, 4970);
    Run(0.4f);
    EXPECT_LT(std::stoi(board->playerSiraText->text.substr(1)), shown);  // 25 ranks a second
    // 30 ranks at 25 a second take 1.2 s, so the count has long ended and must stop exactly on the
    // stored value.
    Run(3.0f);
    EXPECT_EQ(board->playerSiraText->text, "#4970");
}

TEST_F(LeaderBoardTest, PlacesClimbedForEveryNumberOfDummies) {
    // Indexed directly by the number of dummies. Entry 0 only pads the array, as zero dummies goes
    // to the other branch below.
    const int fixed[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
    for (int dummies = 0; dummies <= 20; ++dummies) {
        // The store is not emptied between rounds. No time runs after LeaderBoardOn, so no climb
        // starts and every board begins at 5000.
        LeaderBoard* board = Make(0);
        board->listUpNum = dummies;
        board->LeaderBoardOn();
        if (dummies >= 1 && dummies <= 13) {
            EXPECT_EQ(board->temp, fixed[dummies]) << dummies;
        } else {
            // Zero dummies and more than 13 get a value within a range, so only its limits from 35
            // to 49 are checked.
            EXPECT_GE(board->temp, 35) << dummies;
            EXPECT_LE(board->temp, 49) << dummies;
        }
        Destroy(board->transform()->root()->gameObject());
        Frame();
    }
}

TEST_F(LeaderBoardTest, AtRankOneTheNextButtonShowsWithoutAClimb) {
    LeaderBoard* board = Make(1);
    board->listUpNum = 5;
    board->LeaderBoardOn();
    // Far less than the delay before a climb: with no rank left to gain the button must not wait
    // for one.
    Run(0.3f);
    EXPECT_TRUE(board->nextButton->activeSelf());
    Run(3.0f);
    // The longer run shows that no climb begins late, although five dummies would be worth 6
    // places.
    EXPECT_EQ(store->GetInt(Keys::PlayerSira), 1);
    EXPECT_EQ(Ranks(*board), Consecutive(1, 8));
    EXPECT_EQ(PlayerIndex(*board), 0);
}

TEST_F(LeaderBoardTest, OpensOncePerSceneAndNotAtAllWhenSwitchedOff) {
    for (bool on : {true, false}) {
        store->DeleteAll();
        Remote().Set("LeaderBoard", on);
        LeaderBoard* board = Make(0);
        board->listUpNum = 3;
        board->LeaderBoardOn();
        // Were the second call accepted, 13 dummies would turn the 4 places into 30.
        board->listUpNum = 13;
        board->LeaderBoardOn();  // ignored: already opened
        EXPECT_EQ(board->temp, 4);
        Run(5.0f);
        // With the switch off the board still counts as opened and the places are still worked
        // out. What stays away is the panel, the button and the change of rank.
        EXPECT_TRUE(board->leaderBoardOpened);
        EXPECT_EQ(board->leaderCanvas->activeSelf(), on);
        EXPECT_EQ(board->nextButton->activeSelf(), on);
        EXPECT_EQ(store->GetInt(Keys::PlayerSira), on ? 4996 : 5000);
        Destroy(board->transform()->root()->gameObject());
        Frame();
    }
}

TEST_F(LeaderBoardTest, PlayerFlagFollowsTheSystemLanguage) {
    // The last row asks for Turkish with only three flags loaded: index 9 would be past the end,
    // so the first flag is expected.
    struct Row {
        const char* language;
        int flags, index;
    } rows[] = {{"pt", 10, 1}, {"zh", 10, 2}, {"fr", 10, 4}, {"de", 10, 5}, {"it", 10, 6}, {"ko", 10, 7},
                {"ru", 10, 8}, {"tr", 10, 9}, {"en", 10, 0}, {"es", 10, 0}, {"tr", 3, 0}};
    for (const Row& r : rows) {
        DeviceInfo::Get().SetLanguage(r.language);
        LeaderBoard* board = Make(0, r.flags);
        // Asserted because the next line dereferences it.
        ASSERT_TRUE(board->playerBayrakImage);
        EXPECT_EQ(board->playerBayrakImage->sprite, board->bayrakListesi[static_cast<size_t>(r.index)])
            << r.language << " with " << r.flags << " flags";
        Destroy(board->transform()->root()->gameObject());
        Frame();
    }
}

TEST_F(LeaderBoardTest, NextButtonGoesOnOrToTheNewWeaponScreen) {
    std::vector<std::string> loaded;
    // Stands in for scene loading: it records the requested name, builds nothing and reports
    // success.
    world.SetSceneBuilder([&loaded](World&, const std::string& name) {
        loaded.push_back(name);
        return true;
    });
    // Values up to 1, and a missing key, load the next level; 2 opens the weapon screen instead; 3
    // does neither and leaves the board open.
    struct Row {
        int nextLevelLeader;  // -1: not in the store (the reader's default is 1)
        bool loadsNextLevel, rewardScreen;
    } rows[] = {{-1, true, false}, {0, true, false}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (const Row& r : rows) {
        GameObject* screens = GameObject::Create("Screens", &world);
        auto* flow = screens->AddComponent<Tolvane::Manager::UIManager>();
        flow->_winUI = GameObject::Create("WinScreen", &world);
        flow->_winUI->transform()->SetParent(screens->transform());
        // Zero scale is how the win screen is hidden here, so a scale of one afterwards proves
        // that it was brought back.
        flow->_winUI->transform()->SetLocalScale(Vector3::zero());
        auto* win = screens->AddComponent<Tolvane::UI::WinUI>();
        win->_rewardWinButton = GameObject::Create("RewardWin", &world);
        win->_rewardWinButton->transform()->SetParent(screens->transform());
        win->_rewardWinButton->SetActive(false);
        LeaderBoard* board = Make(0);
        // Building the board closes its panel. It is opened again so that the press has something
        // to hide.
        board->leaderCanvas->SetActive(true);
        // This has to come after Make, because building the board resets the key to 0 and would
        // overwrite the row's value.
        if (r.nextLevelLeader < 0) store->DeleteKey(Keys::NextLevelLeader);
        else store->SetInt(Keys::NextLevelLeader, r.nextLevelLeader);
        loaded.clear();

        board->NextButton();
        const std::string at = "nextLevelLeader " + std::to_string(r.nextLevelLeader);
        EXPECT_EQ(win->_rewardWinButton->activeSelf(), r.rewardScreen) << at;
        EXPECT_EQ(board->leaderCanvas->activeSelf(), !r.rewardScreen) << at;
        EXPECT_EQ(board->beforeLeaderCanvas->activeSelf(), !r.rewardScreen) << at;
        EXPECT_EQ(flow->_winUI->transform()->localScale(), r.rewardScreen ? Vector3::one() : Vector3::zero()) << at;
        // The requested scene switch may remove these objects during the coming frame. A Ref can
        // be tested afterwards, so only what is still there gets destroyed.
        Ref<GameObject> boardRoot = board->transform()->root()->gameObject(), screensRef = screens;
        Frame();  // a requested scene switch happens at the end of the frame
        EXPECT_EQ(loaded, r.loadsNextLevel ? std::vector<std::string>{"Kontrol"} : std::vector<std::string>{}) << at;
        if (boardRoot) Destroy(boardRoot.get());
        if (screensRef) Destroy(screensRef.get());
        Frame();
    }
}

}  // namespace
