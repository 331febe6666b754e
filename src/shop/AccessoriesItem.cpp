#include "shop/AccessoriesItem.h"

#include <string>

#include "boot/progress_keys.h"
#include "platform/log.h"
#include "platform/store.h"

using namespace eng;

namespace Tolvane::Player {

REFLECT(AccessoriesItem, "AccessoriesItem") {
    REFLECT_FIELDS(_accessoery, _accessoeryArray);
}

void AccessoriesItem::Start() {
    if (_accessoery) _accessoery->SetActive(false);
    const int selected = Prefs().GetInt(Keys::SelectedAcc);
    auto hideAll = [this] {
        if (_accessoery) _accessoery->SetActive(false);
        for (const auto& a : _accessoeryArray)
            if (a) a->SetActive(false);
    };
    if (selected == 0 || selected == 6) {
        Log::Write("Kapadi");
        hideAll();
        return;
    }
    // A damaged store may name an accessory the gun does not carry: the gun goes without.
    if (selected < 0 || selected > static_cast<int>(_accessoeryArray.size())) {
        Log::Write("SelectedAcc " + std::to_string(selected) + " names no accessory; the gun carries none");
        hideAll();
        return;
    }
    Log::Write("acmak istiyor");
    if (_accessoery) _accessoery->SetActive(true);
    for (size_t i = 0; i < _accessoeryArray.size(); ++i)
        if (_accessoeryArray[i]) _accessoeryArray[i]->SetActive(static_cast<int>(i) + 1 == selected);
}

}  // namespace Tolvane::Player
