/*
 * Looks for a ToggleController on its parent unless one is already set, and calls its Switching
 * when a drag begins.
 */
#include "shop/ToggleButton.h"

#include "shop/ToggleController.h"

using namespace eng;

REFLECT(ToggleButton, "ToggleButton") { REFLECT_FIELDS(toggle); }

void ToggleButton::Awake() {
    if (toggle) return;
    if (Transform* parent = transform()->parent()) toggle = parent->gameObject()->GetComponent<ToggleController>();
}

void ToggleButton::OnBeginDrag(const PointerEventData&) {
    if (toggle) toggle->Switching();
}
