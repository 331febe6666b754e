#!/usr/bin/env python3
"""The other enemy kinds, built on the soldier enemy's body (gen_enemies.py): the shield
enemies with their riot shields, and their models, animator controllers, clips and prefabs.

    python3 tools/gen_enemy_kinds.py          # writes the changed files under assets/
    python3 tools/gen_enemy_kinds.py --list   # the files it writes

Writes:
  models/riot_shield.json                   the riot shield: a tall panel with a visor window
  models/enemy_shield_soldier.json          the riot soldier: navy uniform, helmet, the shield
                                            on a mount before his chest ("ShieldMount/Shield")
  animations/enemy_shield.controller.json   Guard, Walk, Open (shield swung aside), Fire, APose
  animations/enemy_shield_*.clip.json
  resources/Enemies/ShieldEnemy.json        standing shield enemy (ShieldEnemyController)
  resources/Enemies/ShieldPatrolEnemy.json  patrolling shield enemy (ShieldPatrolEnemyController)

Sizes are in metres; every enemy stands on y = 0 and faces +z in its own frame.
"""

import copy
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_common  # noqa: E402
import gen_enemies as E  # noqa: E402
from gen_enemies import (ANIM, BAR, BONES, ENEMY, FOOT, HAND, HITBOX, HULL, MODEL, ROOT, WEAPON,  # noqa: E402
                         bone_override, box, bevel, clip, component, cyl, group, health_bar, hull_points,
                         muzzle_flash, with_low)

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
    spine["children"].append(group("ShieldMount", pos=MOUNT_CLOSED[0], children=[
        group("Shield", children=shield["children"])]))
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
        component("ShieldControl", {owner_field: {"ref": ENEMY}}),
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


def all_files():
    return {
        "models/riot_shield.json": riot_shield(),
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
    }


def main(argv):
    return gen_common.run("gen_enemy_kinds", all_files(), argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
