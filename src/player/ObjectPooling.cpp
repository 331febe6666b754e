#include "player/ObjectPooling.h"

namespace Tolvane::Player {
REFLECT(ObjectPooling, "ObjectPooling") {}
}  // namespace Tolvane::Player
