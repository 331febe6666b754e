/*
 * Registers the component by name, with no fields or methods reflected.
 */
#include "ads/UpgradeAdImageRemote.h"

REFLECT(UpgradeAdImageRemote, "UpgradeAdImageRemote") {}
