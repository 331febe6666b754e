/*
 * Tests layer table loading, shape queries, trigger notifications and rigid body motion in small
 * worlds built from a few objects. The queries take no world argument, so the fixture makes its
 * own world current before each test, and tests that use a local world must put the fixture's
 * world back. Helpers create objects, Physics::Step advances time, and results are read back
 * through ray and overlap queries, transforms and a log of trigger calls. The layer table is
 * global state that outlives a world, so it is loaded again around each fixture test.
 */
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/alloc_counter.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/scene.h"

using namespace eng;

namespace {

// Frame counts convert to seconds through this value: Frames(15) is a quarter second and
// Frames(240) is four seconds.
constexpr float kFrame = 1.0f / 60.0f;

// Records every OnTriggerEnter its object receives, by the other collider's object name.
class TriggerLog : public Component {
public:
    // Entries stay in call order and duplicates are kept, so a repeated notification shows up as
    // an extra entry. No test clears the list, so the expected sizes are running totals.
    std::vector<std::string> hits;
    void OnTriggerEnter(Collider& other) override { hits.push_back(other.gameObject()->name); }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts each test from the project's layer matrix, whatever an earlier test changed with
        // SetCollide.
        Layers::Load(Layers::DefaultPath());
        World::SetCurrent(&world_);
    }
    void TearDown() override {
        Layers::Load(Layers::DefaultPath());
        // Runs before the fixture's members are destroyed, so the current pointer does not outlast
        // world_.
        World::SetCurrent(nullptr);
    }

    // The position is a world position and is set before the caller adds a component, so a
    // collider or body starts out where the test wants it.
    GameObject* Object(const std::string& name, Vector3 pos, int layer = 0) {
        GameObject* go = GameObject::Create(name, &world_);
        go->transform()->SetPosition(pos);
        go->layer = layer;
        return go;
    }
    // Size is the full edge length, not the half extent: the default box at z = 5 has its near
    // face at z = 4.5. It can be edited after AddComponent because no step or query runs in
    // between.
    BoxCollider* Box(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1}, bool trigger = false, int layer = 0) {
        auto* b = Object(name, pos, layer)->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    SphereCollider* Sphere(const std::string& name, Vector3 pos, float r = 0.5f, bool trigger = false, int layer = 0) {
        auto* s = Object(name, pos, layer)->AddComponent<SphereCollider>();
        s->radius = r;
        s->isTrigger = trigger;
        return s;
    }
    // Only advances the simulation. A test that animates a transform has to set it between calls,
    // as one call with n > 1 holds it still for n steps.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Physics::Step(world_, kFrame);
    }
    // Turns a miss into the text "none", so case tables can expect a miss in the same column as a
    // hit. No test object may be called "none".
    static std::string HitName(const std::optional<RaycastHit>& h) { return h ? h->gameObject()->name : "none"; }

    World world_;
};

// ---- layers ----

TEST(LayersTest, ProjectFileNamesLayersAndListsPairsThatDoNotMeet) {
    ASSERT_TRUE(Layers::Load(Layers::DefaultPath()));
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(Layers::NameToLayer("Player"), 8);
    EXPECT_EQ(Layers::NameToLayer("Debris"), 18);
    EXPECT_EQ(Layers::NameToLayer(""), -1);  // unnamed slots are not a name
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(Layers::LayerToName(9), "Enemy");
    EXPECT_EQ(Layers::LayerToName(3), "");
    EXPECT_EQ(Layers::LayerToName(40), "");
    // An unknown name adds no bit, so the result is 256 + 512 = 768 and not a failure.
    EXPECT_EQ(Layers::Mask({"Player", "Enemy", "Nope"}), (1u << 8) | (1u << 9));

    const int bullet = Layers::NameToLayer("Bullet"), player = Layers::NameToLayer("Player");
    const int ragdoll = Layers::NameToLayer("Ragdoll"), enemy = Layers::NameToLayer("Enemy");
    EXPECT_FALSE(Layers::Collide(bullet, bullet));
    EXPECT_FALSE(Layers::Collide(ragdoll, player));
    EXPECT_FALSE(Layers::Collide(player, ragdoll));  // symmetric
    EXPECT_TRUE(Layers::Collide(bullet, enemy));
    EXPECT_TRUE(Layers::Collide(player, Layers::NameToLayer("Track")));
    // NameToLayer returns -1 for an unknown name, so that value can reach Collide, which has to
    // answer false for it.
    EXPECT_FALSE(Layers::Collide(-1, 0));

    // Written as (player, enemy) and read back as (enemy, player), then as a mask bit, so both
    // directions must change together. The change stays in the global table after this test; the
    // later tests load a table before they rely on it.
    Layers::SetCollide(player, enemy, false);
    EXPECT_FALSE(Layers::Collide(enemy, player));
    EXPECT_EQ(Layers::CollisionMask(player) & (1u << enemy), 0u);
}

// A file that cannot be used must leave neither the previous table nor a half-read one: the load
// returns false, logs once and installs the built-in layers.
TEST(LayersTest, BadFileLogsOneLineAndFallsBackToBuiltInLayers) {
    struct Case {
        const char* what;
        const char* content;  // null: no file at all
    };
    // Each entry breaks the file at a different stage, from opening it to reading a pair. The long
    // list has 33 names (16 + 10 + 7), one more than a 32-bit mask can hold, and the malformed
    // pair lacks its third element.
    const Case cases[] = {
        {"missing file", nullptr},
        {"not json", "{\"layers\": [\"Default\","},
        {"layers not an array", R"({"layers": "Default"})"},
        {"layer name not a string", R"({"layers": ["Default", 3]})"},
        {"too many layers", R"({"layers": ["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p",
                                           "q","r","s","t","u","v","w","x","y","z","A","B","C","D","E","F","G"]})"},
        {"malformed pair", R"({"layers": ["Default"], "collisions": [["Default", false]]})"},
    };
    const std::string path = testing::TempDir() + "/layers_bad.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the previous case's file; for the case with null content this is what makes
        // the file missing.
        std::remove(path.c_str());
        if (c.content) {
            FILE* f = std::fopen(path.c_str(), "w");
            std::fputs(c.content, f);
            std::fclose(f);
        }
        // Loads a good table first, so that "Player" exists beforehand and its absence below
        // proves that the failed load replaced the table.
        ASSERT_TRUE(Layers::Load(Layers::DefaultPath()));
        Log::BeginCapture();
        EXPECT_FALSE(Layers::Load(path));
        // Exactly one line per bad file: silence would hide the fallback, and several lines would
        // repeat one problem.
        EXPECT_EQ(Log::EndCapture().size(), 1u);
        EXPECT_EQ(Layers::NameToLayer("Default"), 0);
        // None of the bad files names "UI", so finding it at 5 shows that the built-in names are
        // in use.
        EXPECT_EQ(Layers::NameToLayer("UI"), 5);
        EXPECT_EQ(Layers::NameToLayer("Player"), -1);
        EXPECT_TRUE(Layers::Collide(10, 10));
    }
    std::remove(path.c_str());
    // The last case leaves the built-in table active, so the project's table is put back for
    // whatever runs next.
    Layers::Load(Layers::DefaultPath());
}

// Unlike a malformed file, a pair with an unknown name is a local problem: the load still
// succeeds, with one logged line.
TEST(LayersTest, UnknownLayerInOnePairSkipsOnlyThatPair) {
    const std::string path = testing::TempDir() + "/layers_partial.json";
    FILE* f = std::fopen(path.c_str(), "w");
    // A layer's number is its place in the array, so A is 1 and B is 2. The bad pair comes first
    // to show that reading goes on past it.
    std::fputs(R"({"layers": ["Default", "A", "B"], "collisions": [["A", "Ghost", false], ["A", "B", false]]})", f);
    std::fclose(f);
    Log::BeginCapture();
    EXPECT_TRUE(Layers::Load(path));
    EXPECT_EQ(Log::EndCapture().size(), 1u);
    EXPECT_FALSE(Layers::Collide(1, 2));
    // Pairs that the file does not list collide.
    EXPECT_TRUE(Layers::Collide(1, 1));
    std::remove(path.c_str());
    Layers::Load(Layers::DefaultPath());
}

// ---- queries ----

TEST_F(PhysicsTest, RaycastFindsTheNearestUnmaskedColliderAndSkipsTheOneItStartsIn) {
    // "near" sits alone on this layer, so flipping one mask bit hides it or singles it out.
    const int enemy = Layers::NameToLayer("Enemy");
    Box("near", {0, 0, 5}, {1, 1, 1}, false, enemy);
    Box("far", {0, 0, 10}, {2, 2, 2});
    // Surrounds the origin, so the rays that start there also check that a collider containing the
    // start point is skipped.
    Sphere("start", {0, 0, 0}, 1.0f);
    Box("volume", {0, 3, 5}, {1, 1, 1}, true);
    auto* pillar = Object("pillar", {10, 0, 5})->AddComponent<CapsuleCollider>();
    pillar->radius = 0.5f;
    pillar->height = 3.0f;  // cap centres at y = -1 and 1
    // Keeps the default radius and height, which the cases below take as 0.5 and 2: its ends are
    // at x = 19 and 21.
    auto* beam = Object("beam", {20, 0, 5})->AddComponent<CapsuleCollider>();
    beam->direction = 0;  // lying along x

    struct Case {
        const char* what;
        Vector3 origin, dir;
        float maxDistance;
        uint32_t mask;
        const char* want;
        float distance;
        Vector3 normal;  // zero: facing the ray
    };
    // Distances run from the origin to the surface: "far" has its face at z = 10 - 1 = 9. For the
    // off-centre cap the ray passes 0.3 above the cap centre at y = 1, so it meets the surface
    // sqrt(0.25 - 0.09) = 0.4 before z = 5, at 4.6, with normal (0, 0.3, -0.4) / 0.5 = (0, 0.6,
    // -0.8). At y = 1.6 the ray clears the top at 1.5.
    const Case cases[] = {
        {"nearest of two", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, kAllLayers, "near", 4.5f},
        {"near one masked out", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, ~(1u << enemy), "far", 9.0f},
        {"only the masked layer", {0, 0, 20}, {0, 0, -1}, Physics::kInfinity, 1u << enemy, "near", 14.5f},
        {"too short", {0, 0, 0}, {0, 0, 1}, 3.0f, kAllLayers, "none", 0},
        {"direction not normalised", {0, 0, -5}, {0, 0, 7}, Physics::kInfinity, kAllLayers, "start", 4.0f},
        {"starting inside a box hits what is behind", {0, 0, 5}, {0, 0, 1}, Physics::kInfinity, kAllLayers, "far", 4.0f},
        {"starting inside a sphere", {0, 0, 0}, {0, 0, -1}, Physics::kInfinity, kAllLayers, "none", 0},
        {"trigger volumes are hit", {0, 10, 5}, {0, -1, 0}, Physics::kInfinity, kAllLayers, "volume", 6.5f},
        {"zero direction", {0, 0, -5}, {0, 0, 0}, Physics::kInfinity, kAllLayers, "none", 0},
        {"capsule side", {10, 0.5f, 0}, {0, 0, 1}, Physics::kInfinity, kAllLayers, "pillar", 4.5f},
        {"capsule top", {10, 5, 5}, {0, -1, 0}, Physics::kInfinity, kAllLayers, "pillar", 3.5f},
        {"capsule cap off-centre", {10, 1.3f, 0}, {0, 0, 1}, Physics::kInfinity, kAllLayers, "pillar", 4.6f, {0, 0.6f, -0.8f}},
        {"above the capsule", {10, 1.6f, 0}, {0, 0, 1}, Physics::kInfinity, kAllLayers, "none", 0},
        {"lying capsule end", {25, 0, 5}, {-1, 0, 0}, Physics::kInfinity, kAllLayers, "beam", 4.0f},
        {"lying capsule side", {20.4f, 3, 5}, {0, -1, 0}, Physics::kInfinity, kAllLayers, "beam", 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = Physics::Raycast(c.origin, c.dir, c.maxDistance, c.mask);
        // Stops the whole test on a wrong name, since the distance and normal of another object
        // would only add noise.
        ASSERT_EQ(HitName(hit), c.want);
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 0.01f);
            // Distance is in metres whatever the length of the direction: (0, 0, 7) from z = -5
            // meets the sphere at z = -1 after 4, not 4/7.
            Vector3 expected = c.origin + c.dir.normalized() * c.distance;
            EXPECT_NEAR(Vector3::Distance(hit->point, expected), 0.0f, 0.01f);
            // Cases without a normal hit a surface head-on, so the expected normal is the reversed
            // ray direction.
            const Vector3 normal = c.normal == Vector3::zero() ? -c.dir.normalized() : c.normal;
            EXPECT_NEAR(Vector3::Distance(hit->normal, normal), 0.0f, 0.01f);
        }
    }
}

TEST_F(PhysicsTest, RaycastAllReturnsEveryHitNearestFirst) {
    // The farthest box is created first, so returning hits in creation order would fail.
    Box("c", {0, 0, 9});
    Box("a", {0, 0, 3});
    Sphere("b", {0, 0, 6}, 0.5f, true);
    Box("off", {5, 0, 6});
    std::vector<RaycastHit> hits;
    // Must stop the test on a wrong count, because the lines below index hits[0] to hits[2].
    ASSERT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, kAllLayers, hits), 3);
    EXPECT_EQ(hits[0].gameObject()->name, "a");
    EXPECT_EQ(hits[1].gameObject()->name, "b");
    EXPECT_EQ(hits[2].gameObject()->name, "c");
    EXPECT_NEAR(hits[1].distance, 5.5f, 0.01f);
    // The reused vector must not add its old entries to the count. Only "a", with its face at 2.5,
    // lies within 4; "b" starts at 5.5.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 4.0f, kAllLayers, hits), 1);
}

// Several query spheres overlap a shape's bounding box but miss the shape itself, so a test
// against bounds alone would report false hits.
TEST_F(PhysicsTest, OverlapSphereUsesTrueShapesNotBoundingBoxes) {
    Box("box", {0, 0, 0}, {2, 2, 2});  // corner at (1, 1, 1)
    Sphere("ball", {5, 0, 0}, 1.0f, true);
    auto* cap = Object("capsule", {0, 0, 10})->AddComponent<CapsuleCollider>();
    cap->radius = 0.5f;
    cap->height = 4.0f;
    cap->direction = 2;  // along z: ends at z = 8 and 12
    Box("masked", {0, 0, -5}, {1, 1, 1}, false, Layers::NameToLayer("Enemy"));

    struct Case {
        const char* what;
        Vector3 center;
        float radius;
        std::vector<std::string> want;
    };
    // From (1.5, 1.5, 1.5) the box corner is 0.5 * sqrt(3) = 0.87 away, beyond the radius 0.8;
    // from 1.3 it is 0.52, within 0.6. The diagonal miss is 0.8 * sqrt(2) = 1.13 from the ball's
    // centre against 1 + 0.1. Beside the capsule, the cap centre at z = 11.5 is 0.75 away against
    // 0.5 + 0.1.
    const Case cases[] = {
        {"touches a face", {0, 1.4f, 0}, 0.5f, {"box"}},
        {"inside the box's bounds but off its rounded corner region", {1.5f, 1.5f, 1.5f}, 0.8f, {}},
        {"near the corner", {1.3f, 1.3f, 1.3f}, 0.6f, {"box"}},
        {"trigger sphere", {3.7f, 0, 0}, 0.4f, {"ball"}},
        {"misses the sphere diagonally", {5.8f, 0.8f, 0}, 0.1f, {}},
        {"capsule end cap", {0, 0, 12.2f}, 0.3f, {"capsule"}},
        {"beside the capsule's rounded end", {0.45f, 0.45f, 11.9f}, 0.1f, {}},
        {"two at once", {2.5f, 0, 0}, 1.6f, {"ball", "box"}},
        {"masked layer still found by default mask", {0, 0, -5}, 0.1f, {"masked"}},
    };
    std::vector<Collider*> out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Physics::OverlapSphere(c.center, c.radius, out);
        std::vector<std::string> names;
        for (Collider* col : out) names.push_back(col->gameObject()->name);
        // The order of overlap results is not part of the check; sorting matches the alphabetical
        // lists in the table.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.want);
        EXPECT_EQ(Physics::CheckSphere(c.center, c.radius), !c.want.empty());
    }
    // The last case left "masked" in the vector at this same spot, so a masked-out query must also
    // empty the vector, not just return 0.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, -5}, 0.1f, out, ~(1u << Layers::NameToLayer("Enemy"))), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(PhysicsTest, MeshCollidersAsHullsAndOneSidedGround) {
    // A convex hull of a unit cube's corners.
    std::vector<Vector3> cube;
    // Each bit of i picks the sign of one axis: i = 5 (binary 101) gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) cube.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    auto* hull = Object("hull", {0, 5, 5})->AddComponent<MeshCollider>();
    hull->convex = true;
    // A convex collider needs only the points; the empty index list leaves the hull to be built
    // from them.
    hull->SetMesh(cube, {});
    // A 10 m ground quad whose faces wind counter-clockwise seen from above.
    auto* ground = Object("ground", {0, 0, 0})->AddComponent<MeshCollider>();
    // The index order decides which side is solid. For 0, 2, 1 the edges (10, 0, 10) and (10, 0,
    // 0) have the cross product (0, 100, 0), so the face points up. Swapping two indices would
    // turn it over, and the downward ray would miss.
    ground->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});

    auto hit = Physics::Raycast({0, 5, 0}, {0, 0, 1});
    EXPECT_EQ(HitName(hit), "hull");
    if (hit) {
        EXPECT_NEAR(hit->distance, 4.5f, 0.01f);
    }
    hit = Physics::Raycast({1, 3, 1}, {0, -1, 0});
    EXPECT_EQ(HitName(hit), "ground");
    if (hit) {
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    }
    EXPECT_EQ(HitName(Physics::Raycast({1, -3, 1}, {0, 1, 0})), "none");  // back face
    std::vector<Collider*> out;
    // The quad has no thickness: a sphere of radius 0.4 touches it from 0.3 above but not from
    // 0.5. The third query sits 0.3 above the hull's top at y = 5.5.
    EXPECT_EQ(Physics::OverlapSphere({2, 0.3f, 2}, 0.4f, out), 1);
    EXPECT_EQ(Physics::OverlapSphere({2, 0.5f, 2}, 0.4f, out), 0);
    EXPECT_EQ(Physics::OverlapSphere({0, 5.8f, 5}, 0.4f, out), 1);

    GameObject* crate = Object("crate", {2, 2, 2});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    // Three seconds, while the fall of 1.5 m takes about 0.55, so the crate has time to settle
    // with its centre half a metre above the ground.
    Frames(180);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
}

// Moves, scaling and parent moves must reach the next query directly, or game code that moves an
// object and then casts a ray would hit its old place.
TEST_F(PhysicsTest, QueriesSeeTransformChangesWithoutAStep) {
    BoxCollider* box = Box("mover", {0, 0, 5});
    ASSERT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "mover");
    box->transform()->SetPosition({0, 10, 5});
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "none");
    EXPECT_EQ(HitName(Physics::Raycast({0, 10, 0}, {0, 0, 1})), "mover");

    // Scale grows the shape: a 1 m box scaled by 4 reaches 2 m from its centre.
    box->transform()->SetLocalScale({4, 4, 4});
    // The half extent grows from 0.5 to 2, which brings the near face to z = 3.
    auto hit = Physics::Raycast({0, 10, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.0f, 0.01f);
    // Sphere radius takes the largest scale axis.
    SphereCollider* s = Sphere("ball", {0, -10, 5}, 0.5f);
    // The radius becomes 0.5 * 3 = 1.5, so the ray along z stops at 3.5 although the z scale is
    // still 1.
    s->transform()->SetLocalScale({1, 3, 1});
    hit = Physics::Raycast({0, -10, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.5f, 0.01f);
    // A collider on a moved parent follows it.
    GameObject* parent = Object("parent", {0, 0, 0});
    BoxCollider* child = Box("child", {0, -20, 5});
    child->transform()->SetParent(parent->transform());
    // Only the parent is moved; the child's world y goes from -20 to 0, into the path of the ray.
    parent->transform()->SetPosition({0, 20, 0});
    EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "child");
    // Centre and size edits are picked up by the next step.
    child->center = {0, 0, 2};
    child->size = {1, 1, 2};
    // Unlike the transform changes above, direct writes to center and size need a step before the
    // query. The centre is then at z = 7 with half depth 1, so the face is at 6.
    Frames(1);
    hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 6.0f, 0.01f);
}

TEST_F(PhysicsTest, InactiveDisabledAndDestroyedCollidersLeaveQueries) {
    BoxCollider* box = Box("box", {0, 0, 5});
    std::vector<Collider*> out;
    // Casts again on every call, so each state change below is checked with no step in between.
    auto visible = [&] { return Physics::Raycast({0, 0, 0}, {0, 0, 1}).has_value(); };
    ASSERT_TRUE(visible());

    box->SetEnabled(false);
    EXPECT_FALSE(visible());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1.0f, out), 0);
    box->SetEnabled(true);
    EXPECT_TRUE(visible());

    box->gameObject()->SetActive(false);
    EXPECT_FALSE(visible());
    box->gameObject()->SetActive(true);
    EXPECT_TRUE(visible());

    Destroy(box->gameObject());
    // Destroy only queues the object; this call carries it out. The box pointer must not be used
    // from here on.
    world_.ProcessDestroys();
    EXPECT_FALSE(visible());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1.0f, out), 0);
    // Guards against a collider that queries no longer see but that the physics world still keeps.
    EXPECT_EQ(world_.Get<PhysicsWorld>().colliderCount(), 0);
}

// ---- triggers ----

TEST_F(PhysicsTest, MovingThroughATriggerNotifiesEachSideOnce) {
    struct Case {
        const char* what;
        bool moverIsTrigger;
        bool moverHasKinematicBody;
        bool moverIsChildOfBody;  // collider on a child, body on the parent
    };
    const Case cases[] = {
        {"plain collider through a static trigger", false, false, false},
        {"kinematic body through a static trigger", false, true, false},
        {"trigger through a static solid", true, false, false},
        {"kinematic trigger through a static trigger", true, true, false},
        {"body part through a static trigger", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world for each case keeps colliders, pairs and logs of one case from counting in the
        // next.
        World world;
        World::SetCurrent(&world);
        GameObject* wall = GameObject::Create("wall", &world);
        wall->transform()->SetPosition({0, 0, 5});
        auto* wallBox = wall->AddComponent<BoxCollider>();
        wallBox->size = {4, 4, 1};
        // At least one side of each pair must be a trigger. The wall is solid only in the third
        // case, where the mover is a trigger without a body.
        wallBox->isTrigger = !c.moverIsTrigger || c.moverHasKinematicBody;
        auto* wallLog = wall->AddComponent<TriggerLog>();

        GameObject* root = GameObject::Create("mover", &world);
        GameObject* shape = root;
        if (c.moverIsChildOfBody) {
            shape = GameObject::Create("part", &world);
            shape->transform()->SetParent(root->transform());
        }
        auto* sphere = shape->AddComponent<SphereCollider>();
        sphere->radius = 0.3f;
        sphere->isTrigger = c.moverIsTrigger;
        // The body goes on the root even when the collider is on the child, so in the last case
        // the two sit on different objects.
        if (c.moverHasKinematicBody) root->AddComponent<Rigidbody>()->isKinematic = true;
        auto* rootLog = root->AddComponent<TriggerLog>();
        TriggerLog* partLog = c.moverIsChildOfBody ? shape->AddComponent<TriggerLog>() : nullptr;

        // The wall spans z = 4.5 to 5.5 and the sphere's radius is 0.3, so they overlap for
        // centres from 4.2 to 5.8, which is i = 26 to 34. Nine steps of contact must give one
        // notification.
        for (int i = 0; i <= 60; ++i) {  // z from 0 to 10 in steps of 1/6 m
            root->transform()->SetPosition({0, 0, i / 6.0f});
            Physics::Step(world, kFrame);
        }
        const std::string moverName = shape->name;
        // The wall is told of the object that holds the collider, so it logs "part" and not
        // "mover" when the shape is on a child.
        EXPECT_EQ(wallLog->hits, std::vector<std::string>{moverName});
        EXPECT_EQ(rootLog->hits, std::vector<std::string>{"wall"});  // the body's object hears its part
        if (partLog) {
            EXPECT_EQ(partLog->hits, std::vector<std::string>{"wall"});
        }
        // The local world ends with this iteration, so the fixture's world becomes current again
        // first.
        World::SetCurrent(&world_);
    }
}

TEST_F(PhysicsTest, TriggerPairEndsWithSeparationOrDisablingAndNotifiesAgainOnReentry) {
    BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* zoneLog = zone->gameObject()->AddComponent<TriggerLog>();
    SphereCollider* ball = Sphere("ball", {0, 0, 5}, 0.5f);
    auto* ballLog = ball->gameObject()->AddComponent<TriggerLog>();
    // Places the ball directly at its target and then steps, so the start and end of a pair come
    // from the overlap at the target, not from a path between the two points.
    auto move = [&](Vector3 p) {
        ball->transform()->SetPosition(p);
        Frames(3);
    };

    move({0, 0, 0});
    EXPECT_EQ(zoneLog->hits.size(), 1u);
    move({0, 0.2f, 0});  // still inside: nothing new
    EXPECT_EQ(zoneLog->hits.size(), 1u);
    move({0, 0, 5});
    move({0, 0, 0});  // re-entry
    EXPECT_EQ(zoneLog->hits.size(), 2u);
    EXPECT_EQ(ballLog->hits.size(), 2u);

    ball->SetEnabled(false);  // disabled while inside: the pair ends
    Frames(3);
    EXPECT_EQ(zoneLog->hits.size(), 2u);
    // Nothing moved, yet enabling a collider inside the zone counts as a fresh entry.
    ball->SetEnabled(true);
    Frames(3);
    EXPECT_EQ(zoneLog->hits.size(), 3u);

    // A collider that is disabled gets nothing while it passes through.
    ball->SetEnabled(false);
    move({0, 0, 5});
    move({0, 0, 0});
    move({0, 0, -5});
    EXPECT_EQ(zoneLog->hits.size(), 3u);
    EXPECT_EQ(ballLog->hits.size(), 3u);
    // The ball ends outside and disabled, so a pair left over here would mean that an ended
    // overlap was not dropped.
    EXPECT_EQ(world_.Get<PhysicsWorld>().triggerPairCount(), 0);
}

TEST_F(PhysicsTest, LayerMatrixKeepsTriggerPairsApart) {
    const int trigger = Layers::NameToLayer("Trigger");
    const int ragdoll = Layers::NameToLayer("Ragdoll");
    const int player = Layers::NameToLayer("Player");
    BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true, trigger);
    auto* log = zone->gameObject()->AddComponent<TriggerLog>();
    // Overlaps the zone from the start, so only the layer matrix can keep the log empty.
    Sphere("limb", {0, 0, 0}, 0.5f, false, ragdoll);  // Ragdoll/Trigger do not meet
    Frames(2);
    EXPECT_TRUE(log->hits.empty());

    Sphere("player", {0, 0.5f, 0}, 0.5f, false, player);
    Frames(2);
    EXPECT_EQ(log->hits, std::vector<std::string>{"player"});

    // A matrix change at run time reaches existing objects.
    Layers::SetCollide(trigger, ragdoll, true);
    Frames(2);
    EXPECT_EQ(log->hits, (std::vector<std::string>{"player", "limb"}));
}

// ---- dynamics ----

TEST_F(PhysicsTest, DynamicBodyFallsAndComesToRestOnAStaticBox) {
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});  // top at y = 0
    GameObject* parent = Object("holder", {3, 0, 0});  // bodies under moved parents still land right
    GameObject* crate = Object("crate", {0, 0, 0});
    crate->transform()->SetParent(parent->transform());
    // Local to the holder at x = 3, so the world position is (3, 3, 0). A pose written back as if
    // it were local would show up in the x check below.
    crate->transform()->SetLocalPosition({0, 3, 0});
    crate->AddComponent<BoxCollider>()->size = {1, 1, 1};
    auto* rb = crate->AddComponent<Rigidbody>();

    Frames(15);  // a quarter second of free fall
    // Expects 3 - 0.31 = 2.69. The tolerance covers stepwise integration, which differs from the
    // exact formula by about 0.02 here.
    EXPECT_NEAR(crate->transform()->position().y, 3.0f - 0.5f * 9.81f * 0.25f * 0.25f, 0.05f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.25f, 0.05f);
    Frames(240);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(crate->transform()->position().x, 3.0f, 0.05f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0.0f, 0.05f);
    EXPECT_TRUE(rb->IsSleeping());  // at rest, and the pose write-back did not keep waking it
    auto hit = Physics::Raycast({3, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // The hit leads from the collider to the body that moves it.
    EXPECT_EQ(hit->rigidbody(), rb);
    EXPECT_NEAR(hit->point.y, 1.0f, 0.06f);
}

// Force and Impulse divide by mass, while Force and Acceleration scale by a 0.02 s interval. On 2
// kg, 10 gives 0.1, 5, 10 and 0.2 m/s in table order.
TEST_F(PhysicsTest, AddForceModesChangeVelocityByTheirRule) {
    struct Case {
        ForceMode mode;
        float expectedDv;  // for F = 10 on a 2 kg body
    };
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* go = Object("body", {0, 0, 0});
        go->AddComponent<SphereCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 2.0f;
        rb->useGravity = false;
        rb->AddForce({10, 0, 0}, c.mode);
        // Read before any step, so AddForce must show its effect on the velocity at once.
        EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f);
        Physics::Step(world_, 0.02f);  // applied once, not again by the step
        EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f);
        // One step of 0.02 s at the new velocity: the impulse case moves 5 * 0.02 = 0.1 m.
        EXPECT_NEAR(go->transform()->position().x, c.expectedDv * 0.02f, 1e-4f);
        // The next case creates its body at the same point, so this one has to be gone at once or
        // the two spheres would overlap.
        world_.DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, ExplosionPushesAwayFadingToNothingAtItsRadius) {
    struct Case {
        float x;           // body centre on the x axis; the blast is at the origin, radius 5
        float upwards;
        Vector3 velocity;  // after a blast of 10 (Impulse) on a 1 kg, 0.5 m sphere
    };
    const float d = 9.0f / std::sqrt(2.0f);
    // The falloff is 1 - distance / 5, measured to the nearest surface point: at x = 3 that is 2.5
    // m, so half of 10 remains. With upwards = 1 the push comes from (0, -1, 0), which turns it to
    // 45 degrees, but the strength is still the 90 % found from the original point: 9 / sqrt(2) =
    // 6.36 per axis.
    const Case cases[] = {
        {1, 0, {9, 0, 0}},  // nearest surface point 0.5 m away: 90 %
        {3, 0, {5, 0, 0}},
        {6, 0, {0, 0, 0}},  // beyond the radius
        {1, 1, {d, d, 0}},  // a lowered blast point lifts the body
    };
    for (const Case& c : cases) {
        // Gives each case its own number: 1, 3, 6 and 11.
        SCOPED_TRACE(c.x + 10 * c.upwards);
        GameObject* go = Object("body", {c.x, 0, 0});
        go->AddComponent<SphereCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->AddExplosionForce(10, {0, 0, 0}, 5, c.upwards, ForceMode::Impulse);
        EXPECT_NEAR(Vector3::Distance(rb->velocity(), c.velocity), 0.0f, 1e-3f);
        world_.DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, BodyPartsAreHitAsTheirOwnCollidersAndKinematicBodiesIgnoreForces) {
    GameObject* enemy = Object("enemy", {0, 0, 10});
    auto* rb = enemy->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    GameObject* head = Object("head", {0, 2, 10});
    // Parenting keeps the world position, so the head stays at z = 10 and its front is hit at 10 -
    // 0.3 = 9.7.
    head->transform()->SetParent(enemy->transform());
    head->AddComponent<SphereCollider>()->radius = 0.3f;
    GameObject* body = Object("torso", {0, 1, 10});
    body->transform()->SetParent(enemy->transform());
    body->AddComponent<BoxCollider>()->size = {0.6f, 1, 0.4f};

    auto headHit = Physics::Raycast({0, 2, 0}, {0, 0, 1});
    auto bodyHit = Physics::Raycast({0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(HitName(headHit), "head");
    EXPECT_EQ(HitName(bodyHit), "torso");
    // Both results are dereferenced below, so a miss has to end the test here.
    ASSERT_TRUE(headHit && bodyHit);
    EXPECT_EQ(headHit->rigidbody(), rb);
    EXPECT_NEAR(headHit->distance, 9.7f, 0.01f);
    EXPECT_NEAR(bodyHit->distance, 9.8f, 0.01f);

    rb->AddForce({0, 100, 0}, ForceMode::VelocityChange);
    enemy->transform()->SetPosition({0, 0, 20});  // kinematic bodies follow their transform
    Frames(10);
    // Compared exactly: the step must neither apply the force nor write a changed pose back to a
    // kinematic object.
    EXPECT_EQ(enemy->transform()->position(), Vector3(0, 0, 20));
    EXPECT_EQ(HitName(Physics::Raycast({0, 2, 0}, {0, 0, 1})), "head");
    EXPECT_NEAR(Physics::Raycast({0, 2, 0}, {0, 0, 1})->distance, 19.7f, 0.01f);

    // Switching to dynamic lets the parts fall together.
    rb->isKinematic = false;
    // Half a second of free fall is about 1.2 m. An ignored push of 100 m/s that had been stored
    // until now would send the body up instead.
    Frames(30);
    EXPECT_LT(enemy->transform()->position().y, -1.0f);
    // The parts have no bodies of their own, so their spacing must stay as it was built.
    EXPECT_NEAR(head->transform()->position().y - body->transform()->position().y, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, CharacterJointHoldsABodyToItsAnchor) {
    // The capsule lies along x with its left tip at the anchor. No connected body is set, so the
    // joint holds that tip to a fixed point in the world.
    GameObject* arm = Object("arm", {1, 5, 0});
    arm->AddComponent<CapsuleCollider>()->direction = 0;
    auto* rb = arm->AddComponent<Rigidbody>();
    rb->drag = rb->angularDrag = 3.0f;  // so it settles hanging down
    auto* joint = arm->AddComponent<CharacterJoint>();
    joint->anchor = {-1, 0, 0};  // world (0, 5, 0)
    // Wide enough for the quarter turn from lying flat to hanging straight down; a tight limit
    // would stop the arm on the way.
    joint->swing1Limit = joint->swing2Limit = 170.0f;
    Frames(300);
    const Vector3 anchor = arm->transform()->TransformPoint(joint->anchor);
    EXPECT_NEAR(Vector3::Distance(anchor, {0, 5, 0}), 0.0f, 0.05f);
    // Hanging at rest puts the centre 1 m below the anchor, at y = 4.
    EXPECT_NEAR(Vector3::Distance(arm->transform()->position(), {0, 4, 0}), 0.0f, 0.1f);

    // Disabling the joint releases the body.
    rb->drag = 0.0f;
    joint->SetEnabled(false);
    Frames(30);
    EXPECT_LT(rb->worldCenterOfMass().y, 3.0f);
}

// An animated ragdoll: bones with kinematic bodies, joints between them and their colliders off
// while the character lives. The bones move with the animation for a while, then the ragdoll
// switches on where they stand now.
TEST_F(PhysicsTest, RagdollBonesWakeWhereTheAnimationLeftThem) {
    struct Case {
        const char* name;
        bool parentTurnsDynamic;
    };
    // In the second case only the leg turns dynamic, so the joint has to link a simulated body to
    // one that is still driven by its transform.
    for (const Case& c : {Case{"whole ragdoll falls", true}, Case{"limb hangs from a kinematic parent", false}}) {
        SCOPED_TRACE(c.name);
        World w;
        World::SetCurrent(&w);
        // The collider is switched off before the first step, so the bone's body has no active
        // shape during the animation.
        auto bone = [&](const char* name, Vector3 pos) {
            GameObject* go = GameObject::Create(name, &w);
            go->transform()->SetPosition(pos);
            auto* rb = go->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            auto* box = go->AddComponent<BoxCollider>();
            box->size = {0.4f, 0.4f, 0.4f};
            box->SetEnabled(false);
            return go;
        };
        GameObject* hips = bone("hips", {0, 5, 0});
        GameObject* leg = bone("leg", {0, 4, 0});
        leg->transform()->SetParent(hips->transform());
        auto* knee = leg->AddComponent<CharacterJoint>();
        knee->connectedBody = hips->GetComponent<Rigidbody>();
        // In the leg's own space; from the leg at y = 4 this is the world point (0, 5, 0), where
        // the hips stand.
        knee->anchor = {0, 1, 0};  // at the hips
        knee->swing1Limit = knee->swing2Limit = 170.0f;
        // Only the hips are moved, to x = 6 over one second; the leg follows as their child and
        // ends at (6, 4, 0).
        for (int f = 1; f <= 60; ++f) {
            hips->transform()->SetPosition({f * 0.1f, 5, 0});
            Physics::Step(w, kFrame);
        }
        EXPECT_EQ(HitName(Physics::Raycast({6, 4, -5}, {0, 0, 1})), "none") << "colliders are still off";

        // No step runs between these switches and the next raycast, so the leg must appear at its
        // animated place and not where its body was created.
        leg->GetComponent<BoxCollider>()->SetEnabled(true);
        leg->GetComponent<Rigidbody>()->isKinematic = false;
        if (c.parentTurnsDynamic) {
            hips->GetComponent<BoxCollider>()->SetEnabled(true);
            hips->GetComponent<Rigidbody>()->isKinematic = false;
        }
        EXPECT_EQ(HitName(Physics::Raycast({6, 4, -5}, {0, 0, 1})), "leg") << "the leg is hit where it was animated to";

        // A parent that stays kinematic (with or without a part) keeps moving and the leg follows.
        for (int f = 1; f <= 60; ++f) {
            // The kinematic hips go on to x = 6 + 60 * 0.02 = 7.2, which the exact check below
            // relies on.
            if (!c.parentTurnsDynamic) hips->transform()->SetPosition({6.0f + f * 0.02f, 5, 0});
            Physics::Step(w, kFrame);
        }
        const Vector3 hipsPos = hips->transform()->position();
        const Vector3 kneeAnchor = leg->transform()->TransformPoint(knee->anchor);
        EXPECT_NEAR(Vector3::Distance(kneeAnchor, hipsPos), 0.0f, 0.1f) << "the joint holds the leg to the hips";
        // One second of free fall takes the hips about 4.9 m down from y = 5; kinematic hips must
        // still be exactly where they were put.
        if (c.parentTurnsDynamic) EXPECT_LT(hipsPos.y, 2.0f);
        else EXPECT_EQ(hipsPos, Vector3(7.2f, 5, 0));
        // The local world is about to be destroyed, so the fixture's world is made current again.
        World::SetCurrent(&world_);
    }
}

// Bodies leave and join the simulation in the same step as their neighbours change: no change
// waits for the next step because a body before it just left.
TEST_F(PhysicsTest, BodiesLeavingTheSimulationDoNotDelayTheirNeighbours) {
    // Crates stand 3 m apart, so the unit boxes cannot touch, and gravity is off, so any movement
    // comes from the force applied below. The last argument sets whether the box collider starts
    // enabled.
    auto crate = [&](int i, bool kinematic, bool part) {
        GameObject* go = Object("crate" + std::to_string(i), {i * 3.0f, 10, 0});
        go->AddComponent<BoxCollider>()->SetEnabled(part);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = false;
        return rb;
    };
    // One settles by turning kinematic (its part already off) while the others turn dynamic.
    Rigidbody* settling = crate(0, false, false);
    std::vector<Rigidbody*> waking = {crate(1, true, true), crate(2, true, true), crate(3, true, true)};
    // Two lose their parts in the same step.
    Rigidbody* firstOff = crate(4, true, true);
    Rigidbody* secondOff = crate(5, true, true);
    // Lets the bodies enter the simulation in their first state, so that what follows is a change
    // and not a first setup.
    Frames(2);
    settling->isKinematic = true;
    for (Rigidbody* rb : waking) {
        rb->isKinematic = false;
        // At 30 m/s one frame is 0.5 m, so a single step is enough to tell a body that woke from
        // one that did not.
        rb->AddForce({0, -30, 0}, ForceMode::VelocityChange);
    }
    Frames(1);
    for (Rigidbody* rb : waking)
        EXPECT_LT(rb->transform()->position().y, 10.0f) << rb->gameObject()->name << " turned dynamic in the same step";

    // Both are switched off before any query, and no step follows, so the raycasts must notice
    // both changes themselves.
    firstOff->GetComponent<BoxCollider>()->SetEnabled(false);
    secondOff->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(HitName(Physics::Raycast({12, 30, 0}, {0, -1, 0})), "none");
    EXPECT_EQ(HitName(Physics::Raycast({15, 30, 0}, {0, -1, 0})), "none");
    // Enabled and moved together: the box top is now at y = 5.5, which is 24.5 below the ray's
    // start. A distance of 19.5 would mean the old place at y = 10.
    secondOff->GetComponent<BoxCollider>()->SetEnabled(true);
    secondOff->transform()->SetPosition({15, 5, 0});
    auto back = Physics::Raycast({15, 30, 0}, {0, -1, 0});
    EXPECT_EQ(HitName(back), "crate5");
    if (back) { EXPECT_NEAR(back->distance, 24.5f, 0.01f) << "back at its new place"; }
}

// A kinematic body that stops (a lift at its floor, a settled corpse) sleeps, so what lies on it
// sleeps too instead of being woken by it every step; when it moves again it takes its load
// along as before.
TEST_F(PhysicsTest, RestingKinematicBodyLetsItsLoadSleepAndCarriesItWhenItMoves) {
    GameObject* lift = Object("lift", {0, 0, 0});
    lift->AddComponent<BoxCollider>()->size = {4, 0.5f, 4};
    lift->AddComponent<Rigidbody>()->isKinematic = true;
    // Starts 0.1 m above its rest height: half of the lift and half of the crate are 0.25 each, so
    // it settles at y = 0.5.
    GameObject* crate = Object("crate", {0, 0.6f, 0});
    crate->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    auto* body = crate->AddComponent<Rigidbody>();
    Frames(240);
    EXPECT_TRUE(body->IsSleeping()) << "the crate lies still on a lift that does not move";
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);

    const float before = crate->transform()->position().y;
    // Rises 0.02 m per step, 1.2 m in all, with one step after each move so that the lift pushes
    // the crate up gradually instead of jumping through it.
    for (int i = 1; i <= 60; ++i) {
        lift->transform()->SetPosition({0, 0.02f * i, 0});
        Frames(1);
    }
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_NEAR(crate->transform()->position().y - before, 1.2f, 0.1f) << "carried up with the lift";
    Frames(240);
    EXPECT_TRUE(body->IsSleeping()) << "asleep again once the lift has stopped";
}

// ---- steady state ----

TEST_F(PhysicsTest, SteadyFramesAndPooledTogglingAllocateNothing) {
    if (!AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is compiled out";
    for (int i = 0; i < 20; ++i) Box("static" + std::to_string(i), {i * 2.0f, 0, 0});
    BoxCollider* zone = Box("zone", {0, 0, 5}, {3, 3, 3}, true);
    // The reserve keeps the log's own growth out of the count; names as short as "shot0" fit
    // inside std::string's own buffer in the common standard libraries.
    zone->gameObject()->AddComponent<TriggerLog>()->hits.reserve(256);
    std::vector<SphereCollider*> shots;
    for (int i = 0; i < 8; ++i) shots.push_back(Sphere("shot" + std::to_string(i), {i * 1.0f, 0, -5}, 0.2f, true));
    GameObject* crate = Object("crate", {0, 3, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    std::vector<Collider*> out;
    // The query vectors belong to the test and are reused each frame, so their capacity is also
    // taken up front.
    out.reserve(64);
    std::vector<RaycastHit> hits;
    hits.reserve(64);

    // One frame of typical load: the shots sweep z from -5 to 6.8 and jump back every 60 frames,
    // one of them is toggled, and then come a step and three queries. It depends only on f, so the
    // load repeats.
    auto frame = [&](int f) {
        for (size_t i = 0; i < shots.size(); ++i)
            shots[i]->transform()->SetPosition({i * 1.0f, 0, -5.0f + (f % 60) * 0.2f});
        // One shot goes back to the pool and out again every frame.
        GameObject* pooled = shots[static_cast<size_t>(f) % shots.size()]->gameObject();
        pooled->SetActive(false);
        pooled->SetActive(true);
        Physics::Step(world_, kFrame);
        Physics::Raycast({0, 0, -10}, {0, 0, 1});
        Physics::RaycastAll({0, 0, -10}, {0, 0, 1}, 50.0f, kAllLayers, hits);
        Physics::OverlapSphere({2, 0, 0}, 1.5f, out);
    };
    // Positions repeat every 60 frames and the toggled shot every 8, so all combinations occur
    // within 120 frames. The counted frames ask for nothing that the warm-up has not already
    // shown; a shorter warm-up could leave a first-time growth to be counted.
    for (int f = 0; f < 120; ++f) frame(f);  // warm-up: pools and caches grow here
    const uint64_t before = AllocCounter::Count();
    for (int f = 120; f < 240; ++f) frame(f);
    // Zero and not a small limit: even one allocation in the 120 counted frames fails the test.
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
}

}  // namespace
