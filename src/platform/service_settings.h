// The service settings of this build (ad unit ids, attribution tokens), loaded once by the
// app from assets/settings/services.json and read by game code. Never literals in code.
#pragma once

#include "platform/ads.h"

namespace eng {

const ServiceSettings& CurrentServiceSettings();
void SetServiceSettings(ServiceSettings settings);

}  // namespace eng
