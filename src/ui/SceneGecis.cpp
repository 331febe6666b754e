/*
 * Runs one shrink at start and switches off its own object afterwards; without a target rectangle
 * it does nothing.
 */
#include "ui/SceneGecis.h"

#include "boot/tuning_keys.h"
#include "platform/remote.h"
#include "platform/tween.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(SceneGecis, "SceneGecis") { REFLECT_FIELDS(_targetRect); }

void SceneGecis::Start() {
    if (!_targetRect) return;
    // The callback holds a reference it can test, as the object may be gone by then.
    Ref<GameObject> self = gameObject();
    Tweens::Scale(_targetRect->transform(), 0.5f, Remote().GetFloat(Tuning::EkranUITime, Tuning::kEkranUITime))
        .OnComplete([self] {
            if (self) self->SetActive(false);
        });
}

}  // namespace Tolvane::UI
