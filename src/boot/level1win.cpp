/*
 * Registers the empty component under the name "level1win".
 */
#include "boot/level1win.h"

REFLECT(level1win, "level1win") {}
