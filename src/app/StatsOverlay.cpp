/*
 * Shows the run's cost figures in a text box that is built the first time it is switched on.
 * Update handles the toggle key, then rewrites the text whenever the refresh period has passed;
 * Build leaves references to the canvas object and the text for it. Until the key is pressed for
 * the first time, no UI object exists.
 */
#include "app/StatsOverlay.h"

#include "platform/frame_stats.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::App {

namespace {
constexpr double kRefreshSeconds = 0.25;
constexpr int kOnTop = 30000;  // above every screen of the game
}  // namespace

void StatsOverlay::Build(World& world) {
    World::SetCurrent(&world);
    GameObject* go = GameObject::Create("StatsOverlay", &world);
    // Only the root canvas needs this call; the panel and the label hang below it.
    DontDestroyOnLoad(go);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = kOnTop;
    go->AddComponent<CanvasScaler>();
    GameObject* panel = GameObject::Create("StatsPanel", &world);
    panel->transform()->SetParent(go->transform(), false);
    auto* rect = panel->AddComponent<RectTransform>();
    // Both anchors and the pivot are the parent's top left corner, so the offset is a margin: the
    // box covers 24 to 824 units across and 24 to 444 down.
    rect->SetAnchors({0, 1}, {0, 1});
    rect->pivot = {0, 1};
    rect->anchoredPosition = {24, -24};
    rect->sizeDelta = {800, 420};
    auto* back = panel->AddComponent<Image>();
    back->color = Color(0, 0, 0, 0.55f);
    back->raycastTarget = false;
    GameObject* label = GameObject::Create("StatsText", &world);
    label->transform()->SetParent(panel->transform(), false);
    label->AddComponent<RectTransform>()->SetStretch(16, 12, 16, 12);
    Text* text = label->AddComponent<Text>();
    text->fontSize = 36;
    text->outlineWidth = 0;
    text->raycastTarget = false;
    // The same size as the buffer in Update, so a full description fits without the string
    // growing.
    text->text.reserve(512);
    root_ = go;
    text_ = text;
}

void StatsOverlay::Update(World& world, const FrameStats& stats) {
    if (Input::GetKeyDown(kToggleKey)) {
        shown_ = !shown_;
        if (shown_ && !root_) Build(world);
        if (root_) root_->SetActive(shown_);
        // Makes the refresh below due at once, so the box never reappears with figures from before
        // it was hidden.
        refreshedAt_ = -1e9;
    }
    // Unscaled time keeps the figures moving when the game's time scale is changed or zero.
    if (!shown_ || !text_ || Time::unscaledTime - refreshedAt_ < kRefreshSeconds) return;
    refreshedAt_ = Time::unscaledTime;
    char buf[512];
    stats.Describe(buf, sizeof buf);
    text_->SetText(buf);
}

}  // namespace Tolvane::App
