/*
 * Registers the component by name, with no fields or methods.
 */
#include "player/GravityController.h"

REFLECT(GravityController, "GravityController") {}
