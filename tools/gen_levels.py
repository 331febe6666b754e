"""Scenes and prefabs: the boot scene, the common level set-up, the shared environment and
the level scenes with their road, scenery, clamp section and finish.

Coordinates: the soldier starts at the origin and runs along +z at 6.7 units/s; the road
spans x in [-4.8, 4.8] from z = -15 to 10 units past the finish arch, which stands at the
level's "finish" (205 to 250). The track rows (gates, road blocks, crates, enemies) of each
level are listed in LEVELS.

LEVELS is also the built-in level list, in play order. The level number and the scene index
both advance on a won level and the index wraps at the end of the list, so with n scenes the
scene at position i (from 0) is played at levels i + 1, i + 1 + n, i + 1 + 2n, ...; with the six
scenes of today:

    Level1: 1, 7, 13, 19, ...    Level3: 3, 9, 15, 21, ...    Level5: 5, 11, 17, 23, ...
    Level2: 2, 8, 14, 20, ...    Level4: 4, 10, 16, 22, ...   Level6: 6, 12, 18, 24, ...

Every scene thus meets ordinary levels (one weapon step per gate) and every fourth level (two
steps per gate, the weapon capped three tiers above the start, gold enemies), and the health of
what the soldier shoots grows with the level number. A remote level list or another length of
the list moves the numbers, so the generator plays every scene at every level number from 1 to
four times the list's length (level_fairness.py, which also says how to teach it a new kind of
track object) and refuses a scene that is unfair at any of them. `python3 tools/level_fairness.py`
prints each scene's margins by level number.
Scenery is scattered by a seeded random generator per level, so every run of the generator
writes the same files.
"""

import math
import random

from gen_common import MissingInput, layer_mask, load_json, require
from game_contracts import LEFT_BOUND, RIGHT_BOUND
from gen_models import soldier_rig
from gen_nodes import Ids, comp, model_node, obj, prefab_node, ref, trigger_box
import gen_anim
import gen_final
import gen_gates
import gen_shop
import gen_track
import gen_ui
import gen_weapons
import level_fairness

ROAD_HALF = 4.8
ROAD_START = -15.0
ROAD_PAST_FINISH = 10.0  # road beyond the finish line

# Camera framing for a 540 x 960 portrait view: a little above and behind the soldier.
CAMERA = {"upward": 0.26, "forward": -0.85, "dst": 11.0, "fov": 60}


# ---------------------------------------------------------------------------------------------
# Level themes. Adding a level: add an entry to LEVELS (a theme and a seed).
# ---------------------------------------------------------------------------------------------

THEMES = {
    "meadow": {
        "ambient": ("#6e7686", 70, 330),
        "sky": None,  # the environment's day sky
        "light": None,
        "road": "road_asphalt",
        "curb": "curb_red_white",
        "patch": None,
        "near": [("tree_round", 5), ("tree_pine", 3), ("bush", 4), ("flowers", 3), ("hay_bale", 1)],
        "far": [("tree_round", 4), ("tree_pine", 5), ("bush", 1)],
        "buildings": ["house_a", "house_b"],
        "fence": "fence",
        "posts": "street_lamp",
        "flags": ["flag_red", "flag_blue"],
        "clamp": "barrier",
        "rocks": ["rock_a"],
        "backdrop": "hill_green",
    },
    "sunset": {
        "ambient": ("#7a6a6a", 60, 300),
        "sky": "Sky_Sunset",
        "light": {"color": "#ffc58f", "intensity": 1.05},
        "road": "road_sunset",
        "curb": "curb_yellow_black",
        "patch": "patch_autumn",
        "near": [("rock_a", 4), ("rock_b", 4), ("tree_round_autumn", 4), ("bush_dry", 3), ("supply_crate", 1),
                 ("oil_barrel", 1)],
        "far": [("tree_round_autumn", 4), ("tree_pine", 3), ("rock_b", 2)],
        "buildings": ["tent", "tent_tan", "tent", "tent_tan", "water_tower"],
        "fence": "fence_wood",
        "posts": None,
        "flags": ["flag_green"],
        "clamp": "crates",
        "rocks": ["rock_a", "rock_b"],
        "backdrop": "hill_autumn",
    },
    "desert": {
        "ambient": ("#7d7a70", 70, 340),
        "sky": "Sky_Desert",
        "light": {"color": "#fff4dc", "intensity": 1.1},
        "road": "road_asphalt",
        "curb": "curb_orange_white",
        "patch": "patch_sand",
        "near": [("cactus", 5), ("rock_sand", 4), ("rock_desert", 2), ("sandbags", 2), ("oil_barrel", 1),
                 ("tire_stack", 1)],
        "far": [("rock_desert", 4), ("cactus", 3), ("dune", 1)],
        "buildings": ["tent_tan", "tent", "tent_tan", "water_tower"],
        "fence": None,
        "posts": "flags",
        "flags": ["flag_red", "flag_blue", "flag_green"],
        "clamp": "sandbags",
        "rocks": ["rock_sand", "rock_desert"],
        "backdrop": "dune",
    },
}

THEMES.update({
    "base": {
        "ambient": ("#767062", 65, 320),
        "sky": "Sky_Golden",
        "light": {"color": "#ffe2b3", "intensity": 1.1},
        "road": "road_concrete",
        "curb": "curb_yellow_black",
        "patch": "patch_dirt",
        "near": [("sandbags", 3), ("crate_stack", 2), ("supply_crate", 2), ("oil_barrel", 2), ("tire_stack", 2),
                 ("tree_pine", 2)],
        "far": [("tree_pine", 4), ("tree_round", 2), ("rock_b", 2)],
        "buildings": ["tent", "tent_tan", "water_tower", "tent"],
        "fence": None,
        "posts": "flags",
        "flags": ["flag_green", "flag_red"],
        "clamp": "sandbags",
        "rocks": ["rock_b"],
        "backdrop": "hill_autumn",
    },
    "snow": {
        "ambient": ("#7c8898", 50, 280),
        "sky": "Sky_Winter",
        "light": {"color": "#f2f8ff", "intensity": 1.05},
        "road": "road_snow",
        "curb": "curb_red_white",
        "patch": "patch_snow",
        "near": [("tree_pine_snow", 5), ("rock_snow", 3), ("bush_snow", 3), ("supply_crate", 1)],
        "far": [("tree_pine_snow", 5), ("tree_pine", 2), ("rock_snow", 1)],
        "buildings": ["house_a", "house_b"],
        "fence": "fence_wood",
        "posts": "street_lamp",
        "flags": ["flag_blue"],
        "clamp": "barrier",
        "rocks": ["rock_snow"],
        "backdrop": "hill_snow",
    },
    "blossom": {
        "ambient": ("#747882", 70, 330),
        "sky": None,
        "light": {"color": "#fff6ec", "intensity": 1.05},
        "road": "road_asphalt",
        "curb": "curb_blue_white",
        "patch": None,
        "near": [("tree_round_blossom", 5), ("bush", 3), ("flowers", 4), ("tree_round", 1)],
        "far": [("tree_round_blossom", 4), ("tree_pine", 3), ("tree_round", 1)],
        "buildings": ["house_b", "house_a"],
        "fence": "fence",
        "posts": "flags",
        "flags": ["flag_blue", "flag_red"],
        "clamp": "crates",
        "rocks": ["rock_a"],
        "backdrop": "hill_green",
    },
})

# ---------------------------------------------------------------------------------------------
# Level layouts. A track row is (kind, z, x) or (kind, z, x, options):
#   gate      weapon gate (tag "ScoreItem"): one weapon step up, two on every fourth level
#   barrier   road block (tag "Barrier"): one step down; it takes 3 units of the road
#   crate     weapon crate (tag "RewardWeapon"): fills the weapon up to one tier more
#   enemy kinds, all facing the soldier:
#     stand   a soldier who only turns and aims          guard   a soldier who fires
#     helmet  helmet and vest (fires unless fire=False)  armor   vest (fires unless fire=False)
#     patrol  walks across the road, fires once he spots the soldier; span = half the walk
#     march   walks towards the soldier and back, fires once he spots him; span = the walk
#     chat    two soldiers chatting, who turn and aim but never fire
# The soldier only starts firing after two weapon steps (the glock with its second attachment)
# and a hit at the lowest step loses the level, so every level opens with gates and brings its
# shooters once he has a few steps in hand. Rows stand 12 to 20 units apart (about two seconds
# at running speed); the clamp section takes 10 units before and 12 after clamp_z. Enemies
# stand on the lanes L(k): 17 evenly spaced lines across the soldier's range (-4.1 .. 4.0), so
# steering onto one puts the line of fire on him. check_layout lists the rules. The range is
# the code's (LEFT_BOUND, RIGHT_BOUND, read from src/boot/track_bounds.h).
# ---------------------------------------------------------------------------------------------


def L(k):
    """Lateral position of lane k, -8 (left edge) .. 8 (right edge)."""
    return round(LEFT_BOUND + (RIGHT_BOUND - LEFT_BOUND) * (k + 8) / 16.0, 4)


def FEVER_CROWD(z):
    """The fever enemy group: a crowd across the road that a fever's five-times fire mows down
    (they only turn and aim)."""
    rows = [("stand", z + dz, L(k)) for k, dz in ((-7, 0), (-4, 1.5), (-1, 0), (2, 1.5), (5, 0), (7, 1.5))]
    rows += [("chat", z + 3.5, -2.3), ("chat", z + 3.5, 2.3), ("stand", z + 5, L(0))]
    return rows


# Each enemy group has its first shooter on the lane the soldier comes out of the row before
# (a gate or the gap between road blocks), nearest to him; harder levels stack a second shooter
# behind the first on the same lane, or post one off the line.
LEVELS = [
    {"name": "Level1", "final": "targets", "theme": "meadow", "seed": 101, "clamp_z": 140.0, "finish": 229.0,
     "video_prop": (7.0, 24.0), "track": [
        ("gate", 14, 0),
        ("gate", 27, -2.3), ("barrier", 27, 2.3),
        ("gate", 40, 0),
        ("gate", 60, -2.3), ("barrier", 60, 2.6),
        ("cylinders", 72, 0),
        ("guard", 85, L(-2)), ("stand", 88, L(3)), ("stand", 87, L(6)),
        ("gate", 102, 2.3), ("barrier", 102, -2.3),
        ("chat", 118, -2.3), ("helmet", 119, L(4), {"fire": False}),
        ("barrier", 164, -2.9), ("barrier", 164, 2.9),
        ("patrol", 178, 0, {"span": 2.4}), ("armor", 180, L(5), {"fire": False}),
        ("crate", 193, 0),
        ("doors", 217, 0),
    ]},
    {"name": "Level2", "final": "waves", "theme": "sunset", "seed": 202, "clamp_z": 74.0, "finish": 258.0, "track": [
        ("gate", 14, 2.3),
        ("gate", 28, 2.3), ("barrier", 28, -2.3),
        ("barrier", 42, 0),
        ("gate", 54, -2.3), ("gate", 54, 2.3),
        ("guard", 97, L(0)), ("stand", 100, L(3)), ("stand", 99, L(-5)),
        ("gate", 114, 0),
        ("chat", 130, 2.3), ("patrol", 131, -2.0, {"span": 1.8}),
        ("barrier", 146, -2.3), ("crate", 146, 2.3),
        ("helmet", 161, L(4)), ("stand", 163, L(0)), ("armor", 163, L(-5), {"fire": False}),
        ("gate", 178, -2.3), ("barrier", 178, 2.3),
        ("guard", 192, L(-2)), ("patrol", 194, 0, {"span": 2.8}), ("stand", 194, L(5)),
        ("gate", 207, 0),
        ("cylinders", 222, 0),
        ("doors", 246, 0),
    ]},
    {"name": "Level3", "final": "run", "theme": "desert", "seed": 303, "clamp_z": 112.0, "finish": 266.0, "track": [
        ("gate", 14, -2.3), ("barrier", 14, 2.3),
        ("pickup", 28, -2.3),
        ("gate", 42, 0),
        ("barrier", 57, -2.8), ("barrier", 57, 2.8),
        ("guard", 73, L(-1)), ("stand", 75, L(-5)), ("stand", 75, L(4)),
        ("gate", 89, -2.3), ("gate", 89, 2.3),
        ("guard", 135, L(0)), ("chat", 137, -2.3), ("helmet", 138, L(6), {"fire": False}),
        ("barrier", 152, 0),
        ("patrol", 167, 0, {"span": 2.5}), ("armor", 168, L(-6), {"fire": False}),
        ("gate", 183, 2.3), ("crate", 183, -2.3),
        ("helmet", 198, L(3)), ("armor", 200, L(-3), {"fire": False}), ("stand", 201, L(6)),
        ("stand", 201, L(-6)),
        ("barrier", 215, -2.6), ("barrier", 215, 2.6),
        ("cylinders", 230, 0),
        ("doors", 254, 0),
    ]},
    # Every fourth level: two weapon steps per gate, the weapon capped three tiers above the
    # start (where the top can start the fever), gold enemies. More gates, more shooters.
    {"name": "Level4", "final": "targets", "theme": "base", "seed": 404, "clamp_z": 86.0, "finish": 279.0, "track": [
        ("gate", 12, 0),
        ("gate", 26, -2.3), ("gate", 26, 2.3),
        ("gate", 40, 0),
        ("gate", 53, -2.3), ("barrier", 53, 2.3),
        ("guard", 65, L(-5)), ("helmet", 68, L(-5)), ("stand", 67, L(3)),
        ("gate", 108, 2.3), ("gate", 108, -2.3),
        ("armor", 122, L(-2)), ("patrol", 124, 0, {"span": 3.0}), ("chat", 125, 2.4),
        ("gate", 138, 0),
        ("helmet", 152, L(-2)), ("helmet", 155, L(-2)), ("armor", 155, L(5), {"fire": False}),
        ("barrier", 167, -2.3), ("gate", 167, 2.3),
        ("guard", 181, L(3)), ("march", 185, L(3), {"span": 4.0}), ("armor", 186, L(6), {"fire": False}),
        ("gate", 198, -2.3), ("crate", 198, 2.3),
        ("helmet", 212, L(0)), ("armor", 214, L(-4)), ("armor", 214, L(4), {"fire": False}),
        ("patrol", 216, 0, {"span": 3.0}),
        ("gate", 227, 0),
        ("cylinders", 243, 0),
        ("doors", 267, 0),
    ],
     # The fever opens about z 200 on the top gun: the group ahead gives way to a crowd.
     "minigame": {"normal": (210, 218), "fever": FEVER_CROWD(213)}},
    {"name": "Level5", "final": "waves", "theme": "snow", "seed": 505, "clamp_z": 130.0, "finish": 267.0, "track": [
        ("gate", 14, 0),
        ("barrier", 28, -2.3), ("gate", 28, 2.3),
        ("gate", 42, 2.3), ("barrier", 42, -2.6),
        ("gate", 56, 0),
        ("guard", 70, L(2)), ("stand", 71, L(-5)), ("stand", 72, L(6)),
        ("barrier", 87, -2.6), ("barrier", 87, 2.6),
        ("patrol", 102, -1.6, {"span": 2.0}), ("chat", 103, 2.3),
        ("jumpwall", 116, 0),
        ("gate", 155, -2.3), ("gate", 155, 2.3),
        ("helmet", 168, L(-2)), ("armor", 170, L(3), {"fire": False}), ("stand", 170, L(6)),
        ("crate", 184, 0),
        ("guard", 198, L(-1)), ("patrol", 199, 0, {"span": 3.0}), ("stand", 201, L(5)), ("stand", 201, L(-5)),
        ("barrier", 216, 0),
        ("cylinders", 231, 0),
        ("doors", 255, 0),
    ]},
    {"name": "Level6", "final": "run", "theme": "blossom", "seed": 606, "clamp_z": 62.0, "finish": 287.0, "track": [
        ("gate", 14, -2.3), ("gate", 14, 2.3),
        ("barrier", 28, 0),
        ("gate", 40, -0.6), ("cylinder", 40, L(6)),
        ("gate", 86, -2.3), ("barrier", 86, 2.3),
        ("guard", 99, L(-2)), ("stand", 101, L(3)), ("stand", 101, L(-6)),
        ("gate", 116, 2.3), ("barrier", 116, -2.3),
        ("helmet", 130, L(3)), ("chat", 131, -2.3),
        ("barrier", 146, -2.6), ("barrier", 146, 2.6),
        ("patrol", 161, 0, {"span": 3.0}), ("armor", 164, L(0)),
        ("gate", 176, 0),
        ("helmet", 190, L(0)), ("guard", 193, L(0)), ("armor", 193, L(6), {"fire": False}),
        ("crate", 206, -2.3), ("barrier", 206, 2.3),
        ("march", 221, L(-4), {"span": 5.0}), ("armor", 225, L(-4)), ("helmet", 222, L(4)),
        ("gate", 235, 0),
        ("cylinders", 251, 0),
        ("doors", 275, 0),
    ]},
    # Riot police: shield enemies who fire in bursts from behind their shields, and patrols who
    # advance behind them and open up to fire. The road ends at a fork: steer left or right and
    # the soldier turns into that side track, which ends in its own line of dummies.
    {"name": "Level7", "final": "double", "theme": "desert", "seed": 707, "clamp_z": 124.0, "finish": 270.0,
     "track": [
        ("gate", 14, 0),
        ("gate", 28, -2.3), ("barrier", 28, 2.3),
        ("gate", 42, 2.3), ("gate", 42, -2.3),
        ("gate", 56, 0),
        ("shield", 74, L(0)), ("stand", 76, L(5)),
        ("gate", 90, -2.3), ("barrier", 90, 2.3),
        ("shieldwalk", 104, L(-3)), ("stand", 106, L(4)),
        ("gate", 152, 0),
        ("shield", 166, L(3)), ("shield", 168, L(-4)),
        ("crate", 182, 0),
        ("shieldwalk", 198, L(0)), ("guard", 200, L(5)),
        ("gate", 214, -2.3), ("barrier", 214, 2.3),
        ("cylinders", 229, 0),
        ("doors", 253, 0),
    ]},
    # Dug in: trench enemies lean out of their sandbags, rope enemies slide in from the sides.
    {"name": "Level8", "theme": "snow", "seed": 808, "clamp_z": 150.0, "finish": 277.0, "track": [
        ("gate", 14, 0),
        ("gate", 28, 2.3), ("barrier", 28, -2.3),
        ("gate", 42, -2.3), ("gate", 42, 2.3),
        ("gate", 56, 0),
        ("trench", 72, L(0), {"fields": {"_yon": "Double"}}), ("stand", 74, L(5)),
        ("gate", 88, 2.3), ("barrier", 88, -2.3),
        ("rope_r", 104, L(0)), ("rope_l", 106, L(-5)),
        ("gate", 120, 0),
        ("tower", 132, L(0)), ("stand", 134, L(-5)),
        ("trench", 178, L(-3), {"fields": {"_yon": "Right"}}), ("trench", 180, L(4), {"fields": {"_yon": "Left"}}),
        ("crate", 194, 0),
        ("rope_l", 210, L(0)), ("guard", 212, L(4)),
        ("boss", 225, L(0)),
        ("cylinders", 241, 0),
        ("doors", 265, 0),
    ]},
    # Demolition: wall pairs close the road (shoot one down or run into it), and red barrels
    # stand in the line of fire before the enemy groups: one bullet and the group goes up.
    {"name": "Level9", "final": "bonus", "theme": "base", "seed": 909, "clamp_z": 128.0, "finish": 273.0, "track": [
        ("gate", 14, 0),
        ("gate", 28, -2.3), ("barrier", 28, 2.3),
        ("gate", 42, 2.3), ("gate", 42, -2.3),
        ("gate", 56, 0),
        ("wallpair", 76, 0),
        # No road block just before the first barrel: the camera passes it as the barrel goes up.
        ("gate", 92, -1.2),
        ("barrel", 106, L(0)), ("guard", 109, L(0)), ("stand", 109, L(-5), {"knife": True}), ("stand", 110, L(4)),
        ("barrel", 156, L(-2)), ("helmet", 159, L(-2)), ("armor", 159, L(2), {"fire": False}),
        ("crate", 172, -2.3), ("barrier", 172, 2.3),
        ("wallpair", 190, 0),
        ("barrel", 204, L(3)), ("guard", 207, L(3)), ("patrol", 208, 0, {"span": 2.5}),
        ("gate", 222, 0),
        ("cylinders", 237, 0),
        ("doors", 261, 0),
    ]},
    # Up the lift: the soldier lowers his gun and sprints into the cabin, rides one floor up
    # and fights on along a deck above the camp to the finish.
    {"name": "Level10", "final": "targets", "theme": "blossom", "seed": 1010, "clamp_z": 72.0, "lift": 118.0,
     "spikes": 261.0,
     "finish": 278.0, "track": [
        # A sentry on the road's first metres: the soldier, whose gun does not fire before his
        # second weapon step, runs into him and finishes him with the knife.
        # He stands a little left of the middle, where the knife in the soldier's left fist meets him.
        ("stand", 10.5, -0.8, {"knife": True, "knife_width": 2.6}), ("gate", 14, 0),
        ("gate", 28, -2.3), ("barrier", 28, 2.3),
        ("gate", 42, 2.3), ("gate", 42, -2.3),
        ("guard", 57, L(0)), ("stand", 59, L(5)),
        ("barrier", 94, -2.6), ("gate", 94, 2.3),
        ("gate", 136, -2.3), ("gate", 136, 2.3),
        ("guard", 152, L(0)), ("stand", 154, L(-4), {"knife": True}), ("stand", 154, L(5)),
        ("crate", 168, 0),
        ("barrel", 184, L(2)), ("helmet", 187, L(2)), ("armor", 188, L(-3), {"fire": False}),
        ("wallpair", 206, 0),
        ("guard", 219, L(-2)), ("patrol", 221, 0, {"span": 2.5}), ("stand", 222, L(5)),
        ("cylinders", 234, 0),
        ("doors", 254, 0),
    ]},
    # Every kind on one road: riot shields, trenches, ropes, scout towers and the boss before the gates.
    {"name": "Level11", "theme": "base", "seed": 1111, "clamp_z": 142.0, "finish": 286.0, "track": [
        ("gate", 14, -2.3), ("gate", 14, 2.3),
        ("gate", 28, 0),
        ("gate", 42, 2.3), ("barrier", 42, -2.3),
        ("gate", 56, 0),
        ("gate", 70, -2.3), ("barrier", 70, 2.3),
        ("tower", 86, L(-3)), ("shield", 88, L(4)),
        ("gate", 100, 0),
        ("trench", 114, L(-3), {"fields": {"_yon": "Double"}}), ("rope_r", 116, L(4)),
        ("gate", 160, 0),
        ("shieldwalk", 174, L(0)), ("tower", 176, L(5)),
        ("crate", 190, 0),
        ("rope_l", 204, L(0)), ("guard", 206, L(-5)),
        ("gate", 220, 2.3), ("barrier", 220, -2.3),
        ("boss", 234, L(2)),
        ("cylinders", 250, 0),
        ("doors", 274, 0),
    ]},
]

# Lateral half widths of the track objects (their volumes, see gen_track).
HALF_WIDTH = {"gate": gen_track.GATE_WIDTH / 2, "barrier": gen_track.BLOCK_WIDTH / 2,
              "crate": gen_track.CRATE_WIDTH / 2, "pickup": gen_track.PICKUP_WIDTH / 2,
              "cylinder": (gen_gates.SPACING + 0.05) / 2}
SOLDIER_HALF = 0.4     # half the soldier's box
REACT = 24.0           # how far ahead a gate's side has to stay open (3.5 s at running speed)


def check_layout(level):
    """The rules a layout keeps so that it plays fairly; returns the broken ones as text.

    - every row lies on the road between the start and 8 units before the finish, away from
      the clamp section; rows stand at least 12 apart (objects within 4 units of z are a row);
    - a gate or crate leaves room to reach it: no road block covers all of it (with the
      soldier's width) within REACT units after it, so taking it never runs him into a block;
    - there is a gap of at least the soldier's width plus a margin wherever blocks stand.
    Whether the soldier has the weapon steps for the enemies at every level number the level is
    played at is the fairness check of level_fairness.
    """
    errors = []
    rows = sorted(level["track"], key=lambda r: r[1])
    # A row may spread over a few units (an enemy group); rows start where the gap is wider.
    starts, last = [], None
    for r in rows:
        if last is None or r[1] - last > 4:
            starts.append(r[1])
        last = r[1]
    for a, b in zip(starts, starts[1:]):
        if b - a < 12:
            errors.append("rows at z %g and %g are closer than 12" % (a, b))
    c0, c1 = level["clamp_z"] - 12, level["clamp_z"] + 14
    for kind, z, x, *_ in rows:
        if not (10 <= z <= level["finish"] - 8):
            errors.append("%s at z %g is off the track" % (kind, z))
        if c0 <= z <= c1:
            errors.append("%s at z %g stands in the clamp section" % (kind, z))
        if not (LEFT_BOUND - 0.3 <= x <= RIGHT_BOUND + 0.3):
            errors.append("%s at x %g is off the road" % (kind, x))
    blocks = [(z, x - HALF_WIDTH[kind] - SOLDIER_HALF, x + HALF_WIDTH[kind] + SOLDIER_HALF)
              for kind, z, x, *_ in rows if kind in ("barrier", "cylinder")]
    for kind, z, x, *_ in rows:
        if kind not in ("gate", "crate", "pickup"):
            continue
        lo, hi = x - HALF_WIDTH[kind] + 0.2, x + HALF_WIDTH[kind] - 0.2
        free = [(lo, hi)]
        for bz, b0, b1 in blocks:
            if z < bz <= z + REACT:
                free = [p for a, b in free for p in ((a, min(b, b0)), (max(a, b1), b)) if p[1] - p[0] > 1e-6]
        if max((b - a for a, b in free), default=0) < 1.0:
            errors.append("the %s at z %g x %g leads into a road block" % (kind, z, x))
    for z in sorted({b[0] for b in blocks}):
        spans = sorted((b0, b1) for bz, b0, b1 in blocks if bz == z)
        edge, best = LEFT_BOUND - SOLDIER_HALF, 0.0
        for b0, b1 in spans:
            best = max(best, b0 - edge)
            edge = max(edge, b1)
        best = max(best, RIGHT_BOUND + SOLDIER_HALF - edge)
        if best < 0.6:
            errors.append("the road blocks at z %g leave no way through" % z)
    return errors


def level_names():
    return [l["name"] for l in LEVELS]


# ---------------------------------------------------------------------------------------------
# Prefabs
# ---------------------------------------------------------------------------------------------

def level_manager_prefab():
    """Its own prefab so the object is a root: the first one survives scene loads."""
    return {"root": obj("LevelManager", components=[comp("LevelManager", {"_levelString": "Environment"})])}


# ---------------------------------------------------------------------------------------------
# The fight's prefabs of the other generators (tools/gen_all.py runs those first). A level is
# never written without one of them: a missing file stops the generator with its name.
# ---------------------------------------------------------------------------------------------

WEAPON_RIG = "Weapons/WeaponRig"            # gen_weapons.py
BULLET_POOL_PREFAB = "Weapons/Bullets/BulletPools"  # gen_bullets.py: the pools and their sizes
ENEMY_PREFABS = {
    "stand": "Enemies/EnemySoldier", "guard": "Enemies/EnemySoldier", "chat": "Enemies/EnemySoldier",
    "helmet": "Enemies/EnemySoldierHelmet", "armor": "Enemies/EnemySoldierArmor",
    "patrol": "Enemies/EnemySoldierPatrol", "march": "Enemies/EnemySoldierPatrol",
    "shield": "Enemies/ShieldEnemy", "shieldwalk": "Enemies/ShieldPatrolEnemy",
    "trench": "Enemies/TrenchEnemy",
    # The rope prefab faces the soldier, so its +x (the Sag rope) runs to the soldier's left.
    "rope_l": "Enemies/RopeEnemySag", "rope_r": "Enemies/RopeEnemySol",
    "tower": "Enemies/ScoutTower", "boss": "Enemies/BossSection",
}
# The other kinds (gen_enemy_kinds): (controller, path of its object in the prefab, yaw of the
# placed prefab, x of the prefab's origin from the row's x). A row may set that controller's
# fields through "fields".
KIND_CONTROLLERS = {
    "shield": ("ShieldEnemyController", "", 180, 0.0),
    "shieldwalk": ("ShieldPatrolEnemyController", "", 180, 0.0),
    # The row's x is the middle of the sandbags; he leans out 1.65 m to either side of it.
    "trench": ("TrenchEnemyController", "TrenchSoldier", 0, -0.85),
    # The row's x is his post; he comes in along his rope from 20 m out.
    "rope_r": ("RopeEnemyController", "", 180, 0.0),
    "rope_l": ("RopeEnemyController", "", 180, 0.0),
    # The row's x is the tower's charge, between its legs.
    "tower": ("ScoutTowerController", "", 180, 0.0),
    # The boss, or two soldiers when remote settings say so ("hardFail").
    "boss": ("BossControllerRemote", "", 0, 0.0),
}
KIND_FIELDS = {}
ENEMY_KINDS = set(ENEMY_PREFABS)
TRACK_KINDS = {"gate", "barrier", "crate", "wallpair", "barrel", "cylinders", "doors", "jumpwall", "pickup",
               "cylinder"} | ENEMY_KINDS

# The guns are drawn larger than life (1.8 times) so that they read beside the soldier's
# shoulder on a phone screen.
RIG_SCALE = 1.8
# Where every bullet starts (the tiers' own muzzle points only set how far ahead the soldier
# looks): at the guns' height, just off the soldier's centre line, which is the line the
# screen's crosshair marks, so the bullets go where the player aims by steering. The raised gun
# is 0.4 further right; at 145 units a second nobody sees the bullets leave the barrel. The
# laser starts here too and the 3D crosshair sits on its line.
MAIN_FIRE_POINT = (0.1, 1.5, 1.4)
CROSSHAIR_Z = 14.0
LASER_START = (0.43, 1.58, 1.3)
LASER_YAW = math.degrees(math.atan2(MAIN_FIRE_POINT[0] - LASER_START[0], CROSSHAIR_Z - LASER_START[2]))


# The soldier's own effects: the blast of a hard fail and the confetti of a won final.
FAIL_BLAST = {
    "duration": 0.6, "looping": False, "playOnAwake": False, "startLifetime": [0.35, 0.8],
    "startSpeed": [3.0, 8.0], "startSize": [0.3, 0.8], "startColor": "#ffb020", "startColor2": "#ff4a1a",
    "randomStartColor": True, "gravityModifier": -0.2, "simulationSpace": "World", "maxParticles": 60,
    "rateOverTime": 0, "bursts": [[0, 45]], "shape": "Sphere", "shapeRadius": 0.4, "sizeOverLifetime": [1.0, 0.2],
    "colorOverLifetimeStart": "#ffffffff", "colorOverLifetimeEnd": "#4a4a4a00", "randomSeed": 19,
}
WIN_CONFETTI = {
    "duration": 1.0, "looping": False, "playOnAwake": False, "startLifetime": [1.4, 2.2],
    "startSpeed": [3.0, 6.0], "startSize": [0.12, 0.24], "startColor": "#ff4d6d", "startColor2": "#ffd23f",
    "randomStartColor": True, "rotationSpeed": [-360, 360], "gravityModifier": 0.35, "simulationSpace": "World",
    "maxParticles": 80, "rateOverTime": 0, "bursts": [[0, 60]], "shape": "Cone", "shapeRadius": 0.2,
    "shapeAngle": 35, "sizeOverLifetime": [1, 0.7], "colorOverLifetimeStart": "#ffffffff",
    "colorOverLifetimeEnd": "#ffffff40", "mesh": "box", "billboard": False,
}


# Fever mode: the low-quality overlay's tint (the vignette's colour on high quality), and the
# sparks that stream off the glowing gun while the fever lasts.
FEVER_TINT = "#ff7a1a38"
FEVER_STEMS = ["smg1", "m7", "ak47", "aug", "mtar", "rifle5", "rifle8", "rifle7", "scar", "m4a1", "ar2", "rifle3",
               "rifle6", "ar1", "cobra", "bandy", "m249", "megagun", "minigun"]
# The stems of FeverAnimEvents' fields (_<stem>Transform, _<stem>Sarsor) in fever-index order.
FEVER_EVENT_STEMS = ["Smg1", "M7", "Ak47", "Aug", "MTAR", "Rifle5", "Rifle8", "Rifle7", "Scar", "M4A1",
                     "AssoultRifle2", "Rifle3", "Rifle6", "AssoultRifle1", "Cobra", "Bandy", "M249", "Megagun",
                     "Minigun"]
FEVER_SPARKS = {
    "duration": 1.0, "looping": True, "playOnAwake": False, "startLifetime": [0.3, 0.7],
    "startSpeed": [0.6, 2.2], "startSize": [0.06, 0.16], "startColor": "#fff1a0", "startColor2": "#ff7a1a",
    "randomStartColor": True, "gravityModifier": -0.3, "simulationSpace": "World", "maxParticles": 90,
    "rateOverTime": 70, "shape": "Sphere", "shapeRadius": 0.45, "sizeOverLifetime": [1.0, 0.1],
    "colorOverLifetimeStart": "#ffffffff", "colorOverLifetimeEnd": "#ff500000", "randomSeed": 31,
}
# And a blaze round his shoulders and gun arm, which the camera behind him sees past his back:
# large, soft flakes rising off him while the fever lasts.
FEVER_AURA = {
    "duration": 1.0, "looping": True, "playOnAwake": False, "startLifetime": [0.35, 0.7],
    "startSpeed": [0.3, 1.0], "startSize": [0.2, 0.42], "startColor": "#fffbd6", "startColor2": "#ffd84a",
    "randomStartColor": True, "gravityModifier": -0.9, "simulationSpace": "World", "maxParticles": 70,
    "rateOverTime": 55, "shape": "Sphere", "shapeRadius": 0.55, "sizeOverLifetime": [1.0, 0.2],
    "colorOverLifetimeStart": "#ffffffff", "colorOverLifetimeEnd": "#ff6a0000", "randomSeed": 43,
}


def require_resource(path, made_by):
    """Stops the generator when assets/resources/<path>.json is missing."""
    require("resources/%s.json" % path, made_by)


def _find_path(node, name, prefix=""):
    """The path of the node called `name` below `node` (a model tree), or None."""
    for c in node.get("children", []):
        here = prefix + c["name"]
        if c["name"] == name:
            return here
        found = _find_path(c, name, here + "/")
        if found:
            return found
    return None


def weapon_rig():
    """The rig's tier roots in tier order (its children that are gun models), each with the
    paths of its muzzle and casing points below the rig: [(gun, fire path, casing path)]. Stops
    the generator when the rig or a gun is missing or incomplete."""
    rig_file = "resources/%s.json" % WEAPON_RIG
    tiers = []
    for child in load_json(rig_file, "gen_weapons.py")["root"].get("children", []):
        gun, m = child.get("name"), child.get("model")
        if not gun or not m:
            continue  # the rig's own helpers (it may carry a fire point of its own)
        tree = load_json("models/%s.json" % m, "gen_weapons.py")
        fire = _find_path(tree, "_%sFirePoss" % gun)
        kovan = _find_path(tree, "_%sKovanPoss" % gun)
        if not fire or not kovan:
            raise MissingInput("gen_levels: assets/models/%s.json has no _%sFirePoss or _%sKovanPoss" % (m, gun, gun))
        tiers.append((gun, gun + "/" + fire, gun + "/" + kovan))
    if len(tiers) != 22:
        raise MissingInput("gen_levels: assets/%s holds %d guns, not 22" % (rig_file, len(tiers)))
    return tiers


# The gun-down sprint hangs the guns in a holster on the right hip, pointing down and ahead.
HOLSTER_POS = (0.3, -0.02, 0.06)
HOLSTER_ROT = (62, 0, -8)
# Below the soldier's model: where the sprint's animator sits (its Hips, PlayerController._hand),
# the holster, the knife of the knife kill in the left fist, and the fever hand.
HIPS_PATH = "Model/Hips"
CUSTOM_HAND_PATH = "Model/" + gen_anim.KNIFE_HAND
FEVER_HAND_PATH = "Model/FeverHand"


def fever_hand(ids, tiers):
    """The fever hand: a copy of the soldier, shown in his place for the fever's entry, holding
    the fever guns (tiers 3 to 21, one shown at a time) and a free fist that takes the magazine
    out and back (FeverAnimEvents, driven by the reload clips of gen_anim)."""
    guns = [gun for gun, _, _ in tiers[3:]]
    assert guns == gen_weapons.FEVER_GUNS, guns

    def holder(hand):
        return [
            obj("Guns", scale=RIG_SCALE, children=[
                model_node("guns/fever/%s" % gun, name=gun, active=False) for gun in guns]),
            model_node("soldier/HandL", name="Grip", pos=gen_anim.FEVER_GRIP_REST),
        ]

    root, _ = soldier_rig(holder, skip_parts=("Model", "HandL"))
    root["name"] = "FeverHand"
    root["id"] = ids["feverHand"]
    root["active"] = False
    hand = gen_anim.FEVER_GUN_HAND
    events = {"hand": ref(ids["feverHand"], gen_anim.FEVER_GRIP)}
    for gun, stem in zip(guns, FEVER_EVENT_STEMS):
        mag, _, _ = gen_weapons.fever_magazine(gun)
        events["_%sTransform" % stem] = ref(ids["feverHand"], "%s/Guns/%s/MagHome" % (hand, gun))
        events["_%sSarsor" % stem] = ref(ids["feverHand"], "%s/Guns/%s/MagHome/%s" % (hand, gun, mag))
    root["components"] = [comp("Animator", {"controller": "fever_hand"}), comp("FeverAnimEvents", events)]
    weapons = [ref(ids["feverHand"], "%s/Guns/%s" % (hand, gun)) for gun in guns]
    return root, weapons


def soldier(ids, camera_ctrl_id, weapon_id, pc_id):
    legs = ids["legs"]
    tiers = weapon_rig()
    rig = ids["rig"]
    holder = lambda hand: [dict(prefab_node(WEAPON_RIG, name="WeaponRig", id=rig), scale=RIG_SCALE)]  # noqa: E731
    fever_root, fever_weapons = fever_hand(ids, tiers)
    model_root, _ = soldier_rig(holder, extras={
        "Model": [fever_root],
        "Hips": [obj("Holster", pos=HOLSTER_POS, rot=HOLSTER_ROT)],
        "HandL": [model_node("soldier_knife", name="CustomHand", rot=gen_anim.KNIFE_REST, active=False)],
    })
    for kid in model_root["children"]:
        if kid["name"] == "Hips":
            kid["components"] = [comp("Animator", {"controller": "soldier_sprint"}, enabled=False)]
    model_root["components"] = [comp("Animator", {"controller": "soldier_custom"})]
    fields = {
        "_swipeSpeed": 1.0,
        "_finalSwipeSpeed": 10.0,
        "_weaponManager": ref(weapon_id),
        "_cameraController": ref(camera_ctrl_id),
        # The hand rig: the body the sprint's animator runs, hidden while the fever hand shows.
        "_hand": ref(ids["player"], HIPS_PATH),
        "gunHandParent": ref(ids["player"], HIPS_PATH + "/Holster"),
        "_customAnimation": ref(ids["player"], "Model"),
        "_customHand": ref(ids["player"], CUSTOM_HAND_PATH),
        "_feverHand": ref(ids["feverHand"]),
        "_feverAnimController": ref(ids["feverHand"]),
        "_feverWeapons": fever_weapons,
        "_laser": ref(ids["laser"]),
        "_crosshair": ref(ids["crosshair3d"]),
        "askerBacak": ref(legs),
        "_adManagerPrefab": {"prefab": "AdManager"},
        # The sniper fever's aim marker (made at the first frame when the remote flag is on).
        "feverFirePosPrefab": {"prefab": "Common/FeverFirePos"},
        "silindirHitParticle": {"prefab": "SilindirHitParticle"},
        # The look-ahead rays: walls and cylinders (Obstacle), the track volumes (Trigger) and
        # the end dummy (Final).
        "_rayTrigger": layer_mask("Trigger", "Obstacle", "Final"),
        "_postProcessVolume": ref(ids["postProcess"]),
        "_bombParticle": ref(ids["failBlast"]),
        "_confetiArray": [ref(ids["confettiL"]), ref(ids["confettiR"])],
    }
    fields["_weapons"] = [ref(rig, gun) for gun, _, _ in tiers]
    fields["_mainFirePoss"] = ref(ids["mainFire"])
    for gun, fire, kovan in tiers:
        fields["_%sFirePoss" % gun] = ref(rig, fire)
        fields["_%sKovanPoss" % gun] = ref(rig, kovan)
    fields["_weaponAnimationArray"] = [ref(rig, gun) for gun, _, _ in tiers]
    # Fever mode: the screen tint, the sparks round the gun and, per fever weapon (tiers 3 to
    # 21), the gun's glow shell with its two materials.
    # The sky list: a lift's ride shows its fourth entry.
    fields["skybox"] = ["Sky_Day", "Sky_Desert", "Sky_Golden", "Sky_Sunset"]
    fields["_fearColor"] = FEVER_TINT
    fields["_fearParticleArray"] = [ref(ids["feverSparks"]), ref(ids["feverAura"])]
    for k, stem in enumerate(FEVER_STEMS):
        gun = tiers[k + 3][0]
        fields["_%sMeshArray" % stem] = [ref(rig, "%s/Body/FeverGlow" % gun)]
        fields["_%sNormalMaterial" % stem] = "FeverGlowOff"
        fields["_%sFeverMaterial" % stem] = "FeverGlowOn"
    return obj("Player", id=ids["player"], tag="Player", layer="Player", components=[
        comp("PlayerController", fields, id=pc_id),
        comp("WeaponManager", {"_playerController": ref(pc_id), "fireDelay": 0.25}, id=weapon_id),
        comp("Rigidbody", {"isKinematic": True, "useGravity": False, "mass": 1}),
        # The trigger volumes of the track react to this box.
        comp("BoxCollider", {"isTrigger": False, "size": [0.8, 1.8, 0.8], "center": [0, 0.9, 0]}),
        comp("Animator", {"controller": "soldier"}),
    ], children=[
        model_root,
        model_node("soldier_legs", name="Legs", id=legs),
        obj("MainFirePoint", id=ids["mainFire"], pos=MAIN_FIRE_POINT),
        obj("FailBlast", id=ids["failBlast"], pos=(0, 1.0, 1.0), components=[comp("ParticleSystem", FAIL_BLAST)]),
        obj("FeverSparks", id=ids["feverSparks"], pos=(0.35, 1.45, 1.0), components=[
            comp("ParticleSystem", FEVER_SPARKS)]),
        obj("FeverAura", id=ids["feverAura"], pos=(0.15, 1.35, 0.2), components=[
            comp("ParticleSystem", FEVER_AURA)]),
        obj("WinConfettiL", id=ids["confettiL"], pos=(-1.6, 3.2, 2.5), rot=(-90, 0, 0), components=[
            comp("ParticleSystem", dict(WIN_CONFETTI, randomSeed=23))]),
        obj("WinConfettiR", id=ids["confettiR"], pos=(1.6, 3.2, 2.5), rot=(-90, 0, 0), components=[
            comp("ParticleSystem", dict(WIN_CONFETTI, randomSeed=29))]),
        # The laser leaves the raised gun and meets the bullets' line at the 3D crosshair.
        obj("Laser", id=ids["laser"], pos=LASER_START, rot=(0, LASER_YAW, 0), active=False, children=[
            model_node("laser_beam", name="Beam"),
        ]),
        obj("Crosshair", id=ids["crosshair3d"], pos=(MAIN_FIRE_POINT[0], MAIN_FIRE_POINT[1], CROSSHAIR_Z), active=False,
            children=[
            model_node("target_marker", name="Marker"),
        ]),
    ])


def object_pooling():
    """The level's bullet pools: the bullets' own pool prefab (it owns the pool sizes)."""
    require_resource(BULLET_POOL_PREFAB, "gen_bullets.py")
    return prefab_node(BULLET_POOL_PREFAB, name="ObjectPooling")


def level_base_prefab():
    ids = Ids()
    names = ["player", "legs", "laser", "crosshair3d", "camera", "uiManagerObj", "scope", "tapToPlay", "progress",
             "dayObj", "dayText", "weaponBar", "crosshair", "fear", "coinBar", "coinText", "shopButton", "adBoost",
             "shopPanel", "firstUI", "secondUI", "firstWin", "secondWin", "firstLose", "secondLose", "normalClaim",
             "dynamicClaim", "winUI", "failUI", "noAd", "cover", "normalMode", "chestMode", "rig", "mainFire",
             "postProcess", "failBlast", "confettiL", "confettiR", "feverSparks", "feverAura", "shopPreview", "feverHand"]
    i = {n: ids() for n in names}
    pc_id, weapon_id, cam_ctrl_id = ids(), ids(), ids()
    c = CAMERA
    cam_pos = (0, c["upward"] * c["dst"], c["forward"] * c["dst"])
    pitch = math.degrees(math.atan2(cam_pos[1], -cam_pos[2]))
    camera = obj("Main Camera", id=i["camera"], tag="MainCamera", pos=cam_pos, rot=(pitch, 0, 0), components=[
        comp("Camera", {"fieldOfView": c["fov"], "nearClipPlane": 0.3, "farClipPlane": 700, "clearFlags": "Skybox",
                        "backgroundColor": "#bfe3ff"}),
        comp("CameraController", {"targetOnlyRotAxisY": ref(i["player"]), "rotationY": 0, "forward": c["forward"],
                                  "upward": c["upward"], "dstBetweenCamAndTarget": c["dst"],
                                  "_playerController": ref(pc_id)}, id=cam_ctrl_id),
        # Before the run the camera frames the soldier's gun (skin and accessory in view).
        comp("GunShowcase", {"_cameraController": ref(cam_ctrl_id), "_playerController": ref(pc_id),
                             "_focus": ref(i["rig"])}),
        comp("PostProcessLayer"),
    ], children=[
        obj("PostProcess", id=i["postProcess"], components=[comp("PostProcessVolume", {
            "vignetteEnabled": True, "vignetteIntensity": 0.28, "vignetteColor": "#0b1a33",
            "vignetteSmoothness": 0.5})]),
    ])
    light = obj("Directional Light", rot=(50, 30, 0), components=[
        comp("Light", {"type": "Directional", "color": "#fff1d9", "intensity": 1.0})])
    managers = obj("Managers", children=[
        obj("LevelStarter", components=[comp("LevelStarter")]),
        obj("RemoteManager", components=[comp("RemoteManager")]),
        obj("GameModeController", components=[comp("GameModeController", {
            "_chestOffObjects": [ref(i["normalMode"])], "_chestOnObjects": [ref(i["chestMode"])]})], children=[
            obj("NormalMode", id=i["normalMode"]),
            obj("ChestMode", id=i["chestMode"], active=False),
        ]),
        object_pooling(),
        obj("EnemyHpManager", components=[comp("EnemyHpManager", {"_playerController": ref(pc_id)})]),
        obj("LevelWin", components=[comp("level1win")]),
        obj("CrashReporter", components=[comp("CrashReporterInit")]),
    ])
    root = obj("LevelBase", children=[
        managers,
        soldier(i, cam_ctrl_id, weapon_id, pc_id),
        camera,
        light,
        gen_ui.hud_canvas(i, i["player"]),
        # The shop's turning weapon (tools/gen_shop.py), drawn into the shop's preview window.
        prefab_node("Shop/Preview", id=i["shopPreview"], overrides=[
            {"path": "", "component": "shopWeaponRotatableCheck",
             "fields": {"_area": ref(i["shopPanel"], "PreviewStage/Window")}},
            {"path": "PreviewCamera", "component": "Camera",
             "fields": {"targetRect": ref(i["shopPanel"], "PreviewStage/Window")}}]),
        gen_ui.transition_cover(i["cover"]),
        gen_ui.loading_cover(),
        gen_ui.loading_panel(ids),
    ])
    return {"root": root}


def ad_manager_prefab():
    # The banner's backdrop canvas is made by tools/gen_ads.py.
    return {"root": obj("AdManager", tag="AdManager", components=[
        comp("AdManager", {"bannerCanvasPrefab": {"prefab": "UI/BannerCanvas"}})])}


def hit_particle_prefab():
    return {"root": obj("SilindirHitParticle", components=[comp("ParticleSystem", {
        "duration": 0.5, "looping": False, "playOnAwake": False,
        "startLifetime": [0.25, 0.55], "startSpeed": [3.0, 7.0], "startSize": [0.12, 0.28],
        "startColor": "#ffd23f", "startColor2": "#ff6a13", "randomStartColor": True,
        "rotationSpeed": [-360, 360], "gravityModifier": 1.2, "simulationSpace": "World", "maxParticles": 40,
        "rateOverTime": 0, "bursts": [[0, 18]], "shape": "Sphere", "shapeRadius": 0.15,
        "sizeOverLifetime": [1.0, 0.2], "colorOverLifetimeStart": "#ffffffff", "colorOverLifetimeEnd": "#ffffff00",
        "mesh": "box", "billboard": False, "stopAction": "None",
    })])}


def environment_prefab():
    """Shared by every level: the day sky, the terrain, far mountains and clouds."""
    rnd = random.Random(7)
    kids = [model_node("ground_grass", pos=(0, -0.08, 140), scale=(80, 1, 60), name="Ground")]
    # Hazy mountain ranges on both sides and across the end of the road, low enough to leave
    # most of the sky visible above them.
    mountains = []
    for side in (-1, 1):
        z = -20.0
        while z < 460:
            x = side * rnd.uniform(120, 170)
            s = rnd.uniform(0.55, 0.95)
            mountains.append(model_node("mountain", pos=(x, -1, z), rot=(0, rnd.uniform(0, 360), 0),
                                        scale=(s * 1.3, s * rnd.uniform(0.7, 1.0), s * 1.3)))
            z += rnd.uniform(40, 60)
    for k in range(11):
        x = -200 + k * 40 + rnd.uniform(-10, 10)
        s = rnd.uniform(0.6, 1.0)
        mountains.append(model_node("mountain", pos=(x, -1, rnd.uniform(470, 520)), rot=(0, rnd.uniform(0, 360), 0),
                                    scale=(s * 1.4, s * rnd.uniform(0.7, 1.0), s * 1.4)))
    kids.append(obj("Mountains", children=mountains))
    clouds = []
    for k in range(14):
        clouds.append(model_node("cloud", pos=(rnd.uniform(-110, 110), rnd.uniform(32, 55), rnd.uniform(120, 480)),
                                 rot=(0, rnd.uniform(-30, 30), 0), scale=rnd.uniform(1.2, 2.4)))
    kids.append(obj("Clouds", children=clouds))
    return {"root": obj("Environment", components=[comp("LevelPrefabScript", {"_levelSkybox": "Sky_Day"})],
                        children=kids)}


# ---------------------------------------------------------------------------------------------
# Level scenes
# ---------------------------------------------------------------------------------------------

class Scatter:
    """Places props with a minimum spacing, refusing spots inside the no-go areas."""

    def __init__(self, rnd):
        self.rnd = rnd
        self.placed = []  # (x, z, radius)
        self.blocked = []  # (xmin, xmax, zmin, zmax)

    def block(self, xmin, xmax, zmin, zmax):
        self.blocked.append((xmin, xmax, zmin, zmax))

    def free(self, x, z, r):
        for bx0, bx1, bz0, bz1 in self.blocked:
            if bx0 - r < x < bx1 + r and bz0 - r < z < bz1 + r:
                return False
        for px, pz, pr in self.placed:
            if (px - x) ** 2 + (pz - z) ** 2 < (pr + r) ** 2:
                return False
        return True

    def take(self, x, z, r):
        self.placed.append((x, z, r))


RADIUS = {
    "tree_round": 1.4, "tree_round_autumn": 1.4, "tree_pine": 1.2, "bush": 0.9, "bush_dry": 0.9, "flowers": 0.9,
    "hay_bale": 0.9, "rock_a": 1.0, "rock_b": 1.1, "rock_sand": 1.0, "rock_desert": 1.5, "cactus": 0.8,
    "sandbags": 1.3, "supply_crate": 0.7, "oil_barrel": 0.5, "tire_stack": 0.6, "dune": 12.0,
    "house_a": 2.8, "house_b": 2.8, "tent": 1.9, "tent_tan": 1.9, "water_tower": 2.0,
    "tree_round_blossom": 1.4, "tree_pine_snow": 1.2, "rock_snow": 1.0, "bush_snow": 0.9, "crate_stack": 1.2,
}


def pick(rnd, weighted):
    total = sum(w for _, w in weighted)
    t = rnd.uniform(0, total)
    for name, w in weighted:
        t -= w
        if t <= 0:
            return name
    return weighted[-1][0]


def road(theme, finish_z, past=ROAD_PAST_FINISH, start=ROAD_START, name="Track"):
    road_end = finish_z + past
    kids = []
    n = int(math.ceil((road_end - start) / 10))
    for k in range(n):
        kids.append(model_node(theme["road"], pos=(0, 0, start + 5 + 10 * k), name="Tile%02d" % k))
    curbs = []
    z = start + 1.0
    k = 0
    while z < road_end:
        for side in (-1, 1):
            curbs.append(model_node(theme["curb"], pos=(side * (ROAD_HALF + 0.21), 0, z), name="Curb%d%s" % (
                k, "L" if side < 0 else "R")))
        z += 2.0
        k += 1
    length = road_end - start
    return obj(name, layer="Track", components=[
        comp("BoxCollider", {"size": [ROAD_HALF * 2, 0.2, length], "center": [0, -0.1, start + length / 2]}),
    ], children=[obj("Road", children=kids), obj("Curbs", children=curbs)])


def lift_section(theme, lift_z, finish_z, past, upper_children):
    """A level with a lift: the road ends in the lift's tower; the rest of the track (its rows
    and the finish) runs on a deck one floor up, carried by pillars, with rails on both sides."""
    floor = gen_track.FLOOR_HEIGHT
    deck_start = lift_z + gen_track.CABIN_DEPTH
    deck = road(theme, finish_z, past, start=deck_start, name="Deck")
    props = []
    z = deck_start + 6
    while z < finish_z + past:
        for side in (-1, 1):
            props.append(model_node("track/deck_pillar", pos=(side * (ROAD_HALF - 0.6), 0, z)))
        z += 18
    z = deck_start + 1
    while z < finish_z + past:
        for side in (-1, 1):
            props.append(model_node("track/deck_rail", pos=(side * (ROAD_HALF + 0.45), 0, z)))
        z += 2
    upper = obj("UpperFloor", pos=(0, floor, 0), children=[deck, obj("DeckProps", children=props)] + upper_children)
    return [
        road(theme, lift_z - 6, 10),
        model_node("track/lift_tower", name="LiftTower", pos=(0, 0, lift_z)),
        prefab_node(gen_track.PREFABS["lift"], name="Lift", pos=(0, 0, lift_z)),
        upper,
    ]


def clamp_section(level, theme):
    """A stretch where the soldier is held to the middle lane, with barriers that show why."""
    z0 = level["clamp_z"]
    hold = 1.4  # seconds the bounds stay narrow
    length = 6.7 * hold + 1.5
    kids = [trigger_box("ClampTrigger", (0, 1.5, z0), (ROAD_HALF * 2, 3, 1.0), "Clamp", components=[
        comp("Clamper", {"clampLeft": -1.5, "clampRight": 1.5, "time1": hold, "time2": hold})])]
    props = []
    # A funnel of cones leading in.
    for k in range(6):
        t = k / 5.0
        z = z0 - 9 + 9 * t
        x = 4.4 - (4.4 - 2.3) * t
        for side in (-1, 1):
            props.append(model_node("traffic_cone", pos=(side * x, 0, z)))
    style = theme["clamp"]
    z = z0 + 0.6
    k = 0
    while z < z0 + length:
        for side in (-1, 1):
            if style == "barrier":
                props.append(model_node("road_barrier", pos=(side * 3.45, 0, z)))
                props.append(model_node("traffic_cone", pos=(side * 2.25, 0, z + 1.2)))
            elif style == "sandbags":
                props.append(model_node("sandbags", pos=(side * 2.45, 0, z + 1.1), rot=(0, 90, 0)))
                props.append(model_node("sandbags", pos=(side * 3.7, 0, z + 0.2)))
            else:
                props.append(model_node("supply_crate", pos=(side * 2.6, 0, z), rot=(0, 8 * side * (k % 3), 0)))
                props.append(model_node("oil_barrel" if k % 2 else "supply_crate", pos=(side * 3.8, 0, z + 0.9)))
                props.append(model_node("traffic_cone", pos=(side * 2.2, 0, z + 1.5)))
        z += 2.4
        k += 1
    kids.append(obj("Barriers", children=props))
    return obj("ClampZone", children=kids), (z0 - 10, z0 + length + 1)


def final_kind(level):
    return level.get("final", "targets")


BONUS_LENGTH = 46.0  # from the arch to the safe
BONUS_PAST = BONUS_LENGTH + 8


def bonus_run(finish_z):
    """A bonus run after the arch: a volume (BonusLevelCollider) over a stretch of enemies; once
    all of them are down or behind him the soldier sprints on to the safe and shoots it open."""
    enemies = []
    for k, (dz, x) in enumerate(((10, L(0)), (15, L(-4)), (20, L(4)), (26, L(0)))):
        enemies += enemy_node("stand", finish_z + dz, x, {})
    span = 32.0
    return [
        obj("BonusRun", pos=(0, 0, finish_z + 2 + span / 2), layer="Trigger", components=[
            comp("BoxCollider", {"isTrigger": True, "size": [ROAD_HALF * 2, 3.0, span], "center": [0, 1.5, 0]}),
            comp("BonusLevelCollider"),
        ], children=[trigger_box("Starter", (0, 1.5, -span / 2 + 0.5), (ROAD_HALF * 2, 3, 1.0), "BonusLevelStarter")]),
        obj("BonusEnemies", children=enemies),
        prefab_node(gen_track.PREFABS["safe"], name="BonusSafe", pos=(0, 0, finish_z + BONUS_LENGTH)),
    ]


# ---- the fork: a double final ----
# The road ends in a junction square at the level's "finish" z. Its right half holds a
# "RightMove" volume, its left half a "LeftMove" one; each carries a DoubleFinalController that
# names its side track (a track section turned 90 degrees, whose z axis runs away from the
# junction) and that track's target line. The soldier takes the side whose volume he runs into
# first (the other one is ignored from then on), turns into it and plays its final.
FORK_HALF = ROAD_HALF              # the junction square's half size; side roads start at its edge
FORK_TURN_AT = -1.3                # the turn volumes' centre, from the junction's middle
FORK_FINAL_AT = 16.0               # a side track's FINAL arch, from the junction's middle
FORK_SIDE_LENGTH = FORK_FINAL_AT + gen_final.road_past("targets")
FORK_CLEAR = 16.0                  # the main road's scenery keeps this far off a side road's middle line


def fork_road(theme, junction_z):
    """The main road up to the far edge of the junction square, its curbs open where the side
    roads leave, and a curb across the far edge."""
    node = road(theme, junction_z, FORK_HALF + 0.2)
    curbs = next(c for c in node["children"] if c["name"] == "Curbs")
    curbs["children"] = [c for c in curbs["children"] if abs(c["position"][2] - junction_z) > FORK_HALF + 0.2]
    x = -ROAD_HALF + 1.0
    while x < ROAD_HALF:
        curbs["children"].append(model_node(theme["curb"], pos=(x, 0, junction_z + FORK_HALF + 0.41), rot=(0, 90, 0),
                                            name="CurbEnd%d" % len(curbs["children"])))
        x += 2.0
    return node


def side_track(theme, ids, side, junction_z):
    """One side track: a road turned 90 degrees to the right (side 1) or left (side -1) of the
    junction, its FINAL arch and target line. Returns (node, its object id, the id of its
    FinalManager component)."""
    track_id = ids()
    stage, line_id = finish(ids(), FORK_FINAL_AT, "targets", ids)
    manager = next(n for n in _walk(stage) if n.get("id") == line_id)["components"][0]["id"]
    node = obj("RightTrack" if side > 0 else "LeftTrack", id=track_id, pos=(0, 0, junction_z), rot=(0, 90 * side, 0),
               children=[road(theme, FORK_SIDE_LENGTH, 0, start=FORK_HALF, name="SideRoad"), stage,
                         side_scenery(theme, random.Random(junction_z * 10 + side))])
    return node, track_id, manager


def side_scenery(theme, rnd):
    """Props along a side road, in its own frame: posts at the road's edges and the theme's
    near and middle props on its shoulders, out to the edge of the band the main road's scenery
    leaves free."""
    sc = Scatter(rnd)
    sc.block(-ROAD_HALF - 1.0, ROAD_HALF + 1.0, -30, FORK_SIDE_LENGTH + 30)
    sc.block(-FORK_CLEAR, FORK_CLEAR, -30, ROAD_HALF + 3.0)  # the junction and the main road
    sc.block(-9, 9, FORK_FINAL_AT - 3, FORK_FINAL_AT + 4)      # around the arch
    kids = []
    if theme["posts"]:
        z, k = FORK_FINAL_AT + 12.0, 0
        while z < FORK_SIDE_LENGTH:
            for s in (-1, 1):
                if theme["posts"] == "street_lamp":
                    kids.append(model_node("street_lamp", pos=(s * 5.9, 0, z), rot=(0, 90 if s < 0 else -90, 0)))
                else:
                    flag = theme["flags"][(k + (s > 0)) % len(theme["flags"])]
                    kids.append(model_node(flag, pos=(s * 5.9, 0, z), rot=(0, 0 if s < 0 else 180, 0)))
                sc.take(s * 5.9, z, 0.6)
            z += 18.0
            k += 1
    reach = FORK_CLEAR - 1.0
    kids += scatter(theme, rnd, sc, theme["near"], 6.3, 10.0, ROAD_HALF + 3.0, FORK_SIDE_LENGTH + 8, 22)
    kids += scatter(theme, rnd, sc, theme["near"] + theme["far"], 10.0, reach, ROAD_HALF + 3.0, FORK_SIDE_LENGTH + 12,
                    18, (0.9, 1.4))
    return obj("SideScenery", children=kids)


def _walk(node):
    yield node
    for c in node.get("children", []):
        yield from _walk(c)


def fork(theme, finish_id, junction_z, ids):
    """The junction: its finish point (the end of the main run), the two turn volumes, the two
    side tracks, a barricade across the far edge and a sign that points both ways."""
    kids = [obj("FinishPoint", id=finish_id, pos=(0, 0, junction_z))]
    for side, tag in ((1, "RightMove"), (-1, "LeftMove")):
        track, track_id, manager = side_track(theme, ids, side, junction_z)
        width = ROAD_HALF + 0.5
        kids.append(trigger_box("Turn" + ("Right" if side > 0 else "Left"), (side * width / 2, 1.5, junction_z + FORK_TURN_AT),
                                (width, 3, 1.0), tag, components=[
            comp("DoubleFinalController", {"_finalManager": ref(manager), "_parent": ref(track_id)})]))
        kids.append(track)
    far = junction_z + FORK_HALF + 1.2
    for k, x in enumerate((-3.6, -1.2, 1.2, 3.6)):
        kids.append(model_node("road_barrier", pos=(x, 0, far), name="Barricade%d" % k))
        kids.append(model_node("sandbags", pos=(x * 1.1, 0, far + 1.3), name="Sandbags%d" % k))
    kids.append(gen_ui.world_label("ForkWord", "\u25c0 FINAL \u25b6", (0, 3.0, far + 0.4), (760, 130), 110, "#e63b3b"))
    return obj("Fork", children=kids)


def fork_clearance(sc, junction_z):
    """Keeps the scattered scenery off the side roads."""
    reach = FORK_SIDE_LENGTH + 12
    sc.block(-reach, reach, junction_z - FORK_CLEAR, junction_z + FORK_CLEAR)


def clear_fork(nodes, junction_z, margin=0.0):
    """The scenery rows without what would stand on a side road (fences, posts, buildings and
    backdrop hills are laid out along the main road)."""
    return [n for n in nodes if abs(n["position"][2] - junction_z) > FORK_CLEAR + margin or
            abs(n["position"][0]) < ROAD_HALF + 1.0]


def finish(finish_id, finish_z, kind="targets", ids=None):
    """The finish line and the level's final stage after it (gen_final.py): the arch reads FINAL;
    the run-to-finish stage ends at a second arch that reads FINISH. Returns (node, the object id
    of the final manager or None)."""
    word = "FINISH" if kind == "run" else "FINAL"
    stage, manager = None, None
    if kind == "targets":
        stage, manager = gen_final.target_line(ids, finish_z)
        stage = [trigger_box("NewFinish", (0, 1.5, finish_z + 1.0), (ROAD_HALF * 2 + 2, 3, 1.5), "NewFinish"), stage]
    elif kind == "waves":
        stage = [gen_final.enemy_waves(ids, finish_z)]
    elif kind == "bonus":
        stage = bonus_run(finish_z)
        word = "BONUS"
    else:
        end = finish_z + gen_final.RUN_FINISH
        stage = [gen_final.run_to_finish(finish_z, enemy_node),
                 model_node("finish_arch", pos=(0, 0, end)), model_node("finish_line", pos=(0, 0, end)),
                 gen_ui.world_label("FinishWord", "FINISH", (0, 7.2, end - 0.17), (460, 110), 96, "#e63b3b")]
        word = "FINAL"
    kids = [
        model_node("finish_arch", pos=(0, 0, finish_z)),
        model_node("finish_line", pos=(0, 0, finish_z)),
        obj("FinishPoint", id=finish_id, pos=(0, 0, finish_z)),
        gen_ui.world_label("FinalWord", word, (0, 7.2, finish_z - 0.17), (460, 110), 96, "#e63b3b"),
        obj("FinalStage", children=stage),
        obj("Confetti", pos=(0, 6.2, finish_z), components=[comp("ParticleSystem", {
            "duration": 2.0, "looping": True, "playOnAwake": True, "startLifetime": [1.6, 2.4],
            "startSpeed": [1.5, 3.5], "startSize": [0.16, 0.28], "startColor": "#ff4d6d", "startColor2": "#ffd23f",
            "randomStartColor": True, "rotationSpeed": [-270, 270], "gravityModifier": 0.25,
            "simulationSpace": "World", "maxParticles": 160, "rateOverTime": 45, "shape": "Box",
            "shapeBoxSize": [10, 0.4, 0.6], "sizeOverLifetime": [1, 0.7], "mesh": "box", "billboard": False,
            "randomSeed": 17})]),
    ]
    for side in (-1, 1):
        kids.append(model_node("flag_red" if side < 0 else "flag_blue", pos=(side * 7.0, 0, finish_z - 1.5),
                               rot=(0, 0 if side < 0 else 180, 0)))
        kids.append(model_node("flag_green", pos=(side * 8.4, 0, finish_z + 2.0), rot=(0, 0 if side < 0 else 180, 0)))
    return obj("Finish", children=kids), manager


def side_rows(theme, rnd, sc, clamp_range, finish_z):
    """Props in rows along the road: fences, lamps or flags, and buildings facing the road."""
    out = []
    # Buildings, spaced along both sides.
    for side in (-1, 1):
        z = rnd.uniform(8, 20)
        while z < finish_z + 65:
            name = rnd.choice(theme["buildings"])
            x = side * rnd.uniform(10.5, 14.5)
            r = RADIUS[name]
            if sc.free(x, z, r):
                sc.take(x, z, r)
                yaw = 90 if side < 0 else -90
                if name.startswith("tent"):
                    yaw = 0 if side < 0 else 180
                out.append(model_node(name, pos=(x, 0, z), rot=(0, yaw + rnd.uniform(-8, 8), 0)))
            z += rnd.uniform(22, 34)
    # Fence runs a little off the road.
    if theme["fence"]:
        for side in (-1, 1):
            z = 2.0
            while z < finish_z + 55:
                run = rnd.randint(3, 7)
                for k in range(run):
                    zz = z + 2.0 * k
                    if clamp_range[0] - 2 < zz < clamp_range[1] + 2 or finish_z - 6 < zz < finish_z + 6:
                        continue
                    x = side * 7.0
                    sc.take(x, zz, 0.9)
                    out.append(model_node(theme["fence"], pos=(x, 0, zz), rot=(0, 90, 0)))
                z += 2.0 * run + rnd.uniform(8, 16)
    # Lamps or flags at a steady rhythm.
    if theme["posts"]:
        z = 6.0
        k = 0
        while z < finish_z + 25:
            for side in (-1, 1):
                x = side * 5.9
                if theme["posts"] == "street_lamp":
                    out.append(model_node("street_lamp", pos=(x, 0, z), rot=(0, 90 if side < 0 else -90, 0)))
                else:
                    flag = theme["flags"][(k + (side > 0)) % len(theme["flags"])]
                    out.append(model_node(flag, pos=(x, 0, z), rot=(0, 0 if side < 0 else 180, 0)))
                sc.take(x, z, 0.6)
            z += 18.0
            k += 1
    return out


def scatter(theme, rnd, sc, table, xmin, xmax, zmin, zmax, count, scale=(0.85, 1.25)):
    out = []
    tries = 0
    while len(out) < count and tries < count * 30:
        tries += 1
        name = pick(rnd, table)
        side = rnd.choice((-1, 1))
        x = side * rnd.uniform(xmin, xmax)
        z = rnd.uniform(zmin, zmax)
        s = rnd.uniform(*scale)
        r = RADIUS.get(name, 1.0) * s
        if not sc.free(x, z, r):
            continue
        sc.take(x, z, r)
        out.append(model_node(name, pos=(x, 0, z), rot=(0, rnd.uniform(0, 360), 0), scale=s))
    return out


KNIFE_AHEAD = 2.8


def enemy_node(kind, z, x, opts):
    """One enemy (or a chatting pair) of a track row, facing the oncoming soldier."""
    prefab = ENEMY_PREFABS[kind]
    fire = opts.get("fire", kind in ("guard", "helmet", "armor"))

    def soldier_enemy(name, pos, yaw, fields):
        n = prefab_node(prefab, name=name, pos=pos, overrides=[
            {"path": "", "component": "EnemyController", "fields": fields}])
        n["rotation"] = [0, yaw, 0]
        return n

    if kind in KIND_CONTROLLERS:
        controller, path, yaw, dx = KIND_CONTROLLERS[kind]
        n = prefab_node(prefab, name=kind.capitalize(), pos=(x + dx, 0, z), overrides=[
            {"path": path, "component": controller,
             "fields": dict(KIND_FIELDS.get(kind, {}), **opts.get("fields", {}))}])
        if yaw:
            n["rotation"] = [0, yaw, 0]
        return [n]
    if kind == "chat":
        # Two soldiers turned towards each other (and a little towards the road ahead).
        return [soldier_enemy("ChatA", (x - 0.55, 0, z), 120,
                              {"_talkingEnemyGroup": True, "_enemyIdleAnim": "Talking", "_fireable": False}),
                soldier_enemy("ChatB", (x + 0.55, 0, z + 0.2), -120,
                              {"_talkingEnemyGroup": True, "_enemyIdleAnim": "Idle2", "_fireable": False})]
    if kind == "patrol":
        span = opts.get("span", 2.0)
        lo, hi = max(-3.9, x - span), min(3.9, x + span)
        return [soldier_enemy("Patrol", (lo, 0, z), 180, {"_leftX": lo, "_rightX": hi, "_right": True})]
    if kind == "march":
        return [soldier_enemy("March", (x, 0, z), 180,
                              {"_forward": True, "_forwardDistance": opts.get("span", 5.0), "_leftX": x, "_rightX": x})]
    name = {"stand": "Sentry", "guard": "Guard", "helmet": "Helmeted", "armor": "Armoured"}[kind]
    n = soldier_enemy(name, (x, 0, z), 180, {"_fireable": fire})
    if opts.get("knife"):
        # A knife volume in front of him: running into it while he stands finishes him up close.
        # The blow lands 0.4 s after the soldier enters it, so it stands that much running
        # (6.7 units a second) ahead of him unless the row says otherwise: the stab meets him.
        ahead = opts.get("knife_ahead", KNIFE_AHEAD)
        n["children"] = n.get("children", []) + [obj("KnifeVolume", pos=(0, 1.0, ahead), tag="KnifeTrigger",
                                                     layer="Trigger", components=[
            comp("BoxCollider", {"isTrigger": True, "size": [opts.get("knife_width", 1.8), 2.0, 0.6]}),
            comp("KnifeTrigger"),
        ])]
    return [n]


def track_objects(level, ids):
    """The level's gates, road blocks, crates and enemies, in the order of the road. A layout
    that breaks the layout rules, or is unfair at a level number it can be played at, is refused."""
    problems = check_layout(level) + level_fairness.check_level(level, len(LEVELS))
    if problems:
        raise ValueError("%s: %s" % (level["name"], "; ".join(problems)))
    for p in sorted(set(ENEMY_PREFABS.values())):
        require_resource(p, "gen_enemies.py")
    out = []
    for row in sorted(level["track"], key=lambda r: (r[1], r[2])):
        kind, z, x = row[:3]
        opts = row[3] if len(row) > 3 else {}
        assert kind in TRACK_KINDS, kind
        if kind in ENEMY_KINDS:
            out += enemy_node(kind, z, x, opts)
            continue
        if kind == "cylinders":
            out.append(gen_gates.cylinder_row(ids, z, z / 40.0))
            continue
        if kind == "doors":
            out.append(prefab_node("Barrier/DoorPair", name="DoorPair", pos=(0, 0, z)))
            continue
        if kind == "cylinder":
            out.append(lone_cylinder(z, x))
            continue
        node = prefab_node(gen_track.PREFABS[kind], pos=(x, 0, z))
        out.append(node)
    return out


def lone_cylinder(z, x):
    """A cylinder standing on its own in one lane (SingleVaril sets its health from the level):
    no gun inside, only the coin a burst cylinder pays. Shot down or stepped round; running
    into it knocks the soldier back like a cylinder of a row."""
    return prefab_node("Barrier/Cylinder", name="LoneCylinder", pos=(x, 0, z), overrides=[
        {"path": "", "component": "SilindirController", "fields": {"_weapon": None, "_weaponArray": []}},
        {"path": "", "addComponents": [comp("SingleVaril")]},
    ])


def mini_game(level, track, ids):
    """The fever's enemy swap (MiniGameController): the track's enemies within the level's
    "normal" z range become the normal group, and the "fever" rows a hidden fever group in their
    place; the fever's entry hides the one and shows the other."""
    z0, z1 = level["minigame"]["normal"]
    enemy_prefabs = {"resources/%s.json" % p for p in ENEMY_PREFABS.values()}
    normal = [n for n in track if z0 <= n.get("position", [0, 0, 0])[2] <= z1 and
              "resources/%s.json" % n.get("prefab", "") in enemy_prefabs]
    fever = []
    for kind, z, x, *rest in level["minigame"]["fever"]:
        fever += enemy_node(kind, z, x, rest[0] if rest else {})
    normal_id, fever_id = ids(), ids()
    rest = [n for n in track if not any(n is m for m in normal)]
    return rest + [obj("MiniGame", components=[
        comp("MiniGameController", {"_normalEnemies": ref(normal_id), "_feverEnemies": ref(fever_id)}),
    ], children=[
        obj("NormalEnemies", id=normal_id, children=normal),
        obj("FeverEnemies", id=fever_id, active=False, children=fever),
    ])]


def video_prop(x, z, ids):
    """The promotional video's prop: a target dummy beside the road that the key R blows up
    (VideoKuklaBomb), for recording; in play it is only a dummy by the roadside."""
    blast_id = ids()
    return obj("VideoProp", pos=(x, 0, z), rot=(0, 180, 0), children=[
        obj("Kukla", components=[comp("VideoKuklaBomb", {"_bombParticle": ref(blast_id)})], children=[
            model_node("final/dummy_stand", name="Stand"),
            model_node("final/dummy", name="Figure", pos=(0, 0.2, 0)),
        ]),
        obj("Blast", id=blast_id, pos=(0, 1.0, 0), components=[comp("ParticleSystem", dict(FAIL_BLAST, randomSeed=37))]),
    ])


def level_scene(level):
    theme = THEMES[level["theme"]]
    finish_z = level["finish"]
    rnd = random.Random(level["seed"])
    ids = Ids(1000)
    finish_id = ids()
    sc = Scatter(rnd)
    sc.block(-ROAD_HALF - 1.0, ROAD_HALF + 1.0, -30, 400)  # the road and its shoulders
    sc.block(-9, 9, finish_z - 3, finish_z + 4)           # around the arch

    kind = final_kind(level)
    if kind == "double":
        finish_node, manager_id = fork(theme, finish_id, finish_z, ids), None
        fork_clearance(sc, finish_z)
    else:
        finish_node, manager_id = finish(finish_id, finish_z, kind, ids)
    player_fields = {"_finishPoint": ref(finish_id)}
    if manager_id is not None:
        player_fields["_finalManager"] = ref(manager_id)
    objects = [
        prefab_node("Common/LevelManager"),
        prefab_node("Common/LevelBase", overrides=[
            {"path": "Player", "component": "PlayerController", "fields": player_fields},
        ] + ([{"path": "Directional Light", "component": "Light", "fields": theme["light"]}] if theme["light"]
             else []) + ([
            # The final enemies' health by level number, so the waves fall in time at every level.
            {"path": "Managers/EnemyHpManager", "component": "EnemyHpManager",
             "fields": {"_defaultFinalHpMultiplier": level_fairness.final_multiplier_list()}}] if kind == "waves"
             else [])),
    ]
    if theme["sky"]:
        # After the LevelBase instance: its LevelStarter builds the environment (day sky) first.
        objects.append(obj("LevelSky", components=[comp("LevelPrefabScript", {"_levelSkybox": theme["sky"]})]))
    if theme["patch"]:
        objects.append(model_node(theme["patch"], pos=(0, 0, 140), scale=(60, 1, 46), name="Terrain"))

    clamp, clamp_range = clamp_section(level, theme)
    sc.block(-7.5, 7.5, clamp_range[0], clamp_range[1])
    track = track_objects(level, ids)
    if "minigame" in level:
        track = mini_game(level, track, ids)
    # The weapon chests of the chest mode (tools/gen_shop.py), hidden unless it is on.
    track.append(gen_shop.chest_pair(gen_shop.chest_z(level), ids))
    if "spikes" in level:
        # The slide under the spikes into the final stage.
        track.append(prefab_node(gen_track.PREFABS["spikes"], name="Spikes", pos=(0, 0, level["spikes"])))
    if "lift" in level:
        lift_z = level["lift"]
        below = [n for n in track if n.get("position", [0, 0, 0])[2] < lift_z]
        above = [n for n in track if n.get("position", [0, 0, 0])[2] >= lift_z]
        objects += lift_section(theme, lift_z, finish_z, (BONUS_PAST if kind == "bonus" else gen_final.road_past(kind)),
                                [obj("TrackObjects", children=above), finish_node])
        objects.append(clamp)
        objects.append(obj("TrackObjectsBelow", children=below))
    else:
        objects.append(fork_road(theme, finish_z) if kind == "double" else
                       road(theme, finish_z, (BONUS_PAST if kind == "bonus" else gen_final.road_past(kind))))
        objects.append(clamp)
        objects.append(obj("TrackObjects", children=track))
        objects.append(finish_node)

    if "video_prop" in level:
        x, z = level["video_prop"]
        sc.block(x - 1.2, x + 1.2, z - 1.2, z + 1.2)
        objects.append(video_prop(x, z, ids))
    rows = side_rows(theme, rnd, sc, clamp_range, finish_z)
    near = scatter(theme, rnd, sc, theme["near"], 6.3, 10.0, -8, finish_z + 75, 70)
    mid = scatter(theme, rnd, sc, theme["near"] + theme["far"], 10.0, 22.0, -5, finish_z + 95, 70, (0.9, 1.4))
    far = scatter(theme, rnd, sc, theme["far"], 22.0, 55.0, 10, finish_z + 145, 70, (1.1, 1.8))
    backdrop = []
    for side in (-1, 1):
        z = rnd.uniform(-10, 20)
        while z < finish_z + 205:
            s = rnd.uniform(0.7, 1.2)
            backdrop.append(model_node(theme["backdrop"], pos=(side * rnd.uniform(62, 85), -2, z),
                                       rot=(0, rnd.uniform(0, 360), 0), scale=(s, s * rnd.uniform(0.7, 1.1), s)))
            z += rnd.uniform(35, 55)
    if kind == "double":
        rows, backdrop = clear_fork(rows, finish_z), clear_fork(backdrop, finish_z, 14.0)
    objects.append(obj("Scenery", children=[
        obj("Backdrop", children=backdrop),
        obj("Rows", children=rows),
        obj("Near", children=near),
        obj("Middle", children=mid),
        obj("Far", children=far),
    ]))
    return {"renderSettings": lighting(theme), "objects": objects}


def lighting(theme):
    """The scene's ambient light and distance fog: far scenery fades into the sky's horizon."""
    ambient, fog_start, fog_end = theme["ambient"]
    return {"ambientLight": ambient, "fog": True, "fogMatchesSky": True,
            "fogStartDistance": fog_start, "fogEndDistance": fog_end}


def kontrol_scene():
    names = level_names()
    default_list = '{"Items":[{"Level":[%s]}]}' % ",".join('"%s"' % n for n in names)
    return {"objects": [
        obj("Kontrol", components=[comp("Kontrol", {
            "_levelName": names, "_defaultJsonString": default_list, "_adManagerPrefab": {"prefab": "AdManager"}})]),
        obj("Camera", tag="MainCamera", components=[
            comp("Camera", {"clearFlags": "SolidColor", "backgroundColor": "#3b8ff0"})]),
        gen_ui.splash_canvas(),
    ]}


def sky_materials():
    return {
        "Sky_Day": {"shader": "sky", "skyTop": "#2f86ee", "skyHorizon": "#bfe3ff", "skyBottom": "#e8f4ff",
                    "sunDirection": [0.35, -0.55, 0.75], "sunSize": 0.035},
        "Sky_Sunset": {"shader": "sky", "skyTop": "#ff6f91", "skyHorizon": "#ffc46b", "skyBottom": "#ffe2b0",
                       "sunDirection": [0.25, -0.12, 0.95], "sunSize": 0.06},
        "Sky_Desert": {"shader": "sky", "skyTop": "#15a3b8", "skyHorizon": "#b8f0e6", "skyBottom": "#fff1d2",
                       "sunDirection": [-0.3, -0.6, 0.75], "sunSize": 0.045},
        "Sky_Golden": {"shader": "sky", "skyTop": "#3d8fe0", "skyHorizon": "#ffd98a", "skyBottom": "#fff0c8",
                       "sunDirection": [0.3, -0.2, 0.93], "sunSize": 0.055},
        "Sky_Winter": {"shader": "sky", "skyTop": "#5aa9f0", "skyHorizon": "#dff1ff", "skyBottom": "#f6fbff",
                       "sunDirection": [-0.25, -0.45, 0.85], "sunSize": 0.04},
    }


def all_scene_files():
    files = {
        "scenes/Kontrol.json": kontrol_scene(),
        "resources/Common/LevelBase.json": level_base_prefab(),
        "resources/Common/LevelManager.json": level_manager_prefab(),
        "resources/Common/FeverFirePos.json": {"root": obj("FeverFirePos", children=[
            model_node("target_marker", name="Marker", scale=0.5)])},
        "resources/Levels/Environment.json": environment_prefab(),
        "resources/AdManager.json": ad_manager_prefab(),
        "resources/SilindirHitParticle.json": hit_particle_prefab(),
    }
    for level in LEVELS:
        files["scenes/%s.json" % level["name"]] = level_scene(level)
    for name, m in sky_materials().items():
        files["resources/Materials/%s.json" % name] = m
    return files
