#!/usr/bin/env python3
"""The other enemy kinds, built on the soldier enemy's body (gen_enemies.py): the shield
enemies with their riot shields, and their models, animator controllers, clips and prefabs.

    python3 tools/gen_enemy_kinds.py          # writes the changed files under assets/
    python3 tools/gen_enemy_kinds.py --list   # the files it writes

Writes:
  models/riot_shield.json                   the riot shield: a tall panel with a visor window
  models/riot_shield_broken.json            the same shot to pieces: split, askew, cracked
  models/enemy_shield_soldier.json          the riot soldier: navy uniform, helmet, the shield
                                            on a mount before his chest ("ShieldMount/Shield",
                                            its "Whole" and "Broken" versions below it)
  animations/enemy_shield.controller.json   Guard, Walk, Open (shield swung aside), Fire, APose
  animations/enemy_shield_*.clip.json
  resources/Enemies/ShieldEnemy.json        standing shield enemy (ShieldEnemyController)
  resources/Enemies/ShieldPatrolEnemy.json  patrolling shield enemy (ShieldPatrolEnemyController)
  models/trench_cover.json, models/enemy_trench_soldier.json, animations/enemy_trench*.json,
  resources/Enemies/TrenchEnemy.json        a trench enemy behind sandbags, leaning out by Yon
  models/rope_post.json, models/rope_line.json, models/rope_anchor.json, animations/enemy_rope*.json,
  resources/Enemies/RopeEnemySag.json, RopeEnemySol.json   the rope enemy and his rope set-up
  models/scout_tower*.json, animations/enemy_scout*.json,
  resources/Enemies/ScoutTower.json         a lookout with a scout, its charge and two barrels
  models/enemy_boss.json, animations/enemy_boss*.json (idle, strike, win, death, two hit reactions
                                            and the hurt stance they leave him in),
  resources/Enemies/Boss.json               the boss: a giant with a sledgehammer
  resources/Enemies/BossSection.json        the boss or, by remote "hardFail", two soldiers

Sizes are in metres; every enemy stands on y = 0 and faces +z in its own frame.
"""

import copy
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_common  # noqa: E402
import gen_enemies as E  # noqa: E402
from gen_enemies import (ANIM, BAR, BONES, ENEMY, FOOT, HITBOX, HULL, MODEL, ROOT, WEAPON,  # noqa: E402
                         bone_override, box, bevel, clip, component, cyl, group, health_bar, hull_points,
                         muzzle_flash, node, wedge, with_low)

# ---------------------------------------------------------------------------------------------
# Models
# ---------------------------------------------------------------------------------------------

SHIELD = {
    "panel": "#33475f",
    "window": "#a9d3f2",
    "rim": "#14171c",
    "stripe": "#f2c230",
    "grip": "#24272c",
}
SHIELD_W, SHIELD_H, SHIELD_T = 0.66, 1.18, 0.05


def riot_shield():
    """Built around its own centre, facing +z; the grip is on the back (-z)."""
    w, h, t = SHIELD_W, SHIELD_H, SHIELD_T
    return {"children": [
        bevel("Panel", (0, 0, 0), (w, h, t), SHIELD["panel"], amount=0.12),
        box("Window", (0, 0.3, t / 2 + 0.004), (w * 0.72, h * 0.26, 0.01), SHIELD["window"]),
        box("WindowBar", (0, 0.3, t / 2 + 0.01), (w * 0.76, 0.03, 0.012), SHIELD["rim"]),
        box("Stripe", (0, -0.08, t / 2 + 0.004), (w * 0.9, 0.09, 0.01), SHIELD["stripe"]),
        box("StripeLow", (0, -0.22, t / 2 + 0.004), (w * 0.9, 0.03, 0.01), SHIELD["stripe"]),
        box("RimTop", (0, h / 2 - 0.02, 0), (w + 0.02, 0.05, t + 0.02), SHIELD["rim"]),
        box("RimBottom", (0, -h / 2 + 0.02, 0), (w + 0.02, 0.05, t + 0.02), SHIELD["rim"]),
        box("RimL", (-w / 2, 0, 0), (0.04, h, t + 0.02), SHIELD["rim"]),
        box("RimR", (w / 2, 0, 0), (0.04, h, t + 0.02), SHIELD["rim"]),
        box("Grip", (0, 0, -t / 2 - 0.05), (0.06, 0.26, 0.06), SHIELD["grip"]),
    ]}


def riot_shield_broken():
    """The shield shot to pieces: the panel split along a jagged crack, the lower half knocked
    askew, the window starred with cracks and a corner missing; the same size and centre as the
    whole shield, so it takes its place when the shield flies off."""
    w, h, t = SHIELD_W, SHIELD_H, SHIELD_T
    crack = "#0d0f12"
    top_h, low_h = h * 0.5, h * 0.4
    return {"children": [
        # The upper half, tilted a little on the crack.
        group("Upper", pos=(-0.01, h / 4, 0), rot=(0, 0, 4), children=[
            bevel("Panel", (0, 0, 0), (w, top_h, t), SHIELD["panel"], amount=0.12),
            box("Window", (0, 0.05, t / 2 + 0.004), (w * 0.72, h * 0.26, 0.01), "#d6ecfa"),
            box("CrackA", (-0.06, 0.06, t / 2 + 0.012), (0.3, 0.014, 0.01), crack, rot=(0, 0, 38)),
            box("CrackB", (0.08, 0.03, t / 2 + 0.012), (0.24, 0.014, 0.01), crack, rot=(0, 0, -52)),
            box("CrackC", (0.0, 0.1, t / 2 + 0.012), (0.2, 0.012, 0.01), crack, rot=(0, 0, 5)),
            box("RimTop", (0, top_h / 2 - 0.02, 0), (w + 0.02, 0.05, t + 0.02), SHIELD["rim"]),
            box("RimL", (-w / 2, 0, 0), (0.04, top_h, t + 0.02), SHIELD["rim"]),
            box("Grip", (0, -top_h / 2 + 0.08, -t / 2 - 0.05), (0.06, 0.2, 0.06), SHIELD["grip"]),
        ]),
        # The lower half, knocked askew and missing its left corner.
        group("Lower", pos=(0.05, -h / 4 - 0.06, 0.01), rot=(6, 0, -9), children=[
            bevel("Panel", (0.06, 0, 0), (w - 0.12, low_h, t), SHIELD["panel"], amount=0.12),
            box("Stripe", (0.06, 0.1, t / 2 + 0.004), (w * 0.8, 0.09, 0.01), SHIELD["stripe"]),
            box("StripeLow", (0.06, -0.04, t / 2 + 0.004), (w * 0.8, 0.03, 0.01), SHIELD["stripe"]),
            box("Crack", (0.12, 0.0, t / 2 + 0.012), (0.22, 0.014, 0.01), crack, rot=(0, 0, 60)),
            box("RimBottom", (0.06, -low_h / 2 + 0.02, 0), (w - 0.1, 0.05, t + 0.02), SHIELD["rim"]),
            box("RimR", (w / 2, 0, 0), (0.04, low_h, t + 0.02), SHIELD["rim"]),
        ]),
        # Shards of the missing corner, still hanging on.
        box("ShardA", (-w / 2 + 0.06, -h / 4 + 0.02, 0.02), (0.1, 0.14, t), SHIELD["panel"], rot=(10, 20, 35)),
        box("ShardB", (-w / 2 + 0.14, -h / 4 - 0.12, 0.03), (0.08, 0.09, t), SHIELD["window"], rot=(-15, 10, -25)),
    ]}


def find(node, path):
    for name in path.split("/"):
        node = next(c for c in node["children"] if c["name"] == name)
    return node


def recolor(node, table):
    if node.get("color") in table:
        node["color"] = table[node["color"]]
    for c in node.get("children", []):
        recolor(c, table)


RIOT_COLORS = {E.C["uniform"]: "#26324a", E.C["uniform_dark"]: "#1b2336", E.C["red"]: "#f2c230"}
SHIELD_MOUNT = BONES["Spine"] + "/ShieldMount"
SHIELD_PATH = SHIELD_MOUNT + "/Shield"
# The mount's local pose under the spine: closed before the chest, open swung out to his left.
MOUNT_CLOSED = ((0.02, 0.16, 0.42), (0, 0, 0))
MOUNT_FIRE = ((-0.16, 0.16, 0.4), (0, -18, 0))
MOUNT_OPEN = ((-0.5, 0.12, 0.16), (0, -70, 0))


def shield_soldier():
    m = E.enemy_soldier()
    recolor(m, RIOT_COLORS)
    find(m, BONES["Head"] + "/Helmet")["active"] = True
    spine = find(m, BONES["Spine"])
    shield = riot_shield()
    # The shield as carried, and shot to pieces (shown once it flies off broken).
    spine["children"].append(group("ShieldMount", pos=MOUNT_CLOSED[0], children=[
        group("Shield", children=[group("Whole", children=shield["children"]),
                                  group("Broken", children=riot_shield_broken()["children"], active=False)])]))
    return m


# ---------------------------------------------------------------------------------------------
# Animations: the soldier's bones plus the shield mount
# ---------------------------------------------------------------------------------------------


def with_mount(c, poses):
    """Adds the shield mount's curve to clip `c`: poses = [(time, (position, rotation))]."""
    c["curves"].append({"path": "Model/" + SHIELD_MOUNT,
                        "position": E.keys([(t, p[0]) for t, p in poses]),
                        "rotation": E.keys([(t, p[1]) for t, p in poses])})
    return c


# Shield arm: the left arm holds the shield's grip before the chest.
GUARD_ARMS = {"UpperArmL": ("abs", (-75, 10, 0)), "LowerArmL": ("abs", (-70, 0, 0)),
              "UpperArmR": (15, 0, 0), "LowerArmR": (5, 0, 0)}


def shield_guard():
    a = dict(GUARD_ARMS, Spine=(4, 0, 0), Head=(6, 0, 0))
    b = dict(GUARD_ARMS, Spine=(2, 0, 0), Head=(4, 3, 0))
    c = clip(2.0, [(0.0, a), (1.0, b), (2.0, a)], hips=[(0, (0, -0.04, 0)), (1.0, (0, -0.05, 0)), (2.0, (0, -0.04, 0))],
             comment="Behind the shield: crouched a little, the shield before the chest.")
    return with_mount(c, [(0, MOUNT_CLOSED), (1.0, ((0.02, 0.15, 0.42), (0, 0, 0))), (2.0, MOUNT_CLOSED)])


def shield_fire():
    still = dict(GUARD_ARMS, UpperArmR=(0, 0, 0), LowerArmR=(0, 0, 0), Spine=(0, 8, 0), Head=(0, -6, 0))
    kick = dict(still, UpperArmR=(-6, 0, 0), LowerArmR=(-5, 0, 0), Spine=(-3, 8, 0))
    c = clip(1 / 3.0, [(0.0, still), (0.05, kick), (0.2, still), (1 / 3.0, still)], ease=0.5,
             hips=[(0, (0, -0.04, 0)), (1 / 3.0, (0, -0.04, 0))],
             comment="Firing past the shield: the rifle out at his right, a kick every 20 frames.")
    return with_mount(c, [(0, MOUNT_FIRE), (1 / 3.0, MOUNT_FIRE)])


def shield_walk():
    base = E.walk()
    # The walk's arms carry the rifle; the shield arm holds the shield instead.
    for cv in base["curves"]:
        if cv["path"].endswith("UpperArmL") or cv["path"].endswith("LowerArmL"):
            bone = cv["path"].rsplit("/", 1)[1]
            for k in cv["rotation"]:
                k["value"] = list(GUARD_ARMS[bone][1])
    base["_comment"] = "Advancing behind the closed shield."
    return with_mount(base, [(0, MOUNT_CLOSED), (0.5, ((0.02, 0.18, 0.42), (0, 0, 0))), (1.0, MOUNT_CLOSED)])


def shield_open():
    arms = {"UpperArmL": ("abs", (-40, 70, 0)), "LowerArmL": ("abs", (-30, 0, 0)),
            "UpperArmR": (0, 0, 0), "LowerArmR": (0, 0, 0)}
    still = dict(arms, Spine=(0, 0, 0), Head=(0, 0, 0))
    kick = dict(arms, UpperArmR=(-6, 0, 0), LowerArmR=(-5, 0, 0), Spine=(-3, 0, 0))
    c = clip(0.3, [(0.0, still), (0.05, kick), (0.2, still), (0.3, still)], ease=0.5,
             comment="Shield open: swung out to his left, the rifle levelled and firing.")
    return with_mount(c, [(0, MOUNT_OPEN), (0.3, MOUNT_OPEN)])


def shield_controller():
    def t(frm, to, dur, cond):
        return {"from": frm, "to": to, "duration": dur, "conditions": cond}
    return {
        "_comment": "Shield enemies. Fire (bool) fires past the shield (standing kind) or from behind the open "
                    "shield; Run walks behind the closed shield; ShieldOpen swings it aside; APose precedes "
                    "the ragdoll.",
        "parameters": [
            {"name": "Fire", "type": "bool", "default": False},
            {"name": "ShieldOpen", "type": "bool", "default": False},
            {"name": "Run", "type": "bool", "default": False},
            {"name": "APose", "type": "trigger"},
        ],
        "states": [
            {"name": "Guard", "clip": "enemy_shield_guard"},
            {"name": "Fire", "clip": "enemy_shield_fire"},
            {"name": "Walk", "clip": "enemy_shield_walk"},
            {"name": "Open", "clip": "enemy_shield_open"},
            {"name": "APose", "clip": "enemy_apose"},
        ],
        "defaultState": "Guard",
        "transitions": [
            t("Any State", "APose", 0.0, [{"parameter": "APose", "mode": "If"}]),
            t("Guard", "Fire", 0.15, [{"parameter": "Fire", "mode": "If"}, {"parameter": "Run", "mode": "IfNot"}]),
            t("Fire", "Guard", 0.2, [{"parameter": "Fire", "mode": "IfNot"}]),
            t("Guard", "Walk", 0.15, [{"parameter": "Run", "mode": "If"}]),
            t("Walk", "Open", 0.2, [{"parameter": "ShieldOpen", "mode": "If"}]),
            t("Open", "Walk", 0.2, [{"parameter": "ShieldOpen", "mode": "IfNot"}]),
        ],
    }


# ---------------------------------------------------------------------------------------------
# Prefabs
# ---------------------------------------------------------------------------------------------


def body_fields(kind_fields):
    f = {
        "_enemyType": "Kalkanli",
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
    }
    f.update(kind_fields)
    return f


def weapon_overrides():
    return [
        {"path": WEAPON, "layer": "Debris", "addComponents": [
            component("Rigidbody", {"mass": 0.8, "isKinematic": True, "useGravity": False, "angularDrag": 0.5}),
            component("BoxCollider", {"center": [0, 0.03, 0.2], "size": [0.09, 0.2, 0.95]})]},
        {"path": WEAPON + "/Muzzle", "addComponents": [muzzle_flash()]},
    ]


def shield_prefab(name, controller, comment, owner_field):
    shield_override = {"path": SHIELD_PATH, "tag": "Kalkan", "layer": "Enemy", "addComponents": [
        component("Rigidbody", {"mass": 4.0, "isKinematic": True, "useGravity": False, "drag": 0.1,
                                "angularDrag": 0.4}),
        component("BoxCollider", {"size": [SHIELD_W + 0.04, SHIELD_H, SHIELD_T + 0.04]}),
        component("ShieldControl", {owner_field: {"ref": ENEMY},
                                    "_wholeShield": {"ref": MODEL, "path": SHIELD_PATH + "/Whole"},
                                    "_brokenShield": {"ref": MODEL, "path": SHIELD_PATH + "/Broken"}}),
    ]}
    overrides = [bone_override(b) for b in BONES] + weapon_overrides() + [shield_override]
    fields = body_fields({"_enemyShield": {"ref": MODEL, "path": SHIELD_PATH}})
    return {"root": {
        "id": ROOT, "name": name, "layer": "Enemy", "comment": comment,
        "components": [
            component(controller, fields, ENEMY),
            component("BoxCollider", {"isTrigger": True, "center": [0, 0.3, 0], "size": [0.8, 0.5, 0.8]}, FOOT),
            component("Animator", {"controller": "enemy_shield"}, ANIM),
        ],
        "children": [
            {"id": MODEL, "model": "enemy_shield_soldier", "name": "Model", "overrides": overrides},
            {"id": HITBOX, "name": "HitBox", "tag": "Enemy", "layer": "Enemy", "components": [
                component("MeshCollider", {"convex": True, "points": hull_points()}, HULL)]},
            health_bar(),
        ],
    }}


# ---------------------------------------------------------------------------------------------
# Trench enemy: a sandbag wall with a dug-out behind it; the soldier hides crouched at local
# x 1 (0.7 between sides) and leans out to TRENCH_LEAN[0] (his right) or TRENCH_LEAN[1].
# ---------------------------------------------------------------------------------------------

TRENCH_COVER_X = 0.85
TRENCH_LEAN = (-0.8, 2.5)
CAMO = {E.C["uniform"]: "#6b6a3e", E.C["uniform_dark"]: "#4f4e2c", E.C["red"]: "#c9562a",
        E.C["balaclava"]: "#2a2718"}
SAND_A, SAND_B = "#c8ad7c", "#a98e5d"


def trench_cover():
    kids = []
    for layer, (y, n) in enumerate(((0.17, 4), (0.47, 4), (0.77, 4), (1.07, 3))):
        w = 2.6 / n
        for i in range(n):
            x = -1.3 + w / 2 + i * w + (0.0 if layer % 2 == 0 else 0.0)
            kids.append(node("Bag%d%d" % (layer, i), "capsule:10", (x, y, 0), (0.34, w / 2 + 0.06, 0.34),
                             SAND_A if (i + layer) % 2 else SAND_B, rot=(0, 0, 90)))
    kids += [
        box("PostL", (-1.38, 0.7, 0.18), (0.12, 1.4, 0.12), "#5a3d22"),
        box("PostR", (1.38, 0.7, 0.18), (0.12, 1.4, 0.12), "#5a3d22"),
        box("Pit", (0, 0.012, 1.0), (3.4, 0.02, 1.7), "#3d3326"),
        box("PitRim", (0, 0.03, 1.9), (3.4, 0.06, 0.2), "#5c4b35"),
        box("Plank", (0, 1.27, 0.05), (2.7, 0.06, 0.3), "#7a5632"),
    ]
    return {"children": kids}


def trench_soldier():
    m = E.enemy_soldier()
    recolor(m, CAMO)
    find(m, BONES["Head"] + "/Helmet")["active"] = True
    recolor(find(m, BONES["Head"] + "/Helmet"), {E.C["helmet"]: "#57583a", E.C["helmet_dark"]: "#3f402a"})
    return m


# Hidden: down behind the sandbags, only the top of the helmet over them.
CROUCH = {"UpperLegL": (-85, 0, 0), "UpperLegR": (-85, 0, 0), "LowerLegL": (130, 0, 0), "LowerLegR": (130, 0, 0),
          "Spine": (32, 0, 0), "Head": (-20, 0, 0)}
CROUCH_HIPS = (0, -0.55, 0.1)
HITBOX_LOW = (0, -0.8, 0)


def with_hitbox(c, poses, path="HitBox"):
    c["curves"].append({"path": path, "position": E.keys([(t, p) for t, p in poses])})
    return c


def trench_hide():
    a = with_low(CROUCH)
    b = with_low(dict(CROUCH, Head=(-12, 10, 0)))
    c = clip(2.0, [(0.0, a), (1.0, b), (2.0, a)],
             hips=[(0, CROUCH_HIPS), (1.0, (0, -0.57, 0.1)), (2.0, CROUCH_HIPS)],
             comment="Crouched behind the sandbags; his hit hull is down below the bullets' line.")
    return with_hitbox(c, [(0, HITBOX_LOW), (2.0, HITBOX_LOW)])


def trench_lean(side):
    s = 1 if side == "Right" else -1
    # From a half crouch at the end of the sandbags, the upper body tilted out past them.
    legs = {"UpperLegL": (-25, 0, 0), "UpperLegR": (-25, 0, 0), "LowerLegL": (40, 0, 0), "LowerLegR": (40, 0, 0)}
    still = dict(legs, Spine=(8, 0, -24 * s), Head=(-6, 0, 16 * s), UpperArmR=(0, 0, 0), LowerArmR=(0, 0, 0))
    kick = dict(still, UpperArmR=(-8, 0, 0), LowerArmR=(-6, 0, 0), Spine=(4, 0, -24 * s))
    c = clip(0.6, [(0.0, still), (0.06, kick), (0.3, still), (0.6, still)], ease=0.5,
             hips=[(0, (0, -0.16, 0)), (0.6, (0, -0.16, 0))],
             comment="Leaning out to his %s over the sandbags, firing." % side.lower())
    return with_hitbox(c, [(0, (0, 0, 0)), (0.6, (0, 0, 0))])


def trench_controller():
    def t(frm, to, dur, cond):
        return {"from": frm, "to": to, "duration": dur, "conditions": cond}
    return {
        "_comment": "Trench enemy: DuckRight / DuckLeft lean him out to that side; APose precedes the ragdoll.",
        "parameters": [
            {"name": "DuckRight", "type": "bool", "default": False},
            {"name": "DuckLeft", "type": "bool", "default": False},
            {"name": "APose", "type": "trigger"},
        ],
        "states": [
            {"name": "Hide", "clip": "enemy_trench_hide"},
            {"name": "LeanRight", "clip": "enemy_trench_lean_right"},
            {"name": "LeanLeft", "clip": "enemy_trench_lean_left"},
            {"name": "APose", "clip": "enemy_apose"},
        ],
        "defaultState": "Hide",
        "transitions": [
            t("Any State", "APose", 0.0, [{"parameter": "APose", "mode": "If"}]),
            t("Hide", "LeanRight", 0.3, [{"parameter": "DuckRight", "mode": "If"}]),
            t("Hide", "LeanLeft", 0.3, [{"parameter": "DuckLeft", "mode": "If"}]),
            t("LeanRight", "Hide", 0.3, [{"parameter": "DuckRight", "mode": "IfNot"}]),
            t("LeanLeft", "Hide", 0.3, [{"parameter": "DuckLeft", "mode": "IfNot"}]),
        ],
    }


def body_node(name, controller_type, fields, animator, model, extra_components=(), pos=(0, 0, 0), rot=(0, 180, 0),
              model_parent=None):
    """The enemy's own object: the controller, the foot box, the animator; the model, the hit hull
    and the health bar below it (or below `model_parent`, a child node of it)."""
    overrides = [bone_override(b) for b in BONES] + weapon_overrides()
    parts = [
        {"id": MODEL, "model": model, "name": "Model", "overrides": overrides},
        {"id": HITBOX, "name": "HitBox", "tag": "Enemy", "layer": "Enemy", "components": [
            component("MeshCollider", {"convex": True, "points": hull_points()}, HULL)]},
        health_bar(),
    ]
    n = {"name": name, "layer": "Enemy", "position": list(pos), "rotation": list(rot), "components": [
        component(controller_type, fields, ENEMY),
        component("BoxCollider", {"isTrigger": True, "center": [0, 0.3, 0], "size": [0.8, 0.5, 0.8]}, FOOT),
        component("Animator", {"controller": animator}, ANIM),
    ] + list(extra_components)}
    if model_parent:
        model_parent["children"] = parts + model_parent.get("children", [])
        n["children"] = [model_parent]
    else:
        n["children"] = parts
    return n


def knife_volume(pos, size):
    return {"name": "KnifeVolume", "tag": "KnifeTrigger", "layer": "Trigger", "position": list(pos), "components": [
        component("BoxCollider", {"isTrigger": True, "size": list(size)}),
        component("KnifeTrigger", {"_abstractEnemy": {"ref": ENEMY}})]}


def trench_prefab():
    fields = body_fields({"_yon": "Double", "leftX": TRENCH_LEAN[0], "rightX": TRENCH_LEAN[1], "_enemyType": "Mafia"})
    del fields["_anim"]  # taken from his own object
    enemy = body_node("TrenchSoldier", "TrenchEnemyController", fields, "enemy_trench", "enemy_trench_soldier",
                      pos=(1.0, 0, 0.9))
    return {"root": {
        "id": ROOT, "name": "TrenchEnemy",
        "comment": "A trench: sandbags before a dug-out and the soldier in it. He hides at local x 1 and leans out "
                   "to x %g (his right) or %g; _yon picks the pattern (Right, Double, Left)." % TRENCH_LEAN,
        "children": [
            {"model": "trench_cover", "name": "Cover", "position": [TRENCH_COVER_X, 0, 0]},
            enemy,
            knife_volume((TRENCH_COVER_X, 0.6, -1.6), (3.2, 1.2, 0.8)),
        ],
    }}


# ---------------------------------------------------------------------------------------------
# Rope enemy: a crate post by the road, a rope line to an anchor pole 20 m out; he hangs from
# the rope (his hit hull above the bullets' line), slides in and drops onto the post.
# ---------------------------------------------------------------------------------------------

ROPE_Y = 3.25
POST_TOP = 0.62
HANG_Y = ROPE_Y - 2.15
ROPE_COLORS = {E.C["uniform"]: "#4a3a5e", E.C["uniform_dark"]: "#33283f", E.C["red"]: "#e0b13a"}


def rope_post():
    wood, dark = "#a0703e", "#6e4a26"
    return {"children": [
        bevel("Crate", (0, POST_TOP / 2, 0), (1.3, POST_TOP, 1.3), wood, amount=0.08),
        box("BandA", (0, POST_TOP / 2, 0.655), (1.3, 0.09, 0.02), dark),
        box("BandB", (0, POST_TOP - 0.05, 0.655), (1.3, 0.05, 0.02), dark),
        box("Pole", (-0.75, ROPE_Y / 2 + 0.2, 0), (0.14, ROPE_Y + 0.4, 0.14), dark),
        box("Arm", (-0.45, ROPE_Y + 0.12, 0), (0.74, 0.1, 0.1), dark),
    ]}


def rope_line(length):
    s = 1 if length > 0 else -1
    return {"children": [
        cyl("Line", (length / 2, ROPE_Y + 0.1, 0), 0.045, abs(length), "#d9c9a0", rot=(0, 0, 90), segments=6),
        cyl("Pulley", (0, ROPE_Y + 0.1, 0), 0.16, 0.08, "#3a3d44", rot=(90, 0, 0)),
        box("Flag", (length * 0.55, ROPE_Y - 0.05, 0), (0.25, 0.3, 0.02), "#e0b13a"),
        node("Knot", "sphere:8", (length, ROPE_Y + 0.1, 0), (0.12, 0.12, 0.12), "#8c7d5c"),
    ] + ([] if s else [])}


def rope_anchor():
    dark = "#5a3d22"
    return {"children": [
        box("Mast", (0, (ROPE_Y + 0.6) / 2, 0), (0.22, ROPE_Y + 0.6, 0.22), dark),
        box("Foot", (0, 0.1, 0), (0.7, 0.2, 0.7), "#6f7378"),
        box("StayA", (0, 1.4, 0.7), (0.06, 2.9, 0.06), "#8c7d5c", rot=(28, 0, 0)),
        box("StayB", (0, 1.4, -0.7), (0.06, 2.9, 0.06), "#8c7d5c", rot=(-28, 0, 0)),
    ]}


def rope_soldier():
    m = E.enemy_soldier()
    recolor(m, ROPE_COLORS)
    return m


def at_slider(c, model_y, hit_y):
    """Clip `c` of the soldier model moved under "Slider" and lifted to model_y."""
    for cv in c["curves"]:
        cv["path"] = "Slider/" + cv["path"]
        if "position" in cv and cv["path"].endswith("Model/Hips"):
            pass
    c["curves"].append({"path": "Slider/Model", "position": E.keys([(t, (0, y, 0)) for t, y in model_y])})
    c["curves"].append({"path": "Slider/HitBox", "position": E.keys([(t, (0, y, 0)) for t, y in hit_y])})
    return c


HANG = {"UpperArmL": ("abs", (-175, 0, 0)), "LowerArmL": ("abs", (-5, 0, 0)),
        "UpperArmR": (30, 0, 0), "LowerArmR": (20, 0, 0),
        "UpperLegL": (-20, 0, 0), "UpperLegR": (-10, 0, 0), "LowerLegL": (35, 0, 0), "LowerLegR": (25, 0, 0)}


def rope_hang():
    a = dict(HANG, Spine=(0, 0, 4))
    b = dict(HANG, Spine=(0, 0, -4), UpperLegL=(-10, 0, 0), UpperLegR=(-22, 0, 0))
    c = clip(1.2, [(0.0, a), (0.6, b), (1.2, a)], comment="Hanging from the rope by one hand, legs swinging.")
    return at_slider(c, [(0, HANG_Y), (1.2, HANG_Y)], [(0, HANG_Y), (1.2, HANG_Y)])


def rope_climb():
    land = {"UpperArmL": (0, 0, 0), "LowerArmL": (0, 0, 0), "UpperArmR": (0, 0, 0), "LowerArmR": (0, 0, 0),
            "UpperLegL": (-40, 0, 0), "UpperLegR": (-40, 0, 0), "LowerLegL": (70, 0, 0), "LowerLegR": (70, 0, 0),
            "Spine": (15, 0, 0)}
    stand = {k: (0, 0, 0) for k in land}
    c = clip(1.2, [(0.0, dict(HANG, Spine=(0, 0, 0))), (0.5, dict(HANG, Spine=(10, 0, 0))), (0.8, land), (1.2, stand)],
             loop=False, hips=[(0, (0, 0, 0)), (0.8, (0, -0.25, 0)), (1.2, (0, 0, 0))],
             comment="He lets go of the rope and drops onto his post, landing in a crouch.")
    return at_slider(c, [(0, HANG_Y), (0.5, HANG_Y + 0.15), (0.8, POST_TOP), (1.2, POST_TOP)],
                     [(0, HANG_Y), (0.8, POST_TOP), (1.2, POST_TOP)])


def rope_aim(firing):
    base = E.aim()
    if not firing:
        base = clip(2.0, [(0.0, {"Spine": (0, 0, 0), "Head": (0, 0, 0)}), (1.0, {"Spine": (2, 0, 0), "Head": (0, 4, 0)}),
                          (2.0, {"Spine": (0, 0, 0), "Head": (0, 0, 0)})], comment="On his post, taking aim.")
    else:
        base["_comment"] = "On his post, firing every 26 frames."
    return at_slider(base, [(0, POST_TOP), (base["length"], POST_TOP)], [(0, POST_TOP), (base["length"], POST_TOP)])


def rope_controller():
    return {
        "_comment": "Rope enemy: hangs until Climb drops him onto his post; Fire (bool) fires; APose precedes the "
                    "ragdoll.",
        "parameters": [
            {"name": "Fire", "type": "bool", "default": False},
            {"name": "Climb", "type": "trigger"},
            {"name": "APose", "type": "trigger"},
        ],
        "states": [
            {"name": "Hang", "clip": "enemy_rope_hang"},
            {"name": "Climb", "clip": "enemy_rope_climb"},
            {"name": "Aim", "clip": "enemy_rope_aim"},
            {"name": "Fire", "clip": "enemy_rope_fire"},
            {"name": "APose", "clip": "enemy_rope_apose"},
        ],
        "defaultState": "Hang",
        "transitions": [
            {"from": "Any State", "to": "APose", "duration": 0, "conditions": [{"parameter": "APose", "mode": "If"}]},
            {"from": "Hang", "to": "Climb", "duration": 0.1, "conditions": [{"parameter": "Climb", "mode": "If"}]},
            {"from": "Climb", "to": "Aim", "duration": 0.15, "hasExitTime": True, "exitTime": 1},
            {"from": "Aim", "to": "Fire", "duration": 0.1, "conditions": [{"parameter": "Fire", "mode": "If"}]},
        ],
    }


ROPE_LINE, ROPE_ANCHOR = 20, 21


def rope_prefab(side):
    """Sag: the rope runs to local +20, Sol: to -20 (local x of the enemy, who faces -z)."""
    out = 20.0 if side == "Sag" else -20.0
    fields = body_fields({"_gelisYonu": side, "_rootObject": {"ref": 22},
                          "_hiddenObjectArray": [{"ref": ROPE_LINE}, {"ref": ROPE_ANCHOR}],
                          "_rope": {"ref": ROPE_LINE}, "_enemyType": "Mafia"})
    for k in ("_anim", "_meshColider", "_standingShadow"):
        fields.pop(k, None)
    slider = {"id": 22, "name": "Slider"}
    enemy = body_node("RopeEnemy" + side, "RopeEnemyController", fields, "enemy_rope", "enemy_rope_soldier",
                      model_parent=slider, rot=(0, 180, 0))
    enemy["id"] = ROOT
    enemy["comment"] = ("Rope enemy: waits 20 m out on his rope's side; from 40 m the rope and its mast show, he "
                        "slides in along it and drops onto his post, then fires every 26 frames.")
    enemy["children"] = [
        {"model": "rope_post", "name": "Post"},
        {"id": ROPE_LINE, "model": "rope_line_%s" % side.lower(), "name": "RopeLine"},
        {"id": ROPE_ANCHOR, "model": "rope_anchor", "name": "Anchor", "position": [out + (0.3 if out > 0 else -0.3), 0, 0]},
        knife_volume((0, 0.6, 1.8), (2.4, 1.2, 0.8)),
    ] + enemy["children"]
    # The hit hull rides on the slider, not on his own object: it routes its hits to him as the
    # limbs do.
    hull = next(c for c in slider["children"] if c.get("name") == "HitBox")
    hull["tag"] = "EnemyAir"
    hull["components"].append(component("EnemyColliderParent", {"_boneAbstractParent": {"ref": ENEMY}}))
    # The health bar rides higher: he stands on the post.
    bar = next(c for c in slider["children"] if c.get("name") == "HealthBar")
    bar["position"] = [0, 2.35 + POST_TOP, 0]
    return {"root": enemy}


# ---------------------------------------------------------------------------------------------
# Scout tower: four legs, a platform at TOWER_DECK, a roof; the charge (red crates) between the
# legs carries the tower's "BombTower" box; the scout stands on the deck. Broken: its planks.
# ---------------------------------------------------------------------------------------------

TOWER_DECK = 3.3
WOOD, WOOD_DARK, WOOD_LIGHT = "#8a5a2e", "#5e3b1c", "#b07a44"
LEG_XZ = ((-0.85, -0.85), (0.85, -0.85), (-0.85, 0.85), (0.85, 0.85))


def scout_tower():
    kids = [box("Leg%d" % i, (x, TOWER_DECK / 2, z), (0.18, TOWER_DECK, 0.18), WOOD_DARK)
            for i, (x, z) in enumerate(LEG_XZ)]
    kids += [
        box("BraceF", (0, 1.6, -0.85), (1.9, 0.1, 0.08), WOOD, rot=(0, 0, 35)),
        box("BraceB", (0, 1.6, 0.85), (1.9, 0.1, 0.08), WOOD, rot=(0, 0, -35)),
        box("BraceL", (-0.85, 1.6, 0), (0.08, 0.1, 1.9), WOOD, rot=(35, 0, 0)),
        box("BraceR", (0.85, 1.6, 0), (0.08, 0.1, 1.9), WOOD, rot=(-35, 0, 0)),
        box("Deck", (0, TOWER_DECK, 0), (2.2, 0.14, 2.2), WOOD_LIGHT),
        box("RailF", (0, TOWER_DECK + 0.5, -1.05), (2.2, 0.08, 0.08), WOOD_DARK),
        box("RailL", (-1.05, TOWER_DECK + 0.5, 0), (0.08, 0.08, 2.2), WOOD_DARK),
        box("RailR", (1.05, TOWER_DECK + 0.5, 0), (0.08, 0.08, 2.2), WOOD_DARK),
        box("Plank", (0, TOWER_DECK + 0.3, -1.06), (2.2, 0.34, 0.04), WOOD),
        box("PostFL", (-1.05, TOWER_DECK + 1.2, -1.05), (0.1, 2.4, 0.1), WOOD_DARK),
        box("PostFR", (1.05, TOWER_DECK + 1.2, -1.05), (0.1, 2.4, 0.1), WOOD_DARK),
        box("PostBL", (-1.05, TOWER_DECK + 1.2, 1.05), (0.1, 2.4, 0.1), WOOD_DARK),
        box("PostBR", (1.05, TOWER_DECK + 1.2, 1.05), (0.1, 2.4, 0.1), WOOD_DARK),
        wedge("Roof", (0, TOWER_DECK + 2.6, 0), (2.6, 0.6, 2.6), "#6b7a3a"),
    ]
    return {"children": kids}


def tower_charge():
    red, band = "#c4262e", "#f2c230"
    return {"children": [
        bevel("CrateA", (-0.25, 0.35, 0), (0.5, 0.7, 0.5), red, amount=0.08),
        bevel("CrateB", (0.28, 0.3, 0.05), (0.48, 0.6, 0.48), red, amount=0.08),
        bevel("CrateC", (0.0, 0.95, 0.0), (0.5, 0.5, 0.5), red, amount=0.08),
        bevel("CrateD", (0.0, 1.45, 0.0), (0.44, 0.5, 0.44), red, amount=0.08),
        box("MarkD", (0.0, 1.45, -0.225), (0.2, 0.2, 0.02), band),
        box("BandA", (-0.25, 0.35, -0.255), (0.5, 0.1, 0.02), band),
        box("BandB", (0.28, 0.3, -0.245), (0.48, 0.1, 0.02), band),
        box("Mark", (0.0, 0.95, -0.255), (0.22, 0.22, 0.02), band),
        cyl("Fuse", (0.0, 1.78, 0.0), 0.04, 0.2, "#222222"),
    ]}


TOWER_PIECES = [("Leg%d" % i, (x, TOWER_DECK / 2, z), (0.18, TOWER_DECK, 0.18), WOOD_DARK) for i, (x, z) in
                enumerate(LEG_XZ)] + [
    ("DeckA", (-0.55, TOWER_DECK, 0), (1.1, 0.14, 2.2), WOOD_LIGHT),
    ("DeckB", (0.55, TOWER_DECK, 0), (1.1, 0.14, 2.2), WOOD_LIGHT),
    ("Plank", (0, TOWER_DECK + 0.3, -1.06), (2.2, 0.34, 0.04), WOOD),
    ("RoofA", (-0.65, TOWER_DECK + 2.6, 0), (1.3, 0.12, 2.6), "#6b7a3a"),
    ("RoofB", (0.65, TOWER_DECK + 2.6, 0), (1.3, 0.12, 2.6), "#6b7a3a"),
    ("RailL", (-1.05, TOWER_DECK + 0.5, 0), (0.08, 0.08, 2.2), WOOD_DARK),
    ("RailR", (1.05, TOWER_DECK + 0.5, 0), (0.08, 0.08, 2.2), WOOD_DARK),
]


def tower_broken():
    return {"children": [box(n, p, sz, c) for n, p, sz, c in TOWER_PIECES]}


def scout_controller():
    def t(frm, to, dur, cond):
        return {"from": frm, "to": to, "duration": dur, "conditions": cond}
    return {
        "_comment": "The scout on his tower: FirePos aims and fires (set every frame while he does), Die throws "
                    "him off as the tower breaks.",
        "parameters": [{"name": "FirePos", "type": "trigger"}, {"name": "Die", "type": "trigger"}],
        "states": [
            {"name": "Watch", "clip": "enemy_idle_watch"},
            {"name": "Aim", "clip": "enemy_fire"},
            {"name": "Fall", "clip": "enemy_apose"},
        ],
        "defaultState": "Watch",
        "transitions": [
            t("Any State", "Fall", 0.05, [{"parameter": "Die", "mode": "If"}]),
            t("Watch", "Aim", 0.15, [{"parameter": "FirePos", "mode": "If"}]),
        ],
    }


SCOUT, CHARGE, NORMAL, BROKEN, LANDING, BARREL_A, BARREL_B = 30, 31, 32, 33, 34, 35, 36


def tower_prefab():
    scout_model = {"id": MODEL, "model": "enemy_rope_soldier", "name": "Model",
                   "overrides": [bone_override(b) for b in BONES] + weapon_overrides()}
    for o in scout_model["overrides"]:
        for c in o.get("addComponents", []):
            if c["type"] == "EnemyColliderParent":
                o["addComponents"].remove(c)
                break
    scout = {"id": SCOUT, "name": "Scout", "position": [0, TOWER_DECK + 0.07, -0.3], "components": [
        component("Animator", {"controller": "enemy_scout"}, ANIM),
        component("MeshCollider", {"convex": True, "points": hull_points()}, HULL),
    ], "children": [scout_model]}
    pieces = [{"path": n, "layer": "Debris", "addComponents": [
        component("Rigidbody", {"mass": 2.0, "isKinematic": True, "useGravity": False, "angularDrag": 0.3}),
        component("BoxCollider", {"size": list(sz)})]} for n, _, sz, _ in TOWER_PIECES]
    fields = {
        "_mainBone": {"ref": MODEL, "path": BONES["Hips"]},
        "_anim": {"ref": ANIM},
        "_enemyFireParticle": {"ref": MODEL, "path": WEAPON + "/Muzzle"},
        "_normalKule": {"ref": NORMAL},
        "_parcalanmisKule": {"ref": BROKEN},
        "_bombBarrel": [{"ref": BARREL_A}, {"ref": BARREL_B}],
        "_meshCollider": {"ref": HULL},
        "_diePositon": {"ref": LANDING},
        "_weaponBody": {"ref": MODEL, "path": WEAPON},
    }
    return {"root": {
        "id": ROOT, "name": "ScoutTower", "tag": "BombTower", "layer": "Enemy",
        "comment": "Scout tower. The root's box is the charge (tag BombTower): one bullet on it blows the tower "
                   "apart, sets off the first barrel and throws the scout down to Landing.",
        "components": [
            component("ScoutTowerController", fields, ENEMY),
            component("BoxCollider", {"center": [0, 0.95, 0], "size": [1.3, 1.9, 1.1]}, CHARGE),
        ],
        "children": [
            {"id": NORMAL, "name": "Tower", "children": [
                {"model": "scout_tower", "name": "Frame"},
                {"model": "tower_charge", "name": "Charge"},
            ]},
            {"id": BROKEN, "name": "Broken", "active": False, "children": [
                {"model": "scout_tower_broken", "name": "Pieces", "overrides": pieces}]},
            scout,
            {"id": LANDING, "name": "Landing", "position": [1.6, -TOWER_DECK, -1.4]},
            {"id": BARREL_A, "prefab": "Track/Barrel", "name": "BarrelA", "position": [1.5, 0, -0.4]},
            {"id": BARREL_B, "prefab": "Track/Barrel", "name": "BarrelB", "position": [-1.5, 0, -0.4]},
        ],
    }}


# ---------------------------------------------------------------------------------------------
# The boss: the soldier's body, 1.7 times as big, broad and armoured, with a sledgehammer.
# ---------------------------------------------------------------------------------------------

BOSS_SCALE = 1.7
BOSS_COLORS = {E.C["uniform"]: "#3b2a2a", E.C["uniform_dark"]: "#231818", E.C["red"]: "#ff5a1f",
               E.C["balaclava"]: "#1a1010", E.C["armor"]: "#5b5f66", E.C["armor_dark"]: "#3c3f45"}


def hammer():
    return group("Weapon", pos=(0, 0.0, 0.04), rot=(0, 0, 0), children=[
        cyl("Haft", (0, 0, 0.35), 0.07, 1.1, "#6e3d1f", rot=(90, 0, 0)),
        box("Grip", (0, 0, -0.05), (0.09, 0.09, 0.25), "#1a1a1a"),
        bevel("Head", (0, 0, 0.92), (0.42, 0.3, 0.3), "#3a3d44", amount=0.15),
        box("Band", (0, 0, 0.92), (0.44, 0.08, 0.32), "#ff5a1f"),
    ])


def boss_model():
    m = E.enemy_soldier()
    recolor(m, BOSS_COLORS)
    find(m, BONES["Spine"] + "/Armor")["active"] = True
    hand = find(m, E.HAND)
    hand["children"] = [c for c in hand["children"] if c["name"] not in ("Weapon", "WeaponPatrolPose")] + [hammer()]
    spine = find(m, BONES["Spine"])
    spine["children"] += [
        bevel("PadL", (-0.3, 0.44, 0), (0.24, 0.14, 0.3), "#5b5f66", amount=0.3),
        bevel("PadR", (0.3, 0.44, 0), (0.24, 0.14, 0.3), "#5b5f66", amount=0.3),
        box("Belly", (0, 0.1, 0.02), (0.5, 0.24, 0.28), "#3b2a2a"),
    ]
    head = find(m, BONES["Head"])
    head["children"] += [box("Horn", (0, 0.34, 0.02), (0.06, 0.1, 0.2), "#ff5a1f")]
    return m


def boss_idle():
    hold = {"UpperArmR": ("abs", (-20, -10, 10)), "LowerArmR": ("abs", (-50, 0, 0)),
            "UpperArmL": ("abs", (-10, 10, -15)), "LowerArmL": ("abs", (-30, 0, 0))}
    a = dict(hold, Spine=(6, 0, 0), Head=(-6, 0, 0), UpperLegL=(-8, 0, -6), UpperLegR=(-8, 0, 6))
    b = dict(hold, Spine=(9, 0, 0), Head=(-8, 0, 0), UpperLegL=(-8, 0, -6), UpperLegR=(-8, 0, 6))
    return clip(1.8, [(0.0, a), (0.9, b), (1.8, a)], hips=[(0, (0, -0.03, 0)), (0.9, (0, -0.06, 0)), (1.8, (0, -0.03, 0))],
                comment="The boss waits, hammer on his shoulder, breathing heavily.")


# His hammer hold, shared by the idle and the hit reactions.
BOSS_HOLD = {"UpperArmR": ("abs", (-20, -10, 10)), "LowerArmR": ("abs", (-50, 0, 0)),
             "UpperArmL": ("abs", (-10, 10, -15)), "LowerArmL": ("abs", (-30, 0, 0))}


def boss_flinch(side):
    """A bullet hits him: he is knocked back and twisted to one side (1: his left, 2: his right)
    and straightens up again, hurt."""
    s = 1 if side == 1 else -1
    rest = dict(BOSS_HOLD, Spine=(6, 0, 0), Head=(-6, 0, 0), UpperLegL=(-8, 0, -6), UpperLegR=(-8, 0, 6))
    jolt = dict(BOSS_HOLD, Spine=(-16, 14 * s, 10 * s), Head=(-22, 18 * s, 0), UpperLegL=(-2, 0, -8),
                UpperLegR=(-14, 0, 8), UpperArmL=("abs", (-40, 25, -35 * s)))
    hurt = dict(BOSS_HOLD, Spine=(12, 6 * s, 4 * s), Head=(4, 8 * s, 0), UpperLegL=(-10, 0, -6),
                UpperLegR=(-10, 0, 6))
    return clip(0.5, [(0.0, rest), (0.09, jolt), (0.5, hurt)], loop=False, ease=0.5,
                hips=[(0, (0, -0.03, 0)), (0.09, (0.04 * s, -0.02, -0.14)), (0.5, (0, -0.07, -0.05))],
                comment="Hit reaction %d: knocked back and twisted to his %s, then hunched and hurt." % (
                    side, "left" if side == 1 else "right"))


def boss_hurt():
    a = dict(BOSS_HOLD, Spine=(12, 0, 0), Head=(4, 0, 0), UpperLegL=(-10, 0, -6), UpperLegR=(-10, 0, 6))
    b = dict(BOSS_HOLD, Spine=(15, 0, 0), Head=(6, 0, 0), UpperLegL=(-10, 0, -6), UpperLegR=(-10, 0, 6))
    return clip(1.4, [(0.0, a), (0.7, b), (1.4, a)], hips=[(0, (0, -0.07, -0.05)), (0.7, (0, -0.09, -0.05)),
                                                          (1.4, (0, -0.07, -0.05))],
                comment="Wounded: hunched over his hammer, breathing hard.")


def boss_strike():
    up = {"UpperArmR": ("abs", (-170, 0, 0)), "LowerArmR": ("abs", (-40, 0, 0)),
          "UpperArmL": ("abs", (-160, 0, 0)), "LowerArmL": ("abs", (-40, 0, 0)), "Spine": (-18, 0, 0),
          "Head": (-10, 0, 0), "UpperLegL": (-20, 0, -6), "UpperLegR": (10, 0, 6), "LowerLegL": (25, 0, 0)}
    down = {"UpperArmR": ("abs", (-60, 0, 0)), "LowerArmR": ("abs", (-10, 0, 0)),
            "UpperArmL": ("abs", (-55, 0, 0)), "LowerArmL": ("abs", (-10, 0, 0)), "Spine": (35, 0, 0),
            "Head": (10, 0, 0), "UpperLegL": (-45, 0, -6), "UpperLegR": (15, 0, 6), "LowerLegL": (50, 0, 0)}
    rest = {"UpperArmR": ("abs", (-20, -10, 10)), "LowerArmR": ("abs", (-50, 0, 0)),
            "UpperArmL": ("abs", (-10, 10, -15)), "LowerArmL": ("abs", (-30, 0, 0)), "Spine": (6, 0, 0),
            "Head": (-6, 0, 0), "UpperLegL": (-8, 0, -6), "UpperLegR": (-8, 0, 6), "LowerLegL": (0, 0, 0)}
    c = clip(1.3, [(0.0, rest), (0.45, up), (0.62, up), (0.75, down), (1.0, down), (1.3, rest)], loop=False,
             hips=[(0, (0, -0.03, 0)), (0.45, (0, 0.04, -0.1)), (0.75, (0, -0.22, 0.25)), (1.3, (0, -0.03, 0))],
             comment="The strike: the hammer swung up over his head and smashed down; it lands at 0.75 s.", ease=0.6)
    c["events"] = [{"time": 0.75, "function": "HitPlayerControl"}]
    return c


def boss_win():
    arms = {"UpperArmR": ("abs", (-160, 0, 20)), "LowerArmR": ("abs", (-20, 0, 0)),
            "UpperArmL": ("abs", (-160, 0, -20)), "LowerArmL": ("abs", (-20, 0, 0))}
    a = dict(arms, Spine=(-10, 0, 0), Head=(-20, 0, 0))
    b = dict(arms, Spine=(-14, 0, 0), Head=(-25, 0, 0))
    return clip(0.8, [(0.0, a), (0.4, b), (0.8, a)], hips=[(0, (0, 0, 0)), (0.4, (0, 0.06, 0)), (0.8, (0, 0, 0))],
                comment="He roars over the fallen soldier, hammer raised.")


def boss_death():
    fall = {"Spine": (-30, 0, 0), "Head": (-30, 0, 0), "UpperArmR": ("abs", (-150, 0, 40)),
            "UpperArmL": ("abs", (-150, 0, -40)), "UpperLegL": (-70, 0, -10), "UpperLegR": (-70, 0, 10),
            "LowerLegL": (60, 0, 0), "LowerLegR": (60, 0, 0), "Hips": (0, 0, 0)}
    c = clip(1.0, [(0.0, {k: (0, 0, 0) if not isinstance(v, tuple) or v[0] != "abs" else ("abs", (-20, -10, 10))
                          for k, v in fall.items()}), (0.35, dict(fall, Spine=(20, 0, 0))), (1.0, fall)], loop=False,
             comment="Shot down: he staggers and topples backwards, and stays down.", ease=0.6)
    c["curves"].insert(0, {"path": "Model/Hips", "position": E.keys(
        [(0, (0, E.HIP_Y, 0)), (0.35, (0, E.HIP_Y - 0.1, 0.1)), (1.0, (0, 0.18, 0.75))], 0.6),
        "rotation": E.keys([(0, (0, 0, 0)), (0.35, (-10, 0, 0)), (1.0, (-85, 0, 0))], 0.6)})
    c["curves"] = [cv for cv in c["curves"] if not (cv["path"] == "Model/Hips" and "position" not in cv)]
    return c


def boss_controller():
    def t(frm, to, dur, cond=None, **kw):
        d = {"from": frm, "to": to, "duration": dur}
        d.update(kw)
        if cond:
            d["conditions"] = cond
        return d
    return {
        "_comment": "The boss: Hit strikes (set every frame while the soldier is within 12 m; the strike's event "
                    "calls HitPlayerControl), Win roars after a landed strike, Death topples him. BossHit (1 or 2, "
                    "drawn at every hit) picks his hit reaction: Flinch1 or Flinch2, after which he stands hurt "
                    "(Hurt1, Hurt2) until a hit draws the other number, which flinches him the other way.",
        "parameters": [
            {"name": "Hit", "type": "trigger"},
            {"name": "Win", "type": "trigger"},
            {"name": "Death", "type": "trigger"},
            {"name": "BossHit", "type": "int", "default": 0},
        ],
        "states": [
            {"name": "Idle", "clip": "enemy_boss_idle"},
            {"name": "Strike", "clip": "enemy_boss_strike"},
            {"name": "Win", "clip": "enemy_boss_win"},
            {"name": "Death", "clip": "enemy_boss_death"},
            {"name": "Flinch1", "clip": "enemy_boss_hit1"},
            {"name": "Flinch2", "clip": "enemy_boss_hit2"},
            {"name": "Hurt1", "clip": "enemy_boss_hurt"},
            {"name": "Hurt2", "clip": "enemy_boss_hurt"},
        ],
        "defaultState": "Idle",
        "transitions": [
            t("Any State", "Death", 0.1, [{"parameter": "Death", "mode": "If"}]),
            t("Any State", "Win", 0.2, [{"parameter": "Win", "mode": "If"}]),
        ] + [t(s, "Strike", 0.1, [{"parameter": "Hit", "mode": "If"}]) for s in ("Idle", "Hurt1", "Hurt2")] + [
            # After a strike he stands as he stood before it.
            t("Strike", "Idle", 0.1, [{"parameter": "BossHit", "mode": "Equals", "threshold": 0}], hasExitTime=True,
              exitTime=1),
            t("Strike", "Hurt1", 0.1, [{"parameter": "BossHit", "mode": "Equals", "threshold": 1}], hasExitTime=True,
              exitTime=1),
            t("Strike", "Hurt2", 0.1, [{"parameter": "BossHit", "mode": "Equals", "threshold": 2}], hasExitTime=True,
              exitTime=1),
            t("Idle", "Flinch1", 0.05, [{"parameter": "BossHit", "mode": "Equals", "threshold": 1}]),
            t("Idle", "Flinch2", 0.05, [{"parameter": "BossHit", "mode": "Equals", "threshold": 2}]),
            t("Hurt1", "Flinch2", 0.05, [{"parameter": "BossHit", "mode": "Equals", "threshold": 2}]),
            t("Hurt2", "Flinch1", 0.05, [{"parameter": "BossHit", "mode": "Equals", "threshold": 1}]),
            t("Flinch1", "Hurt1", 0.15, hasExitTime=True, exitTime=1),
            t("Flinch2", "Hurt2", 0.15, hasExitTime=True, exitTime=1),
        ],
    }


BOSS_HIT = 40


def boss_prefab():
    bar = health_bar()
    bar["position"] = [0, 2.35 * BOSS_SCALE + 0.2, 0]
    bar["scale"] = 0.016
    fields = {"_enemyType": "Boss", "_anim": {"ref": ANIM}, "_healthUI": {"ref": BAR},
              "_healthText": {"ref": BAR, "path": "Text"}, "_healthFill": {"ref": BAR, "path": "Fill"},
              "coll": {"ref": BOSS_HIT}}
    return {"root": {
        "id": ROOT, "name": "Boss", "layer": "Enemy",
        "comment": "The boss: a melee giant. Within 12 m he turns to the soldier and swings his hammer; a strike "
                   "landing within 4.3 m loses the level unless the soldier is in fever mode.",
        "components": [
            component("BossController", fields, ENEMY),
            component("BoxCollider", {"isTrigger": True, "center": [0, 0.4, 0], "size": [1.4, 0.8, 1.4]}, FOOT),
            component("Animator", {"controller": "enemy_boss"}, ANIM),
        ],
        "children": [
            {"id": MODEL, "model": "enemy_boss", "name": "Model", "scale": BOSS_SCALE},
            {"name": "HitBox", "tag": "Enemy", "layer": "Enemy", "components": [
                component("BoxCollider", {"center": [0, 1.9, 0], "size": [1.3, 3.0, 1.0]}, BOSS_HIT)]},
            bar,
        ],
    }}


def boss_section():
    """The boss, or two soldiers where remote settings ask for the normal variant."""
    return {"root": {
        "name": "BossSection", "components": [
            component("BossControllerRemote", {"_bossMode": {"ref": 2}, "_normalMode": {"ref": 3}})],
        "children": [
            {"id": 2, "name": "BossMode", "children": [{"prefab": "Enemies/Boss", "rotation": [0, 180, 0]}]},
            {"id": 3, "name": "NormalMode", "active": False, "children": [
                {"prefab": "Enemies/EnemySoldier", "name": "GuardA", "position": [-1.2, 0, 0], "rotation": [0, 180, 0],
                 "overrides": [{"path": "", "component": "EnemyController", "fields": {"_fireable": True}}]},
                {"prefab": "Enemies/EnemySoldierHelmet", "name": "GuardB", "position": [1.2, 0, 1.0],
                 "rotation": [0, 180, 0]},
            ]},
        ],
    }}


def all_files():
    return {
        "models/riot_shield.json": riot_shield(),
        "models/riot_shield_broken.json": riot_shield_broken(),
        "models/enemy_shield_soldier.json": shield_soldier(),
        "animations/enemy_shield.controller.json": shield_controller(),
        "animations/enemy_shield_guard.clip.json": shield_guard(),
        "animations/enemy_shield_fire.clip.json": shield_fire(),
        "animations/enemy_shield_walk.clip.json": shield_walk(),
        "animations/enemy_shield_open.clip.json": shield_open(),
        "resources/Enemies/ShieldEnemy.json": shield_prefab(
            "ShieldEnemy", "ShieldEnemyController",
            "Standing shield enemy: fires in bursts past his shield while the soldier is within 30 m; throws "
            "the shield at a fifth of his health. The shield (tag Kalkan) passes its hits to him.",
            "_parentEnemy"),
        "resources/Enemies/ShieldPatrolEnemy.json": shield_prefab(
            "ShieldPatrolEnemy", "ShieldPatrolEnemyController",
            "Patrolling shield enemy: from 40 m advances 3 m per cycle behind the closed shield, opens it and "
            "fires twice. The closed shield has four fifths of his health and flies off when broken.",
            "_parentPatrolEnemy"),
        "models/trench_cover.json": trench_cover(),
        "models/enemy_trench_soldier.json": trench_soldier(),
        "animations/enemy_trench.controller.json": trench_controller(),
        "animations/enemy_trench_hide.clip.json": trench_hide(),
        "animations/enemy_trench_lean_right.clip.json": trench_lean("Right"),
        "animations/enemy_trench_lean_left.clip.json": trench_lean("Left"),
        "resources/Enemies/TrenchEnemy.json": trench_prefab(),
        "models/rope_post.json": rope_post(),
        "models/rope_line_sag.json": rope_line(20.0),
        "models/rope_line_sol.json": rope_line(-20.0),
        "models/rope_anchor.json": rope_anchor(),
        "models/enemy_rope_soldier.json": rope_soldier(),
        "animations/enemy_rope.controller.json": rope_controller(),
        "animations/enemy_rope_hang.clip.json": rope_hang(),
        "animations/enemy_rope_climb.clip.json": rope_climb(),
        "animations/enemy_rope_aim.clip.json": rope_aim(False),
        "animations/enemy_rope_fire.clip.json": rope_aim(True),
        "animations/enemy_rope_apose.clip.json": at_slider(E.apose(), [(0, POST_TOP), (0.2, POST_TOP)],
                                                           [(0, POST_TOP), (0.2, POST_TOP)]),
        "resources/Enemies/RopeEnemySag.json": rope_prefab("Sag"),
        "resources/Enemies/RopeEnemySol.json": rope_prefab("Sol"),
        "models/scout_tower.json": scout_tower(),
        "models/scout_tower_broken.json": tower_broken(),
        "models/tower_charge.json": tower_charge(),
        "animations/enemy_scout.controller.json": scout_controller(),
        "resources/Enemies/ScoutTower.json": tower_prefab(),
        "models/enemy_boss.json": boss_model(),
        "animations/enemy_boss.controller.json": boss_controller(),
        "animations/enemy_boss_idle.clip.json": boss_idle(),
        "animations/enemy_boss_strike.clip.json": boss_strike(),
        "animations/enemy_boss_win.clip.json": boss_win(),
        "animations/enemy_boss_death.clip.json": boss_death(),
        "animations/enemy_boss_hit1.clip.json": boss_flinch(1),
        "animations/enemy_boss_hit2.clip.json": boss_flinch(2),
        "animations/enemy_boss_hurt.clip.json": boss_hurt(),
        "resources/Enemies/Boss.json": boss_prefab(),
        "resources/Enemies/BossSection.json": boss_section(),
    }


def main(argv):
    return gen_common.run("gen_enemy_kinds", all_files(), argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
