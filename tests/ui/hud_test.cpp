// The small HUD widgets: the pre-run level steps, the result panel's chapter bar, the kill
// notifications, the score pane's coin figures, the finger hint, the banner backdrop, the
// pulse and the turning sun-burst. Each test builds only the objects its widget needs and runs
// real frames through the loop.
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
#include "player/PlayerController.h"
#include "ui/Artan.h"
#include "ui/BannerUI.h"
#include "ui/LevelProgressBarUI.h"
#include "ui/NotificationManager.h"
#include "ui/ParmakUI.h"
#include "ui/ProgressBar.h"
#include "ui/RotateSun.h"
#include "ui/ScoreBoard.h"
#include "ui/UIManager.h"

using namespace eng;
using namespace Tolvane::UI;
using Tolvane::Manager::UIManager;

namespace {

// Each test wires a small scene by hand, lets the loop run and reads back sprites, texts, scales
// and positions. The widgets take their input from the current store, the remote values and the
// UIManager built by Flow, so a test sets those up before the frame in which the widget reads
// them. Table tests destroy their objects and run one more frame before the next row, which keeps
// rows from seeing each other's scene. Time moves only through Frame, so every duration here is a
// count of 1/60 s steps.
constexpr float kDt = 1.0f / 60.0f;

class HudTest : public ::testing::Test {
protected:
    // The clock, input, screen size, remote values and random seed are shared by the whole
    // process, so each test starts by putting them into a known state. The banner expectations are
    // computed from this 540 by 960 screen.
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        Screen::width = 540;
        Screen::height = 960;
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        Random::Seed(7);
    }
    void TearDown() override {
        // The current store is a plain pointer to the object this fixture owns. It is dropped here
        // because the members are freed only after TearDown, and the pointer would otherwise
        // dangle.
        SetCurrentStore(nullptr);
        Remote().Clear();
        DeviceInfo::Get().SetModel("");
    }
    void Frame() { loop.Frame(kDt, raw); }
    // Adding 0.5 before the cast rounds to the nearest whole frame. Without it 0.1 s could come
    // out as 5.99 frames and run 5 instead of 6.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) Frame();
    }
    // Every child gets a RectTransform here, so callers add only the component they want to
    // inspect. The parent is dereferenced and must not be null.
    GameObject* Child(GameObject* parent, const std::string& name) {
        GameObject* go = GameObject::Create(name, &world);
        go->transform()->SetParent(parent->transform(), false);
        go->AddComponent<RectTransform>();
        return go;
    }
    // The screen flow with its run counters, as the widgets read them.
    UIManager* Flow(bool won, int men = 0, int barrels = 0, int bosses = 0) {
        auto* ui = GameObject::Create("Canvas", &world)->AddComponent<UIManager>();
        // The result and the counters are written before any frame runs, so a widget created later
        // finds them in place. The caller destroys the returned flow's object at the end of its
        // row.
        ui->_status = won;
        ui->manKilledForCoin = men;
        ui->varilKilledForCoin = barrels;
        ui->bossKilledForCoin = bosses;
        return ui;
    }
    // Members are built in declaration order, and the loop binds to the world, so the world has to
    // stay above it.
    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
};

// ---- level steps before the run ----

TEST_F(HudTest, ProgressBarMarksTheLevelsOfTheGroupOfFive) {
    // The expected values follow level % 5 green steps and level / 5 * 5 + 1 as the first number.
    // Level 23 gives 3 green steps over 21 to 25; level 5 gives none over 6 to 10, so a multiple
    // of five already shows the next group.
    struct Row {
        int level;  // 0: a new store
        int green;
        int firstNumber;
    } rows[] = {{0, 1, 1}, {1, 1, 1}, {4, 4, 1}, {5, 0, 6}, {6, 1, 6}, {9, 4, 6}, {10, 0, 11}, {23, 3, 21}};
    const auto green = Sprites::Get("hud_step_green"), yellow = Sprites::Get("hud_step_yellow");
    // Two missing sprites would both be null and compare equal, which would let every step check
    // pass, so the lookup is asserted first.
    ASSERT_TRUE(green && yellow);
    for (const Row& r : rows) {
        // Emptying the store is what makes the level 0 row a new player; otherwise the level of an
        // earlier row would still be there.
        store->DeleteAll();
        if (r.level > 0) store->SetInt(Tolvane::Keys::Level, r.level);
        GameObject* root = GameObject::Create("Progress", &world);
        root->AddComponent<RectTransform>();
        auto* bar = root->AddComponent<ProgressBar>();
        bar->GreenSprite = green;
        bar->YellowSprite = yellow;
        // The two arrays run in parallel: entry i of each describes the same step.
        for (int i = 0; i < 5; ++i) {
            bar->_progressBarArray.emplace_back(Child(root, "Step")->AddComponent<Image>());
            bar->_progressLevelTextArray.emplace_back(Child(root, "Number")->AddComponent<Text>());
        }
        bar->_levelTitleText = Child(root, "Title")->AddComponent<Text>();
        Frame();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(bar->_progressBarArray[i]->sprite, i < r.green ? green : yellow) << "level " << r.level << " step " << i;
            EXPECT_EQ(bar->_progressLevelTextArray[i]->text, std::to_string(r.firstNumber + i)) << "level " << r.level;
        }
        // The title shows the level itself, not the group: at level 5 it reads LEVEL 5 while the
        // steps below start at 6. A new store counts as level 1.
        EXPECT_EQ(bar->_levelTitleText->text, "LEVEL " + std::to_string(r.level > 0 ? r.level : 1));
        Destroy(root);
        Frame();
    }
}

TEST_F(HudTest, ChapterBarCountsTheLevelsOfTheChapterOfFour) {
    // Level - 1 levels are finished, and the bar shows that number modulo 4. A remainder of 0 is
    // ambiguous and the result settles it: at level 5 a win has just filled the chapter and shows
    // 4, while a loss stands at the start of the next one and shows 0.
    struct Row {
        int level;  // as the result panel sees it (a win has already advanced it)
        bool won;
        int completed;
    } rows[] = {{5, true, 4}, {5, false, 0}, {6, true, 1}, {6, false, 1}, {7, true, 2}, {8, false, 3}, {9, true, 4},
                {2, true, 1}};
    const auto done = Sprites::Get("hud_chapter_done"), todo = Sprites::Get("hud_chapter_todo");
    ASSERT_TRUE(done && todo);
    for (const Row& r : rows) {
        store->SetInt(Tolvane::Keys::Level, r.level);
        // The result has to come from a flow made for this row, since the same stored level gives
        // different bars for a win and a loss.
        UIManager* flow = Flow(r.won);
        Frame();  // the screen flow's first frame
        GameObject* root = GameObject::Create("Chapter", &world);
        auto* bar = root->AddComponent<LevelProgressBarUI>();
        bar->_complatedSprite = done;
        bar->_unComplatedSprite = todo;
        for (int i = 0; i < 4; ++i) bar->_imageArray.emplace_back(Child(root, "Step")->AddComponent<Image>());
        Frame();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bar->_imageArray[i]->sprite, i < r.completed ? done : todo)
                << "level " << r.level << (r.won ? " won" : " lost") << " step " << i;
        Destroy(root);
        Destroy(flow->gameObject());
        Frame();
    }
}

// ---- kill notifications ----

class NotificationTest : public HudTest {
protected:
    // Builds a manager over count hidden notes, each with the CanvasGroup whose alpha the fade
    // tests read. The frame at the end lets the manager start before a test calls it; count may be
    // 0.
    NotificationManager* Make(int count) {
        GameObject* root = GameObject::Create("Notifications", &world);
        root->AddComponent<RectTransform>();
        auto* n = root->AddComponent<NotificationManager>();
        for (int i = 0; i < count; ++i) {
            GameObject* note = Child(root, "Note" + std::to_string(i));
            note->AddComponent<CanvasGroup>();
            note->SetActive(false);
            n->_notifications.emplace_back(note);
        }
        Frame();
        return n;
    }
    // Lists the indices of the active notes, so one comparison with a single-element vector proves
    // both which note is up and that no other is.
    static std::vector<int> Shown(const NotificationManager& n) {
        std::vector<int> on;
        for (size_t i = 0; i < n._notifications.size(); ++i)
            if (n._notifications[i]->activeSelf()) on.push_back(static_cast<int>(i));
        return on;
    }
};

TEST_F(NotificationTest, NeverShowsTheSameNotificationTwiceInARowNorTwoAtOnce) {
    NotificationManager* n = Make(8);
    EXPECT_EQ(NotificationManager::Instance.get(), n);
    // Taken before the first call, so even the first pick must differ from the value the manager
    // starts with.
    int previous = n->current;
    for (int i = 0; i < 10; ++i) {
        n->OpenNotification();
        EXPECT_NE(n->current, previous) << "call " << i;
        EXPECT_GE(n->current, 0);
        EXPECT_LT(n->current, 8);
        // Kills 0.1 s apart: the earlier word leaves before the new one pops, never overlapping it.
        EXPECT_EQ(Shown(*n), std::vector<int>{n->current}) << "call " << i;
        previous = n->current;
        // At 0.1 s per call, ten calls span about one second. Each earlier note is therefore still
        // within its own display time when the next one opens, and has to be closed by the call
        // itself.
        Run(0.1f);
    }
    // The counter goes up once per call, whichever note was picked.
    EXPECT_EQ(n->opened, 10);
}

TEST_F(NotificationTest, PopsInStaysOneSecondAndFadesOut) {
    NotificationManager* n = Make(8);
    n->OpenNotification();
    // The note is looked up through current after the call, because the pick is random and the
    // index is not known beforehand.
    GameObject* note = n->_notifications[static_cast<size_t>(n->current)].get();
    auto* group = note->GetComponent<CanvasGroup>();
    EXPECT_LT(note->transform()->localScale().x, 1.0f);  // pops in from smaller
    Run(0.4f);
    EXPECT_FLOAT_EQ(note->transform()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // The fade overlaps the end of the display time: at 0.9 s the note is still active but already
    // clearly transparent. It is switched off only after that, by 1.05 s.
    Run(0.5f);  // 0.9 s
    EXPECT_TRUE(note->activeSelf());
    EXPECT_LT(group->alpha, 0.75f);
    Run(0.15f);  // past 1 s
    EXPECT_FALSE(note->activeSelf());
    EXPECT_TRUE(Shown(*n).empty());
}

TEST_F(NotificationTest, ANotificationShownAgainStaysAFullSecondFromItsLastShow) {
    // With two notifications the calls alternate: A, B, A.
    NotificationManager* n = Make(2);
    // The timeline is A at 0 s, B at 0.3 s and A again at 0.6 s. A hide left over from the first
    // show would close A at about 1.0 s, in the middle of its second show.
    n->OpenNotification();
    const int a = n->current;
    Run(0.3f);
    n->OpenNotification();
    Run(0.3f);
    n->OpenNotification();
    ASSERT_EQ(n->current, a);
    EXPECT_EQ(Shown(*n), std::vector<int>{a});  // B went the moment A came back
    Run(0.75f);  // 1.35 s after A first showed, 0.75 s after it showed again
    EXPECT_EQ(Shown(*n), std::vector<int>{a});
    // The alpha check covers the old fade as well: a note that is active but faded by the first
    // show's tween would fail here.
    EXPECT_GT(n->_notifications[static_cast<size_t>(a)]->GetComponent<CanvasGroup>()->alpha, 0.5f);
    // Now 1.1 s after the second show, so the note must have closed by its own timer.
    Run(0.35f);
    EXPECT_TRUE(Shown(*n).empty());
}

TEST_F(NotificationTest, FewNotificationsNeitherHangNorReadPastTheList) {
    // With no notes there is nothing to pick, yet the call still has to count and return.
    NotificationManager* none = Make(0);
    none->OpenNotification();
    EXPECT_EQ(none->opened, 1);
    // With a single note the rule of never repeating cannot be met. A pick that retries until the
    // index changes would loop for ever, so index 0 is expected each time.
    NotificationManager* one = Make(1);
    for (int i = 0; i < 3; ++i) {
        one->OpenNotification();
        EXPECT_EQ(one->current, 0);
        EXPECT_EQ(Shown(*one), std::vector<int>{0});
        Run(0.2f);
    }
}

// ---- score pane ----

TEST_F(HudTest, ScorePaneShowsCountsCoinsAndScoreWithTheRemoteMultipliers) {
    // The pay factor in these rows is 2 + ParaArtis * step, with ParaArtis 2 by default. The step
    // is 0 below level 6, then 1, and becomes 2, 3 and 4 at levels 10, 15 and 20, where it stays:
    // level 44 still pays 10 per man. At level 12 with ParaArtis 3 it is 2 + 3 * 2 = 8, and 3 men
    // at 1.5 give 36.
    struct Row {
        int level;
        std::vector<std::pair<const char*, double>> remote;
        int men, barrels, bosses;
        const char* money[3];
        // The scores match the coin sum times 13.8 with the fraction dropped: 6 + 10 + 3 = 19
        // gives 262. The sum is taken before the coins are cut to whole numbers: 4.2 + 7.5 = 11.7
        // gives 161, whereas the displayed 4 + 7 would give 151.
        const char* score;
    } rows[] = {
        // Defaults: pay factor 2 below level 6, barrels 5, final enemies 3 each (a float here).
        {1, {}, 3, 2, 1, {"6", "10", "3"}, "SCORE        262"},
        {5, {}, 1, 0, 0, {"2", "0", "0"}, "SCORE        27"},
        {6, {}, 1, 0, 0, {"4", "0", "0"}, "SCORE        55"},
        {9, {}, 1, 0, 0, {"4", "0", "0"}, "SCORE        55"},
        {10, {}, 1, 0, 0, {"6", "0", "0"}, "SCORE        82"},
        {15, {}, 1, 0, 0, {"8", "0", "0"}, "SCORE        110"},
        {19, {}, 1, 0, 0, {"8", "0", "0"}, "SCORE        110"},
        {20, {}, 1, 0, 0, {"10", "0", "0"}, "SCORE        138"},
        {44, {}, 2, 0, 0, {"20", "0", "0"}, "SCORE        276"},
        // Remote values: the pay factor follows "ParaArtis", fractions are dropped.
        {12, {{"ParaArtis", 3}, {"ManMultiplier", 1.5}, {"VarilMultiplier", 2}, {"BossMultiplier", 4}}, 3, 4, 2,
         {"36", "8", "8"}, "SCORE        717"},
        {1, {{"ManMultiplier", 0.7}, {"BossMultiplier", 2.5}}, 3, 0, 3, {"4", "0", "7"}, "SCORE        161"},
        {7, {{"ParaArtis", 0.5}}, 0, 0, 0, {"0", "0", "0"}, "SCORE        0"},
    };
    for (const Row& r : rows) {
        // A row lists only the values it changes, so those of the row before must go first or the
        // defaults would not apply.
        Remote().Clear();
        for (const auto& [key, value] : r.remote) Remote().Set(key, value);
        store->SetInt(Tolvane::Keys::Level, r.level);
        UIManager* flow = Flow(true, r.men, r.barrels, r.bosses);
        Frame();
        GameObject* root = GameObject::Create("Score", &world);
        auto* board = root->AddComponent<ScoreBoard>();
        // Pointers to the board's own fields, so the loop below fills all seven in place before
        // the frame that writes the texts.
        Ref<Text>* texts[] = {&board->_killedEnemyText, &board->_killedTowerText, &board->_killedFinalText,
                              &board->_moneyEnemyText,  &board->_moneyTowerText,  &board->_moneyFinalText,
                              &board->_scoreText};
        for (Ref<Text>* t : texts) *t = Child(root, "Text")->AddComponent<Text>();
        Frame();
        const std::string at = "level " + std::to_string(r.level);
        EXPECT_EQ(board->_killedEnemyText->text, "x" + std::to_string(r.men)) << at;
        EXPECT_EQ(board->_killedTowerText->text, "x" + std::to_string(r.barrels)) << at;
        EXPECT_EQ(board->_killedFinalText->text, "x" + std::to_string(r.bosses)) << at;
        EXPECT_EQ(board->_moneyEnemyText->text, r.money[0]) << at;
        EXPECT_EQ(board->_moneyTowerText->text, r.money[1]) << at;
        EXPECT_EQ(board->_moneyFinalText->text, r.money[2]) << at;
        EXPECT_EQ(board->_scoreText->text, r.score) << at;
        Destroy(root);
        Destroy(flow->gameObject());
        Frame();
    }
}

// ---- finger hint ----

TEST_F(HudTest, FingerSwingsUntilTheRunStarts) {
    GameObject* soldier = GameObject::Create("Player", &world);
    auto* player = soldier->AddComponent<Tolvane::Player::PlayerController>();
    GameObject* finger = GameObject::Create("Finger", &world);
    auto* rt = finger->AddComponent<RectTransform>();
    finger->AddComponent<ParmakUI>();
    int frames = 0;
    // Times are absolute from the start of the test, as the frame count carries over between
    // calls. The small margin stops rounding from adding an extra frame at a time such as 0.75 s,
    // which is exactly 45 frames.
    auto runTo = [&](float seconds) {
        while (frames * kDt < seconds - 1e-4f) {
            Frame();
            ++frames;
        }
        return rt->anchoredPosition.x;
    };
    // Out to the right in 0.75 s, then from side to side in 1.5 s, all linear (a frame of slack
    // between moves).
    struct Sample {
        float at, x;
    } samples[] = {{0.375f, 125}, {0.75f, 250}, {1.5f, 20}, {2.25f, -210}, {3.0f, 20}};
    // The finger moves between 5 and 6 units a frame, so a tolerance of 15 allows a little under
    // three frames of drift.
    for (const Sample& s : samples) EXPECT_NEAR(runTo(s.at), s.x, 15.0f) << "at " << s.at << " s";
    // Set at 3.0 s, halfway from -210 to 250. That move ends at 3.75 s, so the finger must rest at
    // 250 at 4 s and still be there at 7 s.
    player->gameOn = true;  // the move under way finishes, no new one starts
    EXPECT_FLOAT_EQ(runTo(4.0f), 250.0f);
    EXPECT_FLOAT_EQ(runTo(7.0f), 250.0f);
}

// ---- banner backdrop ----

TEST_F(HudTest, BannerBackdropIsATenthOfTheScreenOrAThirteenthOnAnIPad) {
    struct Row {
        // Matching is case-sensitive: the lower-case name in the table gets the ordinary tenth.
        const char* model;
        bool scaledCanvas;  // a 1080-wide reference canvas on a 540-pixel screen: two units per pixel
        float oran;
    } rows[] = {{"iPad8,1", false, 13}, {"iPhone12,1", false, 10}, {"Pixel 7", false, 10}, {"ipad", false, 10},
                {"iPad13,4", true, 13}, {"SM-G991B", true, 10}};
    for (const Row& r : rows) {
        DeviceInfo::Get().SetModel(r.model);
        // The batch lets the banner, its canvas, anchors and image be put together before the
        // banner sizes itself. The checks follow EndBatch with no frame between, so the sizing has
        // to be done by then.
        world.BeginBatch();
        GameObject* canvas = GameObject::Create("Canvas", &world);
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        if (r.scaledCanvas) canvas->AddComponent<CanvasScaler>();
        GameObject* go = Child(canvas, "Banner");
        go->GetComponent<RectTransform>()->anchorMin = go->GetComponent<RectTransform>()->anchorMax = {0.5f, 0.0f};
        auto* banner = go->AddComponent<BannerUI>();
        banner->bannerBackGround = go->AddComponent<Image>();
        world.EndBatch();
        const float units = r.scaledCanvas ? 2.0f : 1.0f;  // canvas units per screen pixel
        EXPECT_FLOAT_EQ(banner->BannerOran, r.oran) << r.model;
        EXPECT_EQ(banner->witdh, 540);
        EXPECT_EQ(banner->height, 960);
        auto* rt = go->GetComponent<RectTransform>();
        EXPECT_NEAR(rt->sizeDelta.x, 540 * units, 1e-3f) << r.model;
        EXPECT_NEAR(rt->sizeDelta.y, 960 / r.oran * units, 1e-3f) << r.model;
        // Half the strip's height, which lifts a centred rectangle until its lower edge meets the
        // anchor at the bottom. At a tenth of 960 that is 48 pixels, or 96 units on the scaled
        // canvas.
        EXPECT_NEAR(rt->anchoredPosition.y, 960 / (2 * r.oran) * units, 1e-3f) << r.model;
        // On screen: the strip's bottom edge lies on the screen's bottom edge.
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].y, 0.0f, 0.01f) << r.model;
        // World corners are in screen pixels, so the height is 960 / oran on both kinds of canvas
        // although sizeDelta doubles on the scaled one.
        EXPECT_NEAR(corners[1].y - corners[0].y, 960 / r.oran, 0.01f) << r.model;
        Destroy(canvas);
        Frame();
    }
}

// ---- pulse and sun-burst ----

TEST_F(HudTest, PulseGrowsToItsEndScaleAndBackAndRestartsFromTheStart) {
    GameObject* go = GameObject::Create("Icon", &world);
    auto* pulse = go->AddComponent<Artan>();
    pulse->scaleSpeed = 2.0f;  // along the scale vector: |(0.2, 0.2, 0.2)| / 2 = 0.17 s each way
    Frame();
    EXPECT_EQ(Artan::Instance.get(), pulse);
    pulse->ScaleObject();
    float highest = 0;
    // At speed 2 each axis grows by about 1.15 a second, so after 0.15 s the scale is near 1.17,
    // just short of the turn at 1.2.
    for (int i = 0; i < 9; ++i) {  // 0.15 s: still growing
        Frame();
        highest = std::max(highest, go->transform()->localScale().x);
    }
    EXPECT_FALSE(pulse->down);
    EXPECT_GT(highest, 1.15f);
    Run(0.05f);
    EXPECT_TRUE(pulse->down);
    EXPECT_LT(go->transform()->localScale().x, 1.2f);  // on its way back
    // By now 0.4 s have passed, more than the 0.35 s of a full pulse, so the scale must be exactly
    // the start value and the coroutine finished.
    Run(0.2f);
    EXPECT_EQ(go->transform()->localScale(), Vector3::one());
    EXPECT_FALSE(pulse->_SetScale.running());

    // A pulse asked for mid-way starts again from the start scale.
    pulse->ScaleObject();
    // 0.25 s is past the turn at 0.17 s but before the end at 0.35 s, so the pulse is interrupted
    // while shrinking.
    Run(0.25f);
    ASSERT_TRUE(pulse->down);
    pulse->ScaleObject();
    EXPECT_EQ(go->transform()->localScale(), Vector3::one());
    EXPECT_FALSE(pulse->down);
    Run(0.1f);
    EXPECT_GT(go->transform()->localScale().x, 1.05f);  // growing again
    Run(0.3f);
    EXPECT_EQ(go->transform()->localScale(), Vector3::one());

    // Without a speed it never gets anywhere: no pulse at all rather than one that never ends.
    pulse->scaleSpeed = 0;
    pulse->ScaleObject();
    EXPECT_FALSE(pulse->_SetScale.running());
    pulse->scaleSpeed = 2.0f;
    pulse->ScaleObject();
    Destroy(go);
    Run(0.2f);  // the running pulse died with its object
}

TEST_F(HudTest, SunBurstTurnsTwentyFiveDegreesASecond) {
    GameObject* go = GameObject::Create("Sun", &world);
    go->AddComponent<RectTransform>();
    auto* sun = go->AddComponent<RotateSun>();
    Frame();
    ASSERT_TRUE(sun->_rect);
    const Quaternion before = go->transform()->localRotation();
    Run(2.0f);
    const Quaternion after = go->transform()->localRotation();
    // 25 degrees a second over 2 s. The total stays below 180 degrees, where the angle between two
    // rotations would stop growing.
    EXPECT_NEAR(Quaternion::Angle(before, after), 50.0f, 0.1f);
    // A turn about the forward axis leaves that axis where it was; a tilt about x or y would pull
    // z below 1.
    const Vector3 axis = after * Vector3::forward();  // about the forward axis only
    EXPECT_NEAR(axis.z, 1.0f, 1e-4f);
}

}  // namespace
