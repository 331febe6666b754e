#include "final/FinalManager.h"

namespace Tolvane::Final {

REFLECT(FinalManager, "FinalManager") {}

}  // namespace Tolvane::Final
