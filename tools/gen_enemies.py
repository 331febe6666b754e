#!/usr/bin/env python3
"""The soldier enemy: its low-poly model with a bone hierarchy, the broken helmet and armour,
the gold materials, the animator controller with its clips, and the prefabs.

Writes (deterministically; run from anywhere):
  models/enemy_soldier.json            the body: bones Hips, Spine, Head, UpperArm/LowerArm L|R,
                                       UpperLeg/LowerLeg L|R; helmet, armour vest and rifle as
                                       separate objects (helmet and vest hidden by default)
  models/enemy_helmet_broken.json      the helmet in four shards
  models/enemy_armor_broken.json       the vest in four plates
  resources/Materials/Enemy_Gold.json, Enemy_GoldGear.json   the gold skin of every fourth level
  animations/enemy_soldier.controller.json and animations/enemy_*.clip.json
  resources/Enemies/EnemySoldier.json (+ Helmet, Armor and Patrol variants),
  resources/Enemies/EnemyHelmetBroken.json, EnemyArmorBroken.json

Sizes are in metres; the enemy stands on y = 0 and faces +z like every model. Its rest pose is
the aiming pose (rifle levelled at chest height), which the clips leave and come back to.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen_common import changed, write_json, written  # noqa: E402
from gen_anim import add, keys  # noqa: E402,F401
from gen_models import bevel, box, group, node, wedge  # noqa: E402,F401  (gen_enemy_kinds imports them from here)

# ---------------------------------------------------------------------------------------------
# Model helpers (the engine's primitives span one unit; cylinders and capsules are 2 tall): the
# shared ones of gen_models, and round parts with a segment count of their own.
# ---------------------------------------------------------------------------------------------


def sphere(name, pos, size, color, segments=10):
    if not isinstance(size, (list, tuple)):
        size = (size, size, size)
    return node(name, "sphere:%d" % segments, pos, size, color)


def cyl(name, pos, diameter, height, color, rot=None, segments=10):
    return node(name, "cylinder:%d" % segments, pos, (diameter, height / 2.0, diameter), color, rot)


# ---------------------------------------------------------------------------------------------
# Look: a dark uniform with red accents and a black balaclava (the player's soldier is olive
# and tan with a bare face), a grey helmet and vest, an old rifle with a wooden stock.
# ---------------------------------------------------------------------------------------------

C = {
    "uniform": "#363c4a",
    "uniform_dark": "#272b35",
    "balaclava": "#131317",
    "skin": "#c58f6c",
    "eye": "#0a0a0c",
    "red": "#cf2630",
    "glove": "#18181b",
    "boot": "#0f0f11",
    "belt": "#3a2a20",
    "helmet": "#3d424b",
    "helmet_dark": "#2c3037",
    "goggles": "#b8332f",
    "armor": "#4b5058",
    "armor_dark": "#343840",
    "gun": "#25272b",
    "gun_dark": "#141517",
    "wood": "#6e3d1f",
}

HIP_Y = 0.92
SPINE_UP = 0.12
SHOULDER_UP = 0.44
SHOULDER_X = 0.30
UPPER_ARM = 0.30
LOWER_ARM = 0.30
UPPER_LEG = 0.42

# Bones below the model root, and their rest rotations (the aiming pose).
BONES = {
    "Hips": "Hips",
    "Spine": "Hips/Spine",
    "Head": "Hips/Spine/Head",
    "UpperArmL": "Hips/Spine/UpperArmL",
    "LowerArmL": "Hips/Spine/UpperArmL/LowerArmL",
    "UpperArmR": "Hips/Spine/UpperArmR",
    "LowerArmR": "Hips/Spine/UpperArmR/LowerArmR",
    "UpperLegL": "Hips/UpperLegL",
    "LowerLegL": "Hips/UpperLegL/LowerLegL",
    "UpperLegR": "Hips/UpperLegR",
    "LowerLegR": "Hips/UpperLegR/LowerLegR",
}
REST = {
    "Hips": (0, 0, 0),
    "Spine": (0, 0, 0),
    "Head": (0, 0, 0),
    "UpperArmL": (-62, 42, 0),
    "LowerArmL": (-38, 0, 0),
    "UpperArmR": (-30, -25, 0),
    "LowerArmR": (-60, 0, 0),
    "UpperLegL": (0, 0, 0),
    "LowerLegL": (0, 0, 0),
    "UpperLegR": (0, 0, 0),
    "LowerLegR": (0, 0, 0),
}
HAND = BONES["LowerArmR"] + "/Hand"
WEAPON = HAND + "/Weapon"
HELMET = BONES["Head"] + "/Helmet"
ARMOR = BONES["Spine"] + "/Armor"


def leg(side):
    s = -1 if side == "L" else 1
    return group("UpperLeg" + side, pos=(0.12 * s, -0.02, 0), rot=REST["UpperLeg" + side], children=[
        box("Thigh" + side, (0, -0.2, 0), (0.17, 0.44, 0.2), C["uniform"]),
        box("Holster" + side, (0.1 * s, -0.14, 0), (0.04, 0.16, 0.12), C["uniform_dark"]) if side == "R" else
        box("Pocket" + side, (0.09 * s, -0.2, 0.01), (0.03, 0.12, 0.12), C["uniform_dark"]),
        group("LowerLeg" + side, pos=(0, -UPPER_LEG, 0), rot=REST["LowerLeg" + side], children=[
            box("KneePad" + side, (0, -0.02, 0.09), (0.14, 0.1, 0.04), C["uniform_dark"]),
            box("Shin" + side, (0, -0.17, 0), (0.15, 0.36, 0.17), C["uniform_dark"]),
            box("Boot" + side, (0, -0.41, 0.045), (0.18, 0.14, 0.3), C["boot"]),
        ]),
    ])


def rifle():
    """Built along +z in the hand frame; the group cancels the arm's inward turn."""
    return group("Weapon", pos=(0, 0.0, 0.04), rot=(0, 25, 0), children=[
        box("Receiver", (0, 0.05, 0.12), (0.08, 0.12, 0.44), C["gun"]),
        box("Handguard", (0, 0.055, 0.33), (0.09, 0.085, 0.2), C["wood"]),
        box("Band", (0, 0.055, 0.445), (0.095, 0.09, 0.03), C["red"]),
        cyl("Barrel", (0, 0.08, 0.57), 0.035, 0.3, C["gun_dark"], rot=(90, 0, 0)),
        box("FrontSight", (0, 0.125, 0.68), (0.02, 0.05, 0.02), C["gun_dark"]),
        box("Magazine", (0, -0.08, 0.2), (0.06, 0.18, 0.09), C["gun_dark"], rot=(22, 0, 0)),
        box("Grip", (0, -0.04, 0.0), (0.05, 0.12, 0.06), C["gun_dark"], rot=(-15, 0, 0)),
        box("Stock", (0, 0.0, -0.2), (0.07, 0.12, 0.24), C["wood"]),
        group("Muzzle", pos=(0, 0.08, 0.74)),
    ])


def arm(side):
    s = -1 if side == "L" else 1
    hand_parts = [sphere("Fist" + side, (0, 0, 0), 0.12, C["glove"])]
    if side == "R":
        # The hand cancels the arm's pitch so the rifle lies level; the patrol pose holds the
        # rifle across the chest, muzzle down.
        hand = group("Hand", pos=(0, -LOWER_ARM, 0), rot=(90, 0, 0), children=hand_parts + [
            rifle(),
            group("WeaponPatrolPose", pos=(-0.02, 0.02, 0.02), rot=(35, 60, -10)),
        ])
    else:
        hand = group("HandL", pos=(0, -LOWER_ARM, 0), children=hand_parts)
    return group("UpperArm" + side, pos=(SHOULDER_X * s, SHOULDER_UP, 0), rot=REST["UpperArm" + side], children=[
        box("Sleeve" + side, (0, -0.15, 0), (0.13, UPPER_ARM + 0.03, 0.14), C["uniform"]),
        box("Armband" + side, (0, -0.09, 0), (0.14, 0.06, 0.15), C["red"]),
        box("Shoulder" + side, (0, -0.02, 0), (0.16, 0.1, 0.17), C["uniform_dark"]),
        group("LowerArm" + side, pos=(0, -UPPER_ARM, 0), rot=REST["LowerArm" + side], children=[
            box("Forearm" + side, (0, -0.14, 0), (0.11, LOWER_ARM - 0.02, 0.12), C["uniform_dark"]),
            box("Cuff" + side, (0, -0.25, 0), (0.12, 0.05, 0.13), C["glove"]),
            hand,
        ]),
    ])


def helmet():
    return group("Helmet", active=False, children=[
        sphere("Dome", (0, 0.27, -0.005), (0.33, 0.27, 0.34), C["helmet"], segments=14),
        cyl("Rim", (0, 0.2, -0.005), 0.345, 0.04, C["helmet_dark"], segments=16),
        box("Brim", (0, 0.2, 0.155), (0.28, 0.03, 0.07), C["helmet"]),
        box("Goggles", (0, 0.25, 0.165), (0.2, 0.05, 0.03), C["goggles"]),
        box("Strap", (0, 0.25, 0.155), (0.3, 0.025, 0.02), C["helmet_dark"]),
    ])


def armor():
    return group("Armor", active=False, children=[
        bevel("VestFront", (0, 0.23, 0.13), (0.48, 0.36, 0.07), C["armor"], amount=0.1),
        bevel("VestBack", (0, 0.23, -0.13), (0.48, 0.36, 0.07), C["armor"], amount=0.1),
        box("VestSideL", (-0.235, 0.21, 0), (0.04, 0.3, 0.22), C["armor_dark"]),
        box("VestSideR", (0.235, 0.21, 0), (0.04, 0.3, 0.22), C["armor_dark"]),
        box("VestPouches", (0, 0.11, 0.175), (0.36, 0.09, 0.05), C["armor_dark"]),
        box("VestTrim", (0, 0.405, 0.13), (0.4, 0.025, 0.075), C["red"]),
    ])


def head():
    return group("Head", pos=(0, SHOULDER_UP + 0.03, 0), rot=REST["Head"], children=[
        box("Neck", (0, 0.03, 0), (0.12, 0.1, 0.12), C["balaclava"]),
        bevel("Balaclava", (0, 0.17, 0.0), (0.26, 0.28, 0.26), C["balaclava"], amount=0.25),
        box("EyeSlit", (0, 0.19, 0.128), (0.19, 0.055, 0.01), C["skin"]),
        box("EyeL", (-0.05, 0.19, 0.135), (0.035, 0.03, 0.01), C["eye"]),
        box("EyeR", (0.05, 0.19, 0.135), (0.035, 0.03, 0.01), C["eye"]),
        cyl("HeadBand", (0, 0.25, 0.0), 0.27, 0.035, C["red"], segments=12),
        helmet(),
    ])


def enemy_soldier():
    spine = group("Spine", pos=(0, SPINE_UP, 0), rot=REST["Spine"], children=[
        box("Chest", (0, 0.22, 0), (0.44, 0.44, 0.24), C["uniform"]),
        box("ChestStripe", (0, 0.33, 0.121), (0.44, 0.05, 0.01), C["red"]),
        box("Collar", (0, 0.43, 0), (0.26, 0.06, 0.2), C["uniform_dark"]),
        box("Radio", (0, 0.24, -0.15), (0.24, 0.26, 0.08), C["uniform_dark"]),
        armor(),
        head(),
        arm("L"),
        arm("R"),
    ])
    hips = group("Hips", pos=(0, HIP_Y, 0), rot=REST["Hips"], children=[
        box("Pelvis", (0, 0.03, 0), (0.4, 0.2, 0.24), C["uniform"]),
        box("Belt", (0, 0.12, 0), (0.42, 0.06, 0.26), C["belt"]),
        box("Buckle", (0, 0.12, 0.132), (0.07, 0.045, 0.01), C["red"]),
        leg("L"),
        leg("R"),
        spine,
    ])
    shadow = node("Shadow", "cylinder:16", (0, 0.015, 0), (0.85, 0.005, 0.7), "#10101088", shader="transparent")
    return {"children": [shadow, hips]}


def helmet_broken():
    """Four shards of the helmet, placed where the helmet sits on the standing enemy."""
    y = HIP_Y + SPINE_UP + SHOULDER_UP + 0.03 + 0.24
    h, d = C["helmet"], C["helmet_dark"]
    return {"children": [
        group("ShardA", pos=(-0.08, y + 0.05, 0.06), children=[
            wedge("Piece", (0, 0, 0), (0.16, 0.1, 0.18), h, rot=(0, 20, 0)),
            box("Goggle", (0.02, -0.04, 0.09), (0.1, 0.04, 0.03), C["goggles"])]),
        group("ShardB", pos=(0.08, y + 0.05, 0.06), children=[
            wedge("Piece", (0, 0, 0), (0.16, 0.1, 0.18), h, rot=(0, -20, 0))]),
        group("ShardC", pos=(-0.07, y + 0.03, -0.08), children=[
            bevel("Piece", (0, 0, 0), (0.15, 0.12, 0.14), h, amount=0.3),
            box("Rim", (0, -0.06, 0), (0.16, 0.03, 0.15), d)]),
        group("ShardD", pos=(0.07, y + 0.03, -0.08), children=[
            bevel("Piece", (0, 0, 0), (0.15, 0.12, 0.14), h, amount=0.3)]),
    ]}


def armor_broken():
    """Four plates of the vest, where the vest sits on the standing enemy."""
    y = HIP_Y + SPINE_UP + 0.23
    a, d = C["armor"], C["armor_dark"]
    return {"children": [
        group("PlateFrontL", pos=(-0.12, y, 0.13), children=[
            bevel("Plate", (0, 0, 0), (0.24, 0.36, 0.07), a, amount=0.1),
            box("Trim", (0, 0.175, 0), (0.2, 0.025, 0.075), C["red"])]),
        group("PlateFrontR", pos=(0.12, y, 0.13), children=[
            bevel("Plate", (0, 0, 0), (0.24, 0.36, 0.07), a, amount=0.1),
            box("Pouch", (0, -0.12, 0.045), (0.16, 0.09, 0.05), d)]),
        group("PlateBack", pos=(0, y, -0.13), children=[
            bevel("Plate", (0, 0, 0), (0.48, 0.36, 0.07), a, amount=0.1)]),
        group("PlateSide", pos=(0.235, y - 0.02, 0), children=[
            box("Plate", (0, 0, 0), (0.04, 0.3, 0.22), d)]),
    ]}


# ---------------------------------------------------------------------------------------------
# Materials
# ---------------------------------------------------------------------------------------------

GOLD = {"shader": "lit", "color": "#e0ac2e", "smoothness": 0.85}
GOLD_GEAR = {"shader": "lit", "color": "#f5d25c", "smoothness": 0.95}

# ---------------------------------------------------------------------------------------------
# Animations (the Animator sits on the prefab root; the model is its child "Model")
# ---------------------------------------------------------------------------------------------


def clip(length, poses, loop=True, hips=None, comment=None, ease=1.0):
    """poses: [(time, {bone: rotation offset from REST, or ("abs", rotation)})]. Every bone
    named by any pose gets a curve with a key at every pose time (REST where a pose is silent).
    hips: [(time, (dx, dy, dz))] offsets of the hips' rest position."""
    named = []
    for _, p in poses:
        for b in p:
            if b not in named:
                named.append(b)
    curves = []
    for b in BONES:
        if b not in named:
            continue
        ks = []
        for t, p in poses:
            v = p.get(b, (0, 0, 0))
            rot = v[1] if isinstance(v, tuple) and len(v) == 2 and v[0] == "abs" else add(REST[b], v)
            ks.append((t, rot))
        c = {"path": "Model/" + BONES[b], "rotation": keys(ks, ease)}
        if b == "Hips" and hips:
            c["position"] = keys([(t, (o[0], HIP_Y + o[1], o[2])) for t, o in hips], ease)
        curves.append(c)
    if hips and "Hips" not in named:
        curves.insert(0, {"path": "Model/Hips",
                          "position": keys([(t, (o[0], HIP_Y + o[1], o[2])) for t, o in hips], ease)})
    out = {}
    if comment:
        out["_comment"] = comment
    out.update({"length": length, "loop": loop, "curves": curves})
    return out


# Low-ready: rifle angled down in front of the body.
LOW_R = {"UpperArmR": (20, 0, 0), "LowerArmR": (10, 0, 0), "UpperArmL": (35, -5, 0), "LowerArmL": (-20, 0, 0)}


def with_low(extra):
    d = dict(LOW_R)
    d.update(extra)
    return d


def idle_a():
    return clip(2.4, [
        (0.0, with_low({"Spine": (2, 0, 0), "Head": (0, 0, 0)})),
        (1.2, with_low({"Spine": (-1.5, 0, 0), "Head": (-3, 4, 0), "UpperArmL": (31, -5, 0)})),
        (2.4, with_low({"Spine": (2, 0, 0), "Head": (0, 0, 0)})),
    ], hips=[(0, (0, 0, 0)), (1.2, (0, -0.012, 0)), (2.4, (0, 0, 0))],
        comment="Idle: rifle at low ready, slow breathing.")


def idle_b():
    return clip(3.2, [
        (0.0, with_low({"Spine": (1, 6, 0), "Head": (0, -25, 0)})),
        (1.0, with_low({"Spine": (1, 6, 0), "Head": (-4, -25, 0)})),
        (1.6, with_low({"Spine": (0, -6, 0), "Head": (0, 25, 0)})),
        (2.6, with_low({"Spine": (0, -6, 0), "Head": (-4, 25, 0)})),
        (3.2, with_low({"Spine": (1, 6, 0), "Head": (0, -25, 0)})),
    ], hips=[(0, (0.02, 0, 0)), (1.6, (-0.02, -0.01, 0)), (3.2, (0.02, 0, 0))],
        comment="Idle, watchful: shifts his weight and looks left and right.")


def idle2():
    rel = {"UpperArmR": (35, 15, 0), "LowerArmR": (35, 0, 0), "UpperArmL": ("abs", (4, 0, -6)),
           "LowerArmL": ("abs", (-12, 0, 0))}
    a = dict(rel, Spine=(4, 0, 0), Head=(6, 0, 0))
    b = dict(rel, Spine=(2, -4, 2), Head=(-2, -8, 0))
    return clip(2.8, [(0.0, a), (1.4, b), (2.8, a)], hips=[(0, (0, 0, 0)), (1.4, (0.015, -0.01, 0)), (2.8, (0, 0, 0))],
                comment="Idle, at ease: rifle hanging low in one hand, head nodding.")


def talking():
    base = {"UpperArmR": (35, 15, 0), "LowerArmR": (35, 0, 0)}
    g1 = dict(base, UpperArmL=("abs", (-55, 20, -15)), LowerArmL=("abs", (-75, 0, 0)), Spine=(0, 8, 0),
              Head=(-6, 12, 0))
    g2 = dict(base, UpperArmL=("abs", (-35, 40, -25)), LowerArmL=("abs", (-40, 0, 0)), Spine=(2, -4, 0),
              Head=(6, 6, 0))
    g3 = dict(base, UpperArmL=("abs", (-60, 10, -10)), LowerArmL=("abs", (-95, 0, 0)), Spine=(0, 10, 0),
              Head=(-8, 16, 0))
    rest = dict(base, UpperArmL=("abs", (4, 0, -6)), LowerArmL=("abs", (-15, 0, 0)), Spine=(2, 0, 0), Head=(0, 8, 0))
    return clip(3.0, [(0.0, rest), (0.5, g1), (1.0, g2), (1.5, g3), (2.0, g1), (2.6, rest), (3.0, rest)],
                comment="Chatting: the free hand gestures while he talks, the head nods.")


def walk():
    T, h = 1.0, 0.5
    sw = 24.0
    carry = {"UpperArmR": (25, 5, 0), "LowerArmR": (0, 0, 0), "UpperArmL": (25, -10, 0), "LowerArmL": (-10, 0, 0)}

    def pose(s, kl, kr, spine):
        d = dict(carry)
        d.update({"UpperLegL": (-sw * s, 0, 0), "UpperLegR": (sw * s, 0, 0), "LowerLegL": (kl, 0, 0),
                  "LowerLegR": (kr, 0, 0), "Spine": (3, spine, 0), "Head": (0, -spine * 0.5, 0)})
        return d
    return clip(T, [
        (0.0, pose(1, 8, 30, 4)),
        (0.25, pose(0, 15, 45, 0)),
        (h, pose(-1, 30, 8, -4)),
        (0.75, pose(0, 45, 15, 0)),
        (T, pose(1, 8, 30, 4)),
    ], hips=[(0, (0, -0.02, 0)), (0.25, (0, 0.015, 0)), (h, (0, -0.02, 0)), (0.75, (0, 0.015, 0)), (T, (0, -0.02, 0))],
        comment="Walk: a patrol step with the rifle carried across the chest.", ease=0.6)


def aim():
    kick = {"UpperArmR": (-5, 0, 0), "LowerArmR": (-4, 0, 0), "UpperArmL": (-4, 0, 0), "Spine": (-3, 0, 0),
            "Head": (-2, 0, 0)}
    still = {"UpperArmR": (0, 0, 0), "LowerArmR": (0, 0, 0), "UpperArmL": (0, 0, 0), "Spine": (0, 0, 0),
             "Head": (0, 0, 0)}
    return clip(1 / 3.0, [(0.0, still), (0.05, kick), (0.2, still), (1 / 3.0, still)],
                comment="Aiming and firing: the rifle levelled, a recoil kick every shot (20 frames).", ease=0.5)


def hit(side):
    s = 1 if side == 1 else -1
    jolt = {"Spine": (-18, 14 * s, 6 * s), "Head": (-22, 10 * s, 0), "UpperArmR": (15, 0, 0), "UpperArmL": (18, 0, 0),
            "LowerArmL": (12, 0, 0)}
    still = {"Spine": (0, 0, 0), "Head": (0, 0, 0), "UpperArmR": (0, 0, 0), "UpperArmL": (0, 0, 0),
             "LowerArmL": (0, 0, 0)}
    return clip(0.4, [(0.0, still), (0.07, jolt), (0.4, still)], loop=False,
                hips=[(0, (0, 0, 0)), (0.07, (0, -0.02, -0.04)), (0.4, (0, 0, 0))],
                comment="Hit %d: the bullet jolts him back, then he aims again." % side, ease=0.7)


def apose():
    p = {"UpperArmL": ("abs", (0, 0, -50)), "UpperArmR": ("abs", (0, 0, 50)), "LowerArmL": ("abs", (0, 0, 0)),
         "LowerArmR": ("abs", (0, 0, 0)), "Spine": (0, 0, 0), "Head": (0, 0, 0), "UpperLegL": (0, 0, 0),
         "UpperLegR": (0, 0, 0), "LowerLegL": (0, 0, 0), "LowerLegR": (0, 0, 0)}
    return clip(0.2, [(0.0, p), (0.2, p)], loop=False, comment="Arms out: the pose the ragdoll starts from.")


def controller():
    def t(frm, to, dur=0.2, cond=None, **kw):
        d = {"from": frm, "to": to, "duration": dur}
        d.update(kw)
        if cond:
            d["conditions"] = cond
        return d
    idles = ["Idle", "IdleB", "Idle2", "Talking"]
    transitions = []
    for s in idles:
        transitions.append(t(s, "Patrol", 0.2, [{"parameter": "Patroling", "mode": "If"}]))
    transitions += [
        t("Idle", "Talking", 0.25, [{"parameter": "Talking", "mode": "If"}]),
        t("Idle", "Idle2", 0.25, [{"parameter": "IdleCount", "mode": "Equals", "threshold": 2}]),
        t("Idle", "IdleB", 0.25, [{"parameter": "IdleCount", "mode": "Equals", "threshold": 4}]),
    ]
    for s in idles + ["Patrol", "WalkDummy"]:
        transitions.append(t(s, "Aim", 0.15, [{"parameter": "FirePos", "mode": "If"}]))
    transitions += [
        t("Any State", "APose", 0.0, [{"parameter": "APose", "mode": "If"}]),
        t("Any State", "Hit1", 0.05, [{"parameter": "Hit1", "mode": "If"}], canTransitionToSelf=True),
        t("Any State", "Hit2", 0.05, [{"parameter": "Hit2", "mode": "If"}], canTransitionToSelf=True),
        t("Any State", "Idle", 0.25, [{"parameter": "finalIdle", "mode": "If"}]),
        t("Hit1", "Aim", 0.1, hasExitTime=True, exitTime=1),
        t("Hit2", "Aim", 0.1, hasExitTime=True, exitTime=1),
    ]
    return {
        "_comment": "The soldier enemy. IdleCount 2/3/4 picks an idle (3 is the default one), Talking chats, "
                    "Patroling walks; FirePos aims (set every frame while he aims), Hit1/Hit2 flinch, APose "
                    "precedes the ragdoll; WalkDummy is played by the final stage, finalIdle stops it.",
        "parameters": [
            {"name": "Patroling", "type": "bool", "default": False},
            {"name": "Talking", "type": "bool", "default": False},
            {"name": "IdleCount", "type": "int", "default": 3},
            {"name": "FirePos", "type": "trigger"},
            {"name": "Hit1", "type": "trigger"},
            {"name": "Hit2", "type": "trigger"},
            {"name": "APose", "type": "trigger"},
            {"name": "finalIdle", "type": "trigger"},
        ],
        "states": [
            {"name": "Idle", "clip": "enemy_idle"},
            {"name": "IdleB", "clip": "enemy_idle_watch"},
            {"name": "Idle2", "clip": "enemy_idle_ease"},
            {"name": "Talking", "clip": "enemy_talking"},
            {"name": "Patrol", "clip": "enemy_walk"},
            {"name": "WalkDummy", "clip": "enemy_walk", "speed": 1.3},
            {"name": "Aim", "clip": "enemy_fire"},
            {"name": "Hit1", "clip": "enemy_hit1"},
            {"name": "Hit2", "clip": "enemy_hit2"},
            {"name": "APose", "clip": "enemy_apose"},
        ],
        "defaultState": "Idle",
        "transitions": transitions,
    }


# ---------------------------------------------------------------------------------------------
# Prefabs
# ---------------------------------------------------------------------------------------------

ROOT, MODEL, HITBOX, BAR = 1, 2, 3, 4
ENEMY, FOOT, ANIM, HULL = 10, 11, 12, 13

# Ragdoll bodies: bone -> (collider, mass, joint limits (low, high, swing1, swing2) or None).
RAGDOLL = {
    "Hips": ({"type": "BoxCollider", "center": [0, 0.04, 0], "size": [0.36, 0.24, 0.22]}, 3.0, None),
    "Spine": ({"type": "BoxCollider", "center": [0, 0.22, 0], "size": [0.38, 0.42, 0.22]}, 3.0, (-30, 25, 15, 15)),
    "Head": ({"type": "SphereCollider", "center": [0, 0.17, 0], "radius": 0.14}, 1.0, (-40, 40, 30, 30)),
    "UpperArmL": ({"type": "CapsuleCollider", "center": [0, -0.15, 0], "radius": 0.06, "height": 0.3}, 1.0,
                  (-70, 70, 80, 40)),
    "UpperArmR": ({"type": "CapsuleCollider", "center": [0, -0.15, 0], "radius": 0.06, "height": 0.3}, 1.0,
                  (-70, 70, 80, 40)),
    "LowerArmL": ({"type": "CapsuleCollider", "center": [0, -0.15, 0], "radius": 0.05, "height": 0.3}, 0.7,
                  (-110, 0, 10, 10)),
    "LowerArmR": ({"type": "CapsuleCollider", "center": [0, -0.15, 0], "radius": 0.05, "height": 0.3}, 0.7,
                  (-110, 0, 10, 10)),
    "UpperLegL": ({"type": "CapsuleCollider", "center": [0, -0.2, 0], "radius": 0.075, "height": 0.42}, 2.0,
                  (-80, 30, 25, 15)),
    "UpperLegR": ({"type": "CapsuleCollider", "center": [0, -0.2, 0], "radius": 0.075, "height": 0.42}, 2.0,
                  (-80, 30, 25, 15)),
    "LowerLegL": ({"type": "BoxCollider", "center": [0, -0.22, 0.02], "size": [0.14, 0.44, 0.16]}, 1.5,
                  (0, 110, 5, 5)),
    "LowerLegR": ({"type": "BoxCollider", "center": [0, -0.22, 0.02], "size": [0.14, 0.44, 0.16]}, 1.5,
                  (0, 110, 5, 5)),
}
PARENT = {"Spine": "Hips", "Head": "Spine", "UpperArmL": "Spine", "UpperArmR": "Spine", "LowerArmL": "UpperArmL",
          "LowerArmR": "UpperArmR", "UpperLegL": "Hips", "UpperLegR": "Hips", "LowerLegL": "UpperLegL",
          "LowerLegR": "UpperLegR"}


def component(kind, fields, cid=None):
    c = {"type": kind}
    if cid is not None:
        c["id"] = cid
    c["fields"] = fields
    return c


def bone_override(bone):
    col, mass, limits = RAGDOLL[bone]
    col = dict(col)
    kind = col.pop("type")
    comps = [
        component("Rigidbody", {"mass": mass, "isKinematic": True, "drag": 0.05, "angularDrag": 0.8}),
        component(kind, col),
        component("EnemyColliderParent", {"_boneAbstractParent": {"ref": ENEMY}}),
    ]
    if limits:
        low, high, s1, s2 = limits
        comps.append(component("CharacterJoint", {
            "connectedBody": {"ref": MODEL, "path": BONES[PARENT[bone]]},
            "axis": [1, 0, 0], "swingAxis": [0, 0, 1],
            "lowTwistLimit": low, "highTwistLimit": high, "swing1Limit": s1, "swing2Limit": s2}))
    return {"path": BONES[bone], "tag": "EnemyAir", "layer": "Ragdoll", "addComponents": comps}


def hull_points():
    """Convex hit hull of the standing body: a tapered box from the knees to above the helmet."""
    pts = []
    for y, hw, hd in ((0.45, 0.26, 0.2), (1.15, 0.34, 0.3), (1.55, 0.36, 0.3), (2.0, 0.2, 0.2)):
        for sx in (-1, 1):
            for sz in (-1, 1):
                pts.append([sx * hw, y, sz * hd])
    return pts


def health_bar():
    stretch = {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    inset = {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "sizeDelta": [-8, -8]}
    return {
        "id": BAR, "name": "HealthBar", "layer": "UI", "position": [0, 2.35, 0], "scale": 0.01,
        "components": [
            component("Canvas", {"renderMode": "WorldSpace", "billboard": True}),
            component("RectTransform", {"sizeDelta": [110, 34]}),
        ],
        "children": [
            {"name": "Back", "components": [
                component("RectTransform", stretch),
                component("Image", {"color": "#18181ce0", "raycastTarget": False})]},
            {"name": "Fill", "components": [
                component("RectTransform", inset),
                component("Image", {"color": "#e8333a", "raycastTarget": False, "type": "Filled",
                                    "fillMethod": "Horizontal", "fillOrigin": 0, "fillAmount": 1})]},
            {"name": "Text", "components": [
                component("RectTransform", stretch),
                component("Text", {"text": "2", "fontSize": 28, "color": "#ffffff", "alignment": "MiddleCenter",
                                   "horizontalOverflow": "Overflow", "raycastTarget": False,
                                   "outlineColor": "#000000e6", "outlineWidth": 3})]},
        ],
    }


def muzzle_flash():
    return component("ParticleSystem", {
        "duration": 0.1, "looping": False, "playOnAwake": False,
        "startLifetime": [0.05, 0.09], "startSpeed": [0.5, 1.5], "startSize": [0.18, 0.32],
        "startColor": "#ffd35a", "startColor2": "#ff7a2a", "randomStartColor": True,
        "rateOverTime": 0, "bursts": [[0, 4]], "shape": "Cone", "shapeRadius": 0.02, "shapeAngle": 12,
        "sizeOverLifetime": [1, 0.3], "colorOverLifetimeStart": "#ffffff", "colorOverLifetimeEnd": "#ff5a1a00",
        "simulationSpace": "World", "maxParticles": 16, "randomSeed": 11})


def enemy_prefab():
    fields = {
        "_enemyType": "Mafia",
        "_enemyWeapon": {"ref": MODEL, "path": WEAPON},
        "_enemyFireParticle": {"ref": MODEL, "path": WEAPON + "/Muzzle"},
        "_mainBone": {"ref": MODEL, "path": BONES["Hips"]},
        "_anim": {"ref": ANIM},
        "_healthUI": {"ref": BAR},
        "_healthText": {"ref": BAR, "path": "Text"},
        "_healthFill": {"ref": BAR, "path": "Fill"},
        "_standingShadow": {"ref": MODEL, "path": "Shadow"},
        "_dummyColl": {"ref": FOOT},
        "_meshColider": {"ref": HULL},
        "_mainArmor": {"ref": MODEL, "path": ARMOR},
        "_breakArmor": {"prefab": "Enemies/EnemyArmorBroken"},
        "_mainHelmet": {"ref": MODEL, "path": HELMET},
        "_breakHelmet": {"prefab": "Enemies/EnemyHelmetBroken"},
        "_enemyWeaponPatrolTransform": {"ref": MODEL, "path": HAND + "/WeaponPatrolPose"},
        "_dummyMeshRenderer": {"ref": MODEL, "path": BONES["Spine"] + "/Chest"},
        "_dummyKaskMeshRenderer": {"ref": MODEL, "path": HELMET + "/Dome"},
        "_dummySilahMeshRenderer": {"ref": MODEL, "path": WEAPON + "/Receiver"},
        "_goldSkin": "Enemy_Gold",
        "_goldSkinWeapon": "Enemy_GoldGear",
    }
    overrides = [bone_override(b) for b in BONES]
    overrides.append({"path": WEAPON, "layer": "Debris", "addComponents": [
        component("Rigidbody", {"mass": 0.8, "isKinematic": True, "useGravity": False, "angularDrag": 0.5}),
        component("BoxCollider", {"center": [0, 0.03, 0.2], "size": [0.09, 0.2, 0.95]}),
    ]})
    overrides.append({"path": WEAPON + "/Muzzle", "addComponents": [muzzle_flash()]})
    return {"root": {
        "id": ROOT, "name": "EnemySoldier", "layer": "Enemy",
        "comment": "Soldier enemy. Root: the controller, the animator and a low trigger box at the feet "
                   "(barrels, final volumes and finishers find the enemy by it; bullets fly above it). "
                   "HitBox: the standing body's hull, tag Enemy, which bullets hit. Bones: ragdoll bodies "
                   "on layer Ragdoll, tag EnemyAir, kinematic and switched off until death.",
        "components": [
            component("EnemyController", fields, ENEMY),
            component("BoxCollider", {"isTrigger": True, "center": [0, 0.3, 0], "size": [0.8, 0.5, 0.8]}, FOOT),
            component("Animator", {"controller": "enemy_soldier"}, ANIM),
        ],
        "children": [
            {"id": MODEL, "model": "enemy_soldier", "name": "Model", "overrides": overrides},
            {"id": HITBOX, "name": "HitBox", "tag": "Enemy", "layer": "Enemy", "components": [
                component("MeshCollider", {"convex": True, "points": hull_points()}, HULL)]},
            health_bar(),
        ],
    }}


def variant(name, comment, fields):
    return {"root": {
        "prefab": "Enemies/EnemySoldier", "name": name, "comment": comment,
        "overrides": [{"path": "", "component": "EnemyController", "fields": fields}],
    }}


def broken_prefab(name, model, pieces, mass):
    overrides = [{"path": p, "layer": "Debris", "addComponents": [
        component("Rigidbody", {"mass": mass, "isKinematic": True, "useGravity": False, "angularDrag": 0.3}),
        component("BoxCollider", {"size": list(s)}),
    ]} for p, s in pieces]
    return {"root": {"name": name, "children": [{"model": model, "name": "Pieces", "overrides": overrides}]}}


def main():
    write_json("models/enemy_soldier.json", enemy_soldier())
    write_json("models/enemy_helmet_broken.json", helmet_broken())
    write_json("models/enemy_armor_broken.json", armor_broken())
    write_json("resources/Materials/Enemy_Gold.json", GOLD)
    write_json("resources/Materials/Enemy_GoldGear.json", GOLD_GEAR)

    write_json("animations/enemy_soldier.controller.json", controller())
    write_json("animations/enemy_idle.clip.json", idle_a())
    write_json("animations/enemy_idle_watch.clip.json", idle_b())
    write_json("animations/enemy_idle_ease.clip.json", idle2())
    write_json("animations/enemy_talking.clip.json", talking())
    write_json("animations/enemy_walk.clip.json", walk())
    write_json("animations/enemy_fire.clip.json", aim())
    write_json("animations/enemy_hit1.clip.json", hit(1))
    write_json("animations/enemy_hit2.clip.json", hit(2))
    write_json("animations/enemy_apose.clip.json", apose())

    write_json("resources/Enemies/EnemySoldier.json", enemy_prefab())
    write_json("resources/Enemies/EnemySoldierHelmet.json", variant(
        "EnemySoldierHelmet", "Helmeted: wears helmet and vest; the helmet breaks at two thirds of his health, "
                              "the vest at one third.", {"_enemyType": "Kaskli"}))
    write_json("resources/Enemies/EnemySoldierArmor.json", variant(
        "EnemySoldierArmor", "Armoured: wears the vest, which breaks at one third of his health.",
        {"_enemyType": "Zirhli"}))
    write_json("resources/Enemies/EnemySoldierPatrol.json", variant(
        "EnemySoldierPatrol", "Patrolling: walks side to side between local x -2.5 and 2.5 and fires once he "
                              "spots the player. Set _leftX/_rightX (or _forward and _forwardDistance) per placement.",
        {"_enemyType": "Haraketli", "_patrolable": True, "_right": True, "_leftX": -2.5, "_rightX": 2.5}))
    write_json("resources/Enemies/EnemyHelmetBroken.json", broken_prefab(
        "EnemyHelmetBroken", "enemy_helmet_broken",
        [("ShardA", (0.16, 0.1, 0.18)), ("ShardB", (0.16, 0.1, 0.18)), ("ShardC", (0.15, 0.12, 0.14)),
         ("ShardD", (0.15, 0.12, 0.14))], 0.3))
    write_json("resources/Enemies/EnemyArmorBroken.json", broken_prefab(
        "EnemyArmorBroken", "enemy_armor_broken",
        [("PlateFrontL", (0.24, 0.36, 0.07)), ("PlateFrontR", (0.24, 0.36, 0.07)), ("PlateBack", (0.48, 0.36, 0.07)),
         ("PlateSide", (0.04, 0.3, 0.22))], 0.6))

    print("gen_enemies: %d files, %d changed" % (len(written), len(changed)))
    for f in changed:
        print("  " + f)


if __name__ == "__main__":
    main()
