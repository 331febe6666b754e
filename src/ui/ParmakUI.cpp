/*
 * Swings a RectTransform sideways between kRight and kLeft until the player controller reports
 * gameOn. Start makes the first move, and each finished tween calls MoveTo for the opposite side.
 */
#include "ui/ParmakUI.h"

#include "platform/tween.h"
#include "platform/ui.h"
#include "player/PlayerController.h"

using namespace eng;

REFLECT(ParmakUI, "ParmakUI") {
    REFLECT_FIELDS(_playerController, _rectTransform);
}

void ParmakUI::Start() {
    _playerController = world()->FindObjectOfType<Tolvane::Player::PlayerController>(true);
    if (!_rectTransform) _rectTransform = GetComponent<RectTransform>();
    MoveTo(kRight, kFirstMoveSeconds);
}

void ParmakUI::MoveTo(float x, float seconds) {
    if (!_rectTransform) return;
    // Tested only between moves, so a swing already under way still runs to its end.
    if (_playerController && _playerController->gameOn) return;
    RectTransform* rt = _rectTransform.get();
    Ref<ParmakUI> self = this;
    Tweens::To(
        rt, [rt] { return rt->anchoredPosition.x; }, [rt](float v) { rt->anchoredPosition.x = v; }, x, seconds)
        .SetEase(Ease::Linear)
        .OnComplete([self, x] {
            if (self) self->MoveTo(x == kRight ? kLeft : kRight, kSwingSeconds);
        });
}
