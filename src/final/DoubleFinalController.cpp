/*
 * Registers the component, exposing its final manager and parent as reflected fields.
 */
#include "final/DoubleFinalController.h"

#include "final/FinalManager.h"

namespace Tolvane::Final {

REFLECT(DoubleFinalController, "DoubleFinalController") {
    REFLECT_FIELDS(_finalManager, _parent);
}

}  // namespace Tolvane::Final
