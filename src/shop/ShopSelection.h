// What the soldier reads of the shop at the start of a level, checked: a saved weapon, skin or
// accessory that does not exist or is not owned (a damaged or edited store) gives way to the default, with
// one log line, instead of arming the soldier with something never bought.
#pragma once

#include <vector>

#include "platform/object.h"

namespace eng {
class World;
}

namespace Tolvane::Shop {

class SkinButton;

// "SelectedWeaponLevel" (shop index + 1, 0 = none chosen) when 0, or when it names a tier up
// to `topTier` whose weapon is owned ("<s - 1>open" = 1); otherwise 0.
int SelectedWeapon(int topTier);
// "SelectedSkin" when it names one of `skins` that is unlocked (or unlocked from the start);
// otherwise 0.
int SelectedSkin(const std::vector<eng::Ref<SkinButton>>& skins);
// "SelectedAcc" (accessory index + 1; 0 and 6 mean none) when it names one of `count`
// accessories that is owned by the shop's accessory buttons in `world` (unlocked, or unlocked
// from the start; a scene without those buttons cannot tell and takes the value as it is);
// otherwise 0.
int SelectedAccessory(const eng::World& world, int count);

}  // namespace Tolvane::Shop
