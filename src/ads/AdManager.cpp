#include "ads/AdManager.h"

#include "platform/ads.h"

using namespace eng;

REFLECT(AdManager, "AdManager") {}

void AdManager::Awake() {
    if (Instance) return;
    Instance = this;
    Ref<AdManager> self = this;
    Ads().onInitialized = [self] {
        if (self) self->canShowAds = true;
    };
}
