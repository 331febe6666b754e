// The game's placement layer over the ads service. One instance lives for the whole run: the
// boot scene (or the soldier) instantiates it from its template, marks it to survive scene
// loads, and finds it again by the tag "AdManager". Placements arrive with the result screens;
// for now it registers itself and tracks the service's readiness.
#pragma once

#include "platform/component.h"

class AdManager : public eng::Component {
    COMPONENT(AdManager)
public:
    static inline eng::Ref<AdManager> Instance;

    bool canShowAds = false;  // the ads service reported that it is initialised

    void Awake() override;
};
