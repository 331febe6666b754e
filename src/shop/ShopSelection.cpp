/*
 * Turns the saved weapon, skin and accessory numbers into ones the level can use, with 0 standing
 * in for a number that fails a check. Range is tested before ownership, since the ownership lookup
 * needs a valid index. A refused number is reported through LogOnce but left in the store, so the
 * next read refuses it again.
 */
#include "shop/ShopSelection.h"

#include <string>

#include "boot/progress_keys.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/scene.h"
#include "shop/AccessoriesButton.h"
#include "shop/SkinButton.h"

using namespace eng;

namespace Tolvane::Shop {

namespace {
// Says so once per bad value: the skin is read again at every weapon change of a run.
void LogOnce(int& last, int value, const std::string& line) {
    if (last == value) return;
    last = value;
    Log::Write(line);
}
// 0 can mean "nothing logged yet" because each function returns early on a saved 0.
int lastBadWeapon = 0, lastBadSkin = 0, lastBadAcc = 0;
}  // namespace

int SelectedWeapon(int topTier) {
    const ProgressStore& store = Prefs();
    const int s = store.GetInt(Keys::SelectedWeaponLevel, 0);
    if (s == 0) return 0;
    if (s < 0 || s > topTier) {
        LogOnce(lastBadWeapon, s, "SelectedWeaponLevel " + std::to_string(s) + " names no weapon; the level starts on the first gun");
        return 0;
    }
    // The saved number is one above the shop index: a saved 3 is checked under WeaponOpen(2).
    if (store.GetInt(Keys::WeaponOpen(s - 1)) != 1) {
        LogOnce(lastBadWeapon, s,
                "SelectedWeaponLevel " + std::to_string(s) + " names a weapon not owned; the level starts on the first gun");
        return 0;
    }
    return s;
}

int SelectedSkin(const std::vector<Ref<SkinButton>>& skins) {
    const int k = Prefs().GetInt(Keys::SelectedSkin, 0);
    if (k == 0) return 0;
    // The range test guards the element access, and an empty slot inside the range gives null and
    // is refused below as well.
    const SkinButton* skin = k > 0 && k < static_cast<int>(skins.size()) ? skins[static_cast<size_t>(k)].get() : nullptr;
    if (!skin) {
        LogOnce(lastBadSkin, k, "SelectedSkin " + std::to_string(k) + " names no skin; the gun wears the first one");
        return 0;
    }
    if (!skin->_defaultSkin && Prefs().GetInt(Keys::ItemUnlock(skin->_weaponName)) != 1) {
        LogOnce(lastBadSkin, k, "SelectedSkin " + std::to_string(k) + " is not owned; the gun wears the first one");
        return 0;
    }
    return k;
}

int SelectedAccessory(const World& world, int count) {
    const int s = Prefs().GetInt(Keys::SelectedAcc, 0);
    // Tested before the range, so a saved 6 gives no log line even when count is below 6.
    if (s == 0 || s == 6) return 0;
    if (s < 0 || s > count) {
        LogOnce(lastBadAcc, s, "SelectedAcc " + std::to_string(s) + " names no accessory; the gun carries none");
        return 0;
    }
    // Read again when each gun of a run first shows (a weapon change): the list's room is kept.
    static std::vector<UI::AccessoriesButton*> buttons;
    // Pointers from the previous call may belong to a scene that is gone, so they are dropped
    // before the search.
    buttons.clear();
    world.FindObjectsOfType(buttons, true);
    for (const UI::AccessoriesButton* b : buttons) {
        // _itemCount starts at 0, so a saved 3 looks for the button with _itemCount 2.
        if (b->_closedButton || b->_itemCount != s - 1) continue;
        if (b->_defaultSkin || Prefs().GetInt(Keys::ItemUnlock(b->_weaponName)) == 1) return s;
        LogOnce(lastBadAcc, s, "SelectedAcc " + std::to_string(s) + " is not owned; the gun carries none");
        return 0;
    }
    return s;
}

}  // namespace Tolvane::Shop
