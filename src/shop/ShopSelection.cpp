#include "shop/ShopSelection.h"

#include <string>

#include "boot/progress_keys.h"
#include "platform/log.h"
#include "platform/store.h"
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
int lastBadWeapon = 0, lastBadSkin = 0;
}  // namespace

int SelectedWeapon(int topTier) {
    const ProgressStore& store = Prefs();
    const int s = store.GetInt(Keys::SelectedWeaponLevel, 0);
    if (s == 0) return 0;
    if (s < 0 || s > topTier) {
        LogOnce(lastBadWeapon, s, "SelectedWeaponLevel " + std::to_string(s) + " names no weapon; the level starts on the first gun");
        return 0;
    }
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

}  // namespace Tolvane::Shop
