/*
 * Plays the game frame by frame with input written straight into a RawInput. The constructor
 * installs an in-memory store and the world as the current ones, Boot loads the first scene, and
 * Step and TapToPlay then advance it through one frame loop. Those current settings are
 * process-wide, so two sessions alive together would replace each other's.
 */
#include "app/HeadlessSession.h"

#include "app/Bot.h"
#include "boot/object_tags.h"
#include "platform/content.h"
#include "platform/layers.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "shop/UpgradeSystem.h"

using namespace eng;

namespace Tolvane::App {

HeadlessSession::HeadlessSession() : store_(ProgressStore::InMemory()) {
    SetCurrentStore(store_.get());
    Layers::Load(std::string(TOLVANE_ASSET_DIR) + "/settings/layers.json");
    Tags::InstallContentCheck();
    Time::Reset();
    Input::Reset();
    World::SetCurrent(&world_);
    Content::Install(world_);
}

// The body runs before the members are destroyed, so the current store is cleared while store_
// still exists.
HeadlessSession::~HeadlessSession() { SetCurrentStore(nullptr); }

bool HeadlessSession::Boot(int maxFrames) {
    if (!world_.LoadSceneNow("Kontrol")) return false;
    // Stops at the first frame that has a player; with maxFrames 0 only the load itself can bring
    // one up.
    for (int i = 0; i < maxFrames && !player(); ++i) Step();
    return player() != nullptr;
}

void HeadlessSession::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        loop_.Frame(1.0f / 60.0f, raw_);
        raw_.pressed = raw_.released = false;
        raw_.keysPressed.reset();
    }
}

bool HeadlessSession::TapToPlay() {
    // The screen-transition cover takes the first taps of a level; tap again as a player would.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A first-time finger hint holds every other button until its upgrade card is pressed.
        if (UI::UpgradeSystem* upgrades = UI::UpgradeSystem::instance.get();
            upgrades && (upgrades->openRateParmak || upgrades->openPowerParmak)) {
            GameObject* card = world_.Find(upgrades->openRateParmak ? "FireRateButton" : "FirePowerButton");
            if (Button* b = card ? card->GetComponentInChildren<Button>() : nullptr) {
                TapOn(b, raw_);
                Step(10);
                continue;
            }
        }
        raw_.pointer = {Screen::width * 0.5f, Screen::height * 0.4f};
        // Press and release fall in one frame, and Step clears both after it, so the ten frames
        // below carry no new tap.
        raw_.pressed = raw_.released = true;
        Step();
        if (player() && player()->gameOn) return true;
        Step(10);
    }
    return false;
}

Player::PlayerController* HeadlessSession::player() { return world_.FindObjectOfType<Player::PlayerController>(); }

}  // namespace Tolvane::App
