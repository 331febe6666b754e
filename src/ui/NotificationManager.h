// The kill notifications of the HUD: every kill shows one of the eight notifications ("NICE!",
// "BOOM!", ...) for a second, never the same one twice in a row. A notification pops in
// (scale) and, when it carries a CanvasGroup, fades out over its last moments.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::UI {

class NotificationManager : public eng::Component {
    COMPONENT(NotificationManager)
public:
    static inline eng::Ref<NotificationManager> Instance;

    std::vector<eng::Ref<eng::GameObject>> _notifications;
    int rand = 0;     // last draw
    int current = 0;  // the notification shown last
    int opened = 0;   // OpenNotification calls so far

    // How long a notification stays, and how it enters and leaves.
    static constexpr float kShowSeconds = 1.0f;
    static constexpr float kPopSeconds = 0.25f;
    static constexpr float kFadeSeconds = 0.3f;

    void Awake() override;
    void OpenNotification();

private:
    eng::Routine ShowFor(int index);
    std::vector<eng::RoutineHandle> showing_;  // per notification, the sequence that hides it
};

}  // namespace Tolvane::UI
