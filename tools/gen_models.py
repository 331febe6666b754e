"""The game's low-poly models: the soldier and the scenery, built from primitives.

Sizes are in world units (the soldier is 1.8 tall). Each helper takes the size a part should
have and turns it into the primitive's scale (the engine's primitives span one unit, except the
cylinder and capsule, which are 2 tall). Every model stands on y = 0 and faces +z.
"""

import math

from gen_common import shade

# Segment counts: few facets give the low-poly look and keep meshes shared between models.
SPHERE = "sphere:10"
ROUND_SPHERE = "sphere:14"
CYL = "cylinder:10"
CYL_FINE = "cylinder:16"
CONE = "cone:10"


def node(name, primitive=None, pos=(0, 0, 0), scale=None, color=None, rot=None, shader=None, children=None,
         active=True):
    n = {"name": name}
    if primitive:
        kind, _, param = primitive.partition(":")
        n["primitive"] = kind
        if param:
            n[{"bevelbox": "bevel", "torus": "thickness"}.get(kind, "segments")] = (
                float(param) if kind in ("bevelbox", "torus") else int(param))
        n["color"] = color or "#ffffff"
        if shader:
            n["shader"] = shader
    if any(v != 0 for v in pos):
        n["position"] = list(pos)
    if rot and any(v != 0 for v in rot):
        n["rotation"] = list(rot)
    if scale is not None:
        n["scale"] = list(scale)
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def group(name, pos=(0, 0, 0), rot=None, children=None, active=True):
    return node(name, pos=pos, rot=rot, children=children or [], active=active)


def box(name, pos, size, color, rot=None, shader=None):
    return node(name, "box", pos, size, color, rot, shader)


def bevel(name, pos, size, color, rot=None, amount=0.15, shader=None):
    return node(name, "bevelbox:%g" % amount, pos, size, color, rot, shader)


def sphere(name, pos, size, color, rot=None, prim=SPHERE, shader=None):
    if not isinstance(size, (list, tuple)):
        size = (size, size, size)
    return node(name, prim, pos, size, color, rot, shader)


def cyl(name, pos, diameter, height, color, rot=None, prim=CYL, depth=None, shader=None):
    """A cylinder standing along its local y: `height` long, `diameter` wide."""
    return node(name, prim, pos, (diameter, height / 2.0, depth if depth is not None else diameter), color, rot,
                shader)


def capsule(name, pos, diameter, height, color, rot=None, shader=None):
    return node(name, "capsule:12", pos, (diameter, height / 2.0, diameter), color, rot, shader)


def cone(name, pos, diameter, height, color, rot=None, prim=CONE, shader=None):
    return node(name, prim, pos, (diameter, height, diameter), color, rot, shader)


def wedge(name, pos, size, color, rot=None, shader=None):
    """A ramp: full height at its local -z end, zero at +z."""
    return node(name, "wedge", pos, size, color, rot, shader)


def model(name, children, comment=None):
    """A model file: the root node (named after the file by the loader) and its parts.
    `comment` documents the model here only (model files take no comment keys)."""
    return {"_name": name, "children": children}


# ---------------------------------------------------------------------------------------------
# The soldier
# ---------------------------------------------------------------------------------------------

SOLDIER = {
    "helmet": "#5b7f2f",
    "helmet_band": "#3f5a1f",
    "skin": "#f4c59c",
    "shirt": "#cfa96b",
    "vest": "#4e6e2a",
    "pouch": "#3b5420",
    "pants": "#6b7d3a",
    "belt": "#3a3a3c",
    "boot": "#2f2b28",
    "pack": "#b98f55",
    "pack_dark": "#8a6a3e",
    "gun": "#2e3136",
    "gun_dark": "#1d1f22",
    "gun_wood": "#8a5a32",
    "visor": "#1f2a33",
}

# Joint heights (world y with the model at rest).
HIP_Y = 0.92
KNEE_DROP = 0.42
TORSO_UP = 0.12
SHOULDER_UP = 0.44  # shoulder joints above the torso pivot
UPPER_ARM = 0.30
FOREARM = 0.27


def soldier_leg(side):
    s = -1 if side == "L" else 1
    c = SOLDIER
    return group("Leg" + side, pos=(0.12 * s, -0.02, 0), children=[
        box("Thigh" + side, (0, -0.2, 0), (0.18, 0.44, 0.21), c["pants"]),
        group("Knee" + side, pos=(0, -KNEE_DROP, 0), children=[
            box("Shin" + side, (0, -0.17, 0), (0.16, 0.36, 0.18), shade(c["pants"], 0.9)),
            box("Boot" + side, (0, -0.41, 0.045), (0.19, 0.14, 0.31), c["boot"]),
        ]),
    ])


def soldier_gun():
    c = SOLDIER
    # Built along +z in the hand's frame (the hand node cancels the forearm's pitch).
    return group("Gun", pos=(0, 0.0, 0.06), children=[
        box("Receiver", (0, 0.05, 0.12), (0.09, 0.13, 0.46), c["gun"]),
        cyl("Barrel", (0, 0.08, 0.48), 0.05, 0.34, c["gun_dark"], rot=(90, 0, 0)),
        box("Magazine", (0, -0.06, 0.17), (0.06, 0.16, 0.08), c["gun_dark"], rot=(12, 0, 0)),
        box("Stock", (0, 0.02, -0.16), (0.07, 0.11, 0.16), c["gun_wood"]),
    ])


def _euler_matrix(e):
    """The engine's Euler order: roll about z, then pitch about x, then yaw about y."""
    ex, ey, ez = (math.radians(v) for v in e)
    cx, sx, cy, sy, cz, sz = math.cos(ex), math.sin(ex), math.cos(ey), math.sin(ey), math.cos(ez), math.sin(ez)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(ry, mul(rx, rz))


def _matrix_euler(m):
    """Euler angles (engine order) of a rotation matrix."""
    x = math.asin(max(-1.0, min(1.0, -m[1][2])))
    return (round(math.degrees(x), 3), round(math.degrees(math.atan2(m[0][2], m[2][2])), 3),
            round(math.degrees(math.atan2(m[1][0], m[1][1])), 3))


def level_hand(arm_rot, forearm_rot):
    """The hand rotation that keeps the gun level and pointing ahead for this arm pose."""
    a, f = _euler_matrix(arm_rot), _euler_matrix(forearm_rot)
    r = [[sum(a[i][k] * f[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return _matrix_euler([[r[j][i] for j in range(3)] for i in range(3)])  # the inverse of r


# The right arm holds the gun raised to shoulder height and a little out to the side, so the
# camera behind the soldier sees it beside his shoulder: the upper arm reaches forward, the
# forearm forward and up (their pitches add up to -120), and the hand turns the gun level.
ARM_R_ROT = (-58, 0, 16)
FOREARM_R_ROT = (-62, 0, 0)
HAND_R_ROT = level_hand(ARM_R_ROT, FOREARM_R_ROT)


def soldier_arm(side):
    s = -1 if side == "L" else 1
    c = SOLDIER
    children = [
        box("UpperArm" + side, (0, -UPPER_ARM / 2, 0), (0.14, UPPER_ARM + 0.04, 0.15), c["shirt"]),
        box("Shoulderpad" + side, (0, -0.03, 0), (0.17, 0.12, 0.18), c["vest"]),
    ]
    hand_children = [sphere("Fist" + side, (0, 0, 0), 0.13, c["skin"])]
    if side == "R":
        # The hand cancels the forearm's forward pitch so the gun points along +z.
        hand = group("Hand", pos=(0, -FOREARM - 0.03, 0), rot=HAND_R_ROT,
                     children=hand_children + [soldier_gun()])
    else:
        hand = group("Hand" + side, pos=(0, -FOREARM - 0.03, 0), children=hand_children)
    children.append(group("Forearm" + side, pos=(0, -UPPER_ARM, 0), rot=FOREARM_R_ROT if side == "R" else (-45, 0, 0),
                          children=[
                              box("Sleeve" + side, (0, -FOREARM / 2, 0), (0.12, FOREARM, 0.13),
                                  shade(c["shirt"], 0.93)),
                              hand,
                          ]))
    rest = ARM_R_ROT if side == "R" else (10, 0, 0)
    return group("Arm" + side, pos=(0.31 * s, SHOULDER_UP, 0), rot=rest, children=children)


def soldier():
    c = SOLDIER
    head = group("Head", pos=(0, 0.47, 0.0), children=[
        box("Neck", (0, 0.03, 0), (0.12, 0.1, 0.12), c["skin"]),
        bevel("Face", (0, 0.17, 0.01), (0.27, 0.27, 0.26), c["skin"], amount=0.2),
        sphere("Helmet", (0, 0.25, -0.005), (0.36, 0.3, 0.37), c["helmet"], prim=ROUND_SPHERE),
        cyl("HelmetBand", (0, 0.2, -0.005), 0.37, 0.05, c["helmet_band"], prim=CYL_FINE),
        box("Brim", (0, 0.2, 0.16), (0.3, 0.03, 0.08), c["helmet"]),
        box("Visor", (0, 0.165, 0.145), (0.23, 0.065, 0.03), c["visor"]),
        box("Mouth", (0, 0.07, 0.14), (0.08, 0.02, 0.02), "#b5735a"),
    ])
    torso = group("Torso", pos=(0, TORSO_UP, 0), children=[
        box("Chest", (0, 0.22, 0), (0.46, 0.44, 0.25), c["shirt"]),
        bevel("Vest", (0, 0.24, 0), (0.5, 0.36, 0.3), c["vest"], amount=0.12),
        box("Pouches", (0, 0.13, 0.16), (0.38, 0.1, 0.06), c["pouch"]),
        bevel("Backpack", (0, 0.25, -0.23), (0.38, 0.36, 0.17), c["pack"], amount=0.2),
        box("PackFlap", (0, 0.38, -0.24), (0.39, 0.1, 0.18), c["pack_dark"]),
        cyl("Bedroll", (0, 0.48, -0.23), 0.13, 0.4, c["vest"], rot=(0, 0, 90)),
        head,
        soldier_arm("L"),
        soldier_arm("R"),
    ])
    hips = group("Hips", pos=(0, HIP_Y, 0), children=[
        box("Pelvis", (0, 0.03, 0), (0.42, 0.2, 0.25), c["pants"]),
        box("Belt", (0, 0.12, 0), (0.44, 0.06, 0.27), c["belt"]),
        soldier_leg("L"),
        soldier_leg("R"),
        torso,
    ])
    shadow = cyl("Shadow", (0, 0.015, 0), 0.9, 0.01, "#1a2a1088", prim="cylinder:16", shader="transparent",
                 depth=0.75)
    return model("soldier", [shadow, hips],
                 "The player's soldier: feet at y = 0, facing +z. The run cycle bends Hips/LegL|R/KneeL|R "
                 "and swings Hips/Torso/ArmL|R; the gun sits in Hips/Torso/ArmR/ForearmR/Hand/Gun.")


def combat_knife():
    """The knife of the knife kill, held in the left fist: the blade points ahead (+z) from the
    grip at the origin, its edge catching the light."""
    return model("soldier_knife", [
        box("Handle", (0, 0, 0.02), (0.05, 0.06, 0.16), "#2b2522"),
        box("Guard", (0, 0, 0.105), (0.07, 0.1, 0.02), "#8c9096"),
        box("Blade", (0, 0.005, 0.24), (0.018, 0.07, 0.26), "#dfe6ee"),
        wedge("Tip", (0, 0.005, 0.405), (0.018, 0.07, 0.07), "#dfe6ee"),
        box("Edge", (0, -0.028, 0.24), (0.02, 0.012, 0.26), "#ffffff", shader="emissive"),
    ])


def soldier_legs():
    """The separate pair of legs some sequences show under the soldier (hidden by default)."""
    return model("soldier_legs", [group("Hips", pos=(0, HIP_Y, 0), children=[soldier_leg("L"), soldier_leg("R")])])


def soldier_rig(gun_holder=None, extras=None, skip_parts=()):
    """The soldier as scene objects instead of one model, so that other prefabs can be parented
    inside him (the weapon rig in his right hand).

    Every group of the soldier model (Hips, LegL, KneeL, Torso, ArmR, ForearmR, Hand, ...)
    becomes an object with the group's name, pose and children, so the joint paths the clips
    animate ("Hips/Torso/ArmR/ForearmR") are the same as in the one-piece model; the primitives
    of a group are one small model, "soldier/<Group>", placed in the group as its child "Parts".
    `gun_holder(hand_node)` may replace the hand's own gun (it gets the "Hand" object's node and
    returns the extra children to put in it); without it the hand keeps the model's gun.
    `extras` maps a group's name to scene nodes added to its object (a holster on the hips, a
    knife in the left hand); `skip_parts` names groups built without their own primitives.

    Returns (scene node of the "Model" object, {model name: model dict}).
    """
    models = {}

    def build(n, name=None):
        name = name or n["name"]
        leaves = [c for c in n.get("children", []) if "primitive" in c]
        groups = [c for c in n.get("children", []) if "primitive" not in c]
        if gun_holder and name == "Hand":
            groups = [g for g in groups if g["name"] != "Gun"]
        kids = []
        if leaves and name not in skip_parts:
            mname = "soldier/" + ("Shadow" if name == "Model" else name)
            models[mname] = model(mname, leaves)
            kids.append({"model": mname, "name": "Parts"})
        kids += [build(g) for g in groups]
        if gun_holder and name == "Hand":
            kids += gun_holder(n)
        kids += (extras or {}).get(name, [])
        out = {"name": name}
        if any(v != 0 for v in n.get("position", (0, 0, 0))):
            out["position"] = list(n["position"])
        if any(v != 0 for v in n.get("rotation", (0, 0, 0))):
            out["rotation"] = list(n["rotation"])
        if kids:
            out["children"] = kids
        return out

    root = build({"name": "Model", "children": soldier()["children"]})
    return root, models


# Paths of the soldier's animated joints below the model root.
SOLDIER_PATHS = {
    "hips": "Hips",
    "legL": "Hips/LegL",
    "legR": "Hips/LegR",
    "kneeL": "Hips/LegL/KneeL",
    "kneeR": "Hips/LegR/KneeR",
    "torso": "Hips/Torso",
    "head": "Hips/Torso/Head",
    "armL": "Hips/Torso/ArmL",
    "armR": "Hips/Torso/ArmR",
    "forearmL": "Hips/Torso/ArmL/ForearmL",
    "forearmR": "Hips/Torso/ArmR/ForearmR",
}
SOLDIER_REST = {
    "hips": (0, HIP_Y, 0),
    "torso": (0, TORSO_UP, 0),
    "armL_rot": (10, 0, 0),
    "armR_rot": ARM_R_ROT,
    "forearmL_rot": (-45, 0, 0),
    "forearmR_rot": FOREARM_R_ROT,
}


# ---------------------------------------------------------------------------------------------
# Nature
# ---------------------------------------------------------------------------------------------

TRUNK = "#8a5a34"


def tree_round(name="tree_round", leaf="#4cb84a", leaf2="#3fa043", leaf3="#62c955"):
    return model(name, [
        cyl("Trunk", (0, 0.85, 0), 0.34, 1.7, TRUNK, prim="cylinder:7"),
        sphere("Crown", (0, 2.45, 0), (2.3, 2.1, 2.3), leaf),
        sphere("CrownSide", (0.7, 2.05, 0.25), 1.5, leaf2),
        sphere("CrownTop", (-0.45, 3.05, -0.2), 1.35, leaf3),
    ])


def tree_pine(name="tree_pine", leaf="#2f8a50", leaf2="#38a05c"):
    return model(name, [
        cyl("Trunk", (0, 0.5, 0), 0.3, 1.0, TRUNK, prim="cylinder:7"),
        cone("Low", (0, 1.7, 0), 2.2, 1.9, leaf, prim="cone:8"),
        cone("Mid", (0, 2.75, 0), 1.75, 1.6, leaf2, prim="cone:8"),
        cone("Top", (0, 3.7, 0), 1.2, 1.35, leaf, prim="cone:8"),
    ])


def tree_pine_snow():
    """A pine with snow on each tier."""
    leaf, snow = "#2f7d55", "#f4f9fc"
    return model("tree_pine_snow", [
        cyl("Trunk", (0, 0.5, 0), 0.3, 1.0, TRUNK, prim="cylinder:7"),
        cone("Low", (0, 1.7, 0), 2.2, 1.9, leaf, prim="cone:8"),
        cone("LowSnow", (0, 2.05, 0), 1.5, 1.2, snow, prim="cone:8"),
        cone("Mid", (0, 2.75, 0), 1.75, 1.6, leaf, prim="cone:8"),
        cone("MidSnow", (0, 3.05, 0), 1.15, 1.0, snow, prim="cone:8"),
        cone("Top", (0, 3.7, 0), 1.2, 1.35, leaf, prim="cone:8"),
        cone("TopSnow", (0, 4.05, 0), 0.7, 0.75, snow, prim="cone:8"),
    ])


def bush(name="bush", leaf="#57bf48", leaf2="#4aa83f"):
    return model(name, [
        sphere("Ball", (0, 0.4, 0), (1.1, 0.85, 1.0), leaf),
        sphere("BallL", (-0.5, 0.3, 0.1), 0.7, leaf2),
        sphere("BallR", (0.45, 0.32, -0.1), 0.75, leaf2),
    ])


def flower_patch():
    cols = ["#ff5a8a", "#ffd23f", "#ffffff", "#ff8a3d"]
    kids = [box("Grass", (0, 0.02, 0), (1.6, 0.04, 1.2), "#63c24e")]
    spots = [(-0.5, -0.3), (0.1, 0.35), (0.55, -0.2), (-0.2, 0.1), (0.35, 0.3), (-0.6, 0.4)]
    for i, (x, z) in enumerate(spots):
        kids.append(cyl("Stem%d" % i, (x, 0.12, z), 0.03, 0.2, "#3e8a35", prim="cylinder:4"))
        kids.append(sphere("Bloom%d" % i, (x, 0.25, z), 0.14, cols[i % len(cols)], prim="sphere:6"))
    return model("flowers", kids)


def rock_a(name="rock_a", col="#9ea4ab"):
    return model(name, [
        bevel("Big", (0, 0.42, 0), (1.3, 0.9, 1.1), col, rot=(6, 25, -4), amount=0.3),
        bevel("Small", (0.75, 0.22, 0.3), (0.55, 0.45, 0.5), shade(col, 0.88), rot=(0, -20, 8), amount=0.3),
    ])


def rock_b(name="rock_b", col="#8f959c"):
    return model(name, [
        sphere("Base", (0, 0.25, 0), (1.6, 0.7, 1.2), col, prim="sphere:6"),
        sphere("Top", (0.15, 0.6, -0.05), (0.9, 0.55, 0.8), shade(col, 1.12), prim="sphere:6"),
    ])


def rock_desert():
    """A tall, faceted sandstone rock with a couple of boulders at its foot."""
    col = "#d9844a"
    return model("rock_desert", [
        sphere("Spire", (0, 1.5, 0), (1.9, 3.4, 1.7), col, rot=(0, 20, 4), prim="sphere:6"),
        sphere("Top", (0.15, 2.9, 0.05), (1.2, 1.1, 1.1), shade(col, 1.12), rot=(0, 50, 0), prim="sphere:5"),
        sphere("Boulder", (1.1, 0.4, 0.5), (1.1, 0.85, 1.0), shade(col, 0.9), rot=(0, 10, 0), prim="sphere:5"),
        sphere("Pebble", (-0.9, 0.25, -0.6), (0.7, 0.5, 0.6), shade(col, 1.06), prim="sphere:5"),
    ])


def cactus():
    g, g2 = "#3fae5a", "#2f9249"
    return model("cactus", [
        capsule("Trunk", (0, 1.1, 0), 0.5, 2.2, g),
        group("ArmL", pos=(-0.25, 1.0, 0), children=[
            capsule("Out", (-0.18, 0, 0), 0.3, 0.6, g2, rot=(0, 0, 90)),
            capsule("Up", (-0.38, 0.3, 0), 0.3, 0.8, g2),
        ]),
        group("ArmR", pos=(0.25, 1.35, 0), children=[
            capsule("Out", (0.16, 0, 0), 0.28, 0.5, g2, rot=(0, 0, 90)),
            capsule("Up", (0.33, 0.25, 0), 0.28, 0.65, g2),
        ]),
        sphere("Flower", (0, 2.22, 0), 0.2, "#ff6fa0", prim="sphere:6"),
    ])


def hill(name, col, col2):
    return model(name, [
        sphere("Hill", (0, 0, 0), (30, 14, 22), col, prim="sphere:12"),
        sphere("Shoulder", (11, -1, 4), (18, 9, 14), col2, prim="sphere:12"),
    ])


def dune():
    return model("dune", [
        sphere("Dune", (0, 0, 0), (26, 6, 14), "#e9c98f", prim="sphere:12"),
        sphere("Crest", (6, 0, -2), (16, 4.5, 10), "#f1d6a3", prim="sphere:12"),
    ])


def cloud():
    w = "#ffffff"
    return model("cloud", [
        sphere("A", (0, 0, 0), (6, 3, 4), w, shader="unlit"),
        sphere("B", (3.2, -0.4, 0.5), (4.5, 2.4, 3.4), w, shader="unlit"),
        sphere("C", (-3.0, -0.5, -0.3), (4.2, 2.2, 3.2), "#f4f9ff", shader="unlit"),
    ])


# ---------------------------------------------------------------------------------------------
# Buildings and props
# ---------------------------------------------------------------------------------------------

WINDOW = "#8fd0ff"
FRAME = "#ffffff"


def window(name, pos, w=0.6, h=0.6, face=1):
    x, y, z = pos
    return group(name, pos=pos, children=[
        box("Frame", (0, 0, 0), (w + 0.12, h + 0.12, 0.06), FRAME),
        box("Glass", (0, 0, 0.02 * face), (w, h, 0.06), WINDOW),
    ])


def house_a():
    wall, roof, trim = "#fff1d6", "#e2533f", "#c8b28c"
    d = 3.2
    kids = [
        box("Base", (0, 0.1, 0), (3.6, 0.2, d + 0.2), trim),
        box("Walls", (0, 1.3, 0), (3.4, 2.4, d), wall),
        wedge("RoofFront", (0, 3.1, 0.9), (4.0, 1.3, 1.85), roof),
        wedge("RoofBack", (0, 3.1, -0.9), (4.0, 1.3, 1.85), roof, rot=(0, 180, 0)),
        box("Chimney", (1.0, 3.5, -0.5), (0.4, 1.0, 0.4), "#b0544a"),
        box("Door", (0.7, 0.95, d / 2 + 0.02), (0.7, 1.3, 0.06), "#8a5a34"),
        box("DoorBack", (0.7, 0.95, -d / 2 - 0.02), (0.7, 1.3, 0.06), "#8a5a34"),
    ]
    # Gable ends (the triangles under the roof): two thin wedges facing sideways.
    for sx, nm in ((-1, "GableL"), (1, "GableR")):
        kids.append(wedge(nm + "F", (sx * 1.68, 3.05, 0.8), (0.06, 1.15, 1.6), wall))
        kids.append(wedge(nm + "B", (sx * 1.68, 3.05, -0.8), (0.06, 1.15, 1.6), wall, rot=(0, 180, 0)))
    kids += [
        window("WinFront", (-0.8, 1.5, d / 2 + 0.02)),
        window("WinBack", (-0.8, 1.5, -d / 2 - 0.02), face=-1),
        window("WinBack2", (0.8, 1.8, -d / 2 - 0.02), face=-1),
        group("WinSideL", pos=(-1.72, 1.5, 0), rot=(0, 90, 0), children=[
            box("Frame", (0, 0, 0), (0.72, 0.72, 0.06), FRAME), box("Glass", (0, 0, 0.02), (0.6, 0.6, 0.06), WINDOW)]),
        group("WinSideR", pos=(1.72, 1.5, 0), rot=(0, 90, 0), children=[
            box("Frame", (0, 0, 0), (0.72, 0.72, 0.06), FRAME), box("Glass", (0, 0, 0.02), (0.6, 0.6, 0.06), WINDOW)]),
    ]
    return model("house_a", kids)


def house_b():
    wall, roof, trim = "#ffd977", "#3f7fd9", "#ffffff"
    kids = [
        box("Base", (0, 0.1, 0), (3.8, 0.2, 3.8), "#c9b48e"),
        box("Walls", (0, 1.9, 0), (3.5, 3.6, 3.5), wall),
        box("Floor2", (0, 2.0, 0), (3.56, 0.14, 3.56), trim),
        cone("Roof", (0, 4.55, 0), 5.6, 1.8, roof, rot=(0, 45, 0), prim="cone:4"),
        box("Door", (0, 0.85, 1.77), (0.8, 1.3, 0.06), "#6b4a2f"),
        box("Awning", (0, 1.65, 1.95), (1.3, 0.08, 0.45), roof),
    ]
    for i, x in enumerate((-1.0, 1.0)):
        kids.append(window("WinF%d" % i, (x, 2.85, 1.77)))
        kids.append(window("WinB%d" % i, (x, 2.85, -1.77), face=-1))
        kids.append(window("WinBL%d" % i, (x, 1.15, -1.77), face=-1))
    for sx, nm in ((-1, "L"), (1, "R")):
        for j, y in enumerate((1.15, 2.85)):
            kids.append(group("WinS%s%d" % (nm, j), pos=(sx * 1.77, y, 0), rot=(0, 90, 0), children=[
                box("Frame", (0, 0, 0), (0.72, 0.72, 0.06), FRAME),
                box("Glass", (0, 0, 0.02), (0.6, 0.6, 0.06), WINDOW)]))
    return model("house_b", kids)


def fence(name="fence", col="#f4efe4", post="#e8e0d0"):
    """A 2-unit section along x."""
    kids = []
    for i, x in enumerate((-1.0, 0.0, 1.0)):
        kids.append(box("Post%d" % i, (x, 0.45, 0), (0.12, 0.9, 0.12), post))
    kids.append(box("RailTop", (0, 0.7, 0), (2.1, 0.1, 0.06), col))
    kids.append(box("RailLow", (0, 0.35, 0), (2.1, 0.1, 0.06), col))
    return model(name, kids)


def fence_wood():
    return fence("fence_wood", "#b9814c", "#9c6b3e")


def street_lamp():
    pole = "#5a6068"
    return model("street_lamp", [
        cyl("Foot", (0, 0.15, 0), 0.3, 0.3, pole),
        cyl("Pole", (0, 1.7, 0), 0.12, 3.2, pole, prim="cylinder:8"),
        box("Arm", (0, 3.25, 0.35), (0.08, 0.08, 0.8), pole),
        box("Head", (0, 3.2, 0.75), (0.3, 0.14, 0.45), "#3e4349"),
        box("Bulb", (0, 3.11, 0.75), (0.22, 0.05, 0.35), "#fff3b0", shader="emissive"),
    ])


def traffic_cone():
    return model("traffic_cone", [
        box("Base", (0, 0.03, 0), (0.5, 0.06, 0.5), "#2f3238"),
        cone("Cone", (0, 0.39, 0), 0.42, 0.7, "#ff6a13"),
        cyl("Band", (0, 0.42, 0), 0.25, 0.1, "#ffffff"),
    ])


def sandbags():
    a, b = "#c8ad7c", "#b49868"
    kids = []
    for i in range(3):
        kids.append(capsule("Low%d" % i, (-0.72 + i * 0.72, 0.17, 0), 0.36, 0.78, a if i % 2 else b,
                            rot=(0, 0, 90)))
    for i in range(2):
        kids.append(capsule("Mid%d" % i, (-0.36 + i * 0.72, 0.47, 0), 0.34, 0.76, b if i % 2 else a,
                            rot=(0, 0, 90)))
    kids.append(capsule("Top", (0, 0.76, 0), 0.32, 0.74, a, rot=(0, 0, 90)))
    return model("sandbags", kids, "A wall of sandbags, 2.2 wide along x.")


def flag(name, col, col2):
    return model(name, [
        cyl("Foot", (0, 0.1, 0), 0.35, 0.2, "#7a7f87"),
        cyl("Pole", (0, 2.0, 0), 0.09, 4.0, "#e9edf2", prim="cylinder:8"),
        sphere("Knob", (0, 4.05, 0), 0.16, "#ffd23f", prim="sphere:8"),
        box("Cloth", (0.65, 3.45, 0), (1.2, 0.75, 0.04), col),
        box("Stripe", (0.65, 3.45, 0), (1.21, 0.22, 0.05), col2),
    ])


def curb_pair(name, a, b):
    """Two 1-unit curb blocks along z (a then b), 0.4 wide, top at y = 0.18."""
    return model(name, [
        bevel("A", (0, 0.09, -0.5), (0.42, 0.18, 0.98), a, amount=0.1),
        bevel("B", (0, 0.09, 0.5), (0.42, 0.18, 0.98), b, amount=0.1),
    ])


def finish_arch():
    red, white, dark = "#e63b3b", "#ffffff", "#222428"
    width = 11.0
    kids = []
    for sx, nm in ((-1, "PostL"), (1, "PostR")):
        x = sx * width / 2
        kids.append(bevel(nm, (x, 2.6, 0), (0.7, 5.2, 0.7), red, amount=0.15))
        kids.append(box(nm + "Foot", (x, 0.15, 0), (1.0, 0.3, 1.0), dark))
        kids.append(box(nm + "Stripe", (x, 2.6, 0), (0.74, 0.35, 0.74), white))
    kids.append(bevel("Banner", (0, 5.35, 0), (width + 0.7, 1.5, 0.4), red, amount=0.1))
    # The checkered band on both faces of the banner: 2 rows of squares.
    n = 22
    cell = width / n
    for face, z in (("Front", -0.215), ("Back", 0.215)):
        for row in range(2):
            for i in range(n):
                if (i + row) % 2:
                    continue
                x = -width / 2 + cell * (i + 0.5)
                kids.append(box("%s%d_%d" % (face, row, i), (x, 5.35 + (row - 0.5) * cell, z),
                                (cell, cell, 0.04), dark))
        kids.append(box(face + "Band", (0, 5.35, z * 0.98), (width, cell * 2, 0.03), white))
    kids.append(box("TopTrim", (0, 6.15, 0), (width + 0.9, 0.12, 0.5), "#ffd23f"))
    # The sign board on top; the level puts the word on it.
    kids.append(box("SignPostL", (-1.6, 6.4, 0), (0.14, 0.5, 0.14), dark))
    kids.append(box("SignPostR", (1.6, 6.4, 0), (0.14, 0.5, 0.14), dark))
    kids.append(bevel("Sign", (0, 7.2, 0), (4.8, 1.2, 0.3), "#ffd23f", amount=0.12))
    return model("finish_arch", kids, "Two posts and a banner with a checkered band, 11 wide.")


def finish_line():
    """A checkered strip across the road, 9.6 wide, flat on y = 0."""
    kids = [box("White", (0, 0.005, 0), (9.6, 0.02, 1.2), "#ffffff")]
    n = 16
    cell = 9.6 / n
    for row in range(2):
        for i in range(n):
            if (i + row) % 2 == 0:
                kids.append(box("C%d_%d" % (row, i), (-4.8 + cell * (i + 0.5), 0.012, (row - 0.5) * 0.6),
                                (cell, 0.02, 0.6), "#222428"))
    return model("finish_line", kids)


def crate():
    wood, dark = "#c98e4f", "#9a6636"
    kids = [box("Body", (0, 0.45, 0), (0.9, 0.9, 0.9), wood)]
    for i, (pos, size) in enumerate([
            ((0, 0.88, 0), (0.94, 0.08, 0.94)), ((0, 0.03, 0), (0.94, 0.07, 0.94)),
            ((0.44, 0.45, 0.44), (0.08, 0.9, 0.08)), ((-0.44, 0.45, 0.44), (0.08, 0.9, 0.08)),
            ((0.44, 0.45, -0.44), (0.08, 0.9, 0.08)), ((-0.44, 0.45, -0.44), (0.08, 0.9, 0.08))]):
        kids.append(box("Edge%d" % i, pos, size, dark))
    kids.append(box("Brace", (0, 0.45, 0.455), (0.12, 1.05, 0.02), dark, rot=(0, 0, 45)))
    kids.append(box("BraceBack", (0, 0.45, -0.455), (0.12, 1.05, 0.02), dark, rot=(0, 0, -45)))
    return model("supply_crate", kids)


def crate_stack():
    c = crate()["children"]
    return model("crate_stack", [
        group("A", pos=(-0.5, 0, 0), children=c),
        group("B", pos=(0.5, 0, 0.1), rot=(0, 10, 0), children=c),
        group("C", pos=(0, 0.9, 0.05), rot=(0, -8, 0), children=c),
    ])


def barrel():
    return model("oil_barrel", [
        cyl("Body", (0, 0.5, 0), 0.6, 1.0, "#2d8fd6", prim="cylinder:12"),
        cyl("RingT", (0, 0.78, 0), 0.62, 0.06, "#1f6fae", prim="cylinder:12"),
        cyl("RingB", (0, 0.22, 0), 0.62, 0.06, "#1f6fae", prim="cylinder:12"),
        cyl("Lid", (0, 1.0, 0), 0.52, 0.03, "#d7dde3", prim="cylinder:12"),
    ])


def water_tower():
    leg, tank = "#8c6a4a", "#c0392b"
    kids = []
    for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        kids.append(box("Leg%d" % i, (x * 0.9, 2.0, z * 0.9), (0.18, 4.0, 0.18), leg))
    kids.append(box("BraceX", (0, 1.7, 0.9), (2.0, 0.12, 0.1), leg, rot=(0, 0, 30)))
    kids.append(box("BraceX2", (0, 1.7, -0.9), (2.0, 0.12, 0.1), leg, rot=(0, 0, -30)))
    kids.append(box("Deck", (0, 4.05, 0), (2.6, 0.15, 2.6), "#6b4f36"))
    kids.append(cyl("Tank", (0, 5.1, 0), 2.4, 2.0, tank, prim=CYL_FINE))
    kids.append(cyl("TankBand", (0, 5.1, 0), 2.45, 0.2, "#ffffff", prim=CYL_FINE))
    kids.append(cone("Roof", (0, 6.5, 0), 2.7, 0.9, "#7f8c8d", prim="cone:16"))
    return model("water_tower", kids)


def tent(name="tent", col="#6f8a3a", col2="#5b7430"):
    return model(name, [
        wedge("SideF", (0, 0.8, 0.6), (2.6, 1.6, 1.2), col),
        wedge("SideB", (0, 0.8, -0.6), (2.6, 1.6, 1.2), col2, rot=(0, 180, 0)),
        box("Ridge", (0, 1.62, 0), (2.7, 0.08, 0.08), "#4a3b2a"),
        box("Door", (1.31, 0.55, 0), (0.04, 1.1, 0.7), "#2e3a1c"),
        box("Floor", (0, 0.02, 0), (2.8, 0.04, 2.6), "#c2a36b"),
    ], "An A-frame tent, ridge along x.")


def barrier():
    """A striped road barrier, 2.4 wide along x."""
    red, white = "#e5322d", "#ffffff"
    kids = [
        box("LegL", (-1.0, 0.45, 0), (0.1, 0.9, 0.5), "#3a3d42"),
        box("LegR", (1.0, 0.45, 0), (0.1, 0.9, 0.5), "#3a3d42"),
        box("Board", (0, 0.72, 0), (2.4, 0.34, 0.1), white),
    ]
    for i in range(5):
        kids.append(box("Stripe%d" % i, (-0.96 + i * 0.48, 0.72, 0), (0.22, 0.35, 0.12), red, rot=(0, 0, 35)))
    return model("road_barrier", kids)


def hay_bale():
    return model("hay_bale", [
        cyl("Bale", (0, 0.55, 0), 1.1, 1.2, "#e8c35a", rot=(0, 0, 90), prim="cylinder:12"),
        cyl("Face", (0, 0.55, 0), 0.9, 1.22, "#d9ad45", rot=(0, 0, 90), prim="cylinder:12"),
    ])


def road_tile(name, asphalt, line, edge):
    """10 units of road along z, 9.6 wide, top at y = 0: a dashed centre line, lane marks, edge lines."""
    return model(name, [
        box("Surface", (0, -0.1, 0), (9.6, 0.2, 10.02), asphalt),
        box("Dash1", (0, 0.004, -2.5), (0.22, 0.01, 2.6), line),
        box("Dash2", (0, 0.004, 2.5), (0.22, 0.01, 2.6), line),
        box("LaneL1", (-1.6, 0.004, -2.5), (0.12, 0.01, 1.8), edge),
        box("LaneL2", (-1.6, 0.004, 2.5), (0.12, 0.01, 1.8), edge),
        box("LaneR1", (1.6, 0.004, -2.5), (0.12, 0.01, 1.8), edge),
        box("LaneR2", (1.6, 0.004, 2.5), (0.12, 0.01, 1.8), edge),
        box("EdgeL", (-4.45, 0.004, 0), (0.16, 0.01, 10.02), edge),
        box("EdgeR", (4.45, 0.004, 0), (0.16, 0.01, 10.02), edge),
    ])


def ground(name, col):
    return model(name, [node("Ground", "plane", (0, 0, 0), None, col)])


def ground_patch(name, col):
    """A 10 x 10 flat patch of ground colour (scaled by the level): its top at y = -0.04, between
    the environment's ground (-0.08) and the road surface (0), far enough apart for the depth buffer."""
    return model(name, [box("Patch", (0, -0.05, 0), (10, 0.02, 10), col)])


def tire_stack():
    kids = []
    for i in range(3):
        kids.append(node("Tire%d" % i, "torus:0.35", (0, 0.12 + i * 0.22, 0), (0.9, 0.9, 0.9), "#2b2d31"))
    return model("tire_stack", kids)


def mountain():
    """A hazy far mountain; bluish so it reads as distant under any sky."""
    a, b, c = "#87b3dc", "#9dc3e6", "#f4f8fb"
    return model("mountain", [
        cone("Peak", (0, 17, 0), 62, 36, a, prim="cone:7"),
        cone("Side", (20, 10, 6), 40, 22, b, rot=(0, 20, 0), prim="cone:6"),
        cone("Snow", (0, 31.5, 0), 13.5, 7.5, c, prim="cone:7"),
    ])


def laser_beam():
    return model("laser_beam", [
        box("Beam", (0, 0, 7), (0.035, 0.035, 14), "#ff2a2a", shader="additive"),
        sphere("Dot", (0, 0, 14), 0.12, "#ff5050", shader="additive", prim="sphere:8"),
    ])


def target_marker():
    return model("target_marker", [
        node("Ring", "torus", (0, 0, 0), (1.1, 1.1, 1.1), "#ff3b3b", rot=(90, 0, 0), shader="unlit"),
        sphere("Dot", (0, 0, 0), 0.16, "#ff3b3b", shader="unlit", prim="sphere:8"),
    ])


def all_models():
    """Every model file of the game: name -> model dict."""
    ms = [
        soldier(), soldier_legs(), combat_knife(),
        tree_round(), tree_round("tree_round_autumn", "#f2a13a", "#e2852f", "#f7c04a"),
        tree_pine(), bush(), bush("bush_dry", "#a9b94a", "#93a63f"), flower_patch(),
        rock_a(), rock_b(), rock_a("rock_sand", "#d8b07a"), rock_desert(), cactus(),
        hill("hill_green", "#5dbb4f", "#4fae47"), hill("hill_autumn", "#c99a4a", "#b98c40"), dune(), cloud(),
        house_a(), house_b(), fence(), fence_wood(), street_lamp(), traffic_cone(), sandbags(),
        flag("flag_red", "#e53935", "#ffffff"), flag("flag_blue", "#2e7de0", "#ffd23f"),
        flag("flag_green", "#2fae4f", "#ffffff"),
        curb_pair("curb_red_white", "#e53935", "#ffffff"), curb_pair("curb_yellow_black", "#ffcc1f", "#2c2e33"),
        curb_pair("curb_orange_white", "#ff7b22", "#ffffff"),
        tree_round("tree_round_blossom", "#ff9ec7", "#ff86b8", "#ffc2dc"), tree_pine_snow(),
        rock_a("rock_snow", "#dfe8ef"), bush("bush_snow", "#eef5f9", "#d9e6ee"),
        hill("hill_snow", "#eef5fb", "#dbe7f1"),
        road_tile("road_snow", "#8e97a4", "#ffffff", "#eef6ff"),
        road_tile("road_concrete", "#868b92", "#ffd23f", "#eef0f2"),
        curb_pair("curb_blue_white", "#2e7de0", "#ffffff"),
        ground_patch("patch_snow", "#eef4f8"), ground_patch("patch_dirt", "#c4ad82"),
        mountain(), laser_beam(), target_marker(),
        finish_arch(), finish_line(), crate(), crate_stack(), barrel(), water_tower(),
        tent(), tent("tent_tan", "#c9a86a", "#b79558"), barrier(), hay_bale(), tire_stack(),
        road_tile("road_asphalt", "#7b828c", "#ffffff", "#f2f2f2"),
        road_tile("road_sunset", "#8a8790", "#ffe27a", "#fff2cf"),
        road_tile("road_sand", "#dcc08e", "#ffffff", "#f7ead0"),
        ground("ground_grass", "#6cc94f"),
        ground_patch("patch_autumn", "#93c44a"), ground_patch("patch_sand", "#ecbd72"),
    ]
    ms += list(soldier_rig()[1].values())
    return {m["_name"]: m for m in ms}
