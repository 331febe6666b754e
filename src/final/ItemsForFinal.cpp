/*
 * Registers the component and exposes its item count to reflection.
 */
#include "final/ItemsForFinal.h"

REFLECT(ItemsForFinal, "ItemsForFinal") { REFLECT_FIELDS(howManyToInst); }
