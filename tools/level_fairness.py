#!/usr/bin/env python3
"""Is a level fair at every level number it can be played at?

Which scene is played at which level. The level number ("Level") and the scene index ("sname")
both advance by one on a won level, and the index wraps at the end of the level list, so with a
list of n scenes the scene at position i (counted from 0) is played at levels

    i + 1,  i + 1 + n,  i + 1 + 2n,  ...

With six scenes "Level4" meets levels 4, 10, 16, 22, ...: every fourth level and ordinary
levels alike. The list changes (a remote "LevelIndex", scenes added), so every scene is checked
at every level number from 1 to four times the list's length: every remainder by four, each with
the growth of health that a list of that length reaches.

What the level number changes (the rules this check models):
- Every fourth level (Level divisible by 4): a gate gives two weapon steps instead of one, the
  weapon is capped three tiers above the start (a crate lifts the cap one tier), enemies are gold.
- Health grows with the level through the player's progress: "DamageForLevel" grows by one and
  "RateForLevel" by 0.12 with each won level (see the hp_* formulas below); a soldier enemy of
  the track always has the player's damage as health (one bullet), a final enemy, a paper door
  or a cylinder does not.
- Level 1 adds one to the bullet damage; levels 2 and 3 ("HardLevel", "HardLevel2") have their
  own rows in the health formulas.

The player modelled is a new one who won every level before this one without buying upgrades
(fire power 1, fire rate 4 shots a second, no weapon chosen: the run starts on the pistol, tier 0
item 0), on his first attempt (fails make later attempts easier). He plays well, not perfectly:
he takes the best pickup of every row and keeps out of road blocks. The rules:

- a soldier on tier 0 below item 2 does not fire (ARMED_STEPS), and one who does not fire is
  shot until he is beaten;
- the first enemy of a group who fires stands on the lane the soldier comes out of the row
  before, and falls before he fires (when one bullet drops him); every other one who fires lands
  a hit (more when he takes more than one bullet), so at every such group the soldier must have
  the steps to take those hits and still fire, with one step to spare (SPARE_STEPS: the dodge a
  person misses);
- what has to be shot down before the soldier reaches it (a kind with `blocks`) must fall in
  the time he sees it ahead.

Extending it to a new kind of track object: add one entry to KINDS, keyed by the row kind of
the level tables (gen_levels.LEVELS), saying what running through it does to the weapon
(`pickup`), how many hits it can land while he passes (`threat`), its health when he has to
shoot it (`health`), and whether he must shoot it down before reaching it (`blocks`). Kinds that
play no part (scenery) are left out. For example a weapon door that sets the cap to its level:

    "door": Kind(pickup=lambda s, row, rules: s.fill_to(min(row.opts["level"], 21))),

and a cylinder that stands in the way until shot:

    "cylinder": Kind(health=lambda row, rules: hp_cylinder(rules, single=True), blocks=True),

Run this file to print the weakest margin of every scene at every level number.
"""

import math
import os
import sys
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen_common import MissingInput, load_json  # noqa: E402

RUN_SPEED = 6.7          # units per second ("forwardspeed")
ENEMY_SIGHT = 15.0       # an enemy who fires opens fire at this distance
ENEMY_SHOT_TIME = 1 / 3  # and fires every 20 frames
BULLET_RANGE = 40.0      # how far ahead the soldier's bullets reach
PICKUP_STEP_TIME = 0.1   # a crate's fill: one step every "PickUpTime"
ARMED_STEPS = 2          # steps above the bottom at which the soldier fires (tier 0, item 2)
SPARE_STEPS = 1          # and one more for the dodge a person misses
TOP_TIER = 21
ROW_SPREAD = 4.0         # objects within this many units of z form one row
WALL_HOLES = 10          # bullet holes that break a wall

# Items (attachment steps) of each tier's gun, read from the weapon rig of gen_weapons.py.
def items_per_tier():
    items = []
    for child in load_json("resources/Weapons/WeaponRig.json", "gen_weapons.py")["root"].get("children", []):
        if child.get("model"):
            items.append(len(load_json("models/%s.json" % child["model"], "gen_weapons.py").get("children", [])) - 1)
    if len(items) != TOP_TIER + 1:
        raise MissingInput("level_fairness: the weapon rig holds %d guns, not %d" % (len(items), TOP_TIER + 1))
    return items


ITEMS = items_per_tier()


def top_step(cap_tier):
    """Steps above the bottom at the last item of `cap_tier`."""
    return sum(ITEMS[:cap_tier + 1]) - 1


# ---------------------------------------------------------------------------------------------
# The level number's rules and the player's progress at that level.
# ---------------------------------------------------------------------------------------------

@dataclass
class Rules:
    level: int
    start_tier: int = 0

    @property
    def fourth(self):
        return self.level % 4 == 0

    @property
    def steps_per_gate(self):
        return 2 if self.fourth else 1

    @property
    def cap_tier(self):
        return min(self.start_tier + 3, TOP_TIER) if self.fourth else TOP_TIER

    # The progress store of a player who won every level before this one.
    @property
    def DC(self):  # fire-power upgrades: the win of level 1 gives one
        return 2 if self.level >= 2 else 1

    @property
    def D(self):   # "DamageForLevel"
        return self.level

    @property
    def F(self):   # "FireRate": the win of level 1 adds 0.1
        return 4.1 if self.level >= 2 else 4.0

    @property
    def M(self):   # "Multi", the doors' multiplier: 0.3 more for every win that reached level 3 or more
        return 1.0 + 0.3 * max(0, self.level - 2)

    @property
    def RL(self):  # "RateForLevel"
        return 4.0 + 0.12 * (self.level - 1)

    @property
    def damage(self):
        return self.DC + 1 + (1 if self.level == 1 else 0)

    @property
    def shot_time(self):
        return 1.0 / self.F


# Health of what the soldier shoots, by the game's formulas at default tuning (rnd at its top,
# 1.2, no remote multipliers, first attempt, nothing bought since the last win).

def hp_enemy(rules, final=False):
    if not final:
        return rules.DC + 1
    if rules.level == 3:  # R, the shots a second at the moment, starts at F
        return int(rules.F * rules.D * 0.5)
    if rules.level == 2:
        return int(rules.F * rules.D * 0.4)
    if rules.fourth:
        return int(1.2 * (rules.DC + 1))
    return int(rules.F * rules.D * (1.3 if rules.level > 1 else 0.7))


def hp_paper(rules, door_type):
    return int({0: 10, 1: 16}.get(door_type, 22) * rules.M)


def hp_cylinder(rules, single):
    dc1 = rules.DC + 1
    if single:
        return int(rules.F * dc1 * 1.2)
    if rules.level == 2:
        return int(rules.RL * dc1 * 3 * 1.6)
    if rules.fourth:
        return int(1.2 * dc1)
    if rules.level > 2:
        return int(rules.RL * dc1 * 3 * (1.3 if rules.level % 2 else 0.95))
    return int(rules.RL * dc1 * 3 * 0.5)


# ---------------------------------------------------------------------------------------------
# Track object kinds.
# ---------------------------------------------------------------------------------------------

@dataclass
class Soldier:
    """The modelled soldier's weapon: steps above the bottom and the current cap."""
    rules: Rules
    steps: int = 0
    cap_tier: int = 0
    time_to_fill: float = 1e9  # seconds until the next threat (a crate fills step by step)

    def __post_init__(self):
        self.cap_tier = self.rules.cap_tier

    def gain(self, n):
        self.steps = min(self.steps + n, top_step(self.cap_tier))

    def fill_to(self, cap_tier):
        self.cap_tier = cap_tier
        self.steps = min(top_step(cap_tier), self.steps + int(self.time_to_fill / PICKUP_STEP_TIME))


@dataclass
class Row:
    kind: str
    z: float
    x: float
    opts: dict = field(default_factory=dict)


@dataclass
class Kind:
    pickup: object = None    # (soldier, row, rules): what running through it does
    threat: object = None    # (row, rules) -> hits it can land while he passes
    health: object = None    # (row, rules) -> health, when he has to shoot it
    blocks: bool = False     # he must shoot it down before he reaches it


def crate_pickup(s, row, rules):
    # A crate lifts the cap one tier (not above tier 12 once it is there) and fills up to it.
    s.fill_to(s.cap_tier if s.cap_tier == 12 else min(s.cap_tier + 1, TOP_TIER))


def shooter(fires_by_default):
    """An enemy who opens fire when he spots the soldier: one hit, more when he takes more than
    one shot to drop."""
    def threat(row, rules):
        if not row.opts.get("fire", fires_by_default):
            return 0
        shots = math.ceil(hp_enemy(rules, row.opts.get("final", False)) / rules.damage)
        extra = max(0.0, (shots - 1) * rules.shot_time)
        return min(1 + math.ceil(extra / ENEMY_SHOT_TIME - 1e-9), int(ENEMY_SIGHT / RUN_SPEED / ENEMY_SHOT_TIME) + 1)
    return Kind(threat=threat, health=lambda row, rules: hp_enemy(rules, row.opts.get("final", False)))


def hp_weakest_cylinder(row, rules):
    """The weakest cylinder of a row (gen_gates): the middle health grows 6 % per unit of the
    row's place along the track; the weakest takes the smallest factor of the row, less 10 %."""
    import gen_gates
    mid = int((row.z / 40.0 * 0.06 + 1) * hp_cylinder(rules, single=False)) or 5
    if rules.fourth:  # a bonus row: gold cylinders of 1.5 to 3 times the fire power
        return min(mid // 10 or 5, int(1.5 * (rules.DC + 1)))
    return max(1, int(min(gen_gates.MULTIPLIERS) * 0.9 * mid))


KINDS = {
    # A cylinder row stands across the road: he shoots the weakest one down to pass.
    "cylinders": Kind(health=hp_weakest_cylinder, blocks=True),
    # A weapon door pair: the green flag tears after GreenDoorBulletCount (7) bullets, and the
    # weapon behind it lifts the soldier three tiers above his start (the red one gives four).
    "doors": Kind(pickup=lambda s, row, rules: s.fill_to(3), health=lambda row, rules: 7 * rules.damage,
                  blocks=True),
    "gate": Kind(pickup=lambda s, row, rules: s.gain(rules.steps_per_gate)),
    # A spinning score pickup is a gate of its own.
    "pickup": Kind(pickup=lambda s, row, rules: s.gain(rules.steps_per_gate)),
    # A low wall across the road: he vaults it, whatever his weapon.
    "jumpwall": Kind(),
    "crate": Kind(pickup=crate_pickup),
    "barrier": Kind(),  # kept out of; check_layout sees to the gap
    # A lone cylinder in one lane is kept out of like a road block (or shot for its coin).
    "cylinder": Kind(),
    "stand": shooter(False),
    "chat": shooter(False),
    "guard": shooter(True),
    "helmet": shooter(True),
    "armor": shooter(True),
    "patrol": shooter(True),
    "march": shooter(True),
    # A standing shield enemy falls to one bullet, on the shield or the body, like a soldier.
    "shield": shooter(True),
    # A patrolling shield enemy takes two: the first throws the shield off. He opens fire only
    # 1.9 s into his first cycle (40 m out), so he lands at most one hit.
    # A trench enemy's heavy bullets come from the soldier's own pool and pass him by; he
    # falls to one bullet once he leans out.
    "trench": Kind(health=lambda row, rules: hp_enemy(rules)),
    # A rope enemy fires from his post, 3.5 s after the soldier comes within 40 m.
    "rope_r": shooter(True),
    "rope_l": shooter(True),
    # A wall pair closes the road: the wall in his lane falls to its tenth bullet hole.
    "wallpair": Kind(health=lambda row, rules: WALL_HOLES * rules.damage, blocks=True),
    # A barrel helps (its blast takes the group round it); the check does not count on it.
    "barrel": Kind(),
    # A scout tower falls to one bullet on its charge; unblown, its scout fires from 8 m.
    "tower": Kind(health=lambda row, rules: 1, blocks=True),
    # The boss has a soldier's health; he must be down before the soldier is within his reach.
    "boss": Kind(health=lambda row, rules: hp_enemy(rules), blocks=True),
    "shieldwalk": Kind(threat=lambda row, rules: 1 if row.opts.get("fire", True) else 0,
                       health=lambda row, rules: 2 * hp_enemy(rules)),
}


# ---------------------------------------------------------------------------------------------
# The check.
# ---------------------------------------------------------------------------------------------

def rows_of(level):
    """The level's track rows grouped by z: [(z of the row, [Row])]."""
    rows = sorted((Row(r[0], r[1], r[2], r[3] if len(r) > 3 else {}) for r in level["track"]),
                  key=lambda r: (r.z, r.x))
    groups = []
    for r in rows:
        if groups and r.z - groups[-1][1][-1].z <= ROW_SPREAD:
            groups[-1][1].append(r)
        else:
            groups.append((r.z, [r]))
    return groups


def threat_of(group, rules):
    return sum(KINDS[r.kind].threat(r, rules) for r in group if KINDS[r.kind].threat)


def play(level, rules):
    """Plays the level's rows at this level number. Returns (problems, weakest margin)."""
    groups = rows_of(level)
    unknown = sorted({r.kind for _, g in groups for r in g if r.kind not in KINDS})
    if unknown:
        return ["no fairness rules for the kind%s %s (add them to level_fairness.KINDS)" % (
            "s" if len(unknown) > 1 else "", ", ".join(unknown))], None
    s = Soldier(rules)
    problems, weakest = [], None
    prev_z = 0.0
    for i, (z, group) in enumerate(groups):
        # Hits first: enemies open fire before he reaches their row.
        threats = [t for t in (KINDS[r.kind].threat(r, rules) for r in group if KINDS[r.kind].threat) if t]
        if threats:
            hits = sum(threats) - 1  # the first shooter falls before he fires
            margin = s.steps - hits - ARMED_STEPS - SPARE_STEPS
            weakest = margin if weakest is None else min(weakest, margin)
            if margin < 0:
                problems.append("%d weapon step%s at the %s at z %g, who can land %d hit%s: he needs %d" % (
                    s.steps, "" if s.steps == 1 else "s",
                    "enemy who fires" if len(threats) == 1 else "%d enemies who fire" % len(threats),
                    z, hits, "" if hits == 1 else "s", hits + ARMED_STEPS + SPARE_STEPS))
            s.steps = max(0, s.steps - hits)
        for r in group:
            k = KINDS[r.kind]
            if k.blocks and k.health:
                window = min(BULLET_RANGE, z - prev_z) / RUN_SPEED
                need = math.ceil(k.health(r, rules) / rules.damage) * rules.shot_time
                if s.steps < ARMED_STEPS or need > window:
                    problems.append("the %s at z %g needs %.1f s of fire, he has %.1f s%s" % (
                        r.kind, z, need, window, "" if s.steps >= ARMED_STEPS else " and is not firing"))
        # The best pickup of the row (he runs through one of them).
        nxt = next((gz for gz, g in groups[i + 1:] if threat_of(g, rules)), None)
        best = s.steps, s.cap_tier
        for r in group:
            if KINDS[r.kind].pickup:
                trial = Soldier(rules, s.steps, s.cap_tier,
                                ((nxt - z) / RUN_SPEED) if nxt is not None else 1e9)
                KINDS[r.kind].pickup(trial, r, rules)
                best = max(best, (trial.steps, trial.cap_tier))
        s.steps, s.cap_tier = best
        prev_z = z
    problems += final_problems(level, rules, s.steps)
    return problems, weakest


def level_numbers(list_length):
    """The level numbers every scene is checked at: 1 to four times the list's length."""
    return range(1, 4 * max(1, list_length) + 1)


def check_level(level, list_length):
    """The problems of one scene at every level number, each naming the level."""
    out = []
    for n in level_numbers(list_length):
        problems, _ = play(level, Rules(n))
        out += ["at level %d: %s" % (n, p) for p in problems]
    return out


# ---------------------------------------------------------------------------------------------
# The final stage after the finish line (gen_final): "targets" (a line of dummies he runs past),
# "waves" (final enemies who walk at him while he stands and aims) or "run" (guards who do not
# fire). The targets and the waves want a soldier who fires when he gets there; only the waves
# can be lost to health: a final enemy's health follows the level's row of the final formula
# (growing with "DamageForLevel"), and the five of them reach the soldier in about ten seconds.
# A waves scene therefore carries a per-level list of multipliers for that health (the default
# of "EnemyHpMultiplierJson" on its EnemyHpManager, see final_multiplier_list) that keeps them
# within WAVE_SECONDS of fire at every level number.
# ---------------------------------------------------------------------------------------------

WAVE_ENEMIES = 5          # "FinalAdamSayisi"
WAVE_SECONDS = 6.0        # of fire for all of them: they need 10 s or more to reach him, and he aims
MULTIPLIER_LEVELS = 400   # level numbers the waves' multiplier list covers


def wave_seconds(rules, multiplier=1.0):
    """Seconds of fire that drop the waves at this level. The shots a second cancel out: the
    final formula's R (shots a second) is also how fast he fires, so F stands for both."""
    hp = int(hp_enemy(rules, final=True) * multiplier)
    return WAVE_ENEMIES * max(1, math.ceil(hp / rules.damage)) * rules.shot_time


def final_multiplier(rules):
    """The largest multiplier (in hundredths) of the final enemies' health that lets the waves
    fall in WAVE_SECONDS at this level; 1 when the full health does."""
    if wave_seconds(rules) <= WAVE_SECONDS:
        return 1.0
    m = 100
    while m > 1 and wave_seconds(rules, m / 100.0) > WAVE_SECONDS:
        m -= 1
    return m / 100.0


def final_multiplier_list():
    """The waves' multiplier list in the remote value's form: level:multiplier for every level
    number up to MULTIPLIER_LEVELS whose multiplier is below 1."""
    entries = ["%d:%g" % (n, final_multiplier(Rules(n))) for n in range(1, MULTIPLIER_LEVELS + 1)
               if final_multiplier(Rules(n)) < 1.0]
    return '{"Items":[{"Level":[%s]}]}' % ",".join('"%s"' % e for e in entries)


def final_problems(level, rules, steps):
    kind = level.get("final", "targets")
    problems = []
    if kind in ("targets", "waves", "double") and steps < ARMED_STEPS:
        problems.append("%d weapon step%s at the final stage: he does not fire" % (steps, "" if steps == 1 else "s"))
    if kind == "waves":
        m = final_multiplier(rules) if rules.level <= MULTIPLIER_LEVELS else 1.0
        if wave_seconds(rules, m) > WAVE_SECONDS:
            problems.append("the final waves need %.1f s of fire, he has %.1f s" % (wave_seconds(rules, m), WAVE_SECONDS))
    return problems


def played_at(index, list_length, upto):
    """The level numbers at which the scene at `index` comes up in an unbroken run."""
    return list(range(index + 1, upto + 1, list_length))


def main():
    import gen_levels
    levels = gen_levels.LEVELS
    n = len(levels)
    numbers = list(level_numbers(n))
    print("weakest margin (weapon steps to spare at a group of enemies) by level number; x = unfair")
    print("%-10s %s" % ("scene", " ".join("%3d" % k for k in numbers)))
    bad = 0
    for level in levels:
        cells = []
        for k in numbers:
            problems, weakest = play(level, Rules(k))
            bad += bool(problems)
            cells.append("  x" if problems else "%3s" % ("-" if weakest is None else weakest))
        print("%-10s %s" % (level["name"], " ".join(cells)))
    for i, level in enumerate(levels):
        for p in check_level(level, n):
            print("%s %s" % (level["name"], p))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
