// Kills by enemy kind, for the level's result line: every kind's death counts itself once.
#pragma once

#include <array>
#include <cstddef>

namespace Tolvane::Enemy {

enum class KillKind : int { Soldier, Shield, ShieldPatrol, Trench, Rope, Tower, Boss, Count };

// Names of the kinds in the result line, in KillKind order.
inline constexpr std::array<const char*, static_cast<size_t>(KillKind::Count)> kKillKindNames = {
    "soldier", "shield", "shield_patrol", "trench", "rope", "tower", "boss"};

using KillCounts = std::array<int, static_cast<size_t>(KillKind::Count)>;

// Adds one kill of `kind` to the scene's screen flow (nothing without one).
void CountKill(KillKind kind);

}  // namespace Tolvane::Enemy
