// Graphics quality levels, as game code switches them (QualitySettings.SetQualityLevel).
//
// The levels come from assets/settings/quality.json, read on first use:
//     {"default": 3, "levels": [{"name": "VeryLow", "postProcessing": false, "antiAliasing": 0}, ...]}
// postProcessing lets cameras with a PostProcessLayer draw the vignette; antiAliasing is the
// multisample count (0 or 1: off). The renderer reads the current level every frame, so a
// change shows on the next frame. Process-wide; no frame phase of its own.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct QualityLevel {
    std::string name;
    bool postProcessing = false;
    int antiAliasing = 0;
};

class QualitySettings {
public:
    static int GetQualityLevel();
    // Out-of-range levels are clamped (and logged).
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static int levelCount();
    static const std::vector<std::string>& names();
    static const QualityLevel& current();
    static const QualityLevel& level(int index);  // clamped index

    // Replaces the levels with those of a file in the format above; false with `error` on failure
    // (the levels stay as they were).
    static bool LoadFile(const std::string& path, std::string* error = nullptr);
    static bool Parse(const std::string& json, std::string* error = nullptr);
};

}  // namespace eng
