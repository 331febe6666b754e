/*
 * Keeps the one process-wide copy of the service settings, default-constructed until
 * SetServiceSettings replaces it whole.
 */
#include "platform/service_settings.h"

namespace eng {
namespace {
ServiceSettings& Storage() {
    static ServiceSettings s;
    return s;
}
}  // namespace

const ServiceSettings& CurrentServiceSettings() { return Storage(); }
void SetServiceSettings(ServiceSettings settings) { Storage() = std::move(settings); }

}  // namespace eng
