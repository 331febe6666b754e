/*
 * Draws the four ad icons in code, registers them as sprites and gives each rewarded button the
 * one chosen by remote settings. The icons must be registered before they are looked up, so Awake
 * registers them itself in case nothing has done so yet. A buy button changes its own image, while
 * other buttons change and reposition a child image and label.
 */
#include "ads/AdwardBuyRemote.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boot/tuning_keys.h"
#include "platform/remote.h"
#include "platform/sprites.h"
#include "platform/ui.h"

using namespace eng;

REFLECT(AdwardBuyRemote, "AdwardBuyRemote") {
    REFLECT_FIELDS(buyButton, whichBuyButton);
}

namespace {

constexpr int kIconSize = 96;

// A rounded badge in `badge` with a play triangle in `mark`: the "watch a video" icon.
void DrawIcon(const char* name, Color badge, Color mark) {
    Sprites::Pixels px = Sprites::RoundedRect(kIconSize, kIconSize, 22.0f);
    const float cx = kIconSize * 0.54f, cy = kIconSize * 0.5f, r = kIconSize * 0.24f;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            uint8_t* p = &px.rgba[static_cast<size_t>((y * kIconSize + x) * 4)];
            // Triangle pointing right: the left edge at cx - r, the tip at cx + r.
            const float fx = x + 0.5f, fy = y + 0.5f;
            // Runs from 0 at the left edge (28.8) to 1 at the tip (74.88). The allowed distance
            // from the middle row shrinks with it: 23.04 pixels at the edge, 11.52 halfway, 0 at
            // the tip.
            const float t = (fx - (cx - r)) / (2.0f * r);
            const bool inside = t >= 0.0f && t <= 1.0f && std::fabs(fy - cy) <= r * (1.0f - t);
            const Color c = inside ? mark : badge;
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255.0f));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255.0f));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255.0f));
            // Multiplies the alpha already there, so the corners cut by RoundedRect stay
            // transparent.
            p[3] = static_cast<uint8_t>(std::lround(c.a * p[3]));
        }
    }
    Sprites::Register(name, px.rgba.data(), px.width, px.height);
}

void Show(Image* image, const std::string& name) {
    if (!image) return;
    // An unknown name leaves the current sprite in place.
    if (std::shared_ptr<Sprite> s = Sprites::Get(name)) image->sprite = std::move(s);
}

// Puts a UI object at local x (and y); UI objects are placed by their rectangle.
void PlaceAt(GameObject* go, float x, float y) {
    if (auto* rt = go->GetComponent<RectTransform>()) {
        rt->anchoredPosition = {x, y};
    } else {
        go->transform()->SetLocalPosition({x, y, 0.0f});
    }
}

float LocalY(const GameObject* go) {
    if (auto* rt = go->GetComponent<RectTransform>()) return rt->anchoredPosition.y;
    return go->transform()->localPosition().y;
}

// Starts at the children, so a component on the object itself is not returned. The first match in
// child order wins.
template <class T>
T* InChildren(const GameObject* self) {
    for (Transform* child : self->transform()->children())
        if (T* found = child->gameObject()->GetComponentInChildren<T>(true)) return found;
    return nullptr;
}

}  // namespace

void AdwardBuyRemote::RegisterIcons() {
    // AdIcon0 stands for the whole set, which makes repeated calls cheap.
    if (Sprites::Exists("AdIcon0")) return;
    DrawIcon("AdIcon0", Color(1.0f, 1.0f, 1.0f), Color(0.16f, 0.17f, 0.22f));
    DrawIcon("AdIcon1", Color(1.0f, 0.62f, 0.1f), Color(1.0f, 1.0f, 1.0f));
    DrawIcon("AdIcon2", Color(0.2f, 0.78f, 0.35f), Color(1.0f, 1.0f, 1.0f));
    DrawIcon("AdIcon3", Color(0.55f, 0.3f, 0.95f), Color(1.0f, 1.0f, 1.0f));
}

void AdwardBuyRemote::Awake() {
    RegisterIcons();
    const int icon = Remote().GetInt(Tolvane::Tuning::AdIcon, 0);
    if (buyButton) {
        const char* name = nullptr;
        switch (whichBuyButton) {
            case 0: name = "AdIcon2"; break;
            case 1: name = "AdIcon3"; break;
            case 2: name = "AdIcon1"; break;
            default: break;
        }
        // Remote value 0, also the default, gives every buy button the plain icon. Any other value
        // keeps the icon chosen by whichBuyButton.
        if (icon == 0) name = "AdIcon0";
        if (name) Show(GetComponent<Image>(), name);
        return;
    }
    Image* image = InChildren<Image>(gameObject());
    if (!image) return;
    // Read from the icon and reused for the label, so both end up on one line with the icon to the
    // right.
    const float y = LocalY(image->gameObject());
    PlaceAt(image->gameObject(), 50.1f, y);
    if (Text* label = InChildren<Text>(gameObject())) PlaceAt(label->gameObject(), -26.2f, y);
    Show(image, "AdIcon" + std::to_string(icon));
}
