// Marks where the crash reporter starts in a scene. The reporter itself is a platform service
// that the app installs before the first scene, so this component has no behaviour.
#pragma once

#include "platform/component.h"

class CrashReporterInit : public eng::Component {
    COMPONENT(CrashReporterInit)
public:
    void Start() override {}
};
