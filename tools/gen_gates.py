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

from gen_common import ASSET_DIR, write_bytes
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
    return {m["_name"]: m for m in (cylinder_model(), broken_model(), money_model(), door_frame_model(),
                                    scrap_model(), prize_pad_model())}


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
    write_pictures()
    return {"resources/Materials/DummyGoldVucut.json": GOLD, "resources/Barrier/Cylinder.json": cylinder_prefab(),
            "resources/Materials/DoorFlag.json": DOOR_MATERIAL, "resources/Barrier/DoorPair.json": door_prefab(),
            "resources/Barrier/FlagBullet.json": flag_bullet_prefab()}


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


# ---------------------------------------------------------------------------------------------
# Weapon doors: the pair, its flags and the pictures printed on them
# ---------------------------------------------------------------------------------------------

import math
import struct
import zlib

DOOR_X = 2.2            # the doorways' centres (left and right of the middle post)
DOOR_WIDTH = 3.0
DOOR_HEIGHT = 3.1       # the beam; the flags hang from just below it
FLAG_HEIGHT = 2.75
FRAME = "#34495e"
FRAME_LIGHT = "#f1c40f"
PICTURE_SIZE = 128
PICTURE_COLOURS = {"green": (46, 204, 64), "orange": (255, 140, 26), "red": (231, 56, 45)}
PICTURE_ORDER = ("green", "orange", "red")  # 3w, 3w + 1, 3w + 2
DOOR_INDICES = 22


def door_tier(w):
    """The tier a door of weapon index w gives (its pickup level, capped at the top tier)."""
    return min(w + 3, 21)


def door_frame_model():
    x_out = DOOR_X + DOOR_WIDTH / 2 + 0.2
    kids = []
    for name, x in (("PostL", -x_out), ("PostM", 0.0), ("PostR", x_out)):
        kids += [box(name, (x, DOOR_HEIGHT / 2, 0), (0.36, DOOR_HEIGHT, 0.4), FRAME),
                 box(name + "Stripe", (x, DOOR_HEIGHT / 2, -0.21), (0.1, DOOR_HEIGHT - 0.3, 0.02), FRAME_LIGHT,
                     shader="emissive")]
    kids += [box("Beam", (0, DOOR_HEIGHT + 0.15, 0), (2 * x_out + 0.4, 0.34, 0.44), FRAME),
             box("BeamGlow", (0, DOOR_HEIGHT + 0.15, -0.23), (2 * x_out, 0.1, 0.02), FRAME_LIGHT, shader="emissive")]
    return model("barrier/door_frame", kids)


def scrap_model():
    return model("barrier/paper_scrap", [box("Scrap", (0, 0, 0), (0.12, 0.1, 0.01), "#fff8e0")])


def _rot(e):
    """The rotation matrix of Euler angles (degrees): yaw (y), then pitch (x), then roll (z)."""
    x, y, z = (math.radians(v) for v in e)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(mul(ry, rx), rz)


def _apply(m, s, t, p):
    q = [p[i] * s[i] for i in range(3)]
    return [sum(m[i][k] * q[k] for k in range(3)) + t[i] for i in range(3)]


UNIT = {
    "box": [(x, y, z) for x in (-.5, .5) for y in (-.5, .5) for z in (-.5, .5)],
    "cylinder": [(0.5 * math.cos(a), y, 0.5 * math.sin(a)) for y in (-1, 1) for a in
                 (k * math.pi / 4 for k in range(8))],
    "sphere": [(0.5 * math.cos(a), 0.5 * math.sin(a) * c, 0.5 * math.sin(a) * s2) for a in
               (k * math.pi / 6 for k in range(12)) for c, s2 in ((1, 0), (0, 1), (0.7, 0.7))],
}
UNIT["bevelbox"] = UNIT["wedge"] = UNIT["box"]
UNIT["capsule"] = UNIT["cylinder"]
UNIT["torus"] = [(0.5 * math.cos(a), 0, 0.5 * math.sin(a)) for a in (k * math.pi / 6 for k in range(12))]


def _shapes(node, m, s, t, out, palette):
    """Collects (points in model space, colour) of every visible primitive below `node`."""
    if node.get("active") is False or any(w in node.get("name", "") for w in ("Glow", "Sparkle")):
        return
    pos = node.get("position", [0, 0, 0])
    sc = node.get("scale", [1, 1, 1])
    if not isinstance(sc, list):
        sc = [sc, sc, sc]
    r = _rot(node.get("rotation", [0, 0, 0]))
    # world = m * (s * (r * (sc * p) + pos)) + t, kept as one linear map and offset
    lin = [[m[i][k] * s[k] for k in range(3)] for i in range(3)]
    off = _apply(m, s, t, pos)
    nm = [[sum(lin[i][k] * r[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    prim = node.get("primitive")
    if prim in UNIT:
        col = node.get("color", "#808080")
        col = palette.get(col, col) if isinstance(col, str) else "#808080"
        pts = [_apply(nm, sc, off, p) for p in UNIT[prim]]
        out.append((pts, col))
    for c in node.get("children", []):
        _shapes(c, nm, sc, off, out, palette)


def _hull(pts):
    pts = sorted(set(pts))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def _fill(img, size, poly, rgb):
    ys = [p[1] for p in poly]
    for y in range(max(0, int(min(ys))), min(size, int(max(ys)) + 1)):
        yc = y + 0.5
        xs = []
        for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
            if (y0 <= yc < y1) or (y1 <= yc < y0):
                xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
        if len(xs) < 2:
            continue
        for x in range(max(0, int(min(xs))), min(size, int(max(xs)) + 1)):
            img[y][x] = rgb


def gun_picture(gun, colour):
    """A side view of the gun, dark on a white card framed in the door's colour (rows top first)."""
    with open(os.path.join(ASSET_DIR, "models", "guns", gun + ".json"), encoding="utf-8") as f:
        m = json.load(f)
    shapes = []
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    _shapes(m, ident, [1, 1, 1], [0, 0, 0], shapes, m.get("palette", {}))
    size = PICTURE_SIZE
    bg = PICTURE_COLOURS[colour]
    img = [[bg] * size for _ in range(size)]
    card = (250, 250, 246)
    for y in range(14, size - 14):
        for x in range(10, size - 10):
            img[y][x] = card
    zs = [p[2] for pts, _ in shapes for p in pts]
    ys = [p[1] for pts, _ in shapes for p in pts]
    span = max(max(zs) - min(zs), (max(ys) - min(ys)) * 1.6, 1e-3)
    scale = (size - 34) / span
    cz, cy = (max(zs) + min(zs)) / 2, (max(ys) + min(ys)) / 2
    for pts, col in shapes:
        poly = _hull([(size / 2 + (p[2] - cz) * scale, size / 2 - (p[1] - cy) * scale) for p in pts])
        c = tuple(int(col.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4))
        # Printed ink: the gun's own colours pushed darker so the silhouette reads at a glance.
        _fill(img, size, poly, tuple(int(v * 0.55) for v in c))
    # A band of the door's colour along the bottom of the card: the count's colour at a glance.
    for y in range(size - 30, size - 14):
        for x in range(10, size - 10):
            img[y][x] = bg
    return img


def png_bytes(img):
    h, w = len(img), len(img[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in (px[0], px[1], px[2], 255)) for row in img)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def picture_path(w, colour):
    return "textures/doors/door%02d_%s.png" % (w, colour)


def write_pictures():
    """Writes the 66 door pictures (only those whose bytes changed); returns their paths."""
    guns = gun_names()
    paths = []
    for w in range(DOOR_INDICES):
        for colour in PICTURE_ORDER:
            rel = picture_path(w, colour)
            write_bytes(rel, png_bytes(gun_picture(guns[door_tier(w)], colour)))
            paths.append(rel)
    return paths


def door_prefab():
    guns = gun_names()
    ids = iter(range(1, 200))
    root = next(ids)
    pictures = [picture_path(w, c) for w in range(DOOR_INDICES) for c in PICTURE_ORDER]
    fields = {"_weaponTextureArray": pictures}
    cloths, kids = [], [model_node("barrier/door_frame", name="Frame")]
    for k, side in ((1, -1), (2, 1)):
        flag, sheet, prize, shown, cloth_id, mesh_id, paper_id, kapi_id = (next(ids) for _ in range(8))
        weapons = []
        for w in range(DOOR_INDICES):
            weapons.append(model_node("guns/%s" % guns[door_tier(w)], name="W%02d" % w, active=False,
                                      rot=(0, 90, 0), scale=4.5))
        kids.append(obj("Door%d" % k, pos=(side * DOOR_X, 0, 0), children=[
            obj("Flag", id=flag, tag="KagitFireTrigger", layer="Obstacle", pos=(0, DOOR_HEIGHT - 0.05, 0),
                components=[
                    comp("PaperController", {
                        "_cloth": ref(cloth_id), "_meshRendererPaper": ref(mesh_id),
                        "_flagBulletTemplate": {"prefab": "Barrier/FlagBullet"}, "_ruzgarObject": ref(flag, "Wind"),
                        "_weapon": ref(prize, "Shown"), "_weaponsArray": [ref(prize, "Weapons/W%02d" % w) for w in
                                                                         range(DOOR_INDICES)],
                        "_doubleDoorController": ref(root)}, id=paper_id),
                    comp("BoxCollider", {"isTrigger": True, "size": [DOOR_WIDTH, FLAG_HEIGHT, 0.3],
                                         "center": [0, -FLAG_HEIGHT / 2, 0]}),
                ], children=[
                    obj("Sheet", id=sheet, components=[
                        comp("MeshRenderer", {"material": "DoorFlag"}, id=mesh_id),
                        comp("Cloth", {"columns": 12, "rows": 11, "width": DOOR_WIDTH - 0.1, "height": FLAG_HEIGHT,
                                       "mass": 0.5}, id=cloth_id, enabled=False)]),
                    # The bump reaches the middle post, so there is no way past the flags.
                    obj("Bump", tag="Kagit", layer="Trigger", components=[
                        comp("BoxCollider", {"isTrigger": True, "size": [2 * DOOR_X, FLAG_HEIGHT, 0.6],
                                             "center": [0, -FLAG_HEIGHT / 2, 0]})]),
                    obj("Wind", active=False, pos=(0, -FLAG_HEIGHT / 2, -0.6), components=[comp("ParticleSystem", {
                        "duration": 0.3, "looping": False, "playOnAwake": True, "startLifetime": [0.3, 0.5],
                        "startSpeed": [3, 6], "startSize": [0.1, 0.25], "startColor": "#ffffff",
                        "startColor2": "#dff3ff", "randomStartColor": True, "rateOverTime": 0, "bursts": [[0, 24]],
                        "shape": "Box", "shapeBoxSize": [2.6, 2.2, 0.2], "simulationSpace": "World",
                        "maxParticles": 30, "randomSeed": 41})]),
                ]),
            obj("Prize", id=prize, tag="kapiWeapon", layer="Trigger", pos=(0, 0, 1.6), components=[
                comp("KapiWeapon", id=kapi_id),
                comp("BoxCollider", {"isTrigger": True, "size": [DOOR_WIDTH, 2.5, 1.0], "center": [0, 1.25, 0]}),
            ], children=[
                obj("Shown", active=False, children=[model_node("barrier/prize_pad", name="Pad")]),
                obj("Weapons", pos=(0, 1.3, 0), children=weapons),
            ]),
        ]))
        fields["_door%dMesh" % k] = ref(mesh_id)
        fields["_door%dPaper" % k] = ref(paper_id)
        fields["_door%dWeaponObject" % k] = ref(kapi_id)
        cloths.append(ref(cloth_id))
    fields["_tearableClothArray"] = cloths
    return {"root": obj("DoorPair", id=root, comment="A weapon door pair: two doorways closed by cloth flags with "
                        "the weapons printed on them, the weapons waiting behind.",
                        components=[comp("DoubleDoorController", fields)], children=kids)}


def prize_pad_model():
    return model("barrier/prize_pad", [cyl("Pad", (0, 0.05, 0), 1.6, 0.1, "#ffd23a", shader="emissive"),
                                       cyl("Ring", (0, 0.12, 0), 1.2, 0.06, "#ffffff", shader="emissive")])


def flag_bullet_prefab():
    return {"root": obj("FlagBullet", layer="Debris", components=[
        comp("Rigidbody", {"mass": 0.05, "useGravity": True}), comp("BoxCollider", {"size": [0.12, 0.1, 0.02]})],
        children=[model_node("barrier/paper_scrap", name="Scrap")])}


DOOR_MATERIAL = {"shader": "lit", "color": "#ffffff", "doubleSided": True}

