#include "ui/NotificationManager.h"

#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(NotificationManager, "NotificationManager") {
    REFLECT_FIELDS(_notifications);
    REFLECT_METHODS(OpenNotification);
}

void NotificationManager::Awake() {
    Instance = this;
    showing_.resize(_notifications.size());
}

void NotificationManager::OpenNotification() {
    ++opened;
    const int count = static_cast<int>(_notifications.size());
    if (count == 0) return;
    rand = Random::Range(0, count);
    // With a single notification there is nothing else to pick; it simply shows again.
    while (count > 1 && rand == current) {
        if (GameObject* n = _notifications[static_cast<size_t>(rand)].get()) n->SetActive(false);
        rand = Random::Range(0, count);
    }
    if (showing_.size() < _notifications.size()) showing_.resize(_notifications.size());
    // The words sit on the same spot: the one still up from the last kill goes before the new
    // one pops, or two of them overlap into an unreadable jumble.
    if (current != rand && current >= 0 && current < count) {
        RoutineHandle& previous = showing_[static_cast<size_t>(current)];
        if (previous.running()) StopRoutine(previous);
        if (GameObject* n = _notifications[static_cast<size_t>(current)].get()) {
            Tweens::Kill(n);
            n->SetActive(false);
        }
    }
    current = rand;
    // The same notification may still be up from an earlier kill: restart its second.
    RoutineHandle& running = showing_[static_cast<size_t>(current)];
    if (running.running()) StopRoutine(running);
    running = StartRoutine(ShowFor(current));
}

Routine NotificationManager::ShowFor(int index) {
    GameObject* n = _notifications[static_cast<size_t>(index)].get();
    if (!n) co_return;
    Transform* t = n->transform();
    Tweens::Kill(n);
    n->SetActive(true);
    t->SetLocalScale(Vector3::one() * 0.55f);
    Tweens::Scale(t, 1.0f, kPopSeconds).SetEase(Ease::OutBack);
    if (CanvasGroup* group = n->GetComponent<CanvasGroup>()) {
        group->alpha = 1.0f;
        Tweens::To(group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, kFadeSeconds)
            .SetDelay(kShowSeconds - kFadeSeconds)
            .SetEase(Ease::InQuad);
    }
    co_await WaitForSeconds(kShowSeconds);
    if (GameObject* still = _notifications[static_cast<size_t>(index)].get()) still->SetActive(false);
}

}  // namespace Tolvane::UI
