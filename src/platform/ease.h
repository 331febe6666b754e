// Easing curves for tweens and for any game code that wants a shaped 0..1 ramp.
//
// Evaluate(ease, t) maps normalised time t (clamped to [0, 1]) to eased progress using the
// classic Penner equations: every curve starts at 0 and ends at 1; Back and Elastic overshoot
// in between (Back by the usual 1.70158, Elastic with period 0.3 and amplitude 1, 0.45 for the
// InOut form). Pure functions, no state, no allocation; usable from any frame phase.
//
// Content files name eases by their enum spelling ("OutQuad", "InOutBack"); ParseEase accepts
// those names ignoring letter case. Ease is also registered for reflected component fields.
#pragma once

#include <optional>
#include <string_view>

namespace eng {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float Evaluate(Ease ease, float t);

// Name as written in content ("OutQuad"); "Linear" for out-of-range values.
std::string_view EaseName(Ease ease);
// Case-insensitive lookup of an ease name; nullopt for unknown names.
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace eng
