#include "shop/SkinButton.h"

namespace Tolvane::Shop {
REFLECT(SkinButton, "SkinButton") {
    r.field("_weaponName", &SkinButton::_weaponName);
    r.field("index", &SkinButton::index);
}
}  // namespace Tolvane::Shop
