#include "shop/SkinButton.h"

#include "platform/material.h"

namespace Tolvane::Shop {
REFLECT(SkinButton, "SkinButton") {
    r.field("_weaponName", &SkinButton::_weaponName);
    r.field("index", &SkinButton::index);
    r.field("_weaponTextures", &SkinButton::_weaponTextures);
}
}  // namespace Tolvane::Shop
