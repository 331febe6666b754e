// Fever mode: the fever weapon table (triggers and the fields each row names), the routine's
// timeline from the entry on the fever hand through the 30-second hold to the exit that puts
// weapon, materials, screen and panel back, the frozen weapon stages, the lift variant that
// hands the end to the lift, the low-quality overlay, the manual stop and the sniper view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "barrier/MiniGameController.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/material.h"
#include "platform/particles.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Manager::UIManager;
using Tolvane::Player::GraphicSettings;
using Tolvane::Player::PlayerController;
namespace Keys = Tolvane::Keys;

namespace {

// One simulated frame. A wait in these tests is counted in steps of this size, so the checks of
// time below need margins wider than one frame, about 0.017 s.
constexpr float kDt = 1.0f / 60.0f;

// The position in this list is the fever index, and the stem is spliced into the player's field
// names: "scar" at 8 gives _scarMeshArray, _scarNormalMaterial and _scarFeverMaterial. Moving an
// entry here without moving its partner in kTriggers pairs a weapon with the wrong trigger.
const char* const kStems[PlayerController::kFeverRows] = {
    "smg1", "m7", "ak47", "aug", "mtar", "rifle5", "rifle8", "rifle7", "scar", "m4a1",
    "ar2", "rifle3", "rifle6", "ar1", "cobra", "bandy", "m249", "megagun", "minigun"};
// Spelled out because the triggers do not follow from the stems by a rule: "megagun" has
// "MegaFever", while "mtar" has "MTARFever".
const char* const kTriggers[PlayerController::kFeverRows] = {
    "SMG1Fever", "M7Fever", "Ak47Fever", "AugFever", "MTARFever", "Rifle5Fever", "Rifle8Fever",
    "Rifle7Fever", "ScarFever", "M4A1Fever", "AR2Fever", "Rifle3Fever", "Rifle6Fever", "AR1Fever",
    "CobraFever", "BandyFever", "M249Fever", "MegaFever", "MinigunFever"};

// Builds a player with the scene objects that the fever routine switches. The tests start the
// routine themselves and step the loop, so its progress depends on simulated time alone.
class FeverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        store->SetInt(Keys::Level, 4);
        Remote().Clear();
        World::SetCurrent(&world);
        AnalyticsService().SetRecentLimit(100000);

        GameObject* uiGo = GameObject::Create("UI", &world);
        // No line here assigns p->fakePost, yet the low-quality test requires it to be set and to
        // carry this Image. The child therefore has to exist before the player's first frame.
        GameObject* fake = GameObject::Create("fakePost", &world);
        fake->transform()->SetParent(uiGo->transform());
        fake->AddComponent<Image>();
        ui = uiGo->AddComponent<UIManager>();
        ui->_fearModeUI = GameObject::Create("FeverPanel", &world);
        ui->_fearModeUI->SetActive(false);
        ui->scopeCanvas = GameObject::Create("Scope", &world);
        ui->scopeCanvas->SetActive(false);

        GameObject* go = GameObject::Create("Player", &world);
        p = go->AddComponent<PlayerController>();
        p->_laser = GameObject::Create("Laser", &world);
        p->_hand = GameObject::Create("Hand", &world)->transform();
        p->_feverHand = GameObject::Create("FeverHand", &world);
        p->_feverHand->SetActive(false);
        // One gun per fever row, added in row order, so _feverWeapons[8] belongs to the same row
        // as kStems[8]. They start inactive so that an active gun proves the routine showed it.
        for (int i = 0; i < PlayerController::kFeverRows; ++i) {
            GameObject* w = GameObject::Create("FeverGun", &world);
            w->SetActive(false);
            p->_feverWeapons.emplace_back(w);
        }
        auto controller = std::make_shared<AnimatorController>();
        for (const char* t : kTriggers) controller->AddTrigger(t);
        controller->AddState("Idle");
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no timeline is run against
        // an animator whose controller did not resolve.
        ASSERT_TRUE(controller->Resolve(error)) << error;
        feverAnim = p->_feverHand->AddComponent<Animator>();
        feverAnim->controller = controller;
        p->_feverAnimController = feverAnim;
        GameObject* fx = GameObject::Create("FeverSparks", &world);
        sparks = fx->AddComponent<ParticleSystem>();
        // Silent until told to play, so isPlaying() later shows that the fever started the
        // particles.
        sparks->playOnAwake = false;
        p->_fearParticleArray = {sparks};

        normal = Material::Create(Material::Shader::Lit);
        glowing = Material::Create(Material::Shader::Emissive);
        // Every row gets one renderer and its own two materials.
        const TypeInfo& type = PlayerController::StaticTypeInfo();
        // The rows share the same two materials, and the tests compare material pointers to see
        // which state a weapon is in. The fields are reached by name through the type info, so a
        // stem without matching fields is reported by Field.
        for (const char* stem : kStems) {
            auto* r = GameObject::Create(stem, &world)->AddComponent<SkinnedMeshRenderer>();
            r->sharedMaterial = normal;
            Field<std::vector<Ref<SkinnedMeshRenderer>>>(type, std::string("_") + stem + "MeshArray").emplace_back(r);
            Field<std::shared_ptr<Material>>(type, std::string("_") + stem + "NormalMaterial") = normal;
            Field<std::shared_ptr<Material>>(type, std::string("_") + stem + "FeverMaterial") = glowing;
        }
        GameObject* miniGo = GameObject::Create("MiniGame", &world);
        mini = miniGo->AddComponent<Tolvane::Barrier::MiniGameController>();
        mini->_normalEnemies = GameObject::Create("Normal", &world);
        mini->_feverEnemies = GameObject::Create("FeverEnemies", &world);
        mini->_feverEnemies->SetActive(false);
        // The player gets one frame before PlayButton, so its start-up has run on the fully wired
        // fields above.
        Frame();
        p->PlayButton();
        p->fearModeOpened = true;
        p->onFeverModeOpen.Add([this] { ++opened; });
    }
    void TearDown() override {
        // The current store is a plain pointer into the fixture's unique_ptr, so it is cleared
        // before the fixture is destroyed. The remote values are global and would leak into the
        // next test.
        SetCurrentStore(nullptr);
        Remote().Clear();
    }
    template <class T>
    T& Field(const TypeInfo& type, const std::string& name) {
        // Looks the field up by name and casts its raw address, so T must be the field's exact
        // declared type; nothing checks it at run time.
        const FieldInfo* f = type.FindField(name);
        EXPECT_NE(f, nullptr) << name;
        return *static_cast<T*>(f->addr(p));
    }
    // Gives the player a post-processing volume and the high setting. Call it before Start; a test
    // that leaves it out sees the tint on the fakePost overlay instead. The intensity starts at 0
    // so the fade in and back can be measured.
    PostProcessVolume* HighQuality() {
        auto* v = GameObject::Create("Volume", &world)->AddComponent<PostProcessVolume>();
        v->vignetteIntensity = 0.0f;
        p->_graphicSettings = GraphicSettings::_high;
        p->_postVignette = v;
        return v;
    }
    void Frame() { loop.Frame(kDt, raw); }
    void RunFor(float seconds) {
        // The small slack keeps rounding in the summed time from adding a frame: 0.75 s stays 45
        // frames instead of becoming 46.
        const double end = Time::time + seconds - 1e-6;
        while (Time::time < end) Frame();
    }
    SkinnedMeshRenderer* Renderer(int i) {
        return Field<std::vector<Ref<SkinnedMeshRenderer>>>(PlayerController::StaticTypeInfo(),
                                                             std::string("_") + kStems[i] + "MeshArray")[0].get();
    }
    // Takes a weapon tier and passes on the fever index, which is three lower: tier 3 is row 0,
    // tier 21 is row 18, and tier 2 gives -1, outside the table. The handle is kept so that a test
    // can cancel the routine.
    void Start(int tier) {
        p->WeaponLevel = tier;
        p->feverRoutine = p->StartRoutine(p->FearModeEnumarator(tier - 3));
    }

    World world;
    // Built from world, and members are constructed in declaration order, so world has to stay
    // declared above it.
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    UIManager* ui = nullptr;
    PlayerController* p = nullptr;
    Animator* feverAnim = nullptr;
    ParticleSystem* sparks = nullptr;
    Tolvane::Barrier::MiniGameController* mini = nullptr;
    std::shared_ptr<Material> normal, glowing;
    int opened = 0;
};

TEST_F(FeverTest, EachFeverIndexNamesItsTriggerAndItsWeaponsFields) {
    const TypeInfo& type = PlayerController::StaticTypeInfo();
    for (int i = 0; i < PlayerController::kFeverRows; ++i) {
        SCOPED_TRACE(kStems[i]);
        const PlayerController::FeverRow row = p->FeverWeaponRow(i);
        EXPECT_STREQ(row.trigger, kTriggers[i]);
        // Addresses are compared, not contents: SetUp put the same two materials in each row, so a
        // row pointing at another weapon's field would still hold equal values.
        EXPECT_EQ(static_cast<void*>(row.meshes), type.FindField(std::string("_") + kStems[i] + "MeshArray")->addr(p));
        EXPECT_EQ(static_cast<void*>(row.normal), type.FindField(std::string("_") + kStems[i] + "NormalMaterial")->addr(p));
        EXPECT_EQ(static_cast<void*>(row.fever), type.FindField(std::string("_") + kStems[i] + "FeverMaterial")->addr(p));
    }
    // -1 and -3 are what tiers 2 and 0 give, and 19 is one past the last row. Such an index yields
    // an empty row with null pointers instead of an out-of-range read.
    for (int i : {-1, -3, 19}) {
        const PlayerController::FeverRow row = p->FeverWeaponRow(i);
        EXPECT_TRUE(!row.trigger && !row.meshes) << i;
    }
}

TEST_F(FeverTest, TimelineFromTheReloadThroughThe30SecondHoldToTheExit) {
    PostProcessVolume* v = HighQuality();
    // The two colours differ in each channel, so the check after the exit can tell a restored
    // colour from one left over from the fever.
    p->_fearColor = Color(1.0f, 0.5f, 0.0f, 0.6f);
    p->_oldfearColor = Color(0.9f, 0.1f, 0.1f, 0.4f);
    const int tier = 11;  // fever index 8, the scar
    Start(tier);
    EXPECT_FALSE(p->fearOn) << "the first step waits a frame";
    Frame();
    EXPECT_TRUE(p->fearOn);
    EXPECT_FALSE(p->fireable);
    EXPECT_TRUE(p->_feverHand->activeSelf());
    EXPECT_TRUE(p->_feverWeapons[8]->activeSelf());
    EXPECT_FALSE(p->_hand->gameObject()->activeSelf());
    EXPECT_FALSE(p->_laser->activeSelf());
    EXPECT_FLOAT_EQ(feverAnim->speed, 2.0f);  // "fevermodereloadspeed"
    EXPECT_TRUE(feverAnim->GetBool("ScarFever"));

    // Between 0.75 s and 1 s the enemies are already swapped but the fever has not been announced;
    // the callback, the glow and the panel come with the return of the normal hand.
    RunFor(0.75f);
    EXPECT_FALSE(mini->_normalEnemies->activeSelf());
    EXPECT_TRUE(mini->_feverEnemies->activeSelf());
    EXPECT_EQ(opened, 0);
    RunFor(0.25f);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(p->fireable);
    EXPECT_FALSE(p->_feverHand->activeSelf());
    EXPECT_FALSE(p->_feverWeapons[8]->activeSelf());
    EXPECT_TRUE(p->_hand->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(feverAnim->speed, 1.0f);
    EXPECT_EQ(v->vignetteColor, p->_fearColor);
    EXPECT_EQ(Renderer(8)->sharedMaterial, glowing);
    EXPECT_EQ(Renderer(7)->sharedMaterial, normal) << "only the held weapon glows";
    EXPECT_TRUE(sparks->isPlaying());
    EXPECT_TRUE(ui->_fearModeUI->activeSelf());
    RunFor(0.3f);
    EXPECT_NEAR(v->vignetteIntensity, 0.26f, 1e-4);

    // The weapon stages stand still during the fever; the counts go on.
    const int item = p->WeaponItemLevel;
    p->LevelUp(5);
    p->LevelDown();
    EXPECT_EQ(p->WeaponLevel, tier);
    EXPECT_EQ(p->WeaponItemLevel, item);
    EXPECT_EQ(p->levelUpCount, 2);
    EXPECT_EQ(p->levelDownCount, 1);

    // By now 1.3 s and one frame have passed, so this reaches about 30.9 s. The fever ends near 31
    // s, 1 s of reload plus 30 s of hold, and the next 0.2 s crosses that point.
    RunFor(29.6f);
    EXPECT_TRUE(p->fearOn) << "30 s of fever";
    RunFor(0.2f);
    EXPECT_FALSE(p->fearOn);
    EXPECT_EQ(Renderer(8)->sharedMaterial, normal);
    // Emission is checked, not playback, so particles still in the air do not matter.
    EXPECT_FALSE(sparks->isEmitting());
    EXPECT_FALSE(ui->_fearModeUI->activeSelf());
    RunFor(0.2f);
    EXPECT_NEAR(v->vignetteIntensity, 0.0f, 1e-4);
    EXPECT_EQ(v->vignetteColor, p->_oldfearColor);
    // Still one call: the exit does not announce the fever a second time.
    EXPECT_EQ(opened, 1);
    EXPECT_NEAR(p->feverSeconds, 31.0f, 0.2f);
    EXPECT_EQ(p->feverRuns, 1);
}

TEST_F(FeverTest, LowQualityTintsTheOverlayForTheWholeFever) {
    p->_fearColor = Color(1.0f, 0.5f, 0.0f, 0.6f);
    Start(5);
    // The three waits land at 1.1 s, 21.1 s and 31.1 s: just after the opening, deep in the hold,
    // and just after the end near 31 s.
    RunFor(1.1f);
    ASSERT_TRUE(p->fakePost);
    EXPECT_TRUE(p->fakePost->activeSelf());
    EXPECT_EQ(p->fakePost->GetComponent<Image>()->color, p->_fearColor);
    RunFor(20.0f);
    EXPECT_TRUE(p->fakePost->activeSelf());
    RunFor(10.0f);
    EXPECT_FALSE(p->fakePost->activeSelf());
}

TEST_F(FeverTest, AFeverOpenedOnALiftEndsFiveSecondsAfterTheRide) {
    PostProcessVolume* v = HighQuality();
    // Set before the start, because this flag is what leaves the routine without its own 30-second
    // hold. At 41.1 s, about 10 s past a normal end, the fever must still be on.
    p->_lifting = true;
    Start(21);  // the minigun, the last row
    RunFor(1.1f);
    EXPECT_TRUE(p->fearOn);
    EXPECT_EQ(Renderer(18)->sharedMaterial, glowing);
    RunFor(40.0f);
    EXPECT_TRUE(p->fearOn) << "no hold of its own: the lift's ending takes over";
    p->_lifting = false;
    // 18 is tier 21 minus 3, the same row the fever was opened with; the ending needs it to put
    // that weapon's material back. The end must fall between 4.9 s and 5.2 s from here.
    p->StartRoutine(p->FearModeLiftEnumarator(18));
    RunFor(4.9f);
    EXPECT_TRUE(p->fearOn);
    RunFor(0.3f);
    EXPECT_FALSE(p->fearOn);
    EXPECT_EQ(Renderer(18)->sharedMaterial, normal);
    EXPECT_FALSE(ui->_fearModeUI->activeSelf());
    EXPECT_NEAR(v->vignetteIntensity, 0.0f, 1e-4);
}

TEST_F(FeverTest, ManualStopEndsAtOnceAndTheCancelledHoldDoesNotEndItAgain) {
    Start(8);
    RunFor(5.0f);
    ASSERT_TRUE(p->fearOn);
    p->StopRoutine(p->feverRoutine);
    // No frame is run before the next check, so the manual stop has to clear fearOn before its
    // first wait. The hold is cancelled first, or it would still run to its own end.
    p->StartRoutine(p->FeverModeStopManuel(p->WeaponLevel - 3));
    EXPECT_FALSE(p->fearOn);
    EXPECT_EQ(Renderer(5)->sharedMaterial, normal);
    // A new fever (the final stage's reopening) is not cut short by the old hold.
    Start(8);
    // The first hold would have ended near 31 s. This fever starts at about 5 s and is checked at
    // about 33 s, past that moment but before its own end near 36 s.
    RunFor(28.0f);
    EXPECT_TRUE(p->fearOn);
}

TEST_F(FeverTest, OutsideTheTableTheFeverRunsWithoutTriggerOrMaterial) {
    // A missing row must not stop the fever itself: it opens as usual, but no animator trigger is
    // set and no weapon changes material.
    Start(2);  // fever index -1
    RunFor(1.1f);
    EXPECT_TRUE(p->fearOn);
    for (const char* t : kTriggers) EXPECT_FALSE(feverAnim->GetBool(t)) << t;
    for (int i = 0; i < PlayerController::kFeverRows; ++i) EXPECT_EQ(Renderer(i)->sharedMaterial, normal);
}

TEST_F(FeverTest, SniperViewPutsTheCameraOnTheShoulderAndGivesItBackAfterTheExit) {
    GameObject* camGo = GameObject::Create("Camera", &world);
    auto* cam = camGo->AddComponent<Camera>();
    auto* follow = camGo->AddComponent<Tolvane::PlayerCamera::CameraController>();
    GameObject* rig = GameObject::Create("CameraRig", &world);
    // The camera starts under a rig of its own, so being parented to the player later can only
    // come from the fever.
    camGo->transform()->SetParent(rig->transform());
    p->_cameraController = follow;
    p->feverModeSniperScope = true;
    // Both values are read before the start, since the scope changes them and the exit must bring
    // back exactly these.
    const float fov = cam->fieldOfView;
    const float nearPlane = cam->nearClipPlane;
    Start(10);
    RunFor(1.5f);
    EXPECT_EQ(camGo->transform()->parent(), p->transform());
    EXPECT_TRUE(follow->closeCam);
    EXPECT_TRUE(p->feverFire);
    EXPECT_TRUE(ui->scopeCanvas->activeSelf());
    EXPECT_NEAR(cam->fieldOfView, fov + 20.0f, 1e-3);
    EXPECT_GT(cam->nearClipPlane, nearPlane + 1.0f) << "the scope looks past the soldier's back";
    // A turn taken meanwhile asks for a new camera parent; it is applied after the exit.
    GameObject* turned = GameObject::Create("Turned", &world);
    p->transformToSet = turned->transform();
    // This ends at about 31.1 s, just after the fever's end: firing and scope are off, but the
    // camera is still under the player. The next 0.6 s covers the glide, after which the requested
    // parent is applied.
    RunFor(29.6f);
    EXPECT_FALSE(p->feverFire);
    EXPECT_FALSE(ui->scopeCanvas->activeSelf());
    EXPECT_EQ(camGo->transform()->parent(), p->transform()) << "the camera glides back first";
    RunFor(0.6f);
    EXPECT_EQ(camGo->transform()->parent(), turned->transform());
    EXPECT_FALSE(follow->closeCam);
    EXPECT_NEAR(cam->fieldOfView, fov, 1e-3);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, nearPlane);
}

}  // namespace
