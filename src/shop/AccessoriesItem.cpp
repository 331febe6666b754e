#include "shop/AccessoriesItem.h"

#include <string>

#include "boot/progress_keys.h"
#include "platform/log.h"
#include "platform/store.h"
#include "shop/ShopSelection.h"

using namespace eng;

namespace Tolvane::Player {

REFLECT(AccessoriesItem, "AccessoriesItem") {
    REFLECT_FIELDS(_accessoery, _accessoeryArray);
}

void AccessoriesItem::Start() {
    if (_accessoery) _accessoery->SetActive(false);
    const int selected = Prefs().GetInt(Keys::SelectedAcc);
    if (selected == 0 || selected == 6) {
        Log::Write("Kapadi");
        Show(0);
        return;
    }
    // A damaged or edited store may name an accessory that does not exist or was never bought:
    // the gun goes without (ShopSelection says so in the log, once).
    const int owned = Shop::SelectedAccessory(*world(), static_cast<int>(_accessoeryArray.size()));
    if (owned == 0) {
        Show(0);
        return;
    }
    Log::Write("acmak istiyor");
    Show(owned);
}

void AccessoriesItem::Show(int selected) {
    if (_accessoery) _accessoery->SetActive(selected > 0);
    for (size_t i = 0; i < _accessoeryArray.size(); ++i)
        if (_accessoeryArray[i]) _accessoeryArray[i]->SetActive(static_cast<int>(i) + 1 == selected);
}

}  // namespace Tolvane::Player
