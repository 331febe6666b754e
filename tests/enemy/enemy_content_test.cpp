// The generated soldier enemy as the levels will use it: the prefab and its variants wire
// every reference, the colliders follow the bullets' contract (tag "Enemy" on a direct child
// of the enemy, "EnemyAir" limbs routed back to it), the clips drive bones the model has, the
// animator offers every parameter the controller sets, and a killed enemy really falls as a
// ragdoll and drops its rifle.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "boot/progress_keys.h"
#include "enemy/EnemyColliderParent.h"
#include "enemy/BossController.h"
#include "enemy/EnemyController.h"
#include "enemy/EnemyHpManager.h"
#include "platform/animator.h"
#include "platform/layers.h"
#include "platform/loop.h"
#include "platform/material.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Enemy::AbstractEnemy;
using Tolvane::Enemy::EnemyController;
using Tolvane::Enemy::EnemyType;

namespace {

class EnemyContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        store->SetInt(Tolvane::Keys::Level, 1);
    }
    void TearDown() override { SetCurrentStore(nullptr); }

    EnemyController* Place(const char* prefab, Vector3 at = {0, 0, 10}) {
        const GameObject* t = Resources::Load(prefab);
        if (!t) return nullptr;
        GameObject* g = Instantiate(t, at, Quaternion::Euler(0, 180, 0));
        return g->GetComponent<EnemyController>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.Frame(1.0f / 60.0f, raw);
    }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
};

TEST_F(EnemyContentTest, PrefabsWireEveryReferenceAndFollowTheBulletContract) {
    struct Row {
        const char* prefab;
        EnemyType type;
        bool patrols;
    } rows[] = {{"Enemies/EnemySoldier", EnemyType::Mafia, false},
                {"Enemies/EnemySoldierHelmet", EnemyType::Kaskli, false},
                {"Enemies/EnemySoldierArmor", EnemyType::Zirhli, false},
                {"Enemies/EnemySoldierPatrol", EnemyType::Haraketli, true}};
    const int enemyLayer = Layers::NameToLayer("Enemy");
    const int ragdollLayer = Layers::NameToLayer("Ragdoll");
    for (const Row& r : rows) {
        EnemyController* e = Place(r.prefab);
        ASSERT_NE(e, nullptr) << r.prefab;
        EXPECT_EQ(e->_enemyType, r.type) << r.prefab;
        EXPECT_EQ(e->_patrolable, r.patrols) << r.prefab;
        for (bool wired : {bool(e->_enemyWeapon), bool(e->_enemyFireParticle), bool(e->_mainBone), bool(e->_anim),
                           bool(e->_healthUI), bool(e->_healthText), bool(e->_healthFill), bool(e->_standingShadow),
                           bool(e->_dummyColl),
                           bool(e->_meshColider), bool(e->_mainArmor), bool(e->_breakArmor), bool(e->_mainHelmet),
                           bool(e->_breakHelmet), bool(e->_enemyWeaponPatrolTransform), bool(e->_dummyMeshRenderer),
                           bool(e->_dummyKaskMeshRenderer), bool(e->_dummySilahMeshRenderer), bool(e->_goldSkin),
                           bool(e->_goldSkinWeapon)})
            EXPECT_TRUE(wired) << r.prefab;

        // The root collider is what barrels and the final volumes find; it sits below the
        // bullets' flight height.
        auto* foot = e->GetComponent<BoxCollider>();
        ASSERT_NE(foot, nullptr) << r.prefab;
        EXPECT_EQ(e->_dummyColl.get(), foot);
        EXPECT_LT(foot->center.y + foot->size.y / 2, 1.0f);

        // Bullets hit a collider tagged "Enemy" whose parent carries the enemy.
        GameObject* hull = e->_meshColider->gameObject();
        EXPECT_EQ(hull->tag, "Enemy");
        EXPECT_EQ(hull->layer, enemyLayer);
        EXPECT_EQ(hull->transform()->parent(), e->transform());

        // Eleven bones form the ragdoll, plus the rifle; limbs route hits back to the enemy.
        EXPECT_EQ(e->_ragdollBodies.size(), 12u) << r.prefab;
        int limbs = 0;
        for (const auto& c : e->_ragdollColliders) {
            EXPECT_FALSE(c->enabled()) << "limbs are off while he stands";
            if (c->gameObject() == e->_enemyWeapon.get()) continue;
            ++limbs;
            EXPECT_EQ(c->gameObject()->tag, "EnemyAir");
            EXPECT_EQ(c->gameObject()->layer, ragdollLayer);
            auto* route = c->GetComponent<Tolvane::Enemy::EnemyColliderParent>();
            ASSERT_NE(route, nullptr);
            EXPECT_EQ(route->_boneAbstractParent.get(), static_cast<AbstractEnemy*>(e));
        }
        EXPECT_EQ(limbs, 11);
        for (const auto& b : e->_ragdollBodies) EXPECT_TRUE(b->isKinematic);
        Destroy(e->gameObject());
        Frames(1);
    }
}

TEST_F(EnemyContentTest, ClipsDriveBonesTheModelHasAndTheAnimatorOffersEveryParameter) {
    EnemyController* e = Place("Enemies/EnemySoldier");
    ASSERT_NE(e, nullptr);
    const AnimatorController& c = *e->_anim->controller;
    for (const char* p : {"Patroling", "Talking", "IdleCount", "FirePos", "Hit1", "Hit2", "APose", "finalIdle"})
        EXPECT_GE(c.FindParameter(p), 0) << p;
    EXPECT_GE(c.FindState("WalkDummy"), 0) << "the final stage plays it by name";
    int curves = 0;
    for (const AnimatorState& s : c.states) {
        ASSERT_NE(s.clip, nullptr) << s.name;
        for (const TransformCurve& curve : s.clip->curves) {
            ++curves;
            EXPECT_NE(e->transform()->Find(curve.path), nullptr) << s.name << ": " << curve.path;
        }
    }
    EXPECT_GT(curves, 50);
    std::string error;
    AnimatorController copy = c;
    EXPECT_TRUE(copy.Resolve(error)) << error;
}

TEST_F(EnemyContentTest, AKilledEnemyFallsAsARagdollAndDropsItsRifle) {
    GameObject* floor = GameObject::Create("Floor", &world);
    floor->layer = Layers::NameToLayer("Track");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 80};

    EnemyController* e = Place("Enemies/EnemySoldier");
    ASSERT_NE(e, nullptr);
    Frames(2);
    const Vector3 hips = e->_mainBone->transform()->position();
    e->OnHit(1000, Vector3(0, 0, 1));
    Frames(180);
    const Vector3 fallen = e->_mainBone->transform()->position();
    EXPECT_LT(fallen.y, 0.6f) << "lies on the ground";
    EXPECT_FALSE(e->_standingShadow->activeSelf()) << "no shadow left where he stood";
    EXPECT_GT(fallen.y, -0.2f) << "on, not through, the ground";
    EXPECT_GT(fallen.z, hips.z + 0.5f) << "flung along the bullet";
    const Vector3 rifle = e->_enemyWeapon->transform()->position();
    EXPECT_LT(rifle.y, 0.4f);
    EXPECT_GT(rifle.y, -0.2f);
    // The limbs stay together.
    for (const auto& b : e->_ragdollBodies) {
        if (b->gameObject() == e->_enemyWeapon.get()) continue;
        EXPECT_LT(Vector3::Distance(b->transform()->position(), fallen), 1.6f) << b->gameObject()->name;
    }
}

// Every hit draws BossHit, 1 or 2: he flinches to that side and stands hurt until a hit draws
// the other number; his strike ends where he stood.
TEST_F(EnemyContentTest, TheBossFlinchesToTheSideEachHitDraws) {
    const GameObject* t = Resources::Load("Enemies/Boss");
    ASSERT_NE(t, nullptr);
    auto* boss = Instantiate(t, {0, 0, 10}, Quaternion::Euler(0, 180, 0))->GetComponent<Tolvane::Enemy::BossController>();
    ASSERT_NE(boss, nullptr);
    Frames(2);
    Animator* anim = boss->_anim.get();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->IsInState("Idle"));
    boss->_health = 100;
    boss->OnHit(1, {0, 0, -1});
    const int drawn = anim->GetInteger("BossHit");
    EXPECT_TRUE(drawn == 1 || drawn == 2) << drawn;

    struct Step {
        const char* set;  // BossHit (or the strike trigger "Hit")
        int value;
        const char* at, *after;  // the state a few frames on, and once it has played
    } steps[] = {
        {"BossHit", 1, "Flinch1", "Hurt1"},
        {"BossHit", 1, "Hurt1", "Hurt1"},  // the same number again: no new flinch
        {"BossHit", 2, "Flinch2", "Hurt2"},
        {"Hit", 0, "Strike", "Hurt2"},
        {"BossHit", 1, "Flinch1", "Hurt1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.set) + " " + std::to_string(s.value));
        if (std::string(s.set) == "Hit") anim->SetTrigger("Hit");
        else anim->SetInteger("BossHit", s.value);
        Frames(12);
        EXPECT_TRUE(anim->IsInState(s.at) || anim->nextStateName() == s.at) << anim->currentStateName();
        if (std::string(s.set) == "Hit") anim->ResetTrigger("Hit");
        Frames(100);
        EXPECT_TRUE(anim->IsInState(s.after)) << anim->currentStateName();
    }
    EXPECT_FALSE(boss->_died);
}

TEST_F(EnemyContentTest, GoldMaterialsLoad) {
    for (const char* m : {"Enemy_Gold", "Enemy_GoldGear"}) {
        std::string error;
        auto mat = Material::Load(m, &error);
        ASSERT_NE(mat, nullptr) << error;
        EXPECT_GT(mat->color.r, mat->color.b) << m << " looks gold";
    }
}

}  // namespace
