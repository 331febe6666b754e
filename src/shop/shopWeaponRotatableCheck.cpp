/*
 * Collects the rotatable weapons among its direct children once in Awake, then gives them all the
 * same permission flag every frame.
 */
#include "shop/shopWeaponRotatableCheck.h"

#include "platform/input.h"
#include "platform/ui.h"
#include "shop/ShopWeaponRotate.h"

using namespace eng;
using Tolvane::UI::ShopWeaponRotate;

REFLECT(shopWeaponRotatableCheck, "shopWeaponRotatableCheck") { REFLECT_FIELDS(_area); }

void shopWeaponRotatableCheck::Awake() {
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* gun = t->GetChild(i)->gameObject()->GetComponent<ShopWeaponRotate>()) {
            gun->_turnable = false;
            gunsIn.emplace_back(gun);
        }
}

void shopWeaponRotatableCheck::Update() {
    // The finger is "in" from a press over the area until it lifts.
    if (Input::GetMouseButtonDown(0)) {
        const Vector3 p = Input::mousePosition();
        // The area is tested only at the press, so a drag that leaves it keeps turning the weapon,
        // and one that slides in from outside never starts to.
        over_ = _area && _area->gameObject()->activeInHierarchy() && _area->ContainsScreenPoint({p.x, p.y});
    } else if (!Input::GetMouseButton(0)) {
        over_ = false;
    }
    for (const auto& g : gunsIn)
        if (g) g->_turnable = over_;
}
