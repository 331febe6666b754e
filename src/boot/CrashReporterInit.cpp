/*
 * Registers the component by name, with no fields or methods to list.
 */
#include "boot/CrashReporterInit.h"

REFLECT(CrashReporterInit, "CrashReporterInit") {}
