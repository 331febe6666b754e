/*
 * Registers the marker component with reflection, exposing no fields or methods.
 */
#include "final/AdjustFinalEnemies.h"

REFLECT(AdjustFinalEnemies, "AdjustFinalEnemies") {}
