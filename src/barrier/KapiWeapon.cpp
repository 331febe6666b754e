#include "barrier/KapiWeapon.h"

namespace Tolvane::Barrier {

REFLECT(KapiWeapon, "KapiWeapon") { r.field("level", &KapiWeapon::level); }

}  // namespace Tolvane::Barrier
