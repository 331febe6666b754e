// The object model and the World: lifecycle order, weak handles, deferred destruction,
// activation, instantiation with reference remapping and scene switches.
#include <gtest/gtest.h>

#include "platform/component.h"
#include "platform/loop.h"

using namespace eng;

namespace {

// Lets a component write its lifecycle callbacks into one shared list and compares that list with
// the expected order. Recorder passes its label and the callback's name to Record, which appends
// to the vector g_events points at; SceneTest sets that pointer in SetUp and resets it in
// TearDown. Many tests clear the list after building their objects, so that only events caused by
// the step under test remain. Others check weak handles, lookups and transforms directly, and the
// last test covers rotation maths without a world.
std::vector<std::string>* g_events = nullptr;
void Record(const std::string& s) {
    if (g_events) g_events->push_back(s);
}

class Recorder : public Component {
    COMPONENT(Recorder)
public:
    std::string label = "r";
    Ref<GameObject> other;
    Ref<Recorder> peer;
    std::vector<Ref<GameObject>> many;
    // The "+other" suffix records whether the reference was already set when Awake ran, which the
    // Instantiate test uses to check that fields are filled in before callbacks.
    void Awake() override { Record(label + ".Awake" + (other ? "+other" : "")); }
    void OnEnable() override { Record(label + ".OnEnable"); }
    void Start() override { Record(label + ".Start"); }
    void Update() override { Record(label + ".Update"); }
    void LateUpdate() override { Record(label + ".LateUpdate"); }
    void OnDisable() override { Record(label + ".OnDisable"); }
    void OnDestroy() override { Record(label + ".OnDestroy"); }
    void Ping() { Record(label + ".Ping"); }
    Routine Ticker() {
        for (;;) {
            Record(label + ".tick");
            co_await NextFrame();
        }
    }
};

}  // namespace

// The four fields registered here are the ones the Instantiate test expects to find in a clone:
// label in the event text, the others as copied or remapped references.
REFLECT(Recorder, "SceneTestRecorder") {
    r.field("label", &Recorder::label);
    r.field("other", &Recorder::other);
    r.field("peer", &Recorder::peer);
    r.field("many", &Recorder::many);
    r.method("Ping", &Recorder::Ping);
    r.method("Ticker", &Recorder::Ticker);
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        g_events = &events;
        World::SetCurrent(&world);
    }
    // TearDown runs before the fixture's members are destroyed, so a callback made while the world
    // goes down finds null in Record and is dropped.
    void TearDown() override { g_events = nullptr; }
    void Frame() { loop.Frame(1.0f / 60.0f, RawInput{}); }
    // On an active object AddComponent runs Awake and OnEnable at once, before the label is
    // assigned, so those two are logged as "r.Awake" and "r.OnEnable". Later callbacks carry the
    // given label.
    Recorder* Make(const std::string& label, GameObject** goOut = nullptr) {
        GameObject* go = GameObject::Create(label, &world);
        auto* r = go->AddComponent<Recorder>();
        r->label = label;
        if (goOut) *goOut = go;
        return r;
    }
    std::vector<std::string> events;
    World world;
    Loop loop{world};
};

TEST_F(SceneTest, FrameOrderRunsStartBeforeUpdateAndLateUpdateLast) {
    GameObject* go = GameObject::Create("a", &world);
    go->AddComponent<Recorder>()->label = "a";  // label set after Awake ran with the default
    events.clear();
    Frame();
    Frame();
    std::vector<std::string> want = {"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"};
    EXPECT_EQ(events, want);
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            // No world is passed, so the object lands in the current one, which SetUp has set to
            // the world that loop runs.
            auto* r = GameObject::Create("late")->AddComponent<Recorder>();
            r->label = "late";
        }
    };
    GameObject::Create("s", &world)->AddComponent<Spawner>();
    Frame();
    // Drops what the spawning frame logged. Had Start already run in that frame, it would be lost
    // here and the list below would not match.
    events.clear();
    Frame();
    std::vector<std::string> want = {"late.Start", "late.Update", "late.LateUpdate"};
    EXPECT_EQ(events, want);
}

TEST_F(SceneTest, InactiveObjectAwakensOnFirstActivation) {
    GameObject* go = GameObject::Create("x", &world);
    go->SetActive(false);
    go->AddComponent<Recorder>();
    // Adding a component to an inactive object runs no callback; Awake waits for the first
    // activation and then comes directly before OnEnable.
    EXPECT_TRUE(events.empty());
    go->SetActive(true);
    std::vector<std::string> want = {"r.Awake", "r.OnEnable"};
    EXPECT_EQ(events, want);
    go->SetActive(false);
    EXPECT_EQ(events.back(), "r.OnDisable");
}

TEST_F(SceneTest, ParentDeactivationReachesChildren) {
    GameObject* parent = nullptr;
    Make("p", &parent);
    GameObject* child = nullptr;
    Make("c", &child);
    child->transform()->SetParent(parent->transform());
    events.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // Only the parent's own flag was changed. The child keeps activeSelf, and is inactive solely
    // through its parent.
    EXPECT_TRUE(child->activeSelf());
    std::vector<std::string> want = {"p.OnDisable", "c.OnDisable"};
    EXPECT_EQ(events, want);
}

TEST_F(SceneTest, WeakHandlesReadNullAfterDeferredDestroy) {
    GameObject* go = nullptr;
    Recorder* r = Make("d", &go);
    Ref<GameObject> goRef = go;
    Ref<Recorder> compRef = r;
    Ref<Transform> tRef = go->transform();
    // Destroy only marks the object, so go may still be read on the next lines. After Frame the
    // raw pointers are no longer valid and the test goes through the handles alone.
    Destroy(go);
    EXPECT_TRUE(goRef);  // still readable until the end of the frame
    EXPECT_TRUE(go->destroyed());
    Frame();
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(tRef);
    EXPECT_TRUE(goRef.dangling());
    EXPECT_EQ(world.Find("d"), nullptr);
    EXPECT_NE(std::find(events.begin(), events.end(), "d.OnDestroy"), events.end());
}

TEST_F(SceneTest, DelayedDestroyWaitsForItsTime) {
    GameObject* go = nullptr;
    Make("t", &go);
    Ref<GameObject> ref = go;
    Destroy(go, 0.5f);
    // 29 frames are about 0.483 s, short of the 0.5 s delay. The 30th frame reaches it, and one
    // more leaves room for rounding and for the deferred removal.
    for (int i = 0; i < 29; ++i) Frame();
    EXPECT_TRUE(ref);
    Frame();
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DestroyingParentDestroysChildrenChildFirst) {
    GameObject* p = nullptr;
    GameObject* c = nullptr;
    Make("p", &p);
    Make("c", &c);
    c->transform()->SetParent(p->transform());
    Ref<GameObject> cref = c;
    events.clear();
    // Takes effect within the call, so no frame is run before the checks. The child goes through
    // both OnDisable and OnDestroy before the parent gets either, whereas deactivation reports the
    // parent first.
    world.DestroyImmediate(p);
    EXPECT_FALSE(cref);
    std::vector<std::string> want = {"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"};
    EXPECT_EQ(events, want);
}

TEST_F(SceneTest, InstantiateCopiesFieldsAndRemapsInternalReferences) {
    GameObject* root = nullptr;
    Recorder* rootRec = Make("root", &root);
    GameObject* child = nullptr;
    Recorder* childRec = Make("child", &child);
    child->transform()->SetParent(root->transform());
    child->transform()->SetLocalPosition({1, 2, 3});
    GameObject* outside = GameObject::Create("outside", &world);
    rootRec->other = child;         // inside the copied tree: remapped
    rootRec->peer = childRec;       // inside: remapped to the copy's component
    childRec->other = outside;      // outside: kept
    // Mixes an inside and an outside reference in one list, so remapping has to be decided for
    // each element, with size and order kept.
    rootRec->many = {child, outside};

    events.clear();
    GameObject* copy = Instantiate(root, Vector3{10, 0, 0}, Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "root(Clone)");
    auto* cr = copy->GetComponent<Recorder>();
    Transform* copyChild = copy->transform()->Find("child");
    ASSERT_NE(copyChild, nullptr);
    EXPECT_EQ(cr->other.get(), copyChild->gameObject());
    EXPECT_EQ(cr->peer.get(), copyChild->gameObject()->GetComponent<Recorder>());
    EXPECT_EQ(copyChild->gameObject()->GetComponent<Recorder>()->other.get(), outside);
    ASSERT_EQ(cr->many.size(), 2u);
    EXPECT_EQ(cr->many[0].get(), copyChild->gameObject());
    EXPECT_EQ(cr->many[1].get(), outside);
    // The copied root is at (10, 0, 0) without rotation and the child keeps its local (1, 2, 3),
    // which gives (11, 2, 3).
    EXPECT_EQ(copyChild->position(), (Vector3{11, 2, 3}));
    // Awake of the copies runs after the whole tree exists: the root already sees its reference.
    EXPECT_EQ(events.front(), "root.Awake+other");
}

TEST_F(SceneTest, TemplatesInAWorldWithoutLifecycleGetNoCallbacks) {
    World templates;
    templates.lifecycleEnabled = false;
    // Instantiate below gets no world argument, so the current world has to be the live one for
    // the clone to land there and not among the templates.
    World::SetCurrent(&world);
    GameObject* t = templates.CreateObject("tpl");
    t->AddComponent<Recorder>()->label = "tpl";
    EXPECT_TRUE(events.empty());
    GameObject* live = Instantiate(t);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->world(), &world);
    // The first event reads "tpl" and not the default "r", so the label was copied before Awake
    // ran on the clone.
    EXPECT_EQ(events.front(), "tpl.Awake");
}

TEST_F(SceneTest, SceneSwitchKeepsOnlyPersistentObjects) {
    // Stands in for loading: it is handed the requested scene name, and the object it creates
    // shows that it ran with "Next".
    world.SetSceneBuilder([](World& w, const std::string& name) {
        w.CreateObject("built:" + name);
        return true;
    });
    GameObject* keep = GameObject::Create("keep", &world);
    GameObject* child = GameObject::Create("keepChild", &world);
    child->transform()->SetParent(keep->transform());
    DontDestroyOnLoad(child);  // marks the whole root
    GameObject* lose = GameObject::Create("lose", &world);
    Ref<GameObject> keepRef = keep, loseRef = lose;
    SceneManager::LoadScene("Next");
    EXPECT_TRUE(loseRef);  // deferred to the end of the frame
    Frame();
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(loseRef);
    EXPECT_NE(world.Find("built:Next"), nullptr);
    EXPECT_EQ(world.sceneName(), "Next");
}

TEST_F(SceneTest, FindWithTagSkipsInactiveAndDestroyed) {
    GameObject* a = GameObject::Create("a", &world);
    GameObject* b = GameObject::Create("b", &world);
    a->tag = b->tag = "AdManager";
    // a was created first and has the same tag, so getting b shows that the inactive object is
    // passed over.
    a->SetActive(false);
    EXPECT_EQ(world.FindWithTag("AdManager"), b);
    // No frame runs after this, so b is only marked as destroyed, yet the lookup must already
    // leave it out.
    Destroy(b);
    EXPECT_EQ(world.FindWithTag("AdManager"), nullptr);
}

// Repeated type queries are answered from what the world remembers; every change of the world's
// contents must show in the next answer.
TEST_F(SceneTest, FindObjectsOfTypeSeesEveryChangeBetweenQueries) {
    // Joins the labels in the order the query returns them, each followed by a space, so one
    // string comparison checks both content and order.
    auto labels = [&](bool includeInactive = false) {
        std::vector<Recorder*> found;
        world.FindObjectsOfType(found, includeInactive);
        std::string out;
        for (Recorder* r : found) out += r->label + " ";
        return out;
    };
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    Make("a", &a);
    Make("b", &b);
    EXPECT_EQ(labels(), "a b ");
    Make("c");
    EXPECT_EQ(labels(), "a b c ") << "a new object";
    GameObject* plain = GameObject::Create("plain", &world);
    plain->AddComponent<Recorder>()->label = "d";
    EXPECT_EQ(labels(), "a b c d ") << "a component added to an object";
    b->SetActive(false);
    EXPECT_EQ(labels(), "a c d ") << "inactive objects are left out";
    EXPECT_EQ(labels(true), "a b c d ") << "unless asked for";
    b->SetActive(true);
    Destroy(a);
    EXPECT_EQ(labels(), "b c d ") << "destroyed, still in memory until the frame ends";
    // Removes just the component; its object "plain" stays in the world.
    Destroy(plain->GetComponent<Recorder>());
    EXPECT_EQ(labels(), "b c ") << "a destroyed component";
    // The actual removal at the end of the frame must not change an answer that already left out
    // the destroyed entries.
    Frame();
    EXPECT_EQ(labels(), "b c ");
    GameObject* copy = Instantiate(b);
    copy->GetComponent<Recorder>()->label = "b2";
    EXPECT_EQ(labels(), "b c b2 ");
    // Lists keep creation order: a component added to an older object comes before the
    // components of the objects made after it, whether the list catches up with a few
    // additions or is rebuilt after thousands.
    GameObject* bObj = world.Find("b");
    // Added last but listed second, because its object is older than c. The clone carries a
    // "(Clone)" suffix, so the name "b" means the original.
    bObj->AddComponent<Recorder>()->label = "b+";
    EXPECT_EQ(labels(), "b b+ c b2 ");
    for (int i = 0; i < 5000; ++i) GameObject::Create("filler", &world);
    world.Find("c")->AddComponent<Recorder>()->label = "c+";
    EXPECT_EQ(labels(), "b b+ c c+ b2 ");
}

TEST_F(SceneTest, TransformWorldPoseFollowsParents) {
    GameObject* p = GameObject::Create("p", &world);
    GameObject* c = GameObject::Create("c", &world);
    p->transform()->SetLocalPosition({0, 0, 5});
    p->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // Passing false keeps the local pose, so the child's local rotation stays identity and it
    // takes on the parent's yaw of 90. Keeping the world pose here would leave its yaw at 0 and
    // fail the last check.
    c->transform()->SetParent(p->transform(), false);
    c->transform()->SetLocalPosition({0, 0, 1});
    // A yaw of 90 turns the local offset (0, 0, 1) into (1, 0, 0); added to the parent's (0, 0,
    // 5), this gives (1, 0, 5).
    Vector3 wp = c->transform()->position();
    EXPECT_NEAR(wp.x, 1.0f, 1e-5f);
    EXPECT_NEAR(wp.z, 5.0f, 1e-5f);
    uint32_t stamp = c->transform()->changeStamp();
    // Only the parent moves, but the child's world pose changes with it, so the child's stamp has
    // to change too.
    p->transform()->SetLocalPosition({0, 0, 6});
    EXPECT_NE(c->transform()->changeStamp(), stamp);
    // Reparenting with worldPositionStays keeps the world pose.
    c->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(c->transform()->position().z, 6.0f, 1e-5f);
    EXPECT_NEAR(c->transform()->eulerAngles().y, 90.0f, 1e-3f);
}

TEST(MathTest, EulerRoundTripsAndYawTurnsForwardToRight) {
    struct Row {
        Vector3 euler;
    } rows[] = {{{0, 0, 0}}, {{10, 20, 30}}, {{-30, 40, 0}}, {{0, 180, 45}}, {{80, -120, -10}}};
    for (const auto& r : rows) {
        Quaternion q = Quaternion::Euler(r.euler);
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        // Compares rotations and not angles, since different Euler triples can describe the same
        // turn: a yaw of -120 equals one of 240.
        EXPECT_LT(Quaternion::Angle(q, back), 0.01f) << r.euler.x << "," << r.euler.y << "," << r.euler.z;
    }
    Vector3 f = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    Quaternion look = Quaternion::LookRotation({1, 0, 0});
    EXPECT_NEAR((look * Vector3::forward()).x, 1.0f, 1e-5f);
    // Looking along +x must not add roll, so the up axis stays at +y.
    EXPECT_NEAR((look * Vector3::up()).y, 1.0f, 1e-5f);
}
