// Composite models from assets/models: the object tree they build, shared materials, blend
// shapes, and errors that point at the file and the JSON path of the bad value.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/material.h"
#include "platform/models.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "support/test_paths.h"

using namespace eng;

namespace {

// Builds composite models through Models and inspects the resulting objects, meshes and materials.
// A model comes either from a fixture file or from JSON text handed to Models::Define, and is then
// built by name into the fixture's world. The asset directory, the model cache and the log's quiet
// flag are shared beyond one test, so SetUp and TearDown bracket them. Meshes and materials are
// mostly compared by pointer, because sharing them is part of what is checked.
class ModelsTest : public ::testing::Test {
protected:
    // The models of these tests are fixtures of their own (tests/platform/fixtures/models).
    void SetUp() override {
        World::SetCurrent(&world);
        Log::SetQuiet(true);
        // Read before the next line replaces it, so that TearDown can put the old directory back.
        assets_ = Resources::assetDir();
        Resources::SetAssetDir(TestPaths::Sources() + "/platform/fixtures");
        // Drops models loaded from another directory or defined under the same name earlier;
        // TearDown does the same so that fixture models don't reach later tests.
        Models::ClearCache();
    }
    void TearDown() override {
        Resources::SetAssetDir(assets_);
        Models::ClearCache();
        Log::SetQuiet(false);
    }
    // The asset directory in force before the test.
    std::string assets_;

    // A failed build marks the test as failed with its reason but still returns null, so callers
    // assert on the result before using it.
    GameObject* Build(const std::string& name) {
        std::string err;
        GameObject* go = Models::Build(world, name, nullptr, &err);
        EXPECT_TRUE(go) << err;
        return go;
    }
    static Color Hex(const char* s) {
        Color c;
        EXPECT_TRUE(ParseHexColor(s, c)) << s;
        return c;
    }
    // The tolerance is far below 1/255 (about 0.0039), the gap between neighbouring 8-bit channel
    // values.
    static void ExpectColor(const Color& got, const Color& want) {
        EXPECT_NEAR(got.r, want.r, 1e-4f);
        EXPECT_NEAR(got.g, want.g, 1e-4f);
        EXPECT_NEAR(got.b, want.b, 1e-4f);
        EXPECT_NEAR(got.a, want.a, 1e-4f);
    }

    // Destroyed with the fixture, after TearDown has run. A fresh one per test means that object
    // counts and the render list start empty.
    World world;
};

}  // namespace

TEST_F(ModelsTest, CrateBuildsItsTreeWithPaletteColoursAndSharedMaterials) {
    GameObject* crate = Build("crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->name, "crate");
    const char* names[] = {"BandTop", "BandBottom", "BraceFront", "BraceBack", "Latch"};
    ASSERT_EQ(crate->transform()->childCount(), 5);
    // Checks the order of the children as well as their names.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(crate->transform()->GetChild(i)->gameObject()->name, names[i]);

    auto* body = crate->GetComponent<MeshRenderer>();
    ASSERT_TRUE(body && body->sharedMaterial);
    // Pointer equality: the model has to use the cached primitive, not an equal mesh of its own.
    EXPECT_EQ(body->mesh, Mesh::BevelledBox(0.06f));
    ExpectColor(body->sharedMaterial->color, Hex("#b5803f"));
    EXPECT_NEAR(crate->transform()->localPosition().y, 0.5f, 1e-6f);

    Transform* top = crate->transform()->Find("BandTop");
    Transform* bottom = crate->transform()->Find("BandBottom");
    Transform* latch = crate->transform()->Find("Latch");
    ASSERT_TRUE(top && bottom && latch);
    auto* topR = top->gameObject()->GetComponent<MeshRenderer>();
    auto* bottomR = bottom->gameObject()->GetComponent<MeshRenderer>();
    auto* latchR = latch->gameObject()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(topR && bottomR && latchR);
    ExpectColor(topR->sharedMaterial->color, Hex("#8c5a2b"));
    // Same colour and shader → one material (what lets the renderer batch them).
    EXPECT_EQ(topR->sharedMaterial, bottomR->sharedMaterial);
    EXPECT_NE(latchR->sharedMaterial, topR->sharedMaterial);
    EXPECT_NEAR(latchR->sharedMaterial->smoothness, 0.6f, 1e-6f);
    // Local transform values.
    EXPECT_NEAR(top->localScale().x, 1.04f, 1e-6f);
    EXPECT_NEAR(top->position().y, 0.8f, 1e-5f);  // parent at 0.5 + 0.3
    EXPECT_NEAR(crate->transform()->Find("BraceFront")->localEulerAngles().z, 45.0f, 1e-3f);

    // A second build is a separate tree with the same shared look.
    GameObject* again = Build("crate");
    ASSERT_TRUE(again);
    EXPECT_NE(again, crate);
    // Sharing reaches across builds, not just across the nodes of one tree.
    EXPECT_EQ(again->GetComponent<MeshRenderer>()->sharedMaterial, body->sharedMaterial);
}

TEST_F(ModelsTest, BuildsUnderAParentAndKeepsLocalValues) {
    GameObject* holder = GameObject::Create("Holder", &world);
    holder->transform()->SetPosition({10, 0, 0});
    std::string err;
    GameObject* cube = Models::Build(world, "test_cube", holder->transform(), &err);
    ASSERT_TRUE(cube) << err;
    EXPECT_EQ(cube->name, "test_cube");
    EXPECT_EQ(cube->transform()->parent(), holder->transform());
    // The cube's local x is 0, so under a holder at 10 it lands at 10. A build that kept the world
    // position would leave it at 0.
    EXPECT_NEAR(cube->transform()->position().x, 10.0f, 1e-6f);
    auto* r = cube->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mesh, Mesh::Box());
    ExpectColor(r->sharedMaterial->color, Color(1, 0, 0, 1));
    // Enabled renderers on active objects are in the world's render list.
    const auto& list = world.Get<RenderList>().renderers;
    EXPECT_NE(std::find(list.begin(), list.end(), r), list.end());
}

TEST_F(ModelsTest, NodeOptions) {
    std::vector<std::string> errors;
    // Define registers the text under a name, so Build finds it without a file on disk.
    ASSERT_TRUE(Models::Define("opts", R"({
        "children": [
          {"name": "Hidden", "primitive": "sphere", "segments": 8, "active": false, "tag": "Enemy"},
          {"name": "Glow", "primitive": "box", "shader": "emissive", "color": [0, 0.5, 1]},
          {"name": "Pivot", "scale": 2, "children": [{"primitive": "cone"}]}
        ]})",
                                errors))
        << (errors.empty() ? "" : errors[0]);
    GameObject* root = Build("opts");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->GetComponent<MeshRenderer>());  // no primitive: an empty object
    // Find returns inactive children too, otherwise this would dereference null.
    GameObject* hidden = root->transform()->Find("Hidden")->gameObject();
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->tag, "Enemy");
    EXPECT_EQ(hidden->GetComponent<MeshRenderer>()->mesh, Mesh::Sphere(8));
    auto glow = root->transform()->Find("Glow")->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial;
    EXPECT_EQ(glow->shader, Material::Shader::Emissive);
    // The colour has three numbers in the JSON, so the alpha of 1 is filled in.
    ExpectColor(glow->emission, Color(0, 0.5f, 1, 1));  // emission defaults to the colour
    // A slash in the path goes down one level.
    Transform* cone = root->transform()->Find("Pivot/cone");
    ASSERT_TRUE(cone);  // unnamed nodes are named after their primitive
    // The single number 2 scales the three axes alike. The cone sets no scale itself, so its total
    // comes from Pivot.
    EXPECT_NEAR(cone->lossyScale().y, 2.0f, 1e-6f);
}

TEST_F(ModelsTest, BlendShapeNodesMorphTheirVertices) {
    std::vector<std::string> errors;
    // The first shape doubles the distance from the origin, the second adds a fixed offset. Their
    // order in the array gives the indices used below.
    ASSERT_TRUE(Models::Define("morph", R"({"primitive": "box",
        "blendShapes": [{"name": "grow", "scale": 2},
                        {"name": "lift", "offset": [0, 1, 0]}]})",
                               errors))
        << (errors.empty() ? "" : errors[0]);
    GameObject* root = Build("morph");
    ASSERT_TRUE(root);
    auto* skin = root->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin);
    ASSERT_EQ(skin->blendShapeCount(), 2);
    EXPECT_EQ(skin->GetBlendShapeIndex("lift"), 1);
    // A copy taken before any weight is set, the base that later results are compared with.
    const Vector3 v0 = skin->mesh->vertices[0].position;
    // Unmorphed, it draws the primitive it was made from (and batches with its other users).
    ASSERT_TRUE(skin->mesh->unmorphed);
    // With both weights at 0 no morphed copy is made: the original primitive itself comes back.
    EXPECT_EQ(skin->BakeMesh(), skin->mesh->unmorphed.get());

    // Weights are percentages: at 50 the factor is 1 + 0.5 * (2 - 1) = 1.5, so the half extent 0.5
    // becomes 0.75.
    skin->SetBlendShapeWeight(0, 50);  // half way to twice the size
    const Mesh* baked = skin->BakeMesh();
    EXPECT_NEAR(baked->vertices[0].position.x, v0.x * 1.5f, 1e-5f);
    EXPECT_NEAR(baked->bounds().extents.x, 0.75f, 1e-5f);

    skin->SetBlendShapeWeight(0, 0);
    // Unclamped, 250 would lift the vertex by 2.5 instead of 1.
    skin->SetBlendShapeWeight(1, 250);  // clamped to 100
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 100.0f);
    // Baked again after the weights changed. The x value being back at its start shows that
    // blending begins from the base mesh, not from the last result.
    baked = skin->BakeMesh();
    EXPECT_NEAR(baked->vertices[0].position.y, v0.y + 1.0f, 1e-5f);
    EXPECT_NEAR(baked->vertices[0].position.x, v0.x, 1e-5f);
    // The shared model mesh is never changed by blending.
    EXPECT_NEAR(skin->mesh->vertices[0].position.y, v0.y, 1e-6f);

    skin->SetBlendShapeWeight(7, 10);  // out of range: ignored
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(7), 0.0f);
}

// One faulty model. The name also appears in the expected message, as the file the error points
// at.
struct BadModel {
    const char* name;
    const char* json;
    const char* error;  // the first error, in full or as its beginning
};

// Indices in the paths count from 0, so the second child is children[1]. Define has to fail with
// the expected message first, and Build under the same name must then give that same message
// rather than complain about a missing file.
TEST_F(ModelsTest, ErrorsNameTheFileAndTheJsonPath) {
    const BadModel cases[] = {
        {"bad_color", R"({"children": [{"primitive": "box"}, {"primitive": "box", "color": "#12345"}]})",
         "models/bad_color.json: children[1].color: \"#12345\" is not a #rrggbb or #rrggbbaa colour"},
        {"bad_nested", R"({"children": [{"children": [{}, {}, {"scale": [1, 2]}]}]})",
         "models/bad_nested.json: children[0].children[2].scale: expected [x, y, z] or a number"},
        {"bad_prim", R"({"primitive": "pyramid"})", "models/bad_prim.json: primitive: unknown primitive \"pyramid\""},
        {"bad_key", R"({"children": [{"colour": "#ffffff"}]})", "models/bad_key.json: children[0].colour: unknown key"},
        {"bad_palette", R"({"palette": {"skin": "#f0c090"}, "color": "skn"})",
         "models/bad_palette.json: color: no palette colour named \"skn\""},
        {"bad_shader", R"({"primitive": "box", "shader": "sky"})", "models/bad_shader.json: shader: unknown shader"},
        {"bad_shape", R"({"blendShapes": [{"name": "grow", "scale": 2}]})",
         "models/bad_shape.json: blendShapes: blend shapes need a primitive"},
        {"bad_shape_key", R"({"primitive": "box", "blendShapes": [{"name": "a", "scal": 2}]})",
         "models/bad_shape_key.json: blendShapes[0].scal: unknown key"},
        {"bad_children", R"({"children": {"primitive": "box"}})",
         "models/bad_children.json: children: expected an array of nodes"},
        {"bad_json", R"({"primitive": "box",)", "models/bad_json.json: not valid JSON"},
        {"bad_root", R"([1, 2])", "models/bad_root.json: a model file holds one JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        EXPECT_FALSE(Models::Define(c.name, c.json, errors));
        ASSERT_FALSE(errors.empty());
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test; the message may go on after the expected text.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        std::string err;
        EXPECT_FALSE(Models::Build(world, c.name, nullptr, &err));
        EXPECT_EQ(err, errors[0]);
    }
    // The cases share one world, so a single object left by any of them would show here.
    EXPECT_EQ(world.objectCount(), 0u);  // failed builds leave nothing behind
}

TEST_F(ModelsTest, ValidateReportsEveryProblemAndMissingFiles) {
    std::vector<std::string> errors;
    // The colour and the child's position are both wrong. Two errors show that checking goes on
    // after the first, and into the children.
    EXPECT_FALSE(Models::Define("two_bad", R"({"color": "red", "children": [{"position": "up"}]})", errors));
    EXPECT_EQ(errors.size(), 2u);

    errors.clear();
    EXPECT_FALSE(Models::Exists("no_such_model"));
    EXPECT_FALSE(Models::Validate("no_such_model", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "models/no_such_model.json: no such model file");

    // The fixture models are valid and listed.
    for (const char* name : {"crate", "test_cube"}) {
        errors.clear();
        EXPECT_TRUE(Models::Exists(name));
        EXPECT_TRUE(Models::Validate(name, errors)) << (errors.empty() ? "" : errors[0]);
    }
    // Searched rather than compared as a whole, so further fixture models don't break the test.
    const auto all = Models::List();
    EXPECT_NE(std::find(all.begin(), all.end(), "crate"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "test_cube"), all.end());
}
