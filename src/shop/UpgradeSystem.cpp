#include "shop/UpgradeSystem.h"

namespace Tolvane::UI {

REFLECT(UpgradeSystem, "UpgradeSystem") { r.method("RefreshAll", &UpgradeSystem::RefreshAll); }

}  // namespace Tolvane::UI
