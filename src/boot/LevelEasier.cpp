/*
 * Switches its object off in Start when the remote flag is on and level equals the saved level
 * number, taken as 1 when none is saved.
 */
#include "boot/LevelEasier.h"

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/remote.h"
#include "platform/store.h"

using namespace eng;

REFLECT(LevelEasier, "LevelEasier") { REFLECT_FIELDS(level); }

void LevelEasier::Start() {
    if (Remote().GetBool(Tolvane::Tuning::Level3Kolaylastir, true) && level == Prefs().GetInt(Tolvane::Keys::Level, 1))
        gameObject()->SetActive(false);
}
