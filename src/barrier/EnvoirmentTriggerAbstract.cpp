/*
 * Registers the trigger base for reflection, with no fields or methods.
 */
#include "barrier/EnvoirmentTriggerAbstract.h"

namespace Tolvane::Barrier {

REFLECT(EnvoirmentTriggerAbstract, "EnvoirmentTriggerAbstract") {}

}  // namespace Tolvane::Barrier
