/*
 * Registers the component and exposes its enemies list to reflection.
 */
#include "final/finalObstacleScript.h"

REFLECT(finalObstacleScript, "finalObstacleScript") { REFLECT_FIELDS(enemies); }
