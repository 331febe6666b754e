/*
 * Switches its object off in Awake while the saved loading flag is 0 or absent.
 */
#include "boot/loadingControl.h"

#include "boot/progress_keys.h"
#include "platform/store.h"

REFLECT(loadingControl, "loadingControl") {}

void loadingControl::Awake() {
    if (eng::Prefs().GetInt(Tolvane::Keys::Loading, 0) == 0) gameObject()->SetActive(false);
}
