/*
 * Turns a curve choice and a time into eased progress, and converts curves to and from their text
 * names. Evaluate settles the ends of the range first, so the formulas in its switch see only 0 <
 * t < 1; the polynomial and bounce families go through small helpers, the rest are written in
 * place. The name functions and the start-up registration share one table indexed by the enum's
 * integer value, so table and enum must keep the same order.
 */
#include "platform/ease.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"

namespace eng {

namespace {

// With this value InBack dips to about -0.1 near t = 0.42, and OutBack overshoots 1 by the same
// amount.
constexpr float kBack = 1.70158f;
// InOutBack halves the height of each part, so it needs a stronger constant, about 2.595, to keep
// an overshoot of roughly 0.1.
constexpr float kBackInOut = kBack * 1.525f;
// Periods are measured in the variable passed to the sine: t for In and Out, but 2t - 1 for InOut,
// where 0.45 spans only 0.225 of t.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPeriodInOut = 0.45f;

// Four parabolas with the same steepness, each shifted to its own centre and raised. Since n
// equals d * d, they meet at height 1: the second piece is centred on 1.5/d, so at its edges,
// 0.5/d away, it gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Penner's power curves share one shape: In = t^n, Out = 1 - (1-t)^n, InOut joins them at 0.5.
float InPow(float t, int n) { return std::pow(t, static_cast<float>(n)); }
float OutPow(float t, int n) { return 1.0f - std::pow(1.0f - t, static_cast<float>(n)); }
// The factor 2^(n-1) brings the first half to exactly 0.5 at the middle: for n = 2, 2 * 0.25 =
// 0.5. The second half starts there too, as 1 - 1 * 0.5. Its base, 2 - 2t, stays positive for t
// below 1, so odd powers keep their sign.
float InOutPow(float t, int n) {
    return t < 0.5f ? std::pow(2.0f, static_cast<float>(n - 1)) * std::pow(t, static_cast<float>(n))
                    : 1.0f - std::pow(-2.0f * t + 2.0f, static_cast<float>(n)) * 0.5f;
}

// Indexed by the integer value of Ease. A missing entry would leave a null pointer at the end,
// which the string_view conversions below cannot take.
constexpr const char* kNames[kEaseCount] = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    // These early returns also make the ends exact: the InExpo formula would give 2^-10, about
    // 0.001, at t = 0, and OutExpo would stop just short of 1. They keep the square roots of the
    // Circ curves from getting a negative argument as well.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad: return InPow(t, 2);
        case Ease::OutQuad: return OutPow(t, 2);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return InPow(t, 5);
        case Ease::OutQuint: return OutPow(t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                            : (std::sqrt(1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t)) + 1.0f) * 0.5f;
        case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            // Mirrors InBack, being 1 - InBack(1 - t): at t = 0.5 InBack gives about -0.088 and
            // this about 1.088.
            float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            constexpr float c = kBackInOut;
            if (t < 0.5f) {
                float u = 2.0f * t;
                return u * u * ((c + 1.0f) * u - c) * 0.5f;
            }
            // Here u runs from -1 to 0. At t = 0.5 the bracket is -(c + 1) + c = -1, so the result
            // is (-1 + 2) * 0.5 = 0.5, where the first half ends.
            float u = 2.0f * t - 2.0f;
            return (u * u * ((c + 1.0f) * u + c) + 2.0f) * 0.5f;
        }
        case Ease::InElastic: {
            // A shift of a quarter period puts the sine at -1 when u is 0, so the curve arrives at
            // 1 as t reaches 1.
            constexpr float p = kElasticPeriod, s = p / 4.0f;
            float u = t - 1.0f;
            return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * 2.0f * kPi / p);
        }
        case Ease::OutElastic: {
            constexpr float p = kElasticPeriod, s = p / 4.0f;
            // The decaying sine is added to the target 1. At t = 0.15 it is 2^-1.5 * 1, about
            // 0.354, so progress swings to about 1.354 before settling.
            return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / p) + 1.0f;
        }
        case Ease::InOutElastic: {
            constexpr float p = kElasticPeriodInOut, s = p / 4.0f;
            float u = 2.0f * t - 1.0f;
            // Both branches give 0.5 at u = 0, where the sine is -1, so the growing and the
            // decaying oscillation join without a step.
            if (u < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * 2.0f * kPi / p);
            return 0.5f * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * 2.0f * kPi / p) + 1.0f;
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    // Reached only by a value cast from outside the enumerators, which then behaves as Linear.
    return t;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return (i >= 0 && i < kEaseCount) ? kNames[i] : kNames[0];
}

// Compares lengths first, then letters folded by ASCII range, independent of the locale. "outquad"
// matches entry 5 and gives Ease::OutQuad; an empty name matches nothing.
std::optional<Ease> ParseEase(std::string_view name) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (int i = 0; i < kEaseCount; ++i) {
        std::string_view n = kNames[i];
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; ++k) same = lower(n[k]) == lower(name[k]);
        if (same) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

// Lets components expose an Ease field that content sets by name.
static const bool g_easeEnumRegistered = [] {
    // Replaces whatever values were listed with the same spellings and integers that ParseEase
    // uses, so both routes name the same curves.
    auto& values = EnumRegistry<Ease>::info().values;
    values.clear();
    for (int i = 0; i < kEaseCount; ++i) values.emplace_back(kNames[i], i);
    return true;
}();

}  // namespace eng
