// The content loader: scenes and prefabs built through reflection, prefab instances with
// overrides, template references, resources by path, safe names and the error reports.
// Fixtures: tests/platform/fixtures/content/good (a clean assets-like tree) and .../broken
// (one problem per file, plus one file with several).
#include <gtest/gtest.h>

#include <map>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/content.h"
#include "platform/material.h"
#include "platform/models.h"
#include "platform/resources.h"
#include "platform/safe_name.h"
#include "support/test_paths.h"

using namespace eng;

namespace {

// A one-byte enum followed by a guard byte: a loader that writes an int into it would
// overwrite the guard.
enum class Mood : uint8_t { Calm, Angry, Sleepy };

// Asset type for the probe's icon fields. It is held by shared_ptr, so comparing pointers shows
// whether two fields received the same loaded instance.
struct Icon {
    std::string name;
};

}  // namespace

template <>
struct eng::AssetTypeName<Icon> {
    // Must equal the name given to Assets::RegisterLoader below, since that string is what joins
    // the type to its loader. It also appears in the MissingAsset row's expected message.
    static constexpr const char* value = "ContentTestIcon";
};

namespace {

// A snapshot taken inside Awake. The object count and the state of the reference at that moment
// can't be recovered once the scene has finished building, so each Probe writes them down as it
// wakes.
struct AwakeRecord {
    std::string label;
    size_t objectsInWorld;
    bool targetSet;
};
// Null except while a ContentTest runs: SetUp points it at the fixture's vector and TearDown
// clears it. Probes that wake at other times find null and record nothing.
std::vector<AwakeRecord>* g_awakes = nullptr;

// A second component type, so that references can be resolved to a type other than Probe and a
// reference to the wrong type has something to hit.
class Other : public Component {
    COMPONENT(Other)
public:
    int n = 0;
    void Bump() { ++n; }
};

// Carries a member for each field kind the loader is tested on. The guard and awakes members are
// left out of the reflected list below, so content can't set them by name and a change in either
// comes from code.
class Probe : public Component {
    COMPONENT(Probe)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector2 v2;
    Vector3 v3;
    Quaternion rot;
    Color tint;
    Color tint2;
    Mood mood = Mood::Calm;
    // Has to stay directly after mood. Both take one byte, so a write wider than that starting at
    // mood lands here: on a little-endian machine, Sleepy stored as a four-byte int would put 2 in
    // mood and 0 here in place of 0x5A.
    uint8_t guard = 0x5A;
    Ref<GameObject> target;
    Ref<GameObject> spawn;
    Ref<Probe> peer;
    Ref<Probe> spawnProbe;
    Ref<Transform> hand;
    Ref<Other> other;
    std::shared_ptr<Icon> icon;
    std::vector<int> numbers;
    std::vector<Ref<GameObject>> targets;
    std::vector<Mood> moods;
    std::vector<std::shared_ptr<Icon>> icons;
    // Separates templates from live copies: a cached template is expected to stay at 0 and an
    // object built into a running world to reach exactly 1.
    int awakes = 0;

    void Awake() override {
        ++awakes;
        // Records are appended as the calls happen, so a record's index is its place in the Awake
        // order.
        if (g_awakes) g_awakes->push_back({label, world()->objectCount(), static_cast<bool>(target)});
    }
};

// The numbers must match the enumerator values of Mood, which count up from 0. The names are the
// spellings listed in the BadEnum message.
REFLECT_ENUM(Mood, {{"Calm", 0}, {"Angry", 1}, {"Sleepy", 2}});

// Icons come from a fake loader that knows two names and hands out one instance per name.
const bool kIconLoader = (Assets::RegisterLoader("ContentTestIcon",
                                                 [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
                                                     static std::map<std::string, std::shared_ptr<Icon>, std::less<>> cache;
                                                     // Unknown names are turned away before the cache is
                                                     // touched, so they never leave an empty slot behind.
                                                     if (name != "gem" && name != "coin") {
                                                         error = "no such icon";
                                                         return nullptr;
                                                     }
                                                     // operator[] makes an empty slot on the first
                                                     // request and the next line fills it. Later requests
                                                     // for the same name return that same pointer, which
                                                     // the check that icons[0] equals icon relies on.
                                                     auto& slot = cache[std::string(name)];
                                                     if (!slot) slot = std::make_shared<Icon>(Icon{std::string(name)});
                                                     return slot;
                                                 }),
                          true);

// Takes the name of a tree, "good" or "broken", and gives its path under the test sources.
std::string FixtureDir(const char* which) { return TestPaths::Sources() + "/platform/fixtures/content/" + which; }

}  // namespace

// The quoted name, not the C++ class name, is the one TypeRegistry finds and error messages print,
// as in "is a ContentOther".
REFLECT(Other, "ContentOther") {
    REFLECT_FIELDS(n);
    REFLECT_METHODS(Bump);
}

// Every kind of field, each named once.
REFLECT(Probe, "ContentProbe") {
    // The order here is part of what is tested: NamesEachMemberOnceInOrderWithItsKind compares it
    // entry by entry, so a field added or moved here needs the same change in that list.
    REFLECT_FIELDS(flag, count, speed, label, v2, v3, rot, tint, tint2, mood, target, spawn, peer, spawnProbe, hand,
                   other, icon, numbers, targets, moods, icons);
}

// Points the process-wide state (log, clock, asset directory, current world) at this test and puts
// the asset directory and log setting back afterwards. GoogleTest makes a new fixture object for
// each test, so world and awakes start out empty.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Time::Reset();
        // Setting the directory also drops cached templates, so a test doesn't start with ones
        // loaded by an earlier test.
        Resources::SetAssetDir(FixtureDir("good"));
        World::SetCurrent(&world);
        g_awakes = &awakes;
        std::vector<std::string> problems;
        // The model is defined from a string here: a box with one child, Lid, raised by 0.6.
        // Problems found while defining it are added as failures without stopping SetUp.
        Models::Define("content_test_box",
                       R"({"primitive": "box", "children": [{"name": "Lid", "primitive": "box", "position": [0, 0.6, 0]}]})",
                       problems);
        for (const auto& p : problems) ADD_FAILURE() << p;
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so awakes goes before world. Clearing the
        // pointer first means it never refers to a dead vector.
        g_awakes = nullptr;
        Resources::SetAssetDir(TestPaths::Assets());
        Log::SetQuiet(false);
    }
    // Finds an object by path. The part before the first slash picks a root by name and the rest
    // goes to Transform::Find, so "Hero/Body/Hand" looks for "Body/Hand" under the root Hero.
    // Gives null when either step finds nothing; if several roots share the name, the last one in
    // the world's list is used.
    GameObject* Object(std::string_view path) {
        size_t slash = path.find('/');
        GameObject* root = nullptr;
        for (const auto& o : world.objects())
            if (!o->transform()->parent() && o->name == path.substr(0, slash)) root = o.get();
        // A path without a slash must return here. With slash at npos, slash + 1 wraps to 0, and
        // the search below would look for a child called "Hero" under Hero itself.
        if (!root || slash == std::string_view::npos) return root;
        Transform* t = root->transform()->Find(path.substr(slash + 1));
        return t ? t->gameObject() : nullptr;
    }
    // Null when either the object or its Probe is missing, so a test that isn't sure of both has
    // to check before using the result.
    Probe* ProbeOn(std::string_view path) {
        GameObject* g = Object(path);
        return g ? g->GetComponent<Probe>() : nullptr;
    }

    World world;
    std::vector<AwakeRecord> awakes;
};

static void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
// A unit quaternion and its negation describe the same rotation, so the absolute value of the dot
// product is compared with 1. As that value is the cosine of half the angle between the two, a
// tolerance of 1e-4 accepts a difference of about 1.6 degrees.
static void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-4f);
}

// Nested objects, their pose, tag, layer and activity, and a value of every field kind.
// The short form registers each member under its own name, in the order given, with the kind
// of its type; methods become callable by their names.
TEST(ReflectFields, NamesEachMemberOnceInOrderWithItsKind) {
    const TypeInfo* probe = TypeRegistry::Get().Find("ContentProbe");
    ASSERT_NE(probe, nullptr);
    const std::vector<std::string> names = {"flag", "count", "speed", "label", "v2", "v3", "rot",
                                            "tint", "tint2", "mood", "target", "spawn", "peer", "spawnProbe",
                                            "hand", "other", "icon", "numbers", "targets", "moods", "icons"};
    // An ASSERT, because the loop below indexes the registered fields by positions in names and
    // would read past the end if fewer were registered.
    ASSERT_EQ(probe->fields.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(probe->fields[i].name, names[i]);
    EXPECT_EQ(probe->FindField("mood")->kind, FieldKind::Enum);
    EXPECT_EQ(probe->FindField("other")->kind, FieldKind::ComponentRef);
    // For a list, elemKind describes what it holds, so a list of enums is recognised through its
    // elements.
    EXPECT_EQ(probe->FindField("moods")->elemKind, FieldKind::Enum);

    World w;
    Other* other = w.CreateObject("o")->AddComponent<Other>();
    const MethodInfo* bump = TypeRegistry::Get().Find("ContentOther")->FindMethod("Bump");
    ASSERT_NE(bump, nullptr);
    // The registered method takes the object to act on, and n going from 0 to 1 shows that it
    // reached this very instance.
    bump->call(other);
    EXPECT_EQ(other->n, 1);
}

TEST_F(ContentTest, SceneBuildsNestedObjectsAndEveryFieldKind) {
    std::vector<ContentError> errors;
    ASSERT_TRUE(Content::BuildScene(world, "Kinds", &errors));
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();

    GameObject* root = Object("Root");
    GameObject* arm = Object("Root/Arm");
    GameObject* hand = Object("Root/Arm/Hand");
    ASSERT_TRUE(root && arm && hand);
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->layer, 8);
    EXPECT_EQ(arm->layer, 9);  // "Enemy" in the project's layer names
    ExpectNear(root->transform()->position(), {1, 2, 3});
    ExpectNear(root->transform()->localScale(), {2, 2, 2});
    ExpectSameRotation(root->transform()->localRotation(), Quaternion::Euler(0, 90, 0));
    ExpectSameRotation(hand->transform()->localRotation(), Quaternion::Euler(0, 0, 90));
    // Only Arm is checked for being switched off itself. Hand is checked through the hierarchy,
    // where an inactive parent is enough to make it inactive.
    EXPECT_FALSE(arm->activeSelf());
    EXPECT_FALSE(hand->activeInHierarchy());
    ASSERT_NE(hand->GetComponent<Other>(), nullptr);
    EXPECT_FALSE(hand->GetComponent<Other>()->enabled());

    Probe* p = root->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_FLOAT_EQ(p->v2.y, 2.0f);
    ExpectNear(p->v3, {3, 4, 5});
    ExpectSameRotation(p->rot, Quaternion::Euler(0, 0, 90));
    EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
    // 128 of 255 is about 0.502, so a channel rounded to 0.5 would fail here.
    EXPECT_FLOAT_EQ(p->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->tint.a, 1.0f);
    EXPECT_FLOAT_EQ(p->tint2.a, 0.5f);
    EXPECT_EQ(p->mood, Mood::Sleepy);
    EXPECT_EQ(p->guard, 0x5A) << "the enum write spilled into the next member";
    EXPECT_EQ(p->moods, (std::vector<Mood>{Mood::Angry, Mood::Sleepy, Mood::Calm}));
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(p->icon);
    EXPECT_EQ(p->icon->name, "gem");
    ASSERT_EQ(p->icons.size(), 2u);
    EXPECT_EQ(p->icons[0], p->icon);  // the loader's shared instance
    EXPECT_EQ(p->icons[1]->name, "coin");

    // References: object id, component id, object id + path (a Transform through its object),
    // object id → that object's component of the field's type, and lists with a null.
    Probe* buddy = ProbeOn("Buddy");
    EXPECT_EQ(p->target.get(), arm);
    EXPECT_EQ(p->peer.get(), buddy);
    EXPECT_EQ(p->hand.get(), hand->transform());
    EXPECT_EQ(p->other.get(), hand->GetComponent<Other>());
    EXPECT_EQ(buddy->other.get(), hand->GetComponent<Other>());
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), arm);
    EXPECT_EQ(p->targets[1].get(), hand);
    // The null entry keeps its place in the list, which is why the size above is 3 and not 2.
    EXPECT_EQ(p->targets[2].get(), nullptr);
}

// A prefab instance with every kind of override, an extra child, and references from the scene
// into the instance; the template itself stays untouched.
TEST_F(ContentTest, PrefabInstanceAppliesOverridesAndTakesReferences) {
    std::vector<ContentError> errors;
    ASSERT_TRUE(Content::BuildScene(world, "Placed", &errors));
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();

    GameObject* hero = Object("Hero");
    ASSERT_NE(hero, nullptr);
    ExpectNear(hero->transform()->position(), {5, 0, 0});
    EXPECT_EQ(hero->tag, "Player");  // kept from the template
    GameObject* hand = Object("Hero/Body/Hand");
    ASSERT_NE(hand, nullptr);
    // The override's value; the template is checked further down to still hold 1.
    EXPECT_EQ(hand->GetComponent<Probe>()->count, 9);
    EXPECT_FALSE(Object("Hero/Body/Hat")->activeSelf());
    Other* added = Object("Hero/Body")->GetComponent<Other>();
    ASSERT_NE(added, nullptr);
    ASSERT_NE(Object("Hero/Extra"), nullptr);

    // The instance's internal references point into the instance, not at the template.
    Probe* rig = hero->GetComponent<Probe>();
    EXPECT_EQ(rig->hand.get(), hand->transform());
    EXPECT_EQ(rig->peer.get(), hand->GetComponent<Probe>());

    Probe* watcher = ProbeOn("Watcher");
    EXPECT_EQ(watcher->target.get(), hand);
    EXPECT_EQ(watcher->peer.get(), hand->GetComponent<Probe>());
    EXPECT_EQ(watcher->other.get(), added);
    ASSERT_EQ(watcher->targets.size(), 1u);
    EXPECT_EQ(watcher->targets[0].get(), Object("Hero/Extra"));

    // From here on, each change seen on Hero is looked for on the template and must be absent:
    // count is 1 and not 9, Hat is still on, Body has no Other and there is no Extra child. An
    // override written to the shared template would show up here and would leak into every later
    // instance.
    const GameObject* tpl = Resources::Load("Common/Rig");
    ASSERT_NE(tpl, nullptr);
    const Transform* tplHand = tpl->transform()->Find("Body/Hand");
    EXPECT_EQ(tplHand->gameObject()->GetComponent<Probe>()->count, 1);
    EXPECT_TRUE(tpl->transform()->Find("Body/Hat")->gameObject()->activeSelf());
    EXPECT_EQ(tpl->transform()->Find("Body")->gameObject()->GetComponent<Other>(), nullptr);
    EXPECT_EQ(tpl->transform()->Find("Extra"), nullptr);
}

// {"prefab": ...} references name the cached template, which game code copies with Instantiate.
TEST_F(ContentTest, TemplateReferencesWorkWithInstantiate) {
    ASSERT_TRUE(Content::BuildScene(world, "Placed"));
    Probe* watcher = ProbeOn("Watcher");
    const GameObject* bullet = Resources::Load("Bullet");
    ASSERT_NE(bullet, nullptr);
    // Compares pointers, because the field must hold the cached template itself and not a copy
    // placed in the scene.
    EXPECT_EQ(watcher->spawn.get(), bullet);
    EXPECT_EQ(watcher->spawnProbe.get(), bullet->GetComponent<Probe>());
    EXPECT_EQ(bullet->name, "Bullet");  // a root without a name is named after its file
    // Templates live in a world of their own with the lifecycle switched off. That is why the
    // Probe on this one has not woken, however many references name it.
    EXPECT_NE(bullet->world(), &world);
    EXPECT_FALSE(bullet->world()->lifecycleEnabled);
    EXPECT_EQ(bullet->GetComponent<Probe>()->awakes, 0);

    // The copy goes into the current world, which SetUp made the fixture's, although its source
    // belongs to another world.
    GameObject* copy = Instantiate(watcher->spawn.get(), Vector3{0, 0, 7}, Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->world(), &world);
    ExpectNear(copy->transform()->position(), {0, 0, 7});
    Probe* cp = copy->GetComponent<Probe>();
    EXPECT_EQ(cp->label, "bullet");
    EXPECT_FLOAT_EQ(cp->speed, 30.0f);
    // The template's count was 0, so 1 means that Awake ran once, on the copy, when it entered the
    // live world.
    EXPECT_EQ(cp->awakes, 1);
    // Given a component, Instantiate copies the whole object and returns the matching component of
    // the copy.
    Probe* viaComponent = Instantiate(watcher->spawnProbe.get());
    ASSERT_NE(viaComponent, nullptr);
    EXPECT_EQ(viaComponent->gameObject()->world(), &world);
}

// The installed scene builder: Awake runs in file order (prefab instances and children
// included) only after every object of the file exists and every reference is set.
TEST_F(ContentTest, AwakeRunsAfterTheWholeSceneExists) {
    // Has to come before LoadSceneNow, which builds through the scene builder installed here.
    Content::Install(world);
    ASSERT_TRUE(world.LoadSceneNow("Order"));
    // An ASSERT, since the loop uses each record's index to read the four-entry order array.
    ASSERT_EQ(awakes.size(), 4u);
    const char* order[] = {"A", "A1", "bullet", "C"};
    for (size_t i = 0; i < awakes.size(); ++i) {
        EXPECT_EQ(awakes[i].label, order[i]);
        // Even A, the first to wake, must count all four objects. A loader that woke each object
        // as it was made would record a smaller number for the early ones.
        EXPECT_EQ(awakes[i].objectsInWorld, 4u) << awakes[i].label;
        // Only the probe labelled "bullet" has no target. The other three must already see theirs
        // set inside Awake.
        EXPECT_EQ(awakes[i].targetSet, awakes[i].label != "bullet") << awakes[i].label;
    }
    EXPECT_EQ(Object("B")->name, "B");

    EXPECT_TRUE(Content::SceneExists("Order"));
    EXPECT_FALSE(Content::SceneExists("NoSuchScene"));
    EXPECT_FALSE(world.LoadSceneNow("../good/scenes/Order"));
    EXPECT_EQ(world.sceneName(), "Order");  // a refused name leaves the running scene alone
}

// A model node: the model's tree, then the node's own keys, overrides and children on its root.
TEST_F(ContentTest, ModelNodeBuildsTheModelTree) {
    std::vector<ContentError> errors;
    ASSERT_TRUE(Content::BuildScene(world, "Model", &errors));
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    GameObject* crate = Object("Crate");
    ASSERT_NE(crate, nullptr);
    ExpectNear(crate->transform()->position(), {0, 1, 0});
    GameObject* lid = Object("Crate/Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_FALSE(lid->activeSelf());
    EXPECT_NE(Object("Crate/Extra"), nullptr);
    EXPECT_EQ(crate->GetComponent<Probe>()->target.get(), lid);
}

TEST_F(ContentTest, ResourcesLoadCachesTemplatesAndRefusesBadPaths) {
    const GameObject* a = Resources::Load("Common/Rig");
    ASSERT_NE(a, nullptr);
    // The same pointer on the second call shows that the template came from the cache and was not
    // built again.
    EXPECT_EQ(Resources::Load("Common/Rig"), a);
    EXPECT_EQ(Resources::Load<Probe>("Common/Rig"), a->GetComponent<Probe>());
    EXPECT_EQ(world.objectCount(), 0u);  // templates are not part of the running world
    EXPECT_TRUE(Resources::Exists("Common/Rig"));
    EXPECT_FALSE(Resources::Exists("Common/Nope"));

    Log::BeginCapture();
    EXPECT_EQ(Resources::Load("Common/Nope"), nullptr);
    EXPECT_TRUE(Log::Captured("resources/Common/Nope.json"));
    EXPECT_EQ(Resources::Load("../good/resources/Bullet"), nullptr);
    EXPECT_EQ(Resources::Load("/etc/passwd"), nullptr);
    auto lines = Log::EndCapture();
    // One line for each of the three refused Loads above: the missing file, the path that climbs
    // out and the absolute path. Exists is called outside the capture, so it adds nothing to this
    // count.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_FALSE(Resources::Exists("../good/resources/Bullet"));

    // A new asset directory drops the cache: old handles read null.
    Ref<GameObject> held(const_cast<GameObject*>(a));
    // Setting the directory drops the cache even when the path is unchanged. The raw pointer a
    // must not be used after this line; only the Ref can tell that its object is gone.
    Resources::SetAssetDir(FixtureDir("good"));
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_NE(Resources::Load("Common/Rig"), nullptr);
}

// Position matters as well as the character: a space or dash inside a name passes, as in "Track
// 01" and "Level-Base_2", while " x" and "-a" fail. Empty parts fail wherever they fall ("",
// "a//b", "a/"), and a name is given without its extension, so "Level1.json" fails too.
TEST(ContentSafeName, Table) {
    struct Row {
        const char* name;
        bool ok;
    } rows[] = {
        {"Level1", true},       {"Levels/Track 01", true}, {"Common/Level-Base_2", true}, {"_x", true},
        {"../../x", false},     {"/etc/passwd", false},    {"a\\b", false},               {"", false},
        {"Levels/../x", false}, {"a//b", false},           {"a/", false},                 {"-a", false},
        {"Level1.json", false}, {" x", false},
    };
    // The quotes in the message keep the empty name and the one with a leading space readable when
    // a row fails.
    for (const Row& r : rows) EXPECT_EQ(IsSafeContentName(r.name), r.ok) << '"' << r.name << '"';
}

// ---- errors ----

class ContentErrorsTest : public ContentTest {
protected:
    // The base must run first, because it sets the directory to the good tree and would otherwise
    // undo the change to the broken one. The inherited TearDown restores both cases alike.
    void SetUp() override {
        ContentTest::SetUp();
        Resources::SetAssetDir(FixtureDir("broken"));
    }
};

// One expected error. Exactly one of scene and prefab is set, and it decides whether the scene is
// built or the template loaded. The file and JSON path must match in full, while fragment need
// only occur somewhere in the message.
struct ErrorRow {
    const char* scene;  // scene to build, or null for a prefab
    const char* prefab;
    const char* file;
    const char* jsonPath;
    const char* fragment;
};

// Shared by EachBrokenFileReportsFileAndJsonPath and CheckAllReportsEveryBrokenFileOnce, so a new
// row needs a fixture with exactly one error. The path is empty when the text doesn't parse, as
// there is then no node to name. List positions count from 0: "numbers/1" is the second element.
const ErrorRow kErrorRows[] = {
    {"BadNumber", nullptr, "scenes/BadNumber.json", "/objects/0/components/0/fields/speed", "expected a number, got \"fast\""},
    {"UnknownType", nullptr, "scenes/UnknownType.json", "/objects/0/components/0/type", "unknown component type 'NoSuchComponent'"},
    {"UnknownField", nullptr, "scenes/UnknownField.json", "/objects/0/components/0/fields/nope", "unknown field 'nope' on ContentProbe"},
    {"UnknownId", nullptr, "scenes/UnknownId.json", "/objects/0/components/0/fields/target/ref", "unknown id 99"},
    {"WrongComponent", nullptr, "scenes/WrongComponent.json", "/objects/1/components/0/fields/peer", "is a ContentOther; this field takes a ContentProbe"},
    {"NoComponentOnObject", nullptr, "scenes/NoComponentOnObject.json", "/objects/1/components/0/fields/peer", "has no ContentProbe component"},
    {"BadPath", nullptr, "scenes/BadPath.json", "/objects/0/components/0/fields/target/path", "no object at path 'Nope'"},
    {"MissingPrefab", nullptr, "scenes/MissingPrefab.json", "/objects/0/prefab", "missing prefab \"NoSuchPrefab\""},
    {"MissingModel", nullptr, "scenes/MissingModel.json", "/objects/0/model", "missing model \"no_such_model\""},
    {"MissingAsset", nullptr, "scenes/MissingAsset.json", "/objects/0/components/0/fields/icon", "missing ContentTestIcon \"nosuch\": no such icon"},
    {"Malformed", nullptr, "scenes/Malformed.json", "", "malformed JSON at byte 28"},
    {"NumberOutOfRange", nullptr, "scenes/NumberOutOfRange.json", "", "malformed JSON: number overflow"},
    {"DuplicateId", nullptr, "scenes/DuplicateId.json", "/objects/1/id", "duplicate id 5"},
    {"BadOverride", nullptr, "scenes/BadOverride.json", "/objects/0/overrides/0/path", "no object at path 'Nope'"},
    {"BadEnum", nullptr, "scenes/BadEnum.json", "/objects/0/components/0/fields/mood", "expected one of Calm, Angry, Sleepy"},
    {"BadColor", nullptr, "scenes/BadColor.json", "/objects/0/components/0/fields/tint", "expected a colour"},
    {"UnknownKey", nullptr, "scenes/UnknownKey.json", "/objects/0/positon", "unknown key 'positon'"},
    {"BadLayer", nullptr, "scenes/BadLayer.json", "/objects/0/layer", "unknown layer \"NoSuchLayer\""},
    {"BadListElement", nullptr, "scenes/BadListElement.json", "/objects/0/components/0/fields/numbers/1", "expected an integer"},
    {"BadFogDistance", nullptr, "scenes/BadFogDistance.json", "/renderSettings/fogEndDistance", "expected a distance of 0 or more, got -5"},
    {"FogEndsBeforeItStarts", nullptr, "scenes/FogEndsBeforeItStarts.json", "/renderSettings", "must be greater than fogStartDistance"},
    {"BadAmbient", nullptr, "scenes/BadAmbient.json", "/renderSettings/ambientLight", "expected a colour"},
    {"UnknownLightingKey", nullptr, "scenes/UnknownLightingKey.json", "/renderSettings/fogDensity", "unknown key 'fogDensity'"},
    {"LightingNotAnObject", nullptr, "scenes/LightingNotAnObject.json", "/renderSettings", "expected an object of lighting settings"},
    // The errors of a prefab belong to the prefab's file, reported once however many instances.
    {"UsesBrokenPrefab", nullptr, "resources/BrokenPrefab.json", "/root/components/0/fields/nope", "unknown field 'nope'"},
    {nullptr, "SelfLoop", "resources/SelfLoop.json", "/root/children/0/prefab", "contains itself"},
};

// Each broken file gives exactly its one error, naming the file and the JSON path.
TEST_F(ContentErrorsTest, EachBrokenFileReportsFileAndJsonPath) {
    for (const ErrorRow& row : kErrorRows) {
        SCOPED_TRACE(row.scene ? row.scene : row.prefab);
        // Drops templates loaded for earlier rows. A prefab's errors are reported when it is
        // loaded, so one left in the cache could hide the error this row expects.
        Resources::UnloadAll();
        World w;
        // Each row builds into a fresh world, so objects left by one broken scene can't affect the
        // next.
        World::SetCurrent(&w);
        std::vector<ContentError> errors;
        Log::BeginCapture();
        // The lighting settings are static and would carry over from row to row. Starting from the
        // defaults lets the checks below show that a rejected value, such as the fogEndDistance of
        // -5, was not stored.
        RenderSettings::Reset();
        if (row.scene) Content::BuildScene(w, row.scene, &errors);
        else Content::LoadTemplate(row.prefab, &errors);
        auto logged = Log::EndCapture();
        // A rejected lighting value keeps its default.
        EXPECT_GT(RenderSettings::fogEndDistance, RenderSettings::fogStartDistance);
        EXPECT_GE(RenderSettings::fogStartDistance, 0.0f);
        RenderSettings::Reset();
        // Must happen before the ASSERT below, which leaves the function on failure. w is
        // destroyed at the end of each pass and must not still be the current world then.
        World::SetCurrent(&world);
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors.back().ToString());
        EXPECT_EQ(errors[0].file, row.file);
        EXPECT_EQ(errors[0].jsonPath, row.jsonPath);
        EXPECT_NE(errors[0].message.find(row.fragment), std::string::npos) << errors[0].message;
        // The log must hold the same single error as the list, in the text that ToString gives.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], errors[0].ToString());
    }
}

// One run reports every problem of a file and builds everything that is fine.
TEST_F(ContentErrorsTest, LoadingContinuesPastErrors) {
    std::vector<ContentError> errors;
    // BuildScene returns true although the file has four errors: the result says that a scene was
    // built, and the list says what was wrong with it.
    ASSERT_TRUE(Content::BuildScene(world, "MultipleErrors", &errors));
    std::vector<std::string> got;
    for (const auto& e : errors) got.push_back(e.ToString());
    // Compares the whole list, so the order counts too: the errors must come in file order, object
    // 0 before object 1 and each object's components in turn.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "scenes/MultipleErrors.json: /objects/0/components/0/fields/speed: expected a number, got \"fast\"",
                       "scenes/MultipleErrors.json: /objects/0/components/0/fields/nope: unknown field 'nope' on ContentProbe",
                       "scenes/MultipleErrors.json: /objects/1/components/0/type: unknown component type 'NoSuchComponent'",
                       "scenes/MultipleErrors.json: /objects/1/components/1/fields/target/ref: unknown id 77",
                   }));
    ASSERT_NE(ProbeOn("First"), nullptr);
    EXPECT_EQ(ProbeOn("First")->count, 3);
    ASSERT_NE(ProbeOn("Second"), nullptr);
    EXPECT_EQ(ProbeOn("Second")->label, "ok");
    // Second still wakes exactly once, although one of its components has an unknown type and its
    // own target could not be resolved.
    EXPECT_EQ(ProbeOn("Second")->awakes, 1);
}

TEST_F(ContentErrorsTest, CheckAllReportsEveryBrokenFileOnce) {
    Log::BeginCapture();
    std::vector<ContentError> errors = Content::CheckAll();
    EXPECT_TRUE(Log::EndCapture().empty()) << "CheckAll leaves printing to its caller";

    // Counts errors by file and JSON path, leaving the wording of the message to the test above.
    auto count = [&](const std::string& file, const std::string& path) {
        return std::count_if(errors.begin(), errors.end(),
                             [&](const ContentError& e) { return e.file == file && e.jsonPath == path; });
    };
    for (const ErrorRow& row : kErrorRows) EXPECT_EQ(count(row.file, row.jsonPath), 1) << row.file << " " << row.jsonPath;
    // Plus the four of MultipleErrors, and nothing else (Materials/Red is no prefab).
    EXPECT_EQ(errors.size(), std::size(kErrorRows) + 4);
    // When the total is wrong, prints every error found, so the extra or absent one can be picked
    // out.
    if (errors.size() != std::size(kErrorRows) + 4)
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    // CheckAll has to load all the content without adding an object to the running world or
    // leaving another world current.
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_EQ(World::current(), &world);
}

// A scene's lighting block sets what it names before its objects exist; the rest keeps the
// defaults the scene switch restored.
TEST_F(ContentTest, SceneLightingBlockSetsFogAndAmbient) {
    // BuildScene is called directly here, so the test restores the defaults itself before
    // building.
    RenderSettings::Reset();
    // Read before the build, so the later check compares with the value that was in place before
    // the scene could touch it.
    const float defaultStart = RenderSettings::fogStartDistance;
    std::vector<ContentError> errors;
    ASSERT_TRUE(Content::BuildScene(world, "Lit", &errors));
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_FALSE(RenderSettings::fogMatchesSky);
    EXPECT_NEAR(RenderSettings::ambientLight.r, 128 / 255.0f, 1e-3f);
    EXPECT_NEAR(RenderSettings::fogColor.g, 0.8f, 1e-6f);
    // With fogMatchesSky off, the effective colour has to be the fog's own colour.
    EXPECT_EQ(RenderSettings::EffectiveFogColor().b, RenderSettings::fogColor.b) << "fog does not follow the sky";
    EXPECT_EQ(RenderSettings::fogStartDistance, defaultStart);
    EXPECT_EQ(RenderSettings::fogEndDistance, 220.0f);
    EXPECT_NE(Object("Lamp"), nullptr);
    // These settings are static and outlive the fixture, so they are put back for whichever test
    // runs next.
    RenderSettings::Reset();
}

TEST_F(ContentTest, CheckAllOfCleanContentIsEmpty) {
    // Each problem found becomes a failure with its own text, so a broken fixture in the good tree
    // is named directly and not just counted.
    for (const auto& e : Content::CheckAll()) ADD_FAILURE() << e.ToString();
}
