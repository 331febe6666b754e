// The on/off switch: where SetupToggle puts the handle, a flip that lands in the first frame its
// progress passes 1 (and leaves the shared progress at 0), and the two ways a finger flips it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop.h"
#include "platform/ui.h"
#include "shop/ToggleButton.h"
#include "shop/ToggleController.h"

namespace {

using namespace eng;

class Toggle : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Time::Reset();
        Input::Reset();
        World::SetCurrent(&world);
        Screen::width = 540;
        Screen::height = 960;
        ToggleController::t = 0.0f;
    }
    void TearDown() override { ToggleController::t = 0.0f; }

    GameObject* Node(const char* name, Transform* parent, Vector2 size) {
        GameObject* go = GameObject::Create(name, &world);
        if (parent) go->transform()->SetParent(parent, false);
        go->AddComponent<RectTransform>()->sizeDelta = size;
        return go;
    }
    // A switch in the middle of a 540 x 960 screen without a scaler (canvas units are pixels):
    // a background of `width` x 60 with a tap button, and a handle of `handle` x `handle`.
    ToggleController* Build(float width, float handle, bool on) {
        world.BeginBatch();
        GameObject* canvas = Node("Canvas", nullptr, {540, 960});
        canvas->AddComponent<Canvas>();
        GameObject* bg = Node("Toggle", canvas->transform(), {width, 60});
        Image* image = bg->AddComponent<Image>();
        image->raycastTarget = true;
        ToggleController* c = bg->AddComponent<ToggleController>();
        auto* button = bg->AddComponent<Button>();
        button->onClick.AddListener([c] { c->Switching(); });
        GameObject* h = Node("Handle", bg->transform(), {handle, handle});
        h->AddComponent<Image>()->raycastTarget = true;
        h->AddComponent<ToggleButton>();
        c->isOn = on;
        c->toggleOnBGImage = Sprites::Get("toggle_on");
        c->toggleOffBGImage = Sprites::Get("toggle_off");
        c->toggleBgImage = image;
        c->toggle = bg->GetComponent<RectTransform>();
        c->handle = h->GetComponent<RectTransform>();
        c->speed = 4.0f;
        c->onSwitched = [this](bool v) { switched.push_back(v); };
        world.EndBatch();
        Frame();
        return c;
    }
    void Frame(Vector2 p = {270, 480}, bool held = false, bool pressed = false, bool released = false) {
        raw.pointer = p;
        raw.held = held;
        raw.pressed = pressed;
        raw.released = released;
        loop.Frame(1.0f / 60.0f, raw);
    }
    float HandleX(ToggleController* c) const { return c->handle->anchoredPosition.x; }

    World world;
    Loop loop{world};
    RawInput raw;
    std::vector<bool> switched;
};

TEST_F(Toggle, SetupPutsTheHandleAtTheEndOfItsStateWithThatStatesBackground) {
    struct Case {
        float width, handle;
        bool on;
        float x;
    };
    // onPosX = width / 2 - handle / 2 - handle / 10.
    for (const Case& k : {Case{200, 80, false, -52}, Case{200, 80, true, 52}, Case{300, 50, true, 120}}) {
        ToggleController* c = Build(k.width, k.handle, k.on);
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.handle << (k.on ? " on" : " off"));
        EXPECT_FLOAT_EQ(c->handleSize, k.handle);
        EXPECT_FLOAT_EQ(c->offPosX, -c->onPosX);
        EXPECT_FLOAT_EQ(HandleX(c), k.x);
        EXPECT_EQ(c->toggleBgImage->sprite, k.on ? c->toggleOnBGImage : c->toggleOffBGImage);
        Destroy(c->gameObject()->transform()->parent()->gameObject());
        Frame();
    }
}

TEST_F(Toggle, AFlipLandsInTheFirstFrameItsProgressPassesOne) {
    ToggleController* c = Build(200, 80, false);
    c->Switching();
    // speed 4: a quarter of a second, 15 frames of 1/60 s reach exactly 1, the 16th passes it.
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_TRUE(c->switching);
    EXPECT_FALSE(c->isOn);
    EXPECT_EQ(c->toggleBgImage->sprite, c->toggleOnBGImage) << "the background shows where it is going";
    EXPECT_NEAR(HandleX(c), 52.0f, 0.5f);
    Frame();
    EXPECT_FALSE(c->switching);
    EXPECT_TRUE(c->isOn);
    EXPECT_FLOAT_EQ(ToggleController::t, 0.0f);
    EXPECT_FLOAT_EQ(HandleX(c), 52.0f);
    EXPECT_EQ(switched, std::vector<bool>{true});
    // And back.
    c->Switching();
    for (int i = 0; i < 16; ++i) Frame();
    EXPECT_FALSE(c->isOn);
    EXPECT_FLOAT_EQ(HandleX(c), -52.0f);
    EXPECT_EQ(c->toggleBgImage->sprite, c->toggleOffBGImage);
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
}

TEST_F(Toggle, ATapOnTheSwitchOrADragFromItsHandleFlipsItOnce) {
    ToggleController* c = Build(200, 80, false);
    // A tap on the background, right of the handle.
    Frame({320, 480}, true, true);
    Frame({320, 480}, false, false, true);
    EXPECT_TRUE(c->switching);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(switched, std::vector<bool>{true});
    // A drag that begins on the handle (now at the right end: x 270 + 52) flicks it back, and
    // the release after the drag is no tap that would flip it again.
    Frame({322, 480}, true, true);
    Frame({300, 480}, true);
    Frame({280, 480}, true);
    EXPECT_TRUE(c->switching);
    Frame({280, 480}, false, false, true);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
    EXPECT_FALSE(c->isOn);
}

}  // namespace
