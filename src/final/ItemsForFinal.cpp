#include "final/ItemsForFinal.h"

REFLECT(ItemsForFinal, "ItemsForFinal") { r.field("howManyToInst", &ItemsForFinal::howManyToInst); }
