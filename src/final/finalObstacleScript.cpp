#include "final/finalObstacleScript.h"

REFLECT(finalObstacleScript, "finalObstacleScript") { r.field("enemies", &finalObstacleScript::enemies); }
