/*
 * Copies the five cached flags once, in Awake, so a later write to the store does not change these
 * fields.
 */
#include "boot/RemoteManager.h"

#include "boot/progress_keys.h"
#include "platform/store.h"

using namespace eng;

namespace Tolvane::Manager {

REFLECT(RemoteManager, "RemoteManager") {}

void RemoteManager::Awake() {
    // A manager that finds Instance taken still fills its own fields below.
    if (!Instance) Instance = this;
    ProgressStore& store = Prefs();
    _weaponCollectAds = store.GetInt(Keys::WeaponCollectAds, 0);
    _bannerRemote = store.GetInt(Keys::BannerRemote, 0);
    _winFirstRemote = store.GetInt(Keys::WinFirstRemote, 0);
    _rateUsRemote = store.GetInt(Keys::RateUsRemote, 0);
    _interStartLevel = store.GetInt(Keys::InterStartLevel, 0);
}

}  // namespace Tolvane::Manager
