#!/usr/bin/env python3
"""Writes the soldier's 22 guns and the weapon rig that holds them.

    python3 tools/gen_weapons.py            # regenerate (unchanged files are kept)
    python3 tools/gen_weapons.py --list     # print the files it writes

Output (committed, like the rest of the content):
  models/guns/<gun>.json                 one low-poly model per gun (tier order below)
  animations/gun_fire.controller.json    recoil on the trigger "Fire" (on every tier root)
  animations/gun_spin.controller.json    the minigun's spinning barrel cluster
  resources/Weapons/WeaponRig.json       the rig: 22 tier roots in tier order, then the main
                                         fire point "_mainFirePoss"
  models/guns/rig/<gun>.json             the rig's copy of each gun: its Body also holds the
                                         hidden "Accessories" group (AccessoriesItem on the tier
                                         root shows the one saved as "SelectedAcc")
  models/guns/accessory_<k>.json         the shop's five accessories on the reference rifle
                                         (the shop's preview mounts them with gun_mount())
  models/guns/fever/<gun>.json           the fever hand's copy of each fever gun (tiers 3 to 21):
                                         every attachment on, the glow shell lit, and the
                                         magazine (item 0) seated in "MagHome" so the reload can
                                         take it out ("MagHome/<magazine>")

Gun space: the hand holds the grip at the origin, the muzzle points along +z, up is +y
(the frame of the soldier's "Hand" node). Sizes are in world units (the soldier is 1.8 tall).

Every gun model is laid out the way the weapon level code reads it:
  <gun>                      tier root (Animator "gun_fire")
    Body                     child 0: the gun itself, never an item
      _<gun>FirePoss         muzzle point (sets the muzzle distance of the look-ahead ray)
      _<gun>KovanPoss        ejection port (where casings leave)
      Sparkle                burst played on an item once it has grown
      ...parts
    <Item0>, <Item1>, ...    children 1..: the attachments, in the order they are gained.
                             Each is one primitive with a SkinnedMeshRenderer whose blend shape 0
                             ("grow") shrinks it to nearly nothing at the point where it attaches:
                             weight 100 = not yet grown, 0 = finished. Item 0 starts grown and
                             shown; the others start at 100 and hidden. Each carries a
                             WeaponItemController (its burst, and the body parts it replaces,
                             such as iron sights under a scope).
The generator is deterministic: no randomness, fixed rounding, files rewritten only on change.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_common  # noqa: E402
from gen_nodes import Ids, comp, model_node, obj, ref  # noqa: E402

GUNS = ["glock", "mp5", "smg1", "p90", "m7", "ak47", "aug", "mtar", "rifle5", "rifle4", "rifle7", "scarL", "m4a1",
        "assoultRifle2", "rifle3", "rifle6", "assoultRifle1", "cobra", "bandy", "m249", "megagun", "minigun"]

# ---------------------------------------------------------------------------------------------
# Colours
# ---------------------------------------------------------------------------------------------

BLACK = "#1c1e21"
POLY = "#2a2d31"
GUNMETAL = "#3d4249"
STEEL = "#6b727b"
CHROME = "#b5bdc6"
TAN = "#b99a66"
TAN_DARK = "#8e7447"
OLIVE = "#59663b"
OLIVE_DARK = "#3e4829"
WOOD = "#7b4722"
WOOD_LIGHT = "#a0642f"
RED = "#c8322a"
ORANGE = "#e2762a"
GOLD = "#d8aa33"
GOLD_DARK = "#9c7720"
BLUE = "#2f6fc0"
CYAN = "#3fd8ff"
GREEN = "#3aa652"
LIME = "#8fe04a"
PURPLE = "#6d3fb5"
LENS = "#56e0ff"
LASER = "#ff3030"
BRASS = "#c99a3c"

# ---------------------------------------------------------------------------------------------
# Geometry helpers
# ---------------------------------------------------------------------------------------------

# Half extents of each primitive's mesh (the cylinder and capsule are 2 tall).
HALF = {"box": (0.5, 0.5, 0.5), "bevelbox": (0.5, 0.5, 0.5), "cylinder": (0.5, 1.0, 0.5), "capsule": (0.5, 1.0, 0.5),
        "sphere": (0.5, 0.5, 0.5), "cone": (0.5, 0.5, 0.5), "wedge": (0.5, 0.5, 0.5), "torus": (0.5, 0.5, 0.5)}

DIRS = {"back": (0, 0, -1), "front": (0, 0, 1), "up": (0, 1, 0), "down": (0, -1, 0), "left": (-1, 0, 0),
        "right": (1, 0, 0), "centre": (0, 0, 0)}


def _rot_x(a):
    c, s = math.cos(a), math.sin(a)
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def _rot_y(a):
    c, s = math.cos(a), math.sin(a)
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]


def _rot_z(a):
    c, s = math.cos(a), math.sin(a)
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def euler_matrix(e):
    """The engine's Euler order: roll about z, then pitch about x, then yaw about y."""
    ex, ey, ez = (math.radians(v) for v in e)
    return _mul(_rot_y(ey), _mul(_rot_x(ex), _rot_z(ez)))


def to_mesh_space(rot, d):
    """A direction of the parent's space in the node's own (unrotated) mesh space."""
    m = euler_matrix(rot or (0, 0, 0))
    return [sum(m[k][i] * d[k] for k in range(3)) for i in range(3)]  # transpose


def part(name, prim, pos, scale, color, rot=None, shader=None, segments=None, bevel=None, active=None):
    n = {"name": name, "primitive": prim}
    if segments:
        n["segments"] = segments
    if bevel is not None:
        n["bevel"] = bevel
    n["color"] = color
    if shader:
        n["shader"] = shader
    n["position"] = [gen_common.r(v) for v in pos]
    if rot and any(v != 0 for v in rot):
        n["rotation"] = list(rot)
    n["scale"] = [gen_common.r(v) for v in scale]
    if active is not None:
        n["active"] = active
    return n


def box(name, pos, size, color, rot=None, shader=None):
    return part(name, "box", pos, size, color, rot, shader)


def bbox(name, pos, size, color, rot=None, amount=0.2, shader=None):
    """A box with chamfered edges. The chamfer is a fraction of the unit mesh, so it stretches
    with the scale: it is eased off on long, thin parts, which would otherwise taper to points."""
    bevel = amount * math.sqrt(min(size) / max(size))
    return part(name, "bevelbox", pos, size, color, rot, shader, bevel=gen_common.r(bevel, 3))


AXIS_ROT = {"z": (90, 0, 0), "y": (0, 0, 0), "x": (0, 0, 90)}


def tube(name, pos, d, length, color, axis="z", segments=10, shader=None, dy=None):
    """A cylinder `length` long along the axis, `d` wide (`dy` tall when given)."""
    rot = AXIS_ROT[axis]
    if axis == "z":
        scale = (d, length / 2.0, dy if dy is not None else d)
    else:
        scale = (d, length / 2.0, d)
    return part(name, "cylinder", pos, scale, color, rot, shader, segments=segments)


def cone(name, pos, d, length, color, axis="z", segments=10, shader=None):
    """Tip towards +axis."""
    return part(name, "cone", pos, (d, length, d), color, AXIS_ROT[axis], shader, segments=segments)


def ball(name, pos, d, color, segments=10, shader=None):
    if not isinstance(d, (list, tuple)):
        d = (d, d, d)
    return part(name, "sphere", pos, d, color, None, shader, segments=segments)


def ring(name, pos, d, color, thickness=0.3, rot=(90, 0, 0)):
    """A torus standing upright across the z axis (rings of sights and barrel bands)."""
    n = part(name, "torus", pos, (d, d, d), color, rot, segments=14)
    n["thickness"] = thickness
    return n


def wedge(name, pos, size, color, rot=None):
    return part(name, "wedge", pos, size, color, rot)


def grow(node, attach):
    """Makes `node` an item: blend shape 0 shrinks it towards the side it attaches with."""
    d = DIRS[attach]
    m = to_mesh_space(node.get("rotation"), d)
    half = HALF[node["primitive"]]
    if node["primitive"] == "torus":  # as thick as its tube
        half = (0.5, node["thickness"] / 2.0, 0.5)
    pivot = [gen_common.r(round(m[i]) * half[i]) for i in range(3)]
    node["blendShapes"] = [{"name": "grow", "scale": [0.02, 0.02, 0.02], "pivot": pivot}]
    return node


# ---------------------------------------------------------------------------------------------
# Common gun parts
# ---------------------------------------------------------------------------------------------

def pistol_grip(z=0.0, color=POLY, h=0.12, w=0.036, d=0.05, tilt=16):
    return bbox("Grip", (0, -0.055, z - 0.005), (w, h, d), color, rot=(tilt, 0, 0), amount=0.25)


def trigger_guard(z=0.045, y=-0.012, color=BLACK):
    return [ring("TriggerGuard", (0, y, z), 0.05, color, thickness=0.22, rot=(0, 0, 90)),
            box("Trigger", (0, -0.005, z - 0.004), (0.008, 0.03, 0.01), STEEL, rot=(12, 0, 0))]


def iron_sights(front_z, rear_z, top_y, color=BLACK):
    return [box("FrontSight", (0, top_y + 0.018, front_z), (0.012, 0.036, 0.014), color),
            box("RearSight", (0, top_y + 0.012, rear_z), (0.03, 0.024, 0.014), color)]


def rail(top_y, z0, z1, color=BLACK, name="Rail"):
    return box(name, (0, top_y + 0.006, (z0 + z1) / 2), (0.028, 0.012, z1 - z0), color)


def points(name, fire, kovan):
    return [{"name": "_%sFirePoss" % name, "position": [gen_common.r(v) for v in fire]},
            {"name": "_%sKovanPoss" % name, "position": [gen_common.r(v) for v in kovan]},
            {"name": "Sparkle"}]


# Items. Each returns (node, attach); sizes follow the gun they are made for.

def it_mag_straight(z, top_y, length, color=BLACK, w=0.03, d=0.05, tilt=8, name="Magazine"):
    return grow(bbox(name, (0, top_y - length / 2, z - math.sin(math.radians(tilt)) * length / 2),
                     (w, length, d), color, rot=(tilt, 0, 0), amount=0.15), "up")


def it_mag_curved(z, top_y, length, color, w=0.032, d=0.06, name="Magazine"):
    """A banana magazine: a box swept forward (its bottom ahead of its top)."""
    return grow(bbox(name, (0, top_y - length / 2, z + length * 0.18), (w, length, d), color, rot=(-22, 0, 0),
                     amount=0.2), "up")


def it_silencer(muzzle_z, y, d, length, color=BLACK, name="Silencer"):
    return grow(tube(name, (0, y, muzzle_z + length / 2), d, length, color, segments=12), "back")


def it_brake(muzzle_z, y, d, length, color=STEEL, name="MuzzleBrake"):
    return grow(part(name, "bevelbox", (0, y, muzzle_z + length / 2), (d * 1.3, d, length), color, bevel=0.3),
                "back")


def it_scope(z, top_y, length, d=0.04, color=BLACK, name="Scope"):
    return grow(tube(name, (0, top_y + d / 2 + 0.012, z), d, length, color, segments=12), "down")


def it_reddot(z, top_y, color=BLACK, name="RedDot"):
    return grow(bbox(name, (0, top_y + 0.022, z), (0.032, 0.044, 0.05), color, amount=0.3), "down")


def it_holo(z, top_y, color=BLACK, name="HoloSight"):
    return grow(box(name, (0, top_y + 0.026, z), (0.036, 0.052, 0.07), color), "down")


def it_stock(back_z, y, length, h, color, w=0.04, name="Stock"):
    return grow(bbox(name, (0, y, back_z - length / 2), (w, h, length), color, amount=0.2), "front")


def it_foregrip(z, under_y, color=BLACK, h=0.08, name="Foregrip"):
    return grow(bbox(name, (0, under_y - h / 2, z), (0.03, h, 0.034), color, amount=0.3), "up")


def it_laser(z, y, side=1, color=LASER, name="Laser"):
    return grow(box(name, (side * 0.038, y, z), (0.02, 0.022, 0.07), color, shader="emissive"),
                "left" if side > 0 else "right")


def it_light(z, under_y, color=STEEL, name="Flashlight"):
    return grow(tube(name, (0, under_y - 0.018, z), 0.032, 0.08, color, segments=10), "up")


def it_bipod(z, under_y, length=0.14, color=BLACK, name="Bipod"):
    """Two splayed legs: a flat four-sided cone hanging from its tip."""
    return grow(part(name, "cone", (0, under_y - length / 2, z), (0.11, length, 0.025), color, rot=(180, 0, 0),
                     segments=4), "up")


def it_bayonet(muzzle_z, y, color=CHROME, name="Bayonet"):
    return grow(wedge(name, (0, y, muzzle_z + 0.07), (0.01, 0.035, 0.16), color, rot=(0, 180, 0)), "back")


def it_drum(z, top_y, d, color, name="DrumMag"):
    return grow(tube(name, (0, top_y - d / 2, z), d, 0.06, color, axis="x", segments=14), "up")


# ---------------------------------------------------------------------------------------------
# The guns, tier by tier. Each returns (body parts, items, fire point, casing point); an item is
# (node, [paths of the body parts it replaces, relative to the tier root]).
# ---------------------------------------------------------------------------------------------

def glock():
    top = 0.094
    body = [
        bbox("Slide", (0, 0.076, 0.075), (0.034, 0.036, 0.2), GUNMETAL, amount=0.18),
        box("SlideSerrations", (0, 0.076, 0.0), (0.036, 0.03, 0.03), BLACK),
        box("Frame", (0, 0.046, 0.07), (0.031, 0.026, 0.17), POLY),
        tube("Barrel", (0, 0.078, 0.178), 0.016, 0.01, BLACK),
        pistol_grip(0.0, POLY, h=0.11, tilt=14),
    ] + trigger_guard(0.05, 0.022) + iron_sights(0.16, -0.01, top)
    items = [
        (it_mag_straight(-0.018, -0.098, 0.03, BLACK, w=0.038, d=0.055, tilt=14, name="MagBase"), []),
        (grow(bbox("Compensator", (0, 0.076, 0.197), (0.036, 0.038, 0.04), STEEL, amount=0.2), "back"), []),
        (grow(tube("TacLight", (0, 0.022, 0.13), 0.028, 0.06, BLACK), "up"), []),
    ]
    return body, items, (0, 0.078, 0.2), (0.02, 0.09, 0.09)


def mp5():
    top = 0.1
    body = [
        tube("Receiver", (0, 0.07, 0.1), 0.05, 0.3, GUNMETAL, segments=12, dy=0.06),
        box("Spine", (0, 0.092, 0.1), (0.03, 0.02, 0.28), BLACK),
        bbox("Handguard", (0, 0.058, 0.3), (0.052, 0.052, 0.12), BLACK, amount=0.35),
        tube("Barrel", (0, 0.07, 0.39), 0.02, 0.06, BLACK),
        ring("FrontHood", (0, 0.1, 0.33), 0.04, BLACK, thickness=0.2),
        tube("CockingTube", (0, 0.094, 0.3), 0.018, 0.12, STEEL),
        pistol_grip(0.0, BLACK),
        box("MagWell", (0, 0.034, 0.15), (0.036, 0.03, 0.05), BLACK),
        box("RearCap", (0, 0.07, -0.06), (0.05, 0.06, 0.02), BLACK),
    ] + trigger_guard(0.045)
    items = [
        (it_mag_curved(0.15, 0.02, 0.14, BLACK, w=0.028, d=0.045), []),
        (it_stock(-0.07, 0.06, 0.18, 0.05, BLACK, w=0.03, name="Stock"), []),
        (it_reddot(0.08, top, BLACK), []),
        (it_light(0.3, 0.032, STEEL), []),
        (it_silencer(0.42, 0.07, 0.045, 0.16, BLACK), []),
    ]
    return body, items, (0, 0.07, 0.42), (0.03, 0.08, 0.1)


def smg1():
    top = 0.11
    body = [
        bbox("Receiver", (0, 0.07, 0.08), (0.05, 0.08, 0.24), OLIVE, amount=0.15),
        box("TopCover", (0, 0.108, 0.08), (0.046, 0.01, 0.22), OLIVE_DARK),
        tube("Barrel", (0, 0.07, 0.23), 0.022, 0.06, BLACK),
        box("Grip", (0, -0.05, 0.02), (0.036, 0.13, 0.05), OLIVE_DARK),
        box("GripPlate", (0, -0.115, 0.02), (0.04, 0.01, 0.054), BLACK),
    ] + trigger_guard(0.07, 0.02) + iron_sights(0.19, -0.02, top)
    items = [
        (it_mag_straight(0.02, -0.12, 0.06, BLACK, w=0.028, d=0.04, tilt=0), []),
        (grow(box("WireStock", (0, 0.06, -0.12), (0.03, 0.05, 0.16), STEEL), "front"), []),
        (it_silencer(0.26, 0.07, 0.042, 0.14, BLACK), []),
        (it_holo(0.07, top, BLACK), ["Body/RearSight"]),
    ]
    return body, items, (0, 0.07, 0.26), (0.03, 0.09, 0.11)


def p90():
    body = [
        bbox("Shell", (0, 0.06, 0.06), (0.064, 0.1, 0.38), POLY, amount=0.35),
        bbox("ThumbHole", (0, -0.02, -0.05), (0.05, 0.07, 0.14), POLY, amount=0.4),
        bbox("FrontGuard", (0, 0.0, 0.15), (0.05, 0.06, 0.06), BLACK, amount=0.4),
        tube("Barrel", (0, 0.06, 0.27), 0.022, 0.04, BLACK),
        box("ButtPad", (0, 0.04, -0.125), (0.066, 0.12, 0.02), BLACK),
    ]
    top = 0.11
    items = [
        (grow(box("TopMagazine", (0, top + 0.012, 0.06), (0.05, 0.026, 0.26), "#d6a84c", shader="transparent"),
              "down"), []),
        (grow(ring("RingSight", (0, top + 0.05, 0.06), 0.05, BLACK, thickness=0.25), "down"), []),
        (it_silencer(0.29, 0.06, 0.04, 0.13, BLACK), []),
        (it_laser(0.2, 0.05, 1), []),
        (it_foregrip(0.16, -0.03, BLACK, h=0.06), []),
    ]
    return body, items, (0, 0.06, 0.29), (0.0, 0.0, -0.02)


def m7():
    top = 0.115
    body = [
        bbox("Receiver", (0, 0.075, 0.1), (0.055, 0.08, 0.34), TAN, amount=0.12),
        box("Lower", (0, 0.03, 0.06), (0.045, 0.04, 0.2), TAN_DARK),
        bbox("Handguard", (0, 0.075, 0.37), (0.058, 0.07, 0.22), TAN, amount=0.2),
        box("HandguardSlots", (0.03, 0.075, 0.37), (0.004, 0.03, 0.18), BLACK),
        tube("Barrel", (0, 0.075, 0.52), 0.022, 0.1, BLACK),
        rail(top, -0.02, 0.46),
        pistol_grip(0.0, BLACK),
        box("StockTube", (0, 0.07, -0.1), (0.03, 0.035, 0.12), BLACK),
    ] + trigger_guard(0.045)
    items = [
        (it_mag_straight(0.14, 0.01, 0.12, BLACK, w=0.032, d=0.06, tilt=-6), []),
        (it_stock(-0.16, 0.06, 0.14, 0.08, TAN, w=0.04), []),
        (it_scope(0.13, top + 0.012, 0.2, 0.045), []),
        (it_bipod(0.42, 0.04, 0.16), []),
        (it_silencer(0.57, 0.075, 0.055, 0.2, TAN_DARK), []),
    ]
    return body, items, (0, 0.075, 0.57), (0.03, 0.09, 0.12)


def ak47():
    top = 0.105
    body = [
        box("Receiver", (0, 0.075, 0.1), (0.05, 0.06, 0.3), GUNMETAL),
        box("DustCover", (0, 0.105, 0.08), (0.046, 0.012, 0.24), STEEL),
        bbox("Handguard", (0, 0.065, 0.34), (0.05, 0.05, 0.18), WOOD, amount=0.3),
        tube("GasTube", (0, 0.1, 0.35), 0.02, 0.2, WOOD_LIGHT),
        tube("Barrel", (0, 0.065, 0.5), 0.018, 0.16, BLACK),
        box("FrontSightPost", (0, 0.09, 0.53), (0.016, 0.05, 0.02), BLACK),
        bbox("Grip", (0, -0.05, -0.005), (0.034, 0.11, 0.045), WOOD, rot=(20, 0, 0), amount=0.25),
        box("RearSight", (0, top + 0.012, 0.22), (0.03, 0.02, 0.03), BLACK),
    ] + trigger_guard(0.05)
    items = [
        (it_mag_curved(0.17, 0.045, 0.16, "#8a4a1e", w=0.03, d=0.055, name="BananaMag"), []),
        (grow(bbox("WoodStock", (0, 0.045, -0.13), (0.04, 0.08, 0.2), WOOD, rot=(-8, 0, 0), amount=0.25), "front"),
         []),
        (grow(box("SideScope", (0.04, 0.12, 0.1), (0.028, 0.04, 0.14), BLACK), "left"), []),
        (it_brake(0.58, 0.065, 0.03, 0.05, STEEL), []),
        (it_bayonet(0.6, 0.035), []),
    ]
    return body, items, (0, 0.065, 0.58), (0.03, 0.09, 0.12)


def aug():
    body = [
        bbox("Shell", (0, 0.06, 0.04), (0.062, 0.1, 0.4), OLIVE, amount=0.4),
        bbox("Butt", (0, 0.04, -0.16), (0.06, 0.12, 0.06), OLIVE, amount=0.4),
        ring("TriggerGuardBig", (0, -0.02, 0.05), 0.09, OLIVE, thickness=0.2, rot=(0, 0, 90)),
        tube("Barrel", (0, 0.065, 0.36), 0.024, 0.2, BLACK),
        bbox("Grip", (0, -0.05, 0.0), (0.034, 0.1, 0.045), OLIVE, rot=(10, 0, 0), amount=0.3),
        box("TopRail", (0, 0.117, 0.06), (0.028, 0.014, 0.2), BLACK),
    ]
    top = 0.124
    items = [
        (grow(box("ClearMag", (0, -0.03, -0.1), (0.028, 0.11, 0.05), "#cfd6d0", rot=(-12, 0, 0),
                  shader="transparent"), "up"), []),
        (it_scope(0.07, top, 0.18, 0.046, OLIVE_DARK, name="Scope"), []),
        (grow(bbox("FoldGrip", (0, -0.01, 0.2), (0.028, 0.09, 0.03), OLIVE, rot=(-15, 0, 0), amount=0.3), "up"), []),
        (it_brake(0.46, 0.065, 0.034, 0.05, BLACK), []),
        (it_laser(0.24, 0.065, 1), []),
    ]
    return body, items, (0, 0.065, 0.46), (0.035, 0.08, -0.06)


def mtar():
    body = [
        bbox("Shell", (0, 0.055, 0.03), (0.058, 0.11, 0.34), BLACK, amount=0.3),
        bbox("Cheek", (0, 0.09, -0.1), (0.06, 0.04, 0.1), TAN, amount=0.4),
        bbox("Guard", (0, -0.02, 0.06), (0.05, 0.06, 0.12), TAN, amount=0.4),
        tube("Barrel", (0, 0.06, 0.24), 0.022, 0.08, BLACK),
        rail(0.11, -0.04, 0.18),
        bbox("Grip", (0, -0.05, 0.0), (0.034, 0.1, 0.045), TAN, rot=(14, 0, 0), amount=0.3),
    ]
    items = [
        (it_mag_straight(-0.08, -0.01, 0.1, BLACK, w=0.03, d=0.05, tilt=-10), []),
        (it_reddot(0.05, 0.12, BLACK), []),
        (it_foregrip(0.14, -0.02, TAN, h=0.07), []),
        (it_silencer(0.28, 0.06, 0.045, 0.16, TAN_DARK), []),
    ]
    return body, items, (0, 0.06, 0.28), (0.03, 0.08, -0.05)


def rifle5():
    """A G36-style rifle: grey polymer with a carry handle."""
    top = 0.11
    body = [
        bbox("Receiver", (0, 0.07, 0.12), (0.056, 0.08, 0.36), "#4a4f55", amount=0.25),
        bbox("Handguard", (0, 0.065, 0.38), (0.058, 0.066, 0.18), "#4a4f55", amount=0.35),
        box("CarryHandle", (0, 0.135, 0.12), (0.03, 0.03, 0.2), "#4a4f55"),
        box("HandleLeg", (0, 0.118, 0.04), (0.026, 0.02, 0.03), "#4a4f55"),
        tube("Barrel", (0, 0.07, 0.53), 0.02, 0.14, BLACK),
        pistol_grip(0.0, "#4a4f55"),
        box("StockHinge", (0, 0.07, -0.07), (0.05, 0.06, 0.02), BLACK),
    ] + trigger_guard(0.05)
    items = [
        (grow(box("Magazine", (0, -0.02, 0.17), (0.03, 0.12, 0.06), "#c8c9c4", rot=(-12, 0, 0),
                  shader="transparent"), "up"), []),
        (grow(bbox("SkeletonStock", (0, 0.06, -0.17), (0.036, 0.09, 0.18), "#4a4f55", amount=0.3), "front"), []),
        (it_silencer(0.6, 0.07, 0.046, 0.16, BLACK), []),
        (it_laser(0.38, 0.07, 1), []),
    ]
    return body, items, (0, 0.07, 0.6), (0.035, 0.09, 0.13)


def rifle4():
    """A FAMAS-style bullpup with its long carry handle."""
    body = [
        bbox("Shell", (0, 0.055, 0.02), (0.06, 0.1, 0.44), "#3b4a3a", amount=0.3),
        box("LongHandle", (0, 0.14, 0.07), (0.024, 0.03, 0.34), BLACK),
        box("HandleFront", (0, 0.115, 0.23), (0.02, 0.04, 0.02), BLACK),
        box("HandleRear", (0, 0.115, -0.08), (0.02, 0.04, 0.02), BLACK),
        tube("Barrel", (0, 0.055, 0.34), 0.022, 0.2, BLACK),
        bbox("Grip", (0, -0.05, 0.0), (0.034, 0.1, 0.045), BLACK, rot=(14, 0, 0), amount=0.3),
        ring("BigGuard", (0, -0.02, 0.05), 0.085, BLACK, thickness=0.18, rot=(0, 0, 90)),
    ]
    items = [
        (it_mag_straight(-0.12, 0.0, 0.1, BLACK, w=0.03, d=0.05, tilt=0), []),
        (grow(part("CheekPiece", "bevelbox", (0, 0.115, -0.16), (0.05, 0.03, 0.1), "#3b4a3a", bevel=0.4), "down"), []),
        (it_bipod(0.2, 0.0, 0.15), []),
        (it_brake(0.44, 0.055, 0.032, 0.05, BLACK), []),
    ]
    return body, items, (0, 0.055, 0.44), (0.035, 0.08, -0.06)


def rifle7():
    """An FAL-style battle rifle: wood furniture, long barrel."""
    top = 0.11
    body = [
        box("Receiver", (0, 0.075, 0.11), (0.05, 0.07, 0.32), GUNMETAL),
        box("TopCover", (0, 0.114, 0.1), (0.044, 0.012, 0.26), BLACK),
        bbox("Handguard", (0, 0.065, 0.37), (0.054, 0.06, 0.18), WOOD_LIGHT, amount=0.3),
        tube("Barrel", (0, 0.07, 0.55), 0.02, 0.2, BLACK),
        box("CarryHandle", (0, 0.14, 0.22), (0.012, 0.02, 0.08), BLACK),
        bbox("Grip", (0, -0.05, -0.005), (0.034, 0.11, 0.045), WOOD_LIGHT, rot=(18, 0, 0), amount=0.25),
    ] + trigger_guard(0.05) + iron_sights(0.5, 0.02, top)
    items = [
        (it_mag_straight(0.16, 0.04, 0.12, BLACK, w=0.032, d=0.06, tilt=-4), []),
        (grow(bbox("WoodStock", (0, 0.05, -0.15), (0.042, 0.09, 0.22), WOOD_LIGHT, rot=(-6, 0, 0), amount=0.25),
              "front"), []),
        (it_scope(0.1, top, 0.2, 0.044), ["Body/RearSight"]),
        (it_bipod(0.43, 0.035, 0.16), []),
        (it_brake(0.65, 0.07, 0.034, 0.07, STEEL), []),
    ]
    return body, items, (0, 0.07, 0.65), (0.03, 0.095, 0.13)


def scarL():
    top = 0.12
    body = [
        bbox("Upper", (0, 0.085, 0.16), (0.054, 0.06, 0.44), TAN, amount=0.15),
        box("Lower", (0, 0.035, 0.06), (0.048, 0.045, 0.2), TAN_DARK),
        rail(top - 0.005, -0.04, 0.37),
        box("SideRail", (0.03, 0.08, 0.32), (0.006, 0.016, 0.1), BLACK),
        tube("Barrel", (0, 0.08, 0.48), 0.022, 0.12, BLACK),
        bbox("Grip", (0, -0.05, -0.005), (0.034, 0.11, 0.045), BLACK, rot=(16, 0, 0), amount=0.25),
        box("StockBase", (0, 0.07, -0.07), (0.046, 0.06, 0.04), BLACK),
    ] + trigger_guard(0.05)
    items = [
        (it_mag_curved(0.14, 0.02, 0.12, TAN_DARK, w=0.03, d=0.055), []),
        (grow(bbox("FoldingStock", (0, 0.07, -0.17), (0.044, 0.08, 0.16), TAN, amount=0.3), "front"), []),
        (it_holo(0.1, top + 0.006, BLACK), []),
        (it_foregrip(0.33, 0.05, BLACK), []),
        (it_silencer(0.54, 0.08, 0.05, 0.18, TAN_DARK), []),
    ]
    return body, items, (0, 0.08, 0.54), (0.032, 0.095, 0.14)


def m4a1():
    top = 0.118
    body = [
        box("Upper", (0, 0.09, 0.1), (0.05, 0.05, 0.28), BLACK),
        box("Lower", (0, 0.045, 0.06), (0.046, 0.04, 0.2), POLY),
        bbox("QuadRail", (0, 0.085, 0.34), (0.056, 0.056, 0.2), BLACK, amount=0.12),
        rail(top - 0.003, -0.04, 0.44),
        tube("Barrel", (0, 0.085, 0.5), 0.018, 0.12, BLACK),
        box("FrontSightBlock", (0, 0.13, 0.45), (0.016, 0.05, 0.02), BLACK),
        tube("BufferTube", (0, 0.085, -0.1), 0.03, 0.12, BLACK),
        pistol_grip(0.0, POLY),
    ] + trigger_guard(0.05)
    items = [
        (it_mag_straight(0.13, 0.03, 0.13, "#2f3236", w=0.03, d=0.055, tilt=-8), []),
        (grow(bbox("CollapsibleStock", (0, 0.07, -0.2), (0.042, 0.08, 0.12), POLY, amount=0.3), "front"), []),
        (it_reddot(0.09, top + 0.006, BLACK), []),
        (it_bipod(0.42, 0.055, 0.22), []),
        (it_silencer(0.56, 0.085, 0.046, 0.17, GUNMETAL), []),
    ]
    return body, items, (0, 0.085, 0.56), (0.03, 0.1, 0.12)


def assoultRifle2():
    """A modern rifle in black with orange accents and an angular shroud."""
    top = 0.125
    body = [
        bbox("Receiver", (0, 0.08, 0.12), (0.058, 0.08, 0.36), BLACK, amount=0.2),
        box("AccentStripe", (0.03, 0.08, 0.12), (0.004, 0.02, 0.3), ORANGE, shader="emissive"),
        box("Shroud", (0, 0.08, 0.4), (0.064, 0.07, 0.22), GUNMETAL),
        box("ShroudCut", (0.033, 0.08, 0.4), (0.004, 0.04, 0.16), ORANGE),
        tube("Barrel", (0, 0.08, 0.56), 0.024, 0.1, BLACK),
        rail(top - 0.005, 0.0, 0.45),
        bbox("Grip", (0, -0.05, -0.005), (0.036, 0.11, 0.046), ORANGE, rot=(16, 0, 0), amount=0.3),
        bbox("Stock", (0, 0.07, -0.15), (0.046, 0.09, 0.2), BLACK, amount=0.3),
    ] + trigger_guard(0.05)
    items = [
        (it_mag_straight(0.16, 0.03, 0.13, ORANGE, w=0.032, d=0.058, tilt=-6), []),
        (it_holo(0.12, top, BLACK), []),
        (it_foregrip(0.38, 0.04, ORANGE), []),
        (it_laser(0.42, 0.08, 1), []),
        (it_brake(0.61, 0.08, 0.04, 0.07, ORANGE), []),
    ]
    return body, items, (0, 0.08, 0.61), (0.035, 0.1, 0.14)


def rifle3():
    """A long marksman rifle with a thin barrel and a heavy stock."""
    top = 0.115
    body = [
        box("Receiver", (0, 0.08, 0.1), (0.05, 0.06, 0.3), "#33423a"),
        tube("Bolt", (0.03, 0.09, 0.05), 0.02, 0.04, CHROME, axis="x"),
        bbox("Forend", (0, 0.065, 0.36), (0.05, 0.05, 0.24), "#33423a", amount=0.3),
        tube("Barrel", (0, 0.08, 0.6), 0.018, 0.3, BLACK),
        bbox("Stock", (0, 0.06, -0.17), (0.046, 0.1, 0.26), "#33423a", amount=0.3),
        bbox("Grip", (0, -0.045, 0.0), (0.034, 0.1, 0.045), "#33423a", rot=(24, 0, 0), amount=0.3),
    ] + trigger_guard(0.05)
    items = [
        (it_mag_straight(0.14, 0.045, 0.07, BLACK, w=0.03, d=0.06, tilt=0), []),
        (it_scope(0.11, top, 0.26, 0.05, BLACK, name="LongScope"), []),
        (grow(box("CheekRest", (0, 0.125, -0.14), (0.04, 0.03, 0.1), "#33423a"), "down"), []),
        (it_bipod(0.38, 0.04, 0.18), []),
        (it_silencer(0.75, 0.08, 0.044, 0.2, BLACK), []),
    ]
    return body, items, (0, 0.08, 0.75), (0.035, 0.1, 0.06)


def rifle6():
    """A heavy rifle with a drum magazine and a ribbed barrel shroud."""
    top = 0.13
    body = [
        bbox("Receiver", (0, 0.085, 0.1), (0.064, 0.09, 0.34), GUNMETAL, amount=0.15),
        tube("Shroud", (0, 0.085, 0.4), 0.07, 0.26, BLACK, segments=8),
        ring("Rib1", (0, 0.085, 0.32), 0.08, STEEL, thickness=0.18),
        ring("Rib2", (0, 0.085, 0.4), 0.08, STEEL, thickness=0.18),
        ring("Rib3", (0, 0.085, 0.48), 0.08, STEEL, thickness=0.18),
        tube("Barrel", (0, 0.085, 0.58), 0.026, 0.1, BLACK),
        pistol_grip(0.0, BLACK),
        bbox("Stock", (0, 0.07, -0.16), (0.05, 0.1, 0.2), BLACK, amount=0.25),
    ] + trigger_guard(0.05) + iron_sights(0.5, 0.0, top)
    items = [
        (it_drum(0.14, 0.04, 0.13, BLACK), []),
        (it_scope(0.1, top, 0.18, 0.05, GUNMETAL), ["Body/RearSight"]),
        (it_foregrip(0.4, 0.05, BLACK), []),
        (it_brake(0.64, 0.085, 0.045, 0.06, STEEL), []),
        (it_laser(0.3, 0.085, -1), []),
    ]
    return body, items, (0, 0.085, 0.64), (0.04, 0.11, 0.12)


def assoultRifle1():
    """A futuristic rifle: white shell with glowing blue lines."""
    white = "#dfe4ea"
    top = 0.13
    body = [
        bbox("Shell", (0, 0.08, 0.14), (0.064, 0.1, 0.46), white, amount=0.35),
        box("GlowLine", (0.033, 0.085, 0.14), (0.004, 0.012, 0.4), CYAN, shader="emissive"),
        box("GlowLineL", (-0.033, 0.085, 0.14), (0.004, 0.012, 0.4), CYAN, shader="emissive"),
        tube("Barrel", (0, 0.08, 0.44), 0.03, 0.12, GUNMETAL, segments=8),
        tube("Emitter", (0, 0.08, 0.51), 0.02, 0.02, CYAN, shader="emissive"),
        bbox("Grip", (0, -0.05, -0.005), (0.036, 0.11, 0.046), GUNMETAL, rot=(16, 0, 0), amount=0.3),
        bbox("Stock", (0, 0.07, -0.16), (0.05, 0.1, 0.16), white, amount=0.35),
    ]
    items = [
        (grow(bbox("EnergyCell", (0, 0.01, 0.16), (0.034, 0.1, 0.06), CYAN, shader="emissive", amount=0.3), "up"),
         []),
        (grow(bbox("VisorSight", (0, top + 0.02, 0.1), (0.05, 0.04, 0.08), BLUE, amount=0.3), "down"), []),
        (grow(bbox("Fin", (0, 0.155, 0.32), (0.01, 0.05, 0.14), white, amount=0.3), "down"), []),
        (it_foregrip(0.34, 0.03, GUNMETAL), []),
        (grow(ring("PlasmaRing", (0, 0.08, 0.535), 0.06, CYAN, thickness=0.3), "back"), []),
    ]
    return body, items, (0, 0.08, 0.53), (0.035, 0.11, 0.12)


def cobra():
    """A snake-green energy rifle with a fanged muzzle."""
    top = 0.125
    body = [
        bbox("Receiver", (0, 0.08, 0.12), (0.06, 0.09, 0.38), "#234a2c", amount=0.35),
        box("Scales", (0, 0.125, 0.12), (0.04, 0.012, 0.32), GREEN),
        box("GlowLine", (0.031, 0.07, 0.12), (0.004, 0.014, 0.34), LIME, shader="emissive"),
        tube("Barrel", (0, 0.08, 0.42), 0.034, 0.22, "#1a3320", segments=8),
        cone("Fang", (0, 0.06, 0.55), 0.03, 0.06, CHROME),
        bbox("Grip", (0, -0.05, -0.005), (0.036, 0.11, 0.046), "#1a3320", rot=(18, 0, 0), amount=0.3),
        bbox("Stock", (0, 0.075, -0.15), (0.05, 0.09, 0.18), "#234a2c", amount=0.35),
    ] + trigger_guard(0.05)
    items = [
        (grow(tube("VenomCanister", (0, 0.0, 0.17), 0.05, 0.1, LIME, axis="y", shader="emissive"), "up"), []),
        (grow(bbox("HoodSight", (0, top + 0.025, 0.1), (0.07, 0.04, 0.09), GREEN, amount=0.4), "down"), []),
        (grow(cone("UpperFang", (0, 0.1, 0.55), 0.03, 0.06, CHROME), "back"), []),
        (it_foregrip(0.36, 0.05, "#1a3320"), []),
        (grow(ring("CoilRing", (0, 0.08, 0.45), 0.07, LIME, thickness=0.3), "centre"), []),
    ]
    return body, items, (0, 0.08, 0.57), (0.035, 0.11, 0.14)


def bandy():
    """A bull-barrelled heavy rifle with an ammo belt over its side, red and black."""
    top = 0.13
    body = [
        bbox("Receiver", (0, 0.08, 0.1), (0.07, 0.1, 0.36), "#2b2021", amount=0.2),
        box("RedPlate", (0.036, 0.08, 0.1), (0.004, 0.05, 0.26), RED),
        tube("BullBarrel", (0, 0.08, 0.42), 0.05, 0.28, BLACK, segments=8),
        ring("BarrelBand", (0, 0.08, 0.34), 0.065, RED, thickness=0.2),
        pistol_grip(0.0, "#2b2021"),
        bbox("Stock", (0, 0.07, -0.17), (0.056, 0.11, 0.2), "#2b2021", amount=0.3),
    ] + trigger_guard(0.05)
    items = [
        (grow(box("AmmoBox", (0.0, 0.0, 0.14), (0.07, 0.08, 0.1), OLIVE), "up"), []),
        (grow(box("AmmoBelt", (0.05, 0.06, 0.1), (0.02, 0.03, 0.2), BRASS), "left"), []),
        (it_scope(0.08, top, 0.16, 0.05, RED), []),
        (it_bipod(0.46, 0.05, 0.2), []),
        (it_brake(0.56, 0.08, 0.06, 0.07, RED), []),
    ]
    return body, items, (0, 0.08, 0.56), (0.04, 0.11, 0.12)


def m249():
    """The light machine gun: box magazine, feed cover, carry handle, heat shield."""
    top = 0.13
    body = [
        box("Receiver", (0, 0.085, 0.08), (0.06, 0.08, 0.34), GUNMETAL),
        bbox("FeedCover", (0, 0.13, 0.06), (0.058, 0.02, 0.16), BLACK, amount=0.2),
        box("HeatShield", (0, 0.1, 0.36), (0.05, 0.03, 0.22), BLACK),
        tube("Barrel", (0, 0.08, 0.46), 0.024, 0.34, BLACK),
        tube("GasCylinder", (0, 0.055, 0.36), 0.022, 0.2, STEEL),
        box("CarryHandle", (0, 0.16, 0.2), (0.016, 0.03, 0.1), BLACK),
        pistol_grip(0.0, BLACK),
        bbox("Stock", (0, 0.07, -0.17), (0.05, 0.1, 0.2), POLY, amount=0.2),
    ] + trigger_guard(0.05)
    items = [
        (grow(bbox("BoxMagazine", (-0.05, 0.02, 0.09), (0.06, 0.1, 0.1), OLIVE_DARK, amount=0.15), "right"), []),
        (grow(box("Belt", (-0.03, 0.1, 0.1), (0.03, 0.02, 0.06), BRASS), "right"), []),
        (it_bipod(0.5, 0.04, 0.22), []),
        (it_reddot(0.02, top + 0.01, BLACK), []),
        (it_brake(0.63, 0.08, 0.04, 0.06, BLACK), []),
    ]
    return body, items, (0, 0.08, 0.63), (0.04, 0.12, 0.1)


def megagun():
    """A gold twin-barrelled heavy gun."""
    top = 0.16
    body = [
        bbox("Housing", (0, 0.09, 0.1), (0.1, 0.12, 0.4), GOLD, amount=0.25),
        box("Trim", (0, 0.155, 0.1), (0.07, 0.012, 0.34), GOLD_DARK),
        tube("BarrelL", (-0.025, 0.09, 0.46), 0.04, 0.34, GOLD_DARK, segments=8),
        tube("BarrelR", (0.025, 0.09, 0.46), 0.04, 0.34, GOLD_DARK, segments=8),
        box("BarrelClamp", (0, 0.09, 0.45), (0.1, 0.05, 0.03), BLACK),
        bbox("Grip", (0, -0.05, -0.005), (0.04, 0.11, 0.05), BLACK, rot=(14, 0, 0), amount=0.3),
        bbox("Stock", (0, 0.08, -0.17), (0.07, 0.12, 0.16), GOLD, amount=0.3),
    ] + trigger_guard(0.05)
    items = [
        (grow(tube("Cell", (0, 0.0, 0.18), 0.06, 0.09, ORANGE, axis="y", shader="emissive"), "up"), []),
        (it_scope(0.08, top, 0.18, 0.055, BLACK), []),
        (grow(bbox("SideArmour", (0.062, 0.09, 0.16), (0.02, 0.09, 0.22), GOLD_DARK, amount=0.3), "left"), []),
        (it_foregrip(0.36, 0.03, BLACK, h=0.09), []),
        (grow(box("TwinBrake", (0, 0.09, 0.66), (0.11, 0.05, 0.05), BLACK), "back"), []),
    ]
    return body, items, (0, 0.09, 0.65), (0.055, 0.13, 0.12)


def minigun():
    """Six barrels around a motor that spins them, an ammo box and a carry handle."""
    body = [
        tube("Motor", (0, 0.09, 0.08), 0.12, 0.22, GUNMETAL, segments=12),
        bbox("Housing", (0, 0.12, -0.05), (0.1, 0.1, 0.12), BLACK, amount=0.2),
        box("SpadeGrip", (0, 0.02, -0.13), (0.02, 0.12, 0.02), BLACK),
        box("CarryHandle", (0, 0.2, 0.05), (0.02, 0.02, 0.16), BLACK),
        box("HandlePostF", (0, 0.175, 0.12), (0.02, 0.05, 0.02), BLACK),
        box("HandlePostB", (0, 0.175, -0.02), (0.02, 0.05, 0.02), BLACK),
        bbox("Grip", (0, -0.05, -0.005), (0.04, 0.11, 0.05), BLACK, rot=(8, 0, 0), amount=0.3),
    ]
    barrels = {"name": "Barrels", "position": [0, 0.09, 0.42], "children": [
        tube("Hub", (0, 0, -0.18), 0.1, 0.04, STEEL, segments=12),
        tube("Spindle", (0, 0, 0.0), 0.03, 0.4, BLACK, segments=8),
        ring("Clamp", (0, 0, 0.1), 0.1, STEEL, thickness=0.25),
        ring("MuzzleClamp", (0, 0, 0.19), 0.1, STEEL, thickness=0.25),
    ] + [tube("Barrel%d" % i, (round(0.036 * math.cos(math.radians(60 * i)), 4),
                                round(0.036 * math.sin(math.radians(60 * i)), 4), 0.02), 0.022, 0.4, GUNMETAL,
              segments=6) for i in range(6)]}
    body.append(barrels)
    items = [
        (grow(box("AmmoBox", (-0.0, -0.02, 0.1), (0.1, 0.09, 0.14), OLIVE), "up"), []),
        (grow(box("FeedChute", (-0.07, 0.06, 0.08), (0.03, 0.06, 0.1), BRASS), "right"), []),
        (grow(bbox("HeatShield", (0, 0.15, 0.4), (0.05, 0.02, 0.32), BLACK, amount=0.2), "down"), []),
        (grow(bbox("FrontHandle", (0, 0.0, 0.28), (0.03, 0.1, 0.03), BLACK, amount=0.3), "up"), []),
        (grow(ring("FlashRing", (0, 0.09, 0.63), 0.12, ORANGE, thickness=0.25), "back"), []),
    ]
    return body, items, (0, 0.09, 0.63), (-0.07, 0.06, 0.02)


BUILDERS = [glock, mp5, smg1, p90, m7, ak47, aug, mtar, rifle5, rifle4, rifle7, scarL, m4a1, assoultRifle2, rifle3,
            rifle6, assoultRifle1, cobra, bandy, m249, megagun, minigun]


# The fever glow: a shell around each gun's barrel line that the fever mode lights up (it swaps
# the shell's material from the clear FeverGlowOff to the additive FeverGlowOn and back). It
# has a blend shape so that it is a skinned renderer, as the fever's mesh lists hold.
FEVER_GLOW_OFF = "FeverGlowOff"
FEVER_GLOW_ON = "FeverGlowOn"
FEVER_GLOW_BACK = -0.16  # the guns reach this far behind the grip


def fever_glow(fire):
    length = fire[2] - FEVER_GLOW_BACK + 0.04
    return {"name": "FeverGlow", "primitive": "bevelbox", "bevel": 0.45, "material": FEVER_GLOW_OFF,
            "position": [0, fire[1] - 0.035, FEVER_GLOW_BACK + length / 2], "scale": [0.1, 0.16, length],
            "blendShapes": [{"name": "pulse", "scale": [1.25, 1.25, 1.05]}]}


def fever_materials():
    return {
        "resources/Materials/%s.json" % FEVER_GLOW_OFF: {"shader": "transparent", "color": "#ffa03000"},
        "resources/Materials/%s.json" % FEVER_GLOW_ON: {"shader": "additive", "color": "#ff8a20"},
    }


def build_gun(name):
    body, items, fire, kovan = BUILDERS[GUNS.index(name)]()
    body_node = {"name": "Body", "children": points(name, fire, kovan) + body + [fever_glow(fire)]}
    item_nodes = []
    for i, (node, _closes) in enumerate(items):
        if i > 0:
            node["active"] = False
        item_nodes.append(node)
    return {"children": [body_node] + item_nodes}, items


# ---------------------------------------------------------------------------------------------
# Accessories
# ---------------------------------------------------------------------------------------------
# The shop's five accessories (shop index 0..4; 5 is "none"), laid out on a reference rifle (the
# AK-47: top of the receiver at y 0.127, body from z -0.05 to 0.54). Each gun carries them in an
# "Accessories" group under its Body, moved and scaled by gun_mount() so they sit on that gun
# (the weapon rig and the shop's preview both do); AccessoriesItem on the tier root shows the
# one saved as "SelectedAcc".

ACC_REF_TOP, ACC_REF_BACK, ACC_REF_FRONT = 0.127, -0.05, 0.54
ACCESSORY_NAMES = ["Scope", "Laser", "Star", "Flag", "Shield"]
SCOPE_LENS = "#37d5ff"
LASER_RED = "#ff3b3b"
MEDAL_GOLD = "#ffd23f"
FLAG_GREEN = "#3ddc84"
PLATE_ORANGE = "#ff8a1f"


def accessory_parts(k):
    """The parts of accessory k in the reference rifle's gun space."""
    if k == 0:  # a scope on a rail mount over the receiver
        return [
            box("Mount", (0, 0.137, 0.12), (0.03, 0.02, 0.1), GUNMETAL),
            tube("Tube", (0, 0.172, 0.12), 0.05, 0.22, BLACK, segments=12),
            tube("Bell", (0, 0.172, 0.235), 0.066, 0.05, BLACK, segments=12),
            tube("Lens", (0, 0.172, 0.262), 0.056, 0.006, SCOPE_LENS, segments=12, shader="emissive"),
            tube("Eyepiece", (0, 0.172, 0.0), 0.058, 0.04, POLY, segments=12),
            tube("Turret", (0, 0.2, 0.12), 0.024, 0.02, STEEL, axis="y"),
        ]
    if k == 1:  # a laser under the handguard, its emitter lit
        return [
            bbox("Housing", (0, 0.018, 0.36), (0.036, 0.036, 0.1), POLY),
            ball("Emitter", (0, 0.018, 0.412), 0.03, LASER_RED, shader="emissive"),
            box("Stripe", (0, 0.037, 0.36), (0.038, 0.006, 0.06), LASER_RED, shader="emissive"),
        ]
    if k == 2:  # a gold star medal on the right of the receiver
        return [
            tube("Medal", (0.032, 0.08, 0.12), 0.075, 0.01, MEDAL_GOLD, axis="x", segments=12),
            ball("Star", (0.038, 0.08, 0.12), (0.012, 0.04, 0.04), "#fff3b0", shader="emissive"),
        ]
    if k == 3:  # a pennant on an aerial at the back
        return [
            tube("Aerial", (0.022, 0.24, -0.02), 0.008, 0.22, CHROME, axis="y"),
            box("Pennant", (0.022, 0.31, 0.035), (0.006, 0.07, 0.1), FLAG_GREEN),
            ball("Tip", (0.022, 0.352, -0.02), 0.016, MEDAL_GOLD),
        ]
    return [  # an armour plate along the handguard
        bbox("Plate", (0.036, 0.07, 0.3), (0.012, 0.085, 0.17), PLATE_ORANGE),
        box("Stripe", (0.043, 0.07, 0.3), (0.004, 0.02, 0.15), "#ffffff"),
    ]


def accessory_model(k):
    return {"children": accessory_parts(k)}


def gun_mount(name):
    """(position, uniform scale) of a gun's accessories group: the reference layout scaled to
    the gun's length and moved onto its top and the middle of its body."""
    body = build_gun(name)[0]["children"][0]
    top, back, front = -1.0, 1.0, -1.0
    for n in body["children"]:
        if n.get("primitive") not in ("box", "bevelbox") or n["name"] == "FeverGlow":
            continue
        (x, y, z), (_, sy, sz) = n.get("position", [0, 0, 0]), n.get("scale", [1, 1, 1])
        if abs(x) > 0.03:
            continue
        top, back, front = max(top, y + sy / 2), min(back, z - sz / 2), max(front, z + sz / 2)
    k = max(0.5, min(1.3, (front - back) / (ACC_REF_FRONT - ACC_REF_BACK)))
    mid, ref_mid = (front + back) / 2, (ACC_REF_FRONT + ACC_REF_BACK) / 2
    return (0.0, gen_common.r(top - k * ACC_REF_TOP), gen_common.r(mid - k * ref_mid)), gen_common.r(k, 3)


def accessories_group(name):
    """The hidden accessories group of a gun: Accessory0..4, all hidden."""
    pos, k = gun_mount(name)
    return {"name": "Accessories", "position": list(pos), "scale": k, "active": False,
            "children": [{"name": "Accessory%d" % a, "active": False, "children": accessory_parts(a)}
                         for a in range(len(ACCESSORY_NAMES))]}


def rig_gun(name):
    """A gun of the weapon rig: the gun with its accessories group under the Body."""
    m, _ = build_gun(name)
    m["children"][0]["children"].append(accessories_group(name))
    return m



# ---------------------------------------------------------------------------------------------
# Animations
# ---------------------------------------------------------------------------------------------

def recoil_controller():
    kick = {
        "length": 0.08,
        "curves": [{
            "path": "",
            "position": [{"time": 0, "value": [0, 0, 0]},
                         {"time": 0.025, "value": [0, 0.004, -0.03], "easeOut": 1},
                         {"time": 0.08, "value": [0, 0, 0], "easeIn": 1}],
            "rotation": [{"time": 0, "value": [0, 0, 0]},
                         {"time": 0.025, "value": [-4, 0, 0], "easeOut": 1},
                         {"time": 0.08, "value": [0, 0, 0], "easeIn": 1}],
        }],
    }
    return {
        "_comment": "Gun recoil: the tier root kicks back and up on each shot (trigger Fire).",
        "parameters": [{"name": "Fire", "type": "trigger"}],
        "states": [{"name": "Idle"}, {"name": "Fire", "clip": kick}],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Any State", "to": "Fire", "canTransitionToSelf": True,
             "conditions": [{"parameter": "Fire", "mode": "If"}]},
            {"from": "Fire", "to": "Idle", "hasExitTime": True, "exitTime": 1},
        ],
    }


def spin_controller():
    keys = [{"time": 0.1 * i, "value": [0, 0, 120 * i]} for i in range(4)]
    return {
        "_comment": "The minigun's barrel cluster turns about the gun's axis, three turns a second.",
        "states": [{"name": "Spin", "clip": {"length": 0.3, "loop": True, "curves": [{"path": "", "rotation": keys}]}}],
    }


# ---------------------------------------------------------------------------------------------
# The rig
# ---------------------------------------------------------------------------------------------

def sparkle_fields():
    return {
        "duration": 0.4, "looping": False, "playOnAwake": False,
        "startLifetime": [0.2, 0.4], "startSpeed": [0.6, 1.6], "startSize": [0.025, 0.05],
        "startColor": "#fff6b0", "startColor2": "#ffd040", "randomStartColor": True,
        "simulationSpace": "World", "maxParticles": 16, "rateOverTime": 0, "bursts": [[0, 12]],
        "shape": "Sphere", "shapeRadius": 0.04, "sizeOverLifetime": [1.0, 0.1],
        "colorOverLifetimeStart": "#ffffffff", "colorOverLifetimeEnd": "#ffffff00",
    }


def rig_prefab(gun_items):
    ids = Ids()
    rig_id = ids()
    children = []
    for t, name in enumerate(GUNS):
        items = gun_items[name]
        overrides = [{"path": "Body/Sparkle", "addComponents": [comp("ParticleSystem", sparkle_fields())]}]
        for i, (node, closes) in enumerate(items):
            item = node["name"]
            fields = {
                "CloseItemArray": [ref(rig_id, "%s/%s" % (name, c)) for c in closes],
                "_particles": ref(rig_id, "%s/Body/Sparkle" % name),
                "_effectPoss": ref(rig_id, "%s/%s" % (name, item)),
            }
            overrides.append({"path": item, "addComponents": [comp("WeaponItemController", fields)]})
            if i > 0:
                overrides.append({"path": item, "component": "SkinnedMeshRenderer",
                                  "fields": {"blendShapeWeights": [100]}})
        if name == "minigun":
            overrides.append({"path": "Body/Barrels", "addComponents": [comp("Animator", {"controller": "gun_spin"})]})
        acc = "%s/Body/Accessories" % name
        children.append(model_node("guns/rig/" + name, name=name, active=(t == 0), components=[
            comp("Animator", {"controller": "gun_fire"}),
            comp("AccessoriesItem", {"_accessoery": ref(rig_id, acc), "_accessoeryArray": [
                ref(rig_id, "%s/Accessory%d" % (acc, a)) for a in range(len(ACCESSORY_NAMES))]})], overrides=overrides))
    # Where every bullet starts, whatever the gun (the guns' own muzzles only set the look-ahead
    # distance): just ahead of the hand, on the line of the barrels. After the tier roots, so
    # the roots keep their tier indices.
    children.append(obj("_mainFirePoss", pos=(0, 0.075, 0.5)))
    root = obj("WeaponRig", id=rig_id, children=children,
               comment="The soldier's guns: 22 tier roots in tier order (glock .. minigun). Parent under the "
                       "soldier's Hand; point PlayerController._weapons at the tier roots.")
    return {"root": root}


# The guns the fever hand reloads: tiers 3 to 21, in fever-index order.
FEVER_GUNS = GUNS[3:]


def fever_gun(name):
    """The fever hand's copy of a gun: complete (every attachment shown), its glow shell lit, and
    its magazine (item 0) moved into a "MagHome" group that holds the magazine's seat, so that
    the magazine itself sits at its home's origin with no turn of its own."""
    m, _ = build_gun(name)
    body, mag, rest = m["children"][0], m["children"][1], m["children"][2:]
    for node in body["children"]:
        if node["name"] == "FeverGlow":
            node["material"] = FEVER_GLOW_ON
    for node in rest:
        node.pop("active", None)
    home = {"name": "MagHome", "position": mag.pop("position", [0, 0, 0])}
    if "rotation" in mag:
        home["rotation"] = mag.pop("rotation")
    home["children"] = [mag]
    return {"children": [body, home] + rest}


def fever_magazine(name):
    """(magazine name, seat position, seat rotation) of a fever gun, in the gun's frame."""
    home = fever_gun(name)["children"][1]
    return home["children"][0]["name"], tuple(home["position"]), tuple(home.get("rotation", (0, 0, 0)))


def all_files():
    files = {}
    gun_items = {}
    for name in GUNS:
        m, items = build_gun(name)
        files["models/guns/%s.json" % name] = m
        gun_items[name] = items
    for name in FEVER_GUNS:
        files["models/guns/fever/%s.json" % name] = fever_gun(name)
    files["animations/gun_fire.controller.json"] = recoil_controller()
    files["animations/gun_spin.controller.json"] = spin_controller()
    for name in GUNS:
        files["models/guns/rig/%s.json" % name] = rig_gun(name)
    for k in range(len(ACCESSORY_NAMES)):
        files["models/guns/accessory_%d.json" % k] = accessory_model(k)
    files["resources/Weapons/WeaponRig.json"] = rig_prefab(gun_items)
    files.update(fever_materials())
    return files


def main(argv):
    return gen_common.run("gen_weapons", all_files(), argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
