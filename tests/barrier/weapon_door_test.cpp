// Weapon doors: which weapons a pair offers and how many bullets each flag needs, the picture's
// colour steps as the count runs down, numbered flags counting damage, the tear that opens the
// cloth, the cloth simulating only while the soldier is near, and the pickup levels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "barrier/DoubleDoorController.h"
#include "barrier/KapiWeapon.h"
#include "barrier/PaperController.h"
#include "boot/tuning_keys.h"
#include "platform/analytics.h"
#include "platform/cloth.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/material.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/particles.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "support/test_paths.h"

using namespace eng;
using Tolvane::Barrier::DoorType;
using Tolvane::Barrier::DoubleDoorController;
using Tolvane::Barrier::KapiWeapon;
using Tolvane::Barrier::PaperController;
using Tolvane::Player::PlayerController;

namespace {

// Each test gets a fresh world, an in-memory store and a player. The current store, remote values
// and machine output are global, so SetUp puts them in a known state and TearDown resets them for
// the next test.
class WeaponDoorTest : public ::testing::Test {
public:
    void SetUp() override {
        Time::Reset();
        store = ProgressStore::InMemory();
        // SetCurrentStore gets only the raw pointer while the fixture keeps ownership, so TearDown
        // clears it before the store member is destroyed.
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        MachineOutput::SetEnabled(false);
        GameObject* go = GameObject::Create("Player", &world);
        go->AddComponent<BoxCollider>();
        player = go->AddComponent<PlayerController>();
        // There is one picture for each of 22 weapons in three colours, and weapon w starts at
        // index 3 * w. Weapon 6 therefore owns 18 (green), 19 (orange) and 20 (red), and weapon 21
        // ends the list at 65.
        for (int i = 0; i < 66; ++i) {
            const uint8_t px[4] = {static_cast<uint8_t>(i), 0, 0, 255};
            pictures.push_back(Texture::FromPixels(1, 1, px));
        }
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
        MachineOutput::SetEnabled(true);
    }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    // The half added before the cast rounds to the nearest whole frame, so a product a hair under
    // a whole number doesn't lose one. Frames(0.3f) runs 18 frames and Frames(1.5f) runs 90.
    void Frames(float s) {
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) Frame();
    }

    // A pair at z 100 with two flags (each a cloth sheet and its printed surface) and two pickups.
    DoubleDoorController* Pair() {
        GameObject* root = GameObject::Create("Doors", &world);
        // The root stays inactive while the references are filled in, and each flag is parented to
        // it before it gets a component. Components on the flags therefore wake only at the final
        // SetActive, when the pair and both flags are fully wired.
        root->SetActive(false);
        root->transform()->SetPosition({0, 0, 100});
        pair = root->AddComponent<DoubleDoorController>();
        pair->_weaponTextureArray = pictures;
        for (int k = 0; k < 2; ++k) {
            GameObject* flag = GameObject::Create("Flag", &world);
            flag->transform()->SetParent(root->transform(), false);
            flag->transform()->SetLocalPosition({k == 0 ? -2.2f : 2.2f, 3.0f, 0});
            auto* paper = flag->AddComponent<PaperController>();
            GameObject* sheet = GameObject::Create("Sheet", &world);
            sheet->transform()->SetParent(flag->transform(), false);
            paper->_meshRendererPaper = sheet->AddComponent<MeshRenderer>();
            auto* cloth = sheet->AddComponent<Cloth>();
            paper->_cloth = cloth;
            paper->_doubleDoorController = pair;
            GameObject* shown = GameObject::Create("Shown", &world);
            shown->SetActive(false);
            paper->_weapon = shown;
            // One model is made for each weapon in the picture list, all hidden, so a test can
            // tell which one a torn flag has switched on.
            for (int w = 0; w < 22; ++w) {
                GameObject* model = GameObject::Create("Weapon", &world);
                model->SetActive(false);
                paper->_weaponsArray.emplace_back(model);
            }
            // The pickup has no parent, so it isn't under the inactive root and is active from the
            // moment it is created.
            auto* pickup = GameObject::Create("Prize", &world)->AddComponent<KapiWeapon>();
            (k == 0 ? pair->_door1Paper : pair->_door2Paper) = paper;
            (k == 0 ? pair->_door1Mesh : pair->_door2Mesh) = paper->_meshRendererPaper;
            (k == 0 ? pair->_door1WeaponObject : pair->_door2WeaponObject) = pickup;
            // The cloths are listed in door order, with door 1 at index 0 and door 2 at index 1.
            pair->_tearableClothArray.emplace_back(cloth);
        }
        root->SetActive(true);
        return pair;
    }
    // The picture index a surface shows.
    int Picture(const Ref<MeshRenderer>& m) const {
        // Textures are compared by identity, not by their pixels. The result is -1 when the
        // surface has no material or shows a texture from outside the list, and no expected
        // picture index can equal that.
        for (size_t i = 0; i < pictures.size(); ++i)
            if (m->sharedMaterial && m->sharedMaterial->mainTexture == pictures[i]) return static_cast<int>(i);
        return -1;
    }

    // The world must be declared before the loop, because members are initialised in declaration
    // order and the loop is built on the world. On destruction the loop goes first.
    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    PlayerController* player = nullptr;
    DoubleDoorController* pair = nullptr;
    std::vector<std::shared_ptr<Texture>> pictures;
};

TEST_F(WeaponDoorTest, ThePairOffersTheStartWeaponAndOneMoreAndTheBetterDoorNeedsTheRedCount) {
    struct Case {
        int start;
        int worse, better;
    };
    // Starts 0, 5 and 17 give a second weapon one level higher. From 18 on, the cases expect the
    // same weapon on both doors, which is the tie that the colour rule below has to settle.
    for (const Case c : {Case{0, 0, 1}, Case{5, 5, 6}, Case{17, 17, 18}, Case{18, 18, 18}, Case{20, 20, 20}}) {
        SCOPED_TRACE("start level " + std::to_string(c.start));
        Frame();
        player->_startLevel = c.start;
        Pair();
        Frame();
        const int d1 = pair->door1Weapon, d2 = pair->door2Weapon;
        // The smaller and larger values are compared because the test doesn't assume which door
        // gets the better weapon. The later checks work from the actual d1 and d2.
        EXPECT_EQ(std::min(d1, d2), c.worse);
        EXPECT_EQ(std::max(d1, d2), c.better);
        // The pickup's level runs three above the weapon index, so a door offering weapon 5 holds
        // a pickup of level 8.
        EXPECT_EQ(pair->_door1WeaponObject->level, d1 + 3);
        EXPECT_EQ(pair->_door2WeaponObject->level, d2 + 3);
        // Door 1 is red only when it is strictly better; equal doors make door 2 the red one.
        const bool firstRed = d1 > d2;
        EXPECT_EQ(pair->_door1Paper->_bulletCapacity, firstRed ? 15 : 7);
        EXPECT_EQ(pair->_door2Paper->_bulletCapacity, firstRed ? 7 : 15);
        // A red door starts on the third picture of its weapon and the other on the first. In the
        // tie at 18, door 1 shows picture 54 and needs 7 bullets, while door 2 shows 56 and needs
        // 15.
        EXPECT_EQ(Picture(pair->_door1Mesh), 3 * d1 + (firstRed ? 2 : 0));
        EXPECT_EQ(Picture(pair->_door2Mesh), 3 * d2 + (firstRed ? 0 : 2));
        EXPECT_EQ(pair->_door1Paper->_weaponCount, d1);
        for (const auto& c2 : pair->_tearableClothArray) EXPECT_FALSE(c2->enabled()) << "far away: no cloth";
        // The old pair is destroyed and a frame is run before the next case, so pairs don't pile
        // up in the shared world.
        Destroy(pair->gameObject());
        Frame();
    }
}

TEST_F(WeaponDoorTest, ARedFlagTurnsOrangeThenGreenAndTearsOpenOnItsFifteenthBullet) {
    player->_startLevel = 4;
    Frame();
    Pair();
    Frame();
    // The strict comparison finds the red flag only when the two weapons differ. In a tie it would
    // pick door 2, which matches the rule for equal doors.
    PaperController* red = pair->door1Weapon > pair->door2Weapon ? pair->_door1Paper.get() : pair->_door2Paper.get();
    PaperController* green = red == pair->_door1Paper.get() ? pair->_door2Paper.get() : pair->_door1Paper.get();
    const int w = red->_weaponLevel;
    const Vector3 at = red->transform()->position() + Vector3(0, -1.2f, 0);
    struct Step {
        int bullets;  // fired so far
        int picture;  // colour shown: 0 green, 1 orange, 2 red
        bool torn;
    };
    int fired = 0;
    // Bullets left decide the colour. Three shots leave 12 and the flag is still red, the fourth
    // leaves 11 and turns it orange, the eighth leaves 7 and turns it green, and the fifteenth
    // leaves 0 and tears it.
    for (const Step s : {Step{3, 2, false}, Step{4, 1, false}, Step{7, 1, false}, Step{8, 0, false},
                         Step{14, 0, false}, Step{15, 0, true}}) {
        // The count carries over between steps, so each row gives a total: going from 4 to 7 fires
        // three more. Every shot has damage 2 but still takes one off the capacity.
        while (fired < s.bullets) {
            red->InstantiateFlagBullet(at, 2, {0, 0, 1});
            ++fired;
        }
        SCOPED_TRACE(std::to_string(fired) + " bullets");
        EXPECT_EQ(Picture(red->_meshRendererPaper), 3 * w + s.picture);
        EXPECT_EQ(red->kill, s.torn);
    }
    EXPECT_EQ(red->_cloth->tearResistanceFactor, 0.0f) << "the flag rips apart";
    // Pair() left this holder and all the models inactive, so the tear itself must have switched
    // on both the holder and the model for the flag's weapon.
    EXPECT_TRUE(red->_weapon->activeSelf());
    EXPECT_TRUE(red->_weaponsArray[static_cast<size_t>(red->_weaponCount)]->activeSelf());
    // The capacity is already 0 here and isn't clamped, so one more hit takes it to -1.
    red->InstantiateFlagBullet(at, 2, {0, 0, 1});
    EXPECT_EQ(red->_bulletCapacity, -1) << "a torn flag still counts, and nothing else";

    // A green flag never changes its picture and tears on its seventh bullet.
    const int greenPicture = Picture(green->_meshRendererPaper);
    // Six of the seven bullets leave one to go, which shows that the flag doesn't tear early. The
    // next shot brings the count to 0.
    for (int i = 0; i < 6; ++i) green->InstantiateFlagBullet(at, 2, {0, 0, 1});
    EXPECT_FALSE(green->kill);
    EXPECT_EQ(Picture(green->_meshRendererPaper), greenPicture);
    green->InstantiateFlagBullet(at, 2, {0, 0, 1});
    EXPECT_TRUE(green->kill);
}

TEST_F(WeaponDoorTest, WithTheOrangeCountAtTheRedCountTheRedFlagNeverTurnsOrange) {
    Remote().Set(Tolvane::Tuning::OrangeDoorBulletCount, 15);
    player->_startLevel = 2;
    Frame();
    Pair();
    Frame();
    PaperController* red = pair->door1Weapon > pair->door2Weapon ? pair->_door1Paper.get() : pair->_door2Paper.get();
    // Seven shots cover the stretch where the default counts show orange, from the fourth to the
    // seventh. They leave 8 bullets, one short of the count of 7 at which the flag goes green.
    for (int i = 0; i < 7; ++i) {
        red->InstantiateFlagBullet(red->transform()->position(), 1, {0, 0, 1});
        EXPECT_NE(Picture(red->_meshRendererPaper), 3 * red->_weaponLevel + 1);
    }
}

TEST_F(WeaponDoorTest, ANumberedFlagCountsDamageAgainstItsPrintedHealth) {
    Frame();
    Pair();
    Frame();
    PaperController* p = pair->_door1Paper.get();
    GameObject* label = GameObject::Create("Label", &world);
    p->_healthText = label->AddComponent<Text>();
    // The type, health and label are replaced after the pair has set itself up, and OpenHealthBar
    // is called once all three are in place. Type 1 makes hits take their damage off the health.
    p->dType = 1;
    p->_health = 10;
    p->OpenHealthBar();
    const int capacity = p->_bulletCapacity;
    // Each hit has damage 4, so the health goes from 10 to 6 and then to 2, and the label must
    // follow each time.
    for (int expect : {6, 2}) {
        p->InstantiateFlagBullet(p->transform()->position(), 4, {0, 0, 1});
        EXPECT_EQ(p->_health, expect);
        EXPECT_EQ(p->_healthText->text, std::to_string(expect));
        EXPECT_FALSE(p->kill);
    }
    // This hit takes more than the 2 points left. The flag must tear when health passes below
    // zero, not only when it lands exactly on it.
    p->InstantiateFlagBullet(p->transform()->position(), 4, {0, 0, 1});
    EXPECT_TRUE(p->kill);
    EXPECT_FALSE(label->activeSelf());
    EXPECT_EQ(p->_bulletCapacity, capacity) << "a numbered flag does not count bullets";
}

TEST_F(WeaponDoorTest, AFlagShowsMoneyForEveryHitAfterTheFirstBurstsHaveEnded) {
    // The flag keeps a few money bursts ready. A burst's effect destroys its object when it
    // ends; a kept one must only switch off, or hits after the first second show nothing.
    Resources::SetAssetDir(TestPaths::Assets());
    Frame();
    Pair();
    Frame();
    PaperController* p = pair->_door1Paper.get();
    std::vector<ParticleSystem*> systems;
    // The true argument includes switched-off systems, so this counts the whole reserve before a
    // shot is fired. The later search with false finds only those that are showing.
    world.FindObjectsOfType(systems, true);
    const size_t kept = systems.size();
    ASSERT_GT(kept, 0u) << "the money burst loads from the assets";
    // The second round is the one that matters: if the ended bursts had been destroyed, it would
    // have nothing left to show.
    for (int round = 0; round < 2; ++round) {
        // Firing as many shots as the pool holds puts every kept burst to use in each round.
        for (int i = 0; i < PaperController::kPooled; ++i)
            p->InstantiateFlagBullet(p->transform()->position(), 1, {0, 0, 1});
        systems.clear();
        world.FindObjectsOfType(systems, false);
        EXPECT_GT(systems.size(), 0u) << "round " << round << ": money shows at the hits";
        Frames(3.0f);  // every burst has ended
        systems.clear();
        world.FindObjectsOfType(systems, true);
        EXPECT_EQ(systems.size(), kept) << "round " << round;
    }
    Resources::SetAssetDir(Resources::defaultAssetDir());
}

TEST_F(WeaponDoorTest, TheClothsSimulateOnlyWhileTheSoldierIsNearAndTheTornFlagOpensTheWay) {
    Frame();
    Pair();
    player->transform()->SetPosition({0, 0, 50});
    Frames(0.3f);
    Cloth* cloth = pair->_door1Paper->_cloth.get();
    EXPECT_FALSE(cloth->enabled());
    EXPECT_EQ(cloth->steps(), 0) << "50 m away: the cloth stands still";
    // The soldier moves in front of door 1, whose flag hangs at x -2.2. The 20 metres gained cross
    // the distance at which the pair switches its cloths on.
    player->transform()->SetPosition({-2.2f, 0, 70});  // 30 m before the pair
    Frames(0.2f);
    EXPECT_TRUE(pair->clothOpened);
    EXPECT_GT(cloth->steps(), 0);

    // Shot full of holes, the flag tears and falls out of the doorway; the other stays closed.
    const Vector3 doorway = pair->_door1Paper->transform()->position();
    // Measures how much of a soldier-sized window is free of cloth. The flag hangs at height 3.0,
    // so the window is one metre wide and runs from 0.6 to 2.4 above the ground.
    const auto open = [&](PaperController* p) {
        const Vector3 c = p->transform()->position();
        return p->_cloth->OpenFraction({c.x - 0.5f, c.y - 2.4f, 0}, {c.x + 0.5f, c.y - 0.6f, 0});
    };
    // The shots cycle through five columns and four rows. As 5 and 4 share no factor, all 20
    // points differ. Twenty hits are also enough to tear either colour, so it doesn't matter
    // whether door 1 is red.
    for (int i = 0; i < 20; ++i)
        pair->_door1Paper->InstantiateFlagBullet(doorway + Vector3(0.05f * (i % 5) - 0.1f, -1.2f - 0.1f * (i % 4), 0),
                                                 2, {0, 0, 1});
    ASSERT_TRUE(pair->_door1Paper->kill);
    Frames(1.5f);
    EXPECT_GT(open(pair->_door1Paper.get()), 0.8f);
    EXPECT_LT(open(pair->_door2Paper.get()), 0.1f);

    // Two metres past the pair it closes and is destroyed, and the cloths with it. The pair is
    // read through a weak handle, which reads null once the pair is destroyed.
    const eng::Ref<DoubleDoorController> alive(pair);
    // The fixture's raw pointer is dropped because it would dangle once the pair is gone. From
    // here on, only the weak handle is used.
    pair = nullptr;
    player->transform()->SetPosition({-2.2f, 0, 102.5f});
    Frame();
    // After one frame the pair may already be gone or may only be closed, and either is accepted.
    // The null test comes first so that a dead handle is never read.
    EXPECT_TRUE(!alive || alive->closed);
    Frame();
    EXPECT_FALSE(alive) << "the pair stays after the soldier has passed it";
}

// This needs no doors, player or store, so it runs without the fixture and makes its own world.
TEST(KapiWeaponLevels, EachDoorTypeGivesItsWeaponLevel) {
    World world;
    World::SetCurrent(&world);
    auto* k = GameObject::Create("Prize", &world)->AddComponent<KapiWeapon>();
    // The mapping isn't one to one: Ak, Uzi and Tekli all give level 5. The same pickup is reused
    // for every row, so each SetLevel must replace the level left by the row before.
    const std::pair<DoorType, int> table[] = {{DoorType::Minigun, 21}, {DoorType::M249, 19}, {DoorType::M4A1, 12},
                                              {DoorType::Scar, 11}, {DoorType::Aug, 6}, {DoorType::Ak, 5},
                                              {DoorType::Uzi, 5}, {DoorType::Tekli, 5}};
    for (const auto& [type, level] : table) {
        k->SetLevel(type);
        EXPECT_EQ(k->level, level) << static_cast<int>(type);
    }
}

}  // namespace
