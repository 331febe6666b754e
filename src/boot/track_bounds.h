// The soldier's lateral range on the track: his local x stays within [kLeftBound, kRightBound]
// unless a Clamper narrows it for a while. The range is a little wider on the left. The bot
// steers within it and the level generator (tools/gen_levels.py, which reads these two lines)
// lays its lanes across it.
#pragma once

namespace Tolvane::Track {

inline constexpr float kLeftBound = -4.1f;
inline constexpr float kRightBound = 4.0f;

}  // namespace Tolvane::Track
