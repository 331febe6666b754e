"""Cylinder gates: rows of glass cylinders across the track, each with its health printed on it
and room for a weapon inside.

Writes (through gen_content.py, deterministic):
  models/barrier/cylinder.json, cylinder_broken.json   a glass cylinder with coloured rims; the
                                                       same in staves that fly apart
  models/barrier/money_pile.json                       the money pile of a bonus row
  resources/Materials/DummyGoldVucut.json              the gold of bonus cylinders and pieces
  resources/Barrier/Cylinder.json                      one cylinder (tag "Silindir", layer
                                                       "Obstacle"): its label, pieces, weapon
                                                       holder (tag "SilindirWeapon") with one
                                                       gun model per weapon level, the highlight
                                                       and the money pile
gen_levels.py places rows with cylinder_row(): CYLINDERS cylinders shoulder to shoulder, so the
soldier has to shoot one down to pass (from level 2 on he bounces off a whole one).
"""

import json
import os

from gen_common import ASSET_DIR
from gen_models import box, cyl, model
from gen_nodes import comp, model_node, obj, prefab_node, ref
import gen_ui

CYLINDERS = 5
SPACING = 1.95          # centre to centre; the boxes overlap a little so no ray slips between
DIAMETER = 1.7
HEIGHT = 2.5
# Health factors of the cylinders other than the main one (one per cylinder but the main one).
MULTIPLIERS = [0.2, 0.6, 1.4, 1.9]

GLASS = "#9fe0ff5c"
RIM = "#1f6fb8"
RIM_LIGHT = "#5cc8ff"
GOLD = {"shader": "lit", "color": "#ffc933", "smoothness": 0.7}

# The holder's guns turned side-on and enlarged so they read inside the glass.
GUN_SCALE = 5.0


def cylinder_model():
    return model("barrier/cylinder", [
        cyl("Glass", (0, HEIGHT / 2, 0), DIAMETER, HEIGHT, GLASS, shader="transparent"),
        cyl("RimBottom", (0, 0.09, 0), DIAMETER + 0.12, 0.18, RIM),
        cyl("RimTop", (0, HEIGHT - 0.09, 0), DIAMETER + 0.12, 0.18, RIM),
        cyl("Band", (0, HEIGHT * 0.9, 0), DIAMETER + 0.04, 0.08, RIM_LIGHT, shader="emissive"),
        # A lit panel at the back so the gun inside stands out against it.
        box("Backlight", (0, HEIGHT * 0.62, DIAMETER * 0.32), (DIAMETER * 0.82, HEIGHT * 0.5, 0.03), "#fff3c4",
            shader="emissive"),
    ])


STAVES = 6


def broken_model():
    import math
    kids = []
    for k in range(STAVES):
        a = 2 * math.pi * k / STAVES
        x, z = 0.42 * DIAMETER * math.sin(a), 0.42 * DIAMETER * math.cos(a)
        kids.append(box("Stave%d" % k, (x, HEIGHT / 2, z), (0.85, HEIGHT * 0.9, 0.08), GLASS,
                        rot=(0, math.degrees(a), 0)))
        kids[-1]["shader"] = "transparent"
    kids += [cyl("RimBottom", (0, 0.09, 0), DIAMETER + 0.12, 0.18, RIM),
             cyl("RimTop", (0, HEIGHT - 0.09, 0), DIAMETER + 0.12, 0.18, RIM)]
    return model("barrier/cylinder_broken", kids)


def money_model():
    kids = []
    for i, (x, z) in enumerate([(-0.3, 0), (0.3, 0.05), (0, 0.35), (0, -0.3)]):
        for h in range(3):
            kids.append(box("Bill%d_%d" % (i, h), (x, 0.06 + 0.12 * h, z), (0.5, 0.1, 0.26), "#3fae49"))
    kids.append(box("Band", (0, 0.2, 0), (0.52, 0.04, 0.28), "#f4e04d"))
    return model("barrier/money_pile", kids)


def all_models():
    return {m["_name"]: m for m in (cylinder_model(), broken_model(), money_model())}


def gun_names():
    """The 22 guns in tier order, as the weapon rig lists them."""
    path = os.path.join(ASSET_DIR, "resources", "Weapons", "WeaponRig.json")
    with open(path, encoding="utf-8") as f:
        rig = json.load(f)["root"]
    return [c["name"] for c in rig.get("children", []) if c.get("model")]


ROOT, WHOLE, BROKEN, LABEL, HOLDER, GLOW, MONEY = 1, 2, 3, 4, 5, 6, 7


def cylinder_prefab():
    guns = gun_names()
    holder_kids, array = [], []
    for tier, gun in enumerate(guns):
        node = model_node("guns/%s" % gun, name=gun)
        if tier == 20:  # this level's model is the first child of its entry
            holder_kids.append(obj(gun + "Holder", children=[node]))
            array.append(ref(HOLDER, gun + "Holder"))
        else:
            holder_kids.append(node)
            array.append(ref(HOLDER, gun))
    pieces = [{"path": "Stave%d" % k, "layer": "Debris", "addComponents": [
        comp("Rigidbody", {"mass": 0.5, "isKinematic": True, "useGravity": False, "angularDrag": 0.3}),
        comp("BoxCollider", {"size": [1, 1, 1]})]} for k in range(STAVES)]
    label = gen_ui.world_label("Label", "0", (0, HEIGHT * 0.2, -DIAMETER / 2 - 0.08), (170, 90), 84, "#ffffff",
                               outline_color="#10243a")
    label["id"] = LABEL
    return {"root": obj(
        "Cylinder", id=ROOT, tag="Silindir", layer="Obstacle",
        comment="One cylinder of a gate. Root: the controller and the box bullets and the soldier's look-ahead "
                "hit. Whole and Broken: the cylinder and its staves. Label: the health. Weapon: the holder "
                "that shows a previewed gun (one model per weapon level) and flies to the soldier.",
        components=[
            comp("SilindirController", {
                "_weapon": ref(HOLDER), "_weaponArray": array, "_healthText": ref(LABEL, "Text"),
                "_normalSilindir": ref(WHOLE), "_kirikSilindir": ref(BROKEN), "_particles": [ref(GLOW)],
                "paralar": ref(MONEY)}),
            comp("BoxCollider", {"size": [SPACING + 0.05, HEIGHT, DIAMETER], "center": [0, HEIGHT / 2, 0]}),
        ],
        children=[
            model_node("barrier/cylinder", name="Whole", id=WHOLE),
            model_node("barrier/cylinder_broken", name="Broken", id=BROKEN, active=False, overrides=pieces),
            obj("Weapon", id=HOLDER, tag="SilindirWeapon", layer="Pickup", pos=(0, HEIGHT * 0.58, 0),
                rot=(0, 90, 0), scale=GUN_SCALE, components=[
                    comp("SilindirWeaponController"),
                    comp("Rigidbody", {"isKinematic": True, "useGravity": False, "drag": 6}),
                    # Tall, so the soldier still meets it while it falls on its way to him.
                    comp("BoxCollider", {"isTrigger": True, "size": [0.3, 1.3, 0.3], "center": [0, 0.4, 0]}),
                ], children=holder_kids),
            obj("Glow", id=GLOW, pos=(0, HEIGHT * 0.55, 0), active=False, components=[comp("ParticleSystem", {
                "duration": 1.0, "looping": True, "playOnAwake": True, "startLifetime": [0.6, 1.1],
                "startSpeed": [0.3, 0.9], "startSize": [0.08, 0.16], "startColor": "#fff27a", "startColor2": "#ffb13b",
                "randomStartColor": True, "gravityModifier": -0.1, "simulationSpace": "World", "maxParticles": 40,
                "rateOverTime": 24, "shape": "Sphere", "shapeRadius": 0.6, "sizeOverLifetime": [1, 0.2],
                "randomSeed": 31})]),
            model_node("barrier/money_pile", name="Money", id=MONEY, pos=(0, 0, -DIAMETER / 2 - 0.5), active=False),
            label,
        ])}


def all_files():
    return {"resources/Materials/DummyGoldVucut.json": GOLD, "resources/Barrier/Cylinder.json": cylinder_prefab()}


def cylinder_row(ids, z, line):
    """A SilindirManager with CYLINDERS cylinders across the road at z; `line` is its place on the
    track (each unit adds 6 % to the middle health)."""
    manager = ids()
    cylinders, refs = [], []
    for k in range(CYLINDERS):
        cid = ids()
        x = (k - (CYLINDERS - 1) / 2) * SPACING
        cylinders.append(prefab_node("Barrier/Cylinder", name="Cylinder%d" % k, id=cid, pos=(x, 0, 0), overrides=[
            {"path": "", "component": "SilindirController", "fields": {"_silindirManager": ref(manager)}}]))
        refs.append(ref(cid))
    return obj("CylinderRow", pos=(0, 0, z), components=[comp("SilindirManager", {
        "_varilArray": refs, "otherVarilHealthMultipliers": MULTIPLIERS, "Line": line,
        "paralar": [ref(c, "Money") for c in [r["ref"] for r in refs]]}, id=manager)], children=cylinders)
