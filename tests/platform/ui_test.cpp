// The UI toolkit: rect layout and canvas scaling, hit-testing order, pointer events and buttons,
// clicks by method name, sliders, image fill geometry, text layout with the game font, canvas
// group alpha, and one headless GL render of a button with a label.
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/ui.h"
#include "platform/ui_internal.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

using namespace eng;

namespace {

// Receives clicks by name from buttons set up like content does.
class ClickTarget : public Component {
    COMPONENT(ClickTarget)
public:
    // Separate counters, so a test can tell which method ran and, by looking at another instance,
    // on which copy.
    int plays = 0;
    int settings = 0;
    void PlayButton() { ++plays; }
    void SettingsButton() { ++settings; }
};

// Logs every pointer event it receives.
class EventLog : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerExitHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
    COMPONENT(EventLog)
public:
    std::vector<std::string> events;
    void OnPointerDown(const PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(const PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(const PointerEventData&) override { events.push_back("click"); }
    void OnPointerExit(const PointerEventData&) override { events.push_back("exit"); }
    void OnBeginDrag(const PointerEventData&) override { events.push_back("beginDrag"); }
    // An event that arrives without its dragging flag is logged under another name, so comparing
    // the list of names checks the flag too.
    void OnDrag(const PointerEventData& e) override { events.push_back(e.dragging ? "drag" : "drag?"); }
    void OnEndDrag(const PointerEventData&) override { events.push_back("endDrag"); }
};

}  // namespace

// These strings are what a button's onClickMethods entries are matched against, so they must stay
// equal to the names used in the tests.
REFLECT(ClickTarget, "UITestClickTarget") {
    r.method("PlayButton", &ClickTarget::PlayButton);
    r.method("SettingsButton", &ClickTarget::SettingsButton);
}
REFLECT(EventLog, "UITestEventLog") {}

namespace {

// Scene building helpers; every object goes into `w`.
GameObject* MakeCanvasIn(World& w, int sortingOrder = 0) {
    // The world is passed explicitly because many table tests build each case in a world of their
    // own.
    GameObject* go = GameObject::Create("Canvas", &w);
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    go->AddComponent<CanvasScaler>();  // 1080 x 1920, matched on width
    return go;
}

// sizeDelta is added to the span between the anchors. With equal anchors it is the size itself;
// with anchors at 0 and 1 a value of -40 makes the rect 40 units smaller than its parent. pos
// places the pivot relative to the anchors.
RectTransform* MakeRectIn(World& w, GameObject* parent, const std::string& name, Vector2 aMin, Vector2 aMax,
                          Vector2 pivot, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, &w);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = aMin;
    rt->anchorMax = aMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// A rectangle filling its parent.
GameObject* MakeRectIn(World& w, GameObject* parent, const std::string& name) {
    // Anchors on opposite corners with no size change give exactly the parent's rect.
    return MakeRectIn(w, parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
}

// A box with an Image, placed from the parent's centre.
Image* MakeImageIn(World& w, GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    // Both anchors at the centre make pos an offset from there and size the plain size.
    RectTransform* rt = MakeRectIn(w, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    return rt->gameObject()->AddComponent<Image>();
}

class UITest : public ::testing::Test {
protected:
    // Time, Input and Screen are static and keep what the previous test left, so they are set
    // here. At 1080 x 1920, the scaler's reference size, one canvas unit is one pixel, and tests
    // can use the same numbers for both.
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        World::SetCurrent(&world);
        SetScreen(1080, 1920);
    }
    // world dies with the fixture, so the current world must not go on pointing at it.
    void TearDown() override { World::SetCurrent(nullptr); }

    static void SetScreen(int w, int h) {
        Screen::width = w;
        Screen::height = h;
    }

    GameObject* MakeCanvas(int sortingOrder = 0) { return MakeCanvasIn(world, sortingOrder); }
    RectTransform* MakeRect(GameObject* parent, const std::string& name, Vector2 aMin, Vector2 aMax, Vector2 pivot,
                            Vector2 pos, Vector2 size) {
        return MakeRectIn(world, parent, name, aMin, aMax, pivot, pos, size);
    }
    Image* MakeImage(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
        return MakeImageIn(world, parent, name, pos, size);
    }

    // One frame with the finger at `p`.
    void Frame(Vector2 p, bool held, bool pressed = false, bool released = false) {
        // Built anew for each frame, so pressed and released last for one frame unless a test
        // passes them again.
        RawInput in;
        in.pointer = p;
        in.held = held;
        in.pressed = pressed;
        in.released = released;
        loop.Frame(1.0f / 60.0f, in);
    }
    // A press is reported as pressed and held together in its first frame; the frames after it
    // carry held alone.
    void Down(Vector2 p) { Frame(p, true, true); }
    void Hold(Vector2 p) { Frame(p, true); }
    // In the release frame the finger no longer counts as held, but its position is still given,
    // and that decides where the release lands.
    void Up(Vector2 p) { Frame(p, false, false, true); }
    // Press and release in one frame, as happens when a quick touch falls between two frames.
    void Tap(Vector2 p) { Frame(p, false, true, true); }

    // The system keeps the mesh of the last batch, which the geometry tests read after calling
    // UI::BuildBatch.
    detail::UISystem& ui() { return world.Get<detail::UISystem>(); }

    // Declared before loop, which is built from it.
    World world;
    Loop loop{world};
};

// ---- layout ----

struct LayoutCase {
    const char* name;
    int screenW, screenH;
    // 0 takes the scale from the width, 1 from the height, and values between blend the two.
    float match;
    CanvasScaler::ScreenMatchMode mode;
    // Adds a level between canvas and child, to check that anchors refer to the direct parent and
    // that its scale is carried down.
    bool withParent;  // the child sits in a 400 x 400 box at (100, 0) from the centre, scaled by parentScale
    float parentScale;
    Vector2 aMin, aMax, pivot, pos, size;
    Vector2 wantMin, wantMax;  // canvas space
    // Screen pixels per canvas unit, so the canvas itself measures the screen size divided by
    // this.
    float wantScale;
};

constexpr auto kMatch = CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
constexpr auto kExpand = CanvasScaler::ScreenMatchMode::Expand;

// The scale is screen over reference size. Matched on width, 1920 / 1080 = 1.778, which leaves a
// canvas height of 1080 / 1.778 = 607.5. The halfway blend is the geometric mean of 1.333 and 1,
// which is 1.1547. Expand takes the smaller ratio, 1080 / 1920 = 0.5625, and so widens the canvas
// to 3413 units. The scaled parent is 800 units wide around x = 640, hence 240 to 1040.
const LayoutCase kLayoutCases[] = {
    {"centre point", 1080, 1920, 0, kMatch, false, 1, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {440, 910}, {640, 1010}, 1},
    {"half-size screen keeps canvas units", 540, 960, 0, kMatch, false, 1, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {440, 910}, {640, 1010}, 0.5f},
    {"stretch with insets", 1080, 1920, 0, kMatch, false, 1, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}, {20, 20}, {1060, 1900}, 1},
    {"top-left pin", 1080, 1920, 0, kMatch, false, 1, {0, 1}, {0, 1}, {0, 1}, {30, -30}, {100, 50}, {30, 1840}, {130, 1890}, 1},
    {"bottom-right pin", 1080, 1920, 0, kMatch, false, 1, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100}, {970, 10}, {1070, 110}, 1},
    {"top bar stretches horizontally", 1080, 1920, 0, kMatch, false, 1, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 150}, {0, 1770}, {1080, 1920}, 1},
    {"offset pivot moves the box", 1080, 1920, 0, kMatch, false, 1, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 20}, {100, 100}, {550, 980}, {650, 1080}, 1},
    {"nested quadrant", 1080, 1920, 0, kMatch, true, 1, {0, 0}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {440, 760}, {640, 960}, 1},
    {"nested in a scaled parent", 1080, 1920, 0, kMatch, true, 2, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {240, 560}, {1040, 1360}, 1},
    {"landscape matched on width", 1920, 1080, 0, kMatch, false, 1, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {980, 507.5f}, {1080, 607.5f}, 1920.0f / 1080.0f},
    {"tall phone matched on height", 1080, 2400, 1, kMatch, false, 1, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {764, 1820}, {864, 1920}, 1.25f},
    {"halfway match blends in log space", 1440, 1920, 0.5f, kMatch, false, 1, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {1247.077f, 1662.769f}, 1.1547005f},
    {"expand keeps the whole reference", 1920, 1080, 0, kExpand, false, 1, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {3413.333f, 1920}, 0.5625f},
};

TEST_F(UITest, RectLayoutTable) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        // A world for each row, so no canvas from an earlier row takes part.
        World w;
        World::SetCurrent(&w);
        // Set before the layout is asked for, since the scale factor is worked out from the screen
        // size.
        SetScreen(c.screenW, c.screenH);
        GameObject* canvas = GameObject::Create("Canvas", &w);
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->matchWidthOrHeight = c.match;
        scaler->screenMatchMode = c.mode;
        GameObject* parent = canvas;
        if (c.withParent) {
            parent = GameObject::Create("Parent", &w);
            parent->transform()->SetParent(canvas->transform(), false);
            parent->transform()->SetLocalScale({c.parentScale, c.parentScale, 1});
            auto* prt = parent->AddComponent<RectTransform>();
            // Its anchors are left at their defaults, so this shifts the box 100 units to the
            // right of the canvas centre.
            prt->anchoredPosition = {100, 0};
            prt->sizeDelta = {400, 400};
        }
        GameObject* child = GameObject::Create("Child", &w);
        child->transform()->SetParent(parent->transform(), false);
        auto* rt = child->AddComponent<RectTransform>();
        rt->anchorMin = c.aMin;
        rt->anchorMax = c.aMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.pos;
        rt->sizeDelta = c.size;

        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.wantScale, 1e-4f);
        Vector2 corners[4];
        rt->GetCanvasCorners(corners);
        // Corner 0 is the bottom left and corner 2 the top right. These two fix the whole
        // rectangle, as the boxes in the table are not turned.
        EXPECT_NEAR(corners[0].x, c.wantMin.x, 0.01f);
        EXPECT_NEAR(corners[0].y, c.wantMin.y, 0.01f);
        EXPECT_NEAR(corners[2].x, c.wantMax.x, 0.01f);
        EXPECT_NEAR(corners[2].y, c.wantMax.y, 0.01f);
        // Screen pixels are canvas units times the scale factor.
        Vector3 pixels[4];
        rt->GetWorldCorners(pixels);
        EXPECT_NEAR(pixels[2].x, c.wantMax.x * c.wantScale, 0.05f);
        EXPECT_NEAR(pixels[2].y, c.wantMax.y * c.wantScale, 0.05f);
        // rect() is the local size (before the parent's scale).
        const float k = c.withParent ? c.parentScale : 1.0f;
        // In the row with a parent scale of 2 the local width is 400, and 400 * 2 = 800 matches
        // the canvas span from 240 to 1040.
        EXPECT_NEAR(rt->rect().width * k, c.wantMax.x - c.wantMin.x, 0.01f);
        // w ends with this pass, so the fixture's world is made current again first.
        World::SetCurrent(&world);
    }
}

TEST_F(UITest, LayoutFollowsChangesImmediatelyAndWorldCanvasSitsOnItsTransform) {
    GameObject* canvas = MakeCanvas();
    // Stretched across the top, so its width follows from the canvas and the size change alone.
    RectTransform* bar = MakeRect(canvas, "Bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 150});
    EXPECT_FLOAT_EQ(bar->rect().width, 1080);
    bar->SetSizeDelta({-100, 150});
    // 1080 - 100 = 980, asked for in the very next statement, so the layout may not wait for a
    // frame before it picks up a change.
    EXPECT_FLOAT_EQ(bar->rect().width, 980);  // no frame needed

    // A 200 x 40 world canvas scaled by 0.01 at (5, 2, 0): 2 m x 0.4 m centred on its object.
    GameObject* wc = GameObject::Create("HealthBar", &world);
    wc->transform()->SetPosition({5, 2, 0});
    wc->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    wc->AddComponent<RectTransform>()->sizeDelta = {200, 40};
    wc->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    // The left half of the canvas. The whole bar runs from x = 4 to 6 and y = 1.8 to 2.2, so the
    // fill has to end at x = 5, the position of the object.
    RectTransform* fill = MakeRect(wc, "Fill", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Vector3 c[4];
    fill->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, 4.0f, 1e-4f);
    EXPECT_NEAR(c[0].y, 1.8f, 1e-4f);
    EXPECT_NEAR(c[2].x, 5.0f, 1e-4f);
    EXPECT_NEAR(c[2].y, 2.2f, 1e-4f);
}

// ---- hit-testing ----

TEST_F(UITest, RaycastPicksTheTopmostTargetAndSkipsWhatCannotBeHit) {
    // The single property changed on the front image in each case. Everything else about the scene
    // stays the same, so a different hit comes from that change.
    enum Change { None, Inactive, Disabled, NotTarget, GroupPassesThrough, GroupNotInteractable, Rotated };
    struct Case {
        const char* name;
        Change change;  // applied to "front"
        Vector2 point;
        // The name of the object expected under the point, or null when nothing may be hit.
        const char* want;
    };
    // The front box covers 340 to 740 by 760 to 1160, the top one 390 to 690 by 1350 to 1650, and
    // the back panel fills the canvas. A front image that cannot be hit therefore uncovers "back",
    // not nothing. A group that is not interactable is different: it still takes the hit and
    // shields what lies below.
    const Case cases[] = {
        {"later sibling on top", None, {540, 960}, "front"},
        {"higher sorting order on top", None, {540, 1500}, "top"},
        {"only the back panel here", None, {100, 100}, "back"},
        {"nothing outside", None, {-5, 100}, nullptr},
        {"inactive object skipped", Inactive, {540, 960}, "back"},
        {"disabled image skipped", Disabled, {540, 960}, "back"},
        {"raycastTarget off skipped", NotTarget, {540, 960}, "back"},
        {"group without blocksRaycasts skipped", GroupPassesThrough, {540, 960}, "back"},
        {"non-interactable group still covers", GroupNotInteractable, {540, 960}, "front"},
        // "front" as a 600 x 100 bar turned 30 degrees counter-clockwise.
        {"rotated bar hit along its length", Rotated, {540 + 250 * 0.8660f, 960 + 250 * 0.5f}, "front"},
        {"rotated bar missed on the mirrored side", Rotated, {540 + 250 * 0.8660f, 960 - 250 * 0.5f}, "back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        World::SetCurrent(&w);
        // The top canvas is made first: drawing order comes from sortingOrder, not creation.
        GameObject* topCanvas = MakeCanvasIn(w, 5);
        MakeImageIn(w, topCanvas, "top", {0, 540}, {300, 300});
        GameObject* canvas = MakeCanvasIn(w, 0);
        MakeImageIn(w, canvas, "back", {0, 0}, {1080, 1920});
        Image* front = MakeImageIn(w, canvas, "front", {0, 0}, {400, 400});
        // The group cases put a CanvasGroup on the image's own object, so a group has to apply to
        // the object it sits on and not just to children.
        switch (c.change) {
            case None: break;
            case Inactive: front->gameObject()->SetActive(false); break;
            case Disabled: front->SetEnabled(false); break;
            case NotTarget: front->raycastTarget = false; break;
            case GroupPassesThrough: front->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; break;
            case GroupNotInteractable: front->gameObject()->AddComponent<CanvasGroup>()->interactable = false; break;
            // The first test point lies 250 units along the turned bar, within its half length of
            // 300. For the mirrored point the same 250 units split into 125 along the bar and
            // about 217 across it, far beyond the half height of 50. A test against the unturned
            // bounding box would accept both.
            case Rotated:
                front->rectTransform()->sizeDelta = {600, 100};
                front->transform()->SetLocalEulerAngles({0, 0, 30});
                break;
        }
        // Takes the world and a screen point and needs no frame, so the hit test works on the
        // objects as they stand.
        GameObject* hit = UI::Raycast(w, c.point);
        if (!c.want) {
            EXPECT_EQ(hit, nullptr);
        } else {
            // ASSERT, because the name is read through this pointer in the next line.
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->name, c.want);
        }
        World::SetCurrent(&world);
    }
}

// ---- pointer events and buttons ----

class ButtonTest : public UITest {
protected:
    // The base SetUp must run first: it makes the world current and sets the screen the canvas is
    // scaled to. The button then covers x 340 to 740 and y 860 to 1060.
    void SetUp() override {
        UITest::SetUp();
        GameObject* canvas = MakeCanvas();
        Image* img = MakeImage(canvas, "Play", {0, 0}, {400, 200});
        button = img->gameObject()->AddComponent<Button>();
        // A listener added from code. It is counted apart from the methods called by name, so
        // tests can see both routes.
        button->onClick.AddListener([this] { ++clicks; });
        // A label child: hits on it count as hits on the button.
        RectTransform* label = MakeRect(img->gameObject(), "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        label->gameObject()->AddComponent<Text>()->text = "PLAY";
    }
    // Refers into world and is valid for as long as the fixture lives.
    Button* button = nullptr;
    int clicks = 0;
    // on is the button's centre, other a second point inside it, and off lies far below its lower
    // edge at y = 860.
    const Vector2 on{540, 960}, other{700, 1000}, off{540, 300};
};

TEST_F(ButtonTest, ClickFiresOnceOnlyWhenReleasedOverTheButton) {
    // One frame of a finger script; each step runs exactly one frame.
    struct Step {
        char kind;  // d down, h hold, u up, t tap
        Vector2 p;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int want;
    };
    // What counts is where the press began and where it was released. Leaving the button and
    // coming back still clicks, while a press that began elsewhere does not, even if it ends on
    // the button. In the two tap row the frame between them lies off the button.
    const std::vector<Case> cases = {
        {"down and up over it", {{'d', on}, {'u', on}}, 1},
        {"held for frames, still one click", {{'d', on}, {'h', on}, {'h', on}, {'h', on}, {'u', on}}, 1},
        {"tap within one frame", {{'t', on}}, 1},
        {"slides within the button", {{'d', on}, {'h', other}, {'u', other}}, 1},
        {"released elsewhere", {{'d', on}, {'h', off}, {'u', off}}, 0},
        {"pressed elsewhere, released over it", {{'d', off}, {'h', on}, {'u', on}}, 0},
        {"slides off and back before release", {{'d', on}, {'h', off}, {'h', on}, {'u', on}}, 1},
        {"two taps", {{'t', on}, {'h', off}, {'t', on}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the table, so the count starts over for each script.
        clicks = 0;
        for (const Step& s : c.steps) {
            if (s.kind == 'd') Down(s.p);
            if (s.kind == 'h') Hold(s.p);
            if (s.kind == 'u') Up(s.p);
            if (s.kind == 't') Tap(s.p);
        }
        // An idle frame off the button closes the script, so the next one begins with no finger
        // down and late clicks are still counted here.
        Frame(off, false);
        EXPECT_EQ(clicks, c.want);
    }
}

TEST_F(ButtonTest, NotInteractableButtonsIgnoreClicksButStillCoverTheGame) {
    button->interactable = false;
    Down(on);
    // A disabled button still covers what is behind it, so a tap on it must not reach the game.
    EXPECT_TRUE(UI::IsPointerOverUI());
    Up(on);
    EXPECT_EQ(clicks, 0);

    button->interactable = true;
    // The same outcome by another route: the button itself is enabled again, but its group is not
    // interactable.
    button->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    Tap(on);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(UI::IsPointerOverUI());
    // The contrast: there is no UI at this point, so neither query may claim the press.
    Down(off);
    EXPECT_FALSE(UI::IsPointerOverUI());
    EXPECT_FALSE(UI::PressStartedOverUI(world));
}

TEST_F(ButtonTest, AFingerThatWentDownOnTheGameLeavesTheButtonsAlone) {
    // The input pass does not hit-test a steering drag, but the pointer-over query still sees
    // the button under it, and the button neither lights up nor clicks.
    auto* img = button->GetComponent<Image>();
    Down(off);
    Hold(on);
    Hold(on);
    EXPECT_TRUE(UI::IsPointerOverUI());
    EXPECT_FALSE(UI::PressStartedOverUI(world));
    // Sliding onto the button is not a press, so the look has to stay normal although the pointer
    // is over it.
    EXPECT_EQ(img->stateTint(), button->normalColor);
    Hold(off);
    EXPECT_FALSE(UI::IsPointerOverUI());
    Hold(on);
    // The release lands on the button, but the press began on the game, so it must not turn into a
    // click.
    Up(on);
    Frame(on, false);
    EXPECT_EQ(clicks, 0);
    // The next press on the button is a press like any other.
    Tap(on);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, PressedButtonShrinksAndTintsThenRecovers) {
    auto* img = button->GetComponent<Image>();
    auto* rt = button->GetComponent<RectTransform>();
    Down(on);
    // The scale eases towards its goal over several frames. Twenty frames, a third of a second,
    // are enough to come within 0.001 of it.
    for (int i = 0; i < 20; ++i) Hold(on);
    EXPECT_NEAR(rt->visualScale, button->pressedScale, 1e-3f);
    EXPECT_EQ(img->stateTint(), button->pressedColor);
    // The answer belongs to the whole press and not to the current position, so it stays true
    // below while the finger is off the button.
    EXPECT_TRUE(UI::PressStartedOverUI(world));
    Hold(off);  // sliding off releases the pressed look
    for (int i = 0; i < 30; ++i) Hold(off);
    EXPECT_NEAR(rt->visualScale, 1.0f, 1e-3f);
    EXPECT_EQ(img->stateTint(), button->normalColor);
    Up(off);
    EXPECT_TRUE(UI::PressStartedOverUI(world)) << "steering code reads it in the release frame too";
    // One frame after the release the press is over and the query goes back to false.
    Frame(off, false);
    EXPECT_FALSE(UI::PressStartedOverUI(world));
}

TEST(UIEventTest, ListenersChangedWhileSendingTakeEffectAfterwards) {
    UIEvent<int> e;
    std::vector<std::string> calls;
    int self = 0;
    // The id is needed inside the listener that AddListener is given, so it is captured by
    // reference and filled in before the first Invoke.
    self = e.AddListener([&](int v) {
        calls.push_back("once" + std::to_string(v));
        // Removes the listener that is running at this moment. Its captures are still used in the
        // next line, so the event has to keep it alive until it returns.
        e.RemoveListener(self);
        // Adding this many in the middle of a call would make a plain vector move its elements,
        // which must not disturb the walk over the listeners.
        for (int i = 0; i < 8; ++i) e.AddListener([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    e.AddListener([&](int v) { calls.push_back("always" + std::to_string(v)); });
    e.Invoke(1);
    // The removal skips nobody and the additions wait: the listener after the removed one still
    // runs, and none of the late ones do.
    EXPECT_EQ(calls, (std::vector<std::string>{"once1", "always1"}));
    calls.clear();
    e.Invoke(2);
    // One that stayed plus eight added during the first call. The older one keeps its place at the
    // front.
    EXPECT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls.front(), "always2");
    e.RemoveAllListeners();
    EXPECT_EQ(e.listenerCount(), 0);
}

TEST_F(UITest, PointerEventSequenceAndDragTakeover) {
    GameObject* canvas = MakeCanvas();
    Image* panel = MakeImage(canvas, "Panel", {0, 0}, {600, 600});
    // The log sits on the same object as the panel's image, so it receives what the hit test finds
    // there.
    auto* log = panel->gameObject()->AddComponent<EventLog>();
    const Vector2 c{540, 960};
    Down(c);
    // A finger trembles a little while tapping, so a move of 4 pixels must stay a press and log
    // nothing.
    Hold(c + Vector2{4, 0});   // below the drag threshold
    Hold(c + Vector2{40, 0});  // a drag
    Hold(c + Vector2{80, 0});
    Hold(c + Vector2{80, 0});  // no movement: no drag event
    Up(c + Vector2{80, 0});
    // The move to 40 pixels gives both beginDrag and the first drag, the move to 80 the second. No
    // other object took over the press and the finger is released over the panel, so the click is
    // still sent. It comes after up and before endDrag.
    const std::vector<std::string> want = {"down", "beginDrag", "drag", "drag", "up", "click", "endDrag", "exit"};
    EXPECT_EQ(log->events, want);

    // A button inside a draggable list loses the press (no click) once the list drags.
    Image* item = MakeImage(panel->gameObject(), "Item", {0, 0}, {200, 100});
    int clicks = 0;
    item->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    log->events.clear();
    Down(c);
    // 60 pixels is past the threshold, and the drag goes to the panel because it is the one with
    // drag handlers.
    Hold(c + Vector2{0, 60});
    // Back over the button before the release. Without the takeover this would count as an
    // ordinary click.
    Hold(c);
    Up(c);
    EXPECT_EQ(clicks, 0);
    // The press went to the button, so the panel logs no "down" and its first event is the drag it
    // took over.
    EXPECT_EQ(log->events.front(), "beginDrag");
    EXPECT_EQ(log->events.back(), "endDrag");
}

TEST_F(ButtonTest, OnClickCallsMethodsByNameAndSurvivesInstantiate) {
    GameObject* manager = GameObject::Create("Manager", &world);
    auto* target = manager->AddComponent<ClickTarget>();
    button->onClickTarget = manager;
    // The names are looked up on the components of the target object, and one click calls each
    // entry of the list.
    button->onClickMethods = {"PlayButton", "SettingsButton"};
    Tap(on);
    EXPECT_EQ(target->plays, 1);
    EXPECT_EQ(target->settings, 1);
    // The listener added from code runs as well, so the two ways of wiring a click can be used
    // together.
    EXPECT_EQ(clicks, 1);

    // A missing method is logged and the others still run.
    button->onClickMethods = {"NoSuchMethod", "PlayButton"};
    // Captures the log, so the message about the unknown name can be checked.
    Log::BeginCapture();
    Tap(on);
    EXPECT_TRUE(Log::Captured("NoSuchMethod"));
    Log::EndCapture();
    // One call from the first tap and one from this tap, so the unknown name ahead of it did not
    // end the list.
    EXPECT_EQ(target->plays, 2);

    // A copied menu calls the copy of its own target (the reference is remapped).
    GameObject* menu = GameObject::Create("Menu", &world);
    GameObject* ownTarget = GameObject::Create("Target", &world);
    ownTarget->transform()->SetParent(menu->transform(), false);
    ownTarget->AddComponent<ClickTarget>();
    // This menu has no canvas or rect, so it cannot be tapped. Its copy is clicked through Click()
    // instead.
    auto* b = menu->AddComponent<Button>();
    b->onClickTarget = ownTarget;
    b->onClickMethods = {"PlayButton"};
    GameObject* copy = Instantiate(menu);
    copy->GetComponent<Button>()->Click();
    EXPECT_EQ(copy->transform()->Find("Target")->gameObject()->GetComponent<ClickTarget>()->plays, 1);
    // The original's target must stay at 0, or the copied button would be calling into the menu it
    // was copied from.
    EXPECT_EQ(ownTarget->GetComponent<ClickTarget>()->plays, 0);
}

// ---- slider ----

TEST_F(UITest, SliderClampsRoundsAndDrivesItsFill) {
    struct Case {
        float min, max;
        bool whole;
        float set, want;
    };
    // Values are first limited to the range and, with whole numbers, rounded to the nearest. The
    // last two rows have min above max: the limits then work as an interval whichever way round
    // they are, so 20 becomes 10.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1.0f}, {0, 1, false, -3.0f, 0.0f},
        {0, 10, true, 3.4f, 3.0f},   {0, 10, true, 3.6f, 4.0f}, {0, 10, true, 12.0f, 10.0f},
        {10, 0, false, 5.0f, 5.0f},  {10, 0, false, 20.0f, 10.0f},
    };
    GameObject* canvas = MakeCanvas();
    RectTransform* root = MakeRect(canvas, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 60});
    // The fill is laid out inside this area, which is as wide as the slider, so a fraction of the
    // value range becomes the same fraction of 800 units.
    RectTransform* area = MakeRect(root->gameObject(), "FillArea", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* fill = MakeRect(area->gameObject(), "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->gameObject()->AddComponent<Image>();
    root->gameObject()->AddComponent<Image>();
    auto* s = root->gameObject()->AddComponent<Slider>();
    // The slider drives this rect itself, so its size is read below without being set by the test.
    s->fillRect = fill;
    int notified = 0;
    s->onValueChanged.AddListener([&](float) { ++notified; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.set);
        // Range fields are written directly, and the SetValue that follows is what applies them.
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->GetValue(), c.want);
    }
    s->minValue = 0;
    s->maxValue = 1;
    s->wholeNumbers = false;
    // Moves the value to 0.25 before the counter is cleared, so the repeated call below changes
    // nothing.
    s->SetValue(0.25f);
    notified = 0;
    s->SetValue(0.25f);
    EXPECT_EQ(notified, 0);  // unchanged: no notification
    // A quarter of the 800 unit bar.
    EXPECT_NEAR(fill->rect().width, 200.0f, 1e-3f);
    Vector2 fc[4];
    fill->GetCanvasCorners(fc);
    EXPECT_NEAR(fc[0].x, 140.0f, 1e-3f);  // starts at the slider's left edge

    s->direction = Slider::Direction::RightToLeft;
    // direction is a plain field, so writing it moves nothing until the visuals are updated.
    s->UpdateVisuals();
    fill->GetCanvasCorners(fc);
    EXPECT_NEAR(fc[2].x, 940.0f, 1e-3f);  // ends at the right edge
    // A fill 200 units wide that now hangs from the right edge: 940 - 200 = 740.
    EXPECT_NEAR(fc[0].x, 740.0f, 1e-3f);

    // Pressing at three quarters of the bar (left to right) picks 0.75.
    s->direction = Slider::Direction::LeftToRight;
    // The bar runs from x = 140 to 940, and 600 / 800 = 0.75. A tap is enough, so the value
    // follows the press and no drag is needed.
    Tap({140 + 600, 960});
    EXPECT_NEAR(s->GetValue(), 0.75f, 1e-3f);
    // Exactly one notification for the tap, although press and release arrive in the same frame.
    EXPECT_EQ(notified, 1);
}

// ---- image geometry ----

struct Bounds {
    // The extremes start inverted, so the first vertex replaces them. For an empty mesh they stay
    // that way and the area stays 0.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, u1 = -1e9f, area = 0;
};

// The vertices the last batch built.
std::vector<detail::UIVertex> Vertices(World& w) {
    // Copied out, because the next batch reuses this mesh for its own vertices.
    const auto& m = w.Get<detail::UISystem>().mesh;
    return {m.vertices(), m.vertices() + m.vertexCount()};
}

// Takes the outline from all vertices but the area from the triangles. The sizes are added up
// without regard to direction, so winding does not matter, and overlapping triangles count twice,
// which makes overlaps visible.
Bounds MeshBounds(const detail::UIMeshBuilder& m) {
    Bounds b;
    const detail::UIVertex* verts = m.vertices();
    for (size_t i = 0; i < m.vertexCount(); ++i) {
        const auto& v = verts[i];
        b.x0 = std::min(b.x0, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x);
        b.y1 = std::max(b.y1, v.y);
        b.u0 = std::min(b.u0, v.u);
        b.u1 = std::max(b.u1, v.u);
    }
    const uint32_t* idx = m.indices();
    // Three indices to a triangle. Comparing i + 2 with the count avoids a subtraction that would
    // wrap round for an empty mesh.
    for (size_t i = 0; i + 2 < m.indexCount(); i += 3) {
        const auto& a = verts[idx[i]];
        const auto& p = verts[idx[i + 1]];
        const auto& q = verts[idx[i + 2]];
        // Half the absolute cross product of two edges gives the area of the triangle.
        b.area += std::fabs((p.x - a.x) * (q.y - a.y) - (q.x - a.x) * (p.y - a.y)) * 0.5f;
    }
    return b;
}

TEST_F(UITest, FilledImageCoversTheFilledPart) {
    using M = Image::FillMethod;
    // Bounds and area are both needed, since a radial fill of three quarters already has the
    // bounds of the full box. A radial quarter going clockwise from the bottom is the lower left
    // quadrant: 200 x 100 of 400 x 200, a quarter of the area.
    struct Case {
        const char* name;
        M method;
        int origin;
        float amount;
        Bounds want;  // pixels; u range as a fraction of the sprite's; area as a fraction of the box
    };
    // The box spans x 340..740, y 860..1060 (400 x 200 at the centre).
    const Case cases[] = {
        {"horizontal half from the left", M::Horizontal, 0, 0.5f, {340, 860, 540, 1060, 0, 0.5f, 0.5f}},
        {"horizontal half from the right", M::Horizontal, 1, 0.5f, {540, 860, 740, 1060, 0.5f, 1, 0.5f}},
        {"vertical quarter from the bottom", M::Vertical, 0, 0.25f, {340, 860, 740, 910, 0, 1, 0.25f}},
        {"vertical quarter from the top", M::Vertical, 1, 0.25f, {340, 1010, 740, 1060, 0, 1, 0.25f}},
        {"radial quarter from the bottom, clockwise", M::Radial360, 0, 0.25f, {340, 860, 540, 960, 0, 0.5f, 0.25f}},
        {"radial half", M::Radial360, 0, 0.5f, {340, 860, 540, 1060, 0, 0.5f, 0.5f}},
        {"radial three quarters", M::Radial360, 0, 0.75f, {340, 860, 740, 1060, 0, 1, 0.75f}},
        {"full", M::Radial360, 0, 1.0f, {340, 860, 740, 1060, 0, 1, 1}},
    };
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, "Bar", {0, 0}, {400, 200});
    img->sprite = Sprites::Get("circle");
    img->imageType = Image::Type::Filled;
    UI::BuildBatch(world, 1080, 1920);  // a built-in picture gets its pixels and place when first drawn
    // The sprite occupies a part of an atlas page, so its u range is kept to turn vertex values
    // back into fractions of the picture.
    const float su0 = img->sprite->u0, su1 = img->sprite->u1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        UI::BuildBatch(world, 1080, 1920);
        const Bounds b = MeshBounds(ui().mesh);
        EXPECT_NEAR(b.x0, c.want.x0, 0.01f);
        EXPECT_NEAR(b.y0, c.want.y0, 0.01f);
        EXPECT_NEAR(b.x1, c.want.x1, 0.01f);
        EXPECT_NEAR(b.y1, c.want.y1, 0.01f);
        // For the half filled from the right this must give 0.5 to 1: the picture is cut off by
        // the fill and not squeezed into it.
        EXPECT_NEAR((b.u0 - su0) / (su1 - su0), c.want.u0, 1e-3f);
        EXPECT_NEAR((b.u1 - su0) / (su1 - su0), c.want.u1, 1e-3f);
        EXPECT_NEAR(b.area / (400 * 200), c.want.area, 1e-3f);
    }
    // An empty fill adds no vertices at all, not even quads of zero size.
    img->fillAmount = 0;
    EXPECT_EQ(UI::BuildBatch(world, 1080, 1920).vertices, 0);
}

TEST_F(UITest, SlicedImageKeepsItsCornersAndShrinksThemInSmallBoxes) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, "Panel", {0, 0}, {400, 200});
    img->sprite = Sprites::Get("rounded");
    img->imageType = Image::Type::Sliced;
    // Read from the sprite, so the test does not depend on how large the built-in border is.
    const float border = img->sprite->border.x;
    UI::BuildBatch(world, 1080, 1920);
    const auto v = Vertices(world);
    // A grid of three by three quads with four vertices each.
    ASSERT_EQ(v.size(), 9u * 4u);
    EXPECT_NEAR(v[1].x - v[0].x, border, 1e-3f);  // bottom-left corner quad keeps the border width
    // The nine quads have to tile the box without gaps or overlaps, so their areas add up to the
    // full 400 x 200.
    EXPECT_NEAR(MeshBounds(ui().mesh).area, 400 * 200, 0.5f);

    img->rectTransform()->sizeDelta = {40, 40};  // smaller than two borders
    UI::BuildBatch(world, 1080, 1920);
    // Corners kept at full size would overlap in a box of 40 units and push the summed area above
    // 1600, or stick out past its edges. Both are checked here.
    const Bounds b = MeshBounds(ui().mesh);
    EXPECT_NEAR(b.x1 - b.x0, 40, 1e-3f);
    EXPECT_NEAR(b.area, 40 * 40, 0.5f);
}

// ---- sprites ----

// A code-drawn picture is known by its size as soon as it is named, and painted (once) only when
// an image first draws it; one that is never drawn is never painted.
TEST_F(UITest, LazySpritesArePaintedWhenFirstDrawn) {
    // The painters capture these counters by reference, and the tests below rely on when they
    // change.
    int paints = 0, neverPaints = 0;
    auto paint = [&paints] {
        ++paints;
        const std::vector<uint8_t> px(64 * 32 * 4, 255);
        // Registers under the name that was declared lazily, which is how the pixels reach the
        // sprite that is already being held.
        Sprites::Register("ui_test_lazy", px.data(), 64, 32, {4, 4, 4, 4});
    };
    Sprites::RegisterLazy("ui_test_lazy", 64, 32, {4, 4, 4, 4}, paint);
    // Never assigned to an image, so this painter must not run at any point of the test.
    Sprites::RegisterLazy("ui_test_lazy_unseen", 16, 16, {}, [&neverPaints] { ++neverPaints; });

    std::shared_ptr<Sprite> lazy = Sprites::Get("ui_test_lazy");
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->width, 64);
    EXPECT_EQ(lazy->height, 32);
    EXPECT_TRUE(lazy->hasBorder());
    // Size and border are known by now, which is what layout needs; pending says that the pixels
    // are still missing.
    EXPECT_TRUE(lazy->pending);
    EXPECT_EQ(paints, 0) << "naming a picture does not paint it";
    EXPECT_NE(Sprites::Get("ui_test_lazy_unseen"), nullptr);

    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, "Card", {0, 0}, {200, 100});
    img->sprite = lazy;
    UI::BuildBatch(world, 1080, 1920);
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(lazy->pending);
    // Once drawn, the sprite has an atlas page and a real texture range.
    EXPECT_GE(lazy->page, 0);
    EXPECT_LT(lazy->u0, lazy->u1);
    // The painter registered into the existing object, so a pointer taken before painting needs no
    // refresh.
    EXPECT_EQ(Sprites::Get("ui_test_lazy"), lazy) << "the holders' sprite got the pixels";
    UI::BuildBatch(world, 1080, 1920);
    EXPECT_EQ(paints, 1) << "painted once";
    EXPECT_EQ(neverPaints, 0);
}

// A full-screen opaque image (a loading cover) hides what is under it: the pictures under it are
// given their places in the atlas, in the order they would have been painted, but not painted
// until they show; anything short of a whole opaque plain rectangle hides nothing.
TEST_F(UITest, OpaqueCoverHidesWhatIsUnderItButKeepsTheAtlasLayout) {
    // One way for the cover to fall short. spoil alters a cover that would otherwise hide
    // everything, so each row breaks a single condition.
    struct Case {
        const char* name;
        void (*spoil)(Image& cover);  // null: a real cover
        bool hides;
    };
    const Case cases[] = {
        {"whole opaque rectangle", nullptr, true},
        {"translucent", [](Image& c) { c.color.a = 0.99f; }, false},
        {"with a sprite", [](Image& c) { c.sprite = Sprites::Get("white"); }, false},
        {"a pixel short", [](Image& c) { c.rectTransform()->sizeDelta = {-2, 0}; }, false},
        {"turned", [](Image& c) { c.transform()->SetLocalRotation(Quaternion::Euler(0, 0, 1)); }, false},
        {"filled", [](Image& c) { c.imageType = Image::Type::Filled; }, false},
    };
    // Sprites are registered by name in a store that outlives the case, so each case needs names
    // whose pictures have not been painted yet.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string under = "ui_test_under_" + std::to_string(serial), over = "ui_test_over_" + std::to_string(serial);
        ++serial;
        int underPaints = 0, overPaints = 0;
        // Makes a painter for one name. The name is copied into it while the counter is shared
        // with the case, so the two painters can be counted apart.
        auto painter = [](const std::string& name, int& count) {
            return [name, &count] {
                ++count;
                const std::vector<uint8_t> px(32 * 32 * 4, 200);
                Sprites::Register(name, px.data(), 32, 32);
            };
        };
        Sprites::RegisterLazy(under, 32, 32, {}, painter(under, underPaints));
        Sprites::RegisterLazy(over, 32, 32, {}, painter(over, overPaints));

        GameObject* game = MakeCanvas(0);
        MakeImage(game, "Card", {0, 0}, {200, 200})->sprite = Sprites::Get(under);
        // The higher sorting order puts this canvas, with the cover and the logo, over the card.
        GameObject* loading = MakeCanvas(10);
        RectTransform* coverRect = MakeRect(loading, "Cover", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* cover = coverRect->gameObject()->AddComponent<Image>();
        cover->color = Color::Hex(0x1d4fa3);
        // Drawn after the cover and therefore on top of it, so it must be painted in each case,
        // hidden card or not.
        MakeImage(loading, "Logo", {0, 0}, {100, 100})->sprite = Sprites::Get(over);
        if (c.spoil) c.spoil(*cover);

        const UI::BatchStats first = UI::BuildBatch(world, 1080, 1920);
        EXPECT_EQ(overPaints, 1);
        EXPECT_EQ(underPaints, c.hides ? 0 : 1);
        // A quad has four vertices. Cover and logo make 8, and the card adds 4 when it is not
        // hidden.
        EXPECT_EQ(first.vertices, c.hides ? 8 : 12) << "the card's quad is left out under a cover";
        std::shared_ptr<Sprite> card = Sprites::Get(under);
        EXPECT_GE(card->page, 0) << "placed either way";
        EXPECT_EQ(card->pending, c.hides);
        // The place given while the card was hidden. It is compared again after painting, when it
        // must not have moved.
        const float u0 = card->u0, v0 = card->v0;

        // The cover goes: the card is painted where it was placed.
        loading->SetActive(false);
        UI::BuildBatch(world, 1080, 1920);
        EXPECT_EQ(underPaints, 1);
        EXPECT_FALSE(card->pending);
        EXPECT_EQ(card->u0, u0);
        EXPECT_EQ(card->v0, v0);
        // The world is shared by the rows, so both canvases are removed at once; otherwise they
        // would be drawn in the next row and change its vertex count.
        world.DestroyImmediate(game);
        world.DestroyImmediate(loading);
    }
}

TEST(SpritesTest, RegisteredSpritesReplaceInPlaceSoHoldersUpdate) {
    // Builds a picture of one colour in straight alpha, four bytes a pixel in the order red,
    // green, blue, alpha.
    auto pixels = [](int w, int h, uint8_t r, uint8_t a) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = 0, px[i + 2] = 0, px[i + 3] = a;
        return px;
    };
    // The colour the atlas holds at the centre of a sprite (premultiplied).
    auto centre = [](const Sprite& s) {
        // Looks into the atlas page held in memory, so the stored pixels are checked without a GL
        // context.
        const auto& page = detail::UIAtlas::Get().pages()[static_cast<size_t>(s.page)];
        const int x = static_cast<int>((s.u0 + s.u1) * 0.5f * page.width);
        const int y = static_cast<int>((s.v0 + s.v1) * 0.5f * page.height);
        // Points into the page itself, so the result has to be read before another registration
        // can change the atlas.
        return &page.pixels[(static_cast<size_t>(y) * page.width + x) * 4];
    };
    auto red = pixels(8, 8, 255, 128);
    std::shared_ptr<Sprite> icon = Sprites::Register("ui_test_icon", red.data(), 8, 8, {2, 2, 2, 2});
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Sprites::Get("ui_test_icon"), icon);
    // Full red at alpha 128 is stored as 255 * 128 / 255 = 128.
    EXPECT_EQ(centre(*icon)[0], 128);  // straight alpha in, premultiplied in the atlas
    EXPECT_EQ(centre(*icon)[3], 128);

    auto bigger = pixels(16, 12, 40, 255);
    EXPECT_EQ(Sprites::Register("ui_test_icon", bigger.data(), 16, 12), icon);  // same object
    EXPECT_EQ(icon->width, 16);
    EXPECT_EQ(icon->height, 12);
    // The second registration gave no border, and the one from the first must not linger on the
    // reused object.
    EXPECT_FALSE(icon->hasBorder());
    EXPECT_EQ(centre(*icon)[0], 40);

    // A picture without width is refused, and the name yields no sprite.
    EXPECT_EQ(Sprites::Register("ui_test_empty", bigger.data(), 0, 12), nullptr);
    EXPECT_EQ(Sprites::Get("no_such_sprite"), nullptr);
    for (const char* builtin : {"rounded", "circle", "coin", "hand", "lock", "star", "arrow", "flag"})
        EXPECT_TRUE(Sprites::Exists(builtin)) << builtin;
}

// ---- text ----

TEST_F(UITest, TextAlignsWithinItsRect) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = "Level 12";
    t->fontSize = 60;
    // Without a font there would be no glyphs to measure, so the test stops here and does not go
    // on to compare empty bounds.
    ASSERT_NE(Font::Default(), nullptr) << "the game font must load from assets/fonts";
    const Rect r = rt->rect();  // -300..300 x -150..150
    const float tol = 0.12f * t->fontSize;  // side bearings and ascender slack
    // The anchors are numbered row by row from the top left, so a % 3 picks left, centre or right
    // and a / 3 picks top, middle or bottom. Anchor 5 is the middle row on the right.
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(a);
        t->alignment = static_cast<TextAnchor>(a);
        const auto& q = t->Layout(r);
        // The bounds below start inverted and would mean nothing without a glyph.
        ASSERT_FALSE(q.empty());
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const auto& g : q) x0 = std::min(x0, g.x0), x1 = std::max(x1, g.x1), y0 = std::min(y0, g.y0), y1 = std::max(y1, g.y1);
        const int col = a % 3, row = a / 3;
        const float wantX[3] = {r.x, r.center().x, r.x + r.width};
        // The edge that has to touch depends on the column: the left edge of the text for the left
        // column, its middle for the centre, its right edge for the right.
        const float gotX[3] = {x0, (x0 + x1) * 0.5f, x1};
        EXPECT_NEAR(gotX[col], wantX[col], tol);
        // y grows upwards in the rect, so the top row is compared with y + height.
        const float wantY[3] = {r.y + r.height, r.center().y, r.y};
        const float gotY[3] = {y1, (y0 + y1) * 0.5f, y0};
        // More room than across, 18 units against 7.2 at this size, because glyphs do not fill the
        // full height of their line.
        EXPECT_NEAR(gotY[row], wantY[row], 0.3f * t->fontSize);
        // Whatever the alignment, the text has to stay within the rect to one unit on either side.
        EXPECT_GE(x0, r.x - 1);
        EXPECT_LE(x1, r.x + r.width + 1);
    }
}

TEST_F(UITest, TextWrapsToItsWidth) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 600});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->fontSize = 50;
    // One text with its wrap settings; the box is 400 units wide in each case and only its height
    // varies.
    struct Case {
        const char* text;
        HorizontalWrapMode wrap;
        VerticalWrapMode vertical;
        float height;
        int wantLines;
    };
    // An empty line between two breaks counts as a line, hence 4. The alphabet has no spaces, so
    // it can be wrapped only by breaking between letters. A height of 130 has room for two lines
    // at size 50, so truncation drops the third.
    const Case cases[] = {
        {"GO", HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, 600, 1},
        {"one\ntwo\n\nfour", HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, 600, 4},
        {"tap and drag to steer the soldier", HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, 600, 3},
        {"tap and drag to steer the soldier", HorizontalWrapMode::Overflow, VerticalWrapMode::Overflow, 600, 1},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, 600, 3},
        {"tap and drag to steer the soldier", HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, 130, 2},
        {"", HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t->text = c.text;
        t->horizontalOverflow = c.wrap;
        t->verticalOverflow = c.vertical;
        // Set after the text and wrap fields, without a frame in between, so lineCount has to work
        // from the current values.
        rt->sizeDelta = {400, c.height};
        EXPECT_EQ(t->lineCount(), c.wantLines);
        if (c.wrap == HorizontalWrapMode::Wrap) {
            // The box is centred on its pivot, so its right edge lies at 200. Half a unit is left
            // for rounding.
            for (const auto& q : t->Layout(rt->rect())) EXPECT_LE(q.x1, 200.5f) << "glyph past the right edge";
        }
    }
    // Breaks fall between words: a box as wide as "abcdef abc" fits one word per line (breaking
    // between letters would fit the text on two lines).
    t->horizontalOverflow = HorizontalWrapMode::Wrap;
    t->verticalOverflow = VerticalWrapMode::Overflow;
    t->text = "abcdef abcdef abcdef";
    // Measured with the same font and size, plus one unit so that rounding cannot push the text
    // over the limit.
    rt->sizeDelta = {Font::Default()->MeasureWidth("abcdef abc", 50) + 1, 600};
    EXPECT_EQ(t->lineCount(), 3);

    t->text = "tap and drag to steer the soldier";
    rt->sizeDelta = {400, 600};
    // preferredWidth is the width the text would like on a single line, textSize the space it
    // takes once wrapped, so the two fall on opposite sides of the box width.
    EXPECT_GT(t->preferredWidth(), 400.0f);
    EXPECT_LE(t->textSize().x, 400.0f);
}

// ---- groups ----

TEST_F(UITest, CanvasGroupAlphaMultipliesDownTheTree) {
    struct Case {
        float outer, inner;
        bool ignoreParent;
        float imageAlpha;
        int wantAlpha;  // 0..255 of the image's vertices; -1: nothing drawn
    };
    // Alphas multiply: 0.5 * 0.5 * 255 = 63.75, which rounds to 64, and an image alpha of 0.5
    // counts just like a group. Ignoring the parents leaves 0.8 * 255 = 204. With a product of 0
    // no vertices are made.
    const Case cases[] = {
        {1, 1, false, 1, 255}, {0.5f, 0.5f, false, 1, 64}, {0.5f, 1, false, 0.5f, 64},
        {0.25f, 0.8f, true, 1, 204}, {0, 1, false, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer << " x " << c.inner);
        World w;
        World::SetCurrent(&w);
        GameObject* canvas = MakeCanvasIn(w, 0);
        GameObject* outer = MakeRectIn(w, canvas, "Outer");
        outer->AddComponent<CanvasGroup>()->alpha = c.outer;
        GameObject* inner = MakeRectIn(w, outer, "Inner");
        auto* g = inner->AddComponent<CanvasGroup>();
        g->alpha = c.inner;
        // Cuts the chain at the inner group: with it set, the outer alpha of 0.25 has no part in
        // the result.
        g->ignoreParentGroups = c.ignoreParent;
        Image* img = MakeImageIn(w, inner, "Image", {0, 0}, {100, 100});
        img->color = Color(1, 0, 0, c.imageAlpha);
        UI::BuildBatch(w, 1080, 1920);
        const auto verts = Vertices(w);
        if (c.wantAlpha < 0) {
            EXPECT_TRUE(verts.empty());
        } else {
            // One plain quad, so looking at the first vertex is enough for an image of a single
            // colour.
            ASSERT_EQ(verts.size(), 4u);
            // Alpha sits in the top byte of the packed colour and red in the lowest. The image is
            // pure red, so after premultiplying the red byte equals the alpha byte.
            EXPECT_NEAR(static_cast<int>(verts[0].color >> 24), c.wantAlpha, 1);
            EXPECT_NEAR(static_cast<int>(verts[0].color & 0xff), c.wantAlpha, 1);  // premultiplied red
        }
        World::SetCurrent(&world);
    }
}

// ---- rendering ----

// A GL 3.3 core context without a window (EGL surfaceless) rendering into an FBO.
class HeadlessGL {
public:
    // Returns false with a reason in why when a step is not available, so the caller can skip the
    // test on machines without such a driver. After success the framebuffer object stays bound,
    // and drawing and reading go to it.
    bool Init(int w, int h, std::string& why) {
        // The last argument 0 keeps a value already present in the environment, so the platform
        // can still be chosen from outside.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The entry point belongs to an extension and can be null; the default display is tried in
        // that case.
        dpy_ = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                  : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (dpy_ == EGL_NO_DISPLAY || !eglInitialize(dpy_, nullptr, nullptr)) return Fail(why, "no EGL display");
        if (!eglBindAPI(EGL_OPENGL_API)) return Fail(why, "no desktop GL through EGL");
        // Surfaceless displays may offer no configs; contexts then need none.
        const EGLint cfgAttr[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig cfg = nullptr;
        EGLint n = 0;
        // A null config is passed on to context creation, which some drivers accept when they
        // offer no configs.
        if (!eglChooseConfig(dpy_, cfgAttr, &cfg, 1, &n) || n < 1) cfg = nullptr;
        const EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        ctx_ = eglCreateContext(dpy_, cfg, EGL_NO_CONTEXT, ctxAttr);
        if (ctx_ == EGL_NO_CONTEXT) return Fail(why, "no GL 3.3 core context");
        // Made current without a surface, so there is no default framebuffer to draw into and the
        // object created next has to stand in for it.
        if (!eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx_)) return Fail(why, "cannot make it current");
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        // The depth buffer is needed by the test that hides world canvases behind a wall.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return Fail(why, "FBO incomplete");
        return true;
    }
    // Order matters: GL objects, the UI's own included, are released while the context is still
    // current. Then the context is unbound and destroyed, and the display is closed last.
    ~HeadlessGL() {
        if (ctx_ != EGL_NO_CONTEXT) {
            UI::ReleaseGpuResources();
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(2, rb_);
            eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(dpy_, ctx_);
        }
        if (dpy_ != EGL_NO_DISPLAY) eglTerminate(dpy_);
    }

private:
    // Stores the reason and returns false, so each failing step in Init can leave in one
    // statement.
    bool Fail(std::string& why, const char* what) {
        why = what;
        return false;
    }
    // The empty values tell the destructor how far Init got, so it frees only a context and a
    // display that exist.
    EGLDisplay dpy_ = EGL_NO_DISPLAY;
    EGLContext ctx_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0, rb_[2] = {0, 0};
};

// Reads the framebuffer top row first, as an image is stored.
std::vector<uint8_t> ReadPixels(int w, int h) {
    // GL returns the bottom row first. Row y of the result is copied from row h - 1 - y of what
    // was read.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4), flipped(px.size());
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int y = 0; y < h; ++y)
        std::copy_n(&px[static_cast<size_t>(h - 1 - y) * w * 4], w * 4, &flipped[static_cast<size_t>(y) * w * 4]);
    return flipped;
}

TEST_F(UITest, RendersAButtonWithReadableText) {
    // Half the reference size in both directions, so the scale is 0.5 and the button of 600 x 220
    // units covers 300 x 110 pixels.
    const int W = 540, H = 960;
    HeadlessGL gl;
    std::string why;
    if (!gl.Init(W, H, why)) GTEST_SKIP() << "headless GL unavailable: " << why;
    SetScreen(W, H);
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, "Play", {0, 0}, {600, 220});  // 300 x 110 pixels at this size
    img->sprite = Sprites::Get("rounded");
    img->imageType = Image::Type::Sliced;
    img->color = Color::Hex(0x2F6BFF);
    img->gameObject()->AddComponent<Button>();
    RectTransform* label = MakeRect(img->gameObject(), "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->text = "PLAY";
    text->fontSize = 110;
    text->alignment = TextAnchor::MiddleCenter;

    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Only a screen canvas is drawn here, so the camera matrix has no say in the result and
    // identity will do.
    UI::Render(world, W, H, Matrix4::Identity());
    // Checked before reading back, so a GL error is reported as such and not as wrong pixel
    // counts.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> px = ReadPixels(W, H);
    // Saves the picture only when the variable names a directory, for looking at the result by
    // eye. The checks below do not depend on it.
    if (const char* dir = std::getenv("TOLVANE_UI_PNG_DIR"))
        stbi_write_png((std::string(dir) + "/ui_button.png").c_str(), W, H, 4, px.data(), W * 4);

    // Button box in image rows: x 120..420, y 425..535.
    int white = 0, blue = 0, dark = 0, strayOutside = 0;
    // The leftmost and rightmost white pixel, starting inverted so that the first one found sets
    // both.
    int wx0 = W, wx1 = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
            // Starts about two pixels inside the button edge, while the outside test begins about
            // five pixels beyond it. The band between belongs to neither, since smoothed edge
            // pixels there have mixed colours.
            const bool inside = x >= 122 && x < 418 && y >= 427 && y < 533;
            const bool outside = x < 115 || x >= 425 || y < 420 || y >= 540;
            if (inside && p[0] > 230 && p[1] > 230 && p[2] > 230) {
                ++white;
                wx0 = std::min(wx0, x);
                wx1 = std::max(wx1, x);
            }
            if (inside && p[2] > 200 && p[0] < 80) ++blue;
            if (inside && p[0] < 40 && p[1] < 40 && p[2] < 60) ++dark;  // the outline
            // The first pixel lies in a corner far from the button, so it serves as the clear
            // colour exactly as the driver stored it.
            if (outside && (p[0] != px[0] || p[1] != px[1] || p[2] != px[2])) ++strayOutside;  // clear colour
        }
    EXPECT_GT(white, 1500) << "the label's white glyphs";
    EXPECT_GT(dark, 300) << "the label's dark outline";
    EXPECT_GT(blue, 10000) << "the button background";
    EXPECT_EQ(strayOutside, 0);
    // Half of the 540 pixel width. The few pixels of tolerance allow for the different side gaps
    // of the first and last letter.
    EXPECT_NEAR((wx0 + wx1) * 0.5f, 270.0f, 6.0f) << "label centred on the button";
}

TEST_F(UITest, WorldCanvasesAreHiddenBehindTheScene) {
    const int W = 320, H = 240;
    HeadlessGL gl;
    std::string why;
    if (!gl.Init(W, H, why)) GTEST_SKIP() << "headless GL unavailable: " << why;
    // A camera at the origin looking along +z; a red board 5 m away on the left and a green one
    // 20 m away on the right, both about the same size on screen.
    const Matrix4 vp = Matrix4::Perspective(60, static_cast<float>(W) / H, 0.1f, 100);
    // A board is a canvas of 100 x 100 units in the world with the image on the canvas object
    // itself. A scale of 0.01 makes it 1 m wide at 5 m, and 0.04 makes it 4 m at 20 m, so both
    // span the same angle.
    auto board = [&](const char* name, Vector3 pos, float scale, Color c) {
        GameObject* go = GameObject::Create(name, &world);
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale({scale, scale, scale});
        go->AddComponent<RectTransform>()->sizeDelta = {100, 100};
        go->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
        go->AddComponent<Image>()->color = c;
    };
    board("Near", {-1, 0, 5}, 0.01f, Color(1, 0, 0, 1));
    board("Far", {4, 0, 20}, 0.04f, Color(0, 1, 0, 1));
    // Scene depth as if a wall stood 10 m away.
    const Vector4 wall = vp * Vector4(0, 0, 10, 1);
    // Clears the whole depth buffer to one value, as if a wall filled the screen at that depth,
    // then draws both boards and counts their pixels by colour.
    auto count = [&](float clearDepth, int& red, int& green) {
        glClearColor(0, 0, 0, 1);
        glClearDepth(clearDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        UI::Render(world, W, H, vp);
        const std::vector<uint8_t> px = ReadPixels(W, H);
        red = green = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            // Each comparison adds 0 or 1. The second half of the condition keeps mixed colours
            // out of both counts.
            red += px[i] > 200 && px[i + 1] < 50;
            green += px[i + 1] > 200 && px[i] < 50;
        }
    };
    int red = 0, green = 0;
    // Depth 1 is the far limit, so nothing stands in front and both boards must show. This proves
    // that a zero count below comes from the wall.
    count(1.0f, red, green);
    EXPECT_GT(red, 200);
    EXPECT_GT(green, 200);
    // Dividing by w gives a depth from -1 to 1, while the buffer stores 0 to 1, hence the shift
    // and the half. The board at 5 m is nearer than this value and the one at 20 m farther away.
    count((wall.z / wall.w + 1) * 0.5f, red, green);
    EXPECT_GT(red, 200) << "in front of the wall";
    EXPECT_EQ(green, 0) << "behind the wall";
}

}  // namespace
