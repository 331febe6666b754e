"""Track objects the soldier runs into: weapon gates, road blocks and weapon crates.

Writes (through gen_content.py, deterministic):
  models/track/*.json                     the objects' low-poly models
  animations/track_*.controller.json      their idle motion (spin and bob, pulse, blink)
  resources/Track/ScoreGate.json          tag "ScoreItem": one weapon step up (two on every
                                          fourth level); a glowing blue panel with a green "+"
  resources/Track/RoadBlock.json          tag "Barrier": one weapon step down; red and white
                                          striped block with a no-entry sign, steer around it
  resources/Track/WeaponCrate.json        tag "RewardWeapon": a floating, spinning crate with a
                                          gun over it; fills the weapon up to one tier more

Each object is one root with the tag and a trigger BoxCollider on the "Trigger" layer (bullets
do not see that layer, so nothing hides an enemy behind a gate). The collider spans the
object's full width, so whoever reads its bounds sees how much of the road it takes. The
soldier's reaction switches a gate's collider off, destroys a road block and hides a crate,
so each of them acts once.

Gate layout: Frame (posts and beam, stays) and Panel (the glowing sheet; its renderer is the
one BarrierPuff switches off). Panel/Puff holds the pickup burst (BarrierPuff._puff), the "+"
sign and the idle sparkle, which go with the puff's object when it is destroyed. The Puff
object undoes the panel's scale so its children keep their own sizes.

Sizes in world units; every model stands on y = 0 and faces +z (the soldier comes from -z).
"""


from gen_common import require
from gen_models import bevel, box, cyl, model, node, sphere
from gen_nodes import Ids, comp, model_node, obj, ref

GATE_WIDTH = 3.0     # inner width between the posts, the width of the volume
# Low enough for the camera (2.9 above the road, behind the soldier) to glide over the beam
# instead of cutting through the panel, high enough to clear the soldier (1.8).
GATE_HEIGHT = 2.2
BLOCK_WIDTH = 3.0
BLOCK_HEIGHT = 1.25
CRATE_WIDTH = 1.8

PANEL_SIZE = (GATE_WIDTH - 0.04, 1.85, 0.05)
PANEL_Y = 1.12

# The gun shown over a weapon crate (a model of gen_weapons.py).
CRATE_GUN = "guns/ak47"


# ---------------------------------------------------------------------------------------------
# Models
# ---------------------------------------------------------------------------------------------

GATE_WHITE = "#f4f8ff"
GATE_BLUE = "#2f80ed"
GATE_CYAN = "#38d9ff"
GATE_GREEN = "#4cf03c"
GATE_DARK = "#233041"


def gate_frame():
    x = GATE_WIDTH / 2 + 0.14
    kids = []
    for s, nm in ((-1, "L"), (1, "R")):
        kids += [
            box("Foot" + nm, (s * x, 0.1, 0), (0.56, 0.2, 0.56), GATE_DARK),
            bevel("Post" + nm, (s * x, GATE_HEIGHT / 2 + 0.05, 0), (0.26, GATE_HEIGHT + 0.1, 0.32), GATE_WHITE,
                  amount=0.2),
            # Glowing strips down the inner face of each post, seen from the approach side.
            box("Glow" + nm, (s * (x - 0.1), GATE_HEIGHT / 2 + 0.1, -0.17), (0.07, GATE_HEIGHT - 0.3, 0.02),
                GATE_CYAN, shader="emissive"),
        ]
    kids += [
        bevel("Beam", (0, GATE_HEIGHT + 0.1, 0), (GATE_WIDTH + 0.6, 0.3, 0.38), GATE_BLUE, amount=0.2),
        box("BeamGlow", (0, GATE_HEIGHT + 0.1, -0.2), (GATE_WIDTH + 0.2, 0.08, 0.02), GATE_CYAN, shader="emissive"),
    ]
    return model("track/gate_frame", kids)


def gate_panel():
    m = model("track/gate_panel", [])
    del m["children"]
    m.update({"primitive": "box", "color": "#35b9ff66", "shader": "transparent", "scale": list(PANEL_SIZE)})
    return m


def gate_plus():
    t = 0.32
    arm = 1.15
    return model("track/gate_plus", [
        box("Back", (0, 0, 0.05), (arm + 0.16, t + 0.16, 0.06), "#1d9a3e"),
        box("BackV", (0, 0, 0.05), (t + 0.16, arm + 0.16, 0.06), "#1d9a3e"),
        box("Bar", (0, 0, 0), (arm, t, 0.1), GATE_GREEN, shader="emissive"),
        box("BarV", (0, 0, 0), (t, arm, 0.1), GATE_GREEN, shader="emissive"),
    ])


BLOCK_RED = "#e5322d"
BLOCK_WHITE = "#ffffff"


def road_block():
    w = BLOCK_WIDTH
    kids = []
    for s, nm in ((-1, "L"), (1, "R")):
        kids.append(box("Foot" + nm, (s * (w / 2 - 0.3), 0.08, 0), (0.5, 0.16, 0.8), "#2f3238"))
    # The striped body: alternating red and white blocks in two rows, like a road works barrier.
    n = 6
    cell = w / n
    for row, (y, h) in enumerate(((0.36, 0.4), (0.78, 0.4))):
        for i in range(n):
            col = BLOCK_RED if (i + row) % 2 == 0 else BLOCK_WHITE
            kids.append(box("Stripe%d_%d" % (row, i), (-w / 2 + cell * (i + 0.5), y, 0), (cell, h, 0.34), col))
    kids.append(box("TopRail", (0, 1.02, 0), (w + 0.04, 0.08, 0.38), "#2f3238"))
    # Two warning lamps on top (the prefab makes them blink) and a no-entry sign in the middle.
    for s, nm in ((-1, "L"), (1, "R")):
        kids.append(cyl("LampFoot" + nm, (s * (w / 2 - 0.3), 1.1, 0), 0.14, 0.12, "#2f3238"))
    kids += [
        cyl("SignPole", (0, 1.2, 0), 0.07, 0.35, "#c9ced6"),
        cyl("Sign", (0, 1.62, 0), 0.7, 0.06, BLOCK_RED, rot=(90, 0, 0), prim="cylinder:16"),
        box("SignBar", (0, 1.62, -0.045), (0.46, 0.12, 0.02), BLOCK_WHITE),
        box("SignBarBack", (0, 1.62, 0.045), (0.46, 0.12, 0.02), BLOCK_WHITE),
    ]
    return model("track/road_block", kids)


def block_lamp():
    return model("track/block_lamp", [sphere("Bulb", (0, 0, 0), 0.2, "#ffb020", shader="emissive")])


def weapon_crate():
    olive, olive2, gold = "#5d7a35", "#6f8f41", "#ffc83a"
    kids = [
        bevel("Body", (0, 0.35, 0), (1.0, 0.7, 0.7), olive, amount=0.12),
        box("Lid", (0, 0.72, 0), (1.04, 0.1, 0.74), olive2),
    ]
    for i, (x, z) in enumerate(((-0.5, -0.35), (0.5, -0.35), (-0.5, 0.35), (0.5, 0.35))):
        kids.append(box("Corner%d" % i, (x, 0.38, z), (0.08, 0.8, 0.08), gold))
    for face, z in (("F", -0.36), ("B", 0.36)):
        kids.append(box("Plus%s" % face, (0, 0.36, z), (0.36, 0.11, 0.02), gold, shader="emissive"))
        kids.append(box("PlusV%s" % face, (0, 0.36, z), (0.11, 0.36, 0.02), gold, shader="emissive"))
    return model("track/weapon_crate", kids)


def pickup_glow():
    return model("track/pickup_glow", [
        node("Ring", "torus:0.18", (0, 0.04, 0), (1.7, 0.5, 1.7), "#ffd23f", shader="emissive"),
        cyl("Beam", (0, 1.6, 0), 1.0, 3.2, "#ffe27a38", shader="additive", prim="cylinder:16"),
    ])


# ---- walls and barrels ----
# A wall pair closes the road: two walls side by side, each shot down by ten bullet holes (at
# once by a fever bullet) or broken by a body thrown into it; running into one fails the run.
WALL_WIDTH = 4.8
WALL_HEIGHT = 2.6
WALL_DEPTH = 0.45
WALL_COLS, WALL_ROWS = 4, 3
WALL_GREY = "#b8b2a6"
WALL_DARK = "#8d877b"
WALL_STRIPE = "#f2c230"

BARREL_RED = "#d8322a"
BARREL_BAND = "#ffd23f"
BARREL_RADIUS = 3.5  # blast radius: the enemies of a group standing round it
BARREL_LIFT = 0.6    # the height of the crate it stands on


def wall_main():
    w, h, d = WALL_WIDTH, WALL_HEIGHT, WALL_DEPTH
    kids = [bevel("Slab", (0, h / 2, 0), (w, h, d), WALL_GREY, amount=0.06)]
    # Brick joints on the approach side, and a hazard stripe along the top.
    for r in range(1, WALL_ROWS):
        kids.append(box("Joint%d" % r, (0, h * r / WALL_ROWS, -d / 2 - 0.005), (w - 0.1, 0.05, 0.01), WALL_DARK))
    for c in range(1, WALL_COLS):
        kids.append(box("JointV%d" % c, (-w / 2 + w * c / WALL_COLS, h / 2, -d / 2 - 0.005), (0.05, h - 0.1, 0.01),
                        WALL_DARK))
    for i in range(8):
        kids.append(box("Stripe%d" % i, (-w / 2 + w * (i + 0.5) / 8, h - 0.12, -d / 2 - 0.01),
                        (w / 8 - 0.02, 0.18, 0.01), WALL_STRIPE if i % 2 == 0 else "#2f3238"))
    return model("track/wall_main", kids)


def wall_piece():
    return model("track/wall_piece", [
        bevel("Brick", (0, 0, 0), (WALL_WIDTH / WALL_COLS - 0.04, WALL_HEIGHT / WALL_ROWS - 0.04, WALL_DEPTH),
              WALL_GREY, amount=0.08),
        box("Face", (0, 0, -WALL_DEPTH / 2 - 0.005), (WALL_WIDTH / WALL_COLS - 0.2, WALL_HEIGHT / WALL_ROWS - 0.2, 0.01),
            WALL_DARK),
    ])


def barrel():
    kids = [
        cyl("Body", (0, 0.55, 0), 0.7, 1.1, BARREL_RED, prim="cylinder:16"),
        cyl("RimTop", (0, 1.1, 0), 0.74, 0.05, "#7a1c18", prim="cylinder:16"),
        cyl("RimBottom", (0, 0.02, 0), 0.74, 0.05, "#7a1c18", prim="cylinder:16"),
        cyl("Band", (0, 0.55, 0), 0.72, 0.2, BARREL_BAND, prim="cylinder:16"),
        # A flame sign facing the road.
        box("Sign", (0, 0.82, -0.36), (0.26, 0.22, 0.02), "#ffffff"),
        box("Flame", (0, 0.82, -0.372), (0.12, 0.14, 0.01), "#ff6a00", shader="emissive"),
    ]
    return model("track/barrel", kids)


# ---- jump walls and score pickups ----
JUMP_WALL_HEIGHT = 0.85
JUMP_WALL_AHEAD = 2.8   # the low wall stands this far past the volume he vaults from
PICKUP_WIDTH = 1.6      # the spinning score pickup's volume (square, so its spin hardly moves it)
PICKUP_GREEN = "#4cf03c"


def jump_wall():
    """A low sandbag-and-concrete wall across the road, knee high: he vaults it."""
    w, h, d = 2 * WALL_WIDTH, JUMP_WALL_HEIGHT, 0.5
    kids = [bevel("Base", (0, h / 2, 0), (w, h, d), WALL_GREY, amount=0.08)]
    for i in range(12):
        kids.append(box("Stripe%d" % i, (-w / 2 + w * (i + 0.5) / 12, h - 0.1, -d / 2 - 0.01),
                        (w / 12 - 0.02, 0.14, 0.01), WALL_STRIPE if i % 2 == 0 else "#2f3238"))
    for i in range(6):
        kids.append(bevel("Bag%d" % i, (-w / 2 + w * (i + 0.5) / 6, h + 0.09, 0), (w / 6 - 0.06, 0.18, 0.42),
                          "#c9b27a", amount=0.4))
    return model("track/jump_wall", kids)


def score_token():
    """The score pickup's coin: a thick green disc standing up, one primitive (its renderer is
    the one BarrierPuff switches off)."""
    m = model("track/score_token", [])
    del m["children"]
    m.update({"primitive": "cylinder", "segments": 20, "color": PICKUP_GREEN, "shader": "emissive", "rotation": [90, 0, 0],
              "scale": [1.1, 0.09, 1.1]})
    return m


def score_ring():
    return model("track/score_ring", [
        node("Ring", "torus:0.12", (0, 0, 0), (1.25, 1.25, 1.25), "#f4f8ff", rot=(90, 0, 0)),
    ])


# ---- lifts ----
# A lift carries the soldier up one floor (FLOOR_HEIGHT) onto a deck that the rest of the track
# runs on: an open cabin on the road, a steel tower round it, the call button on the cabin's
# back wall beside the door he leaves by.
FLOOR_HEIGHT = 16.2055
CABIN_WIDTH = 4.0
CABIN_DEPTH = 3.6
CABIN_HEIGHT = 3.0
LIFT_STEEL = "#3c4452"
LIFT_YELLOW = "#ffc21a"


def lift_cabin():
    w, d, h = CABIN_WIDTH, CABIN_DEPTH, CABIN_HEIGHT
    kids = [
        box("Floor", (0, 0.06, d / 2), (w, 0.12, d), "#59606c"),
        box("FloorStripe", (0, 0.125, 0.12), (w, 0.01, 0.2), LIFT_YELLOW),
        box("Roof", (0, h, d / 2), (w + 0.1, 0.14, d + 0.1), LIFT_STEEL),
        box("RoofLight", (0, h - 0.08, d / 2), (1.4, 0.03, 0.5), "#fff6d0", shader="emissive"),
    ]
    for s, nm in ((-1, "L"), (1, "R")):
        kids += [
            box("Wall" + nm, (s * (w / 2 - 0.05), h / 2, d / 2), (0.1, h, d), "#9aa4b2"),
            box("Window" + nm, (s * (w / 2 - 0.11), h * 0.6, d / 2), (0.02, 0.9, d * 0.6), "#9fd6ff", shader="emissive"),
            box("Post" + nm, (s * (w / 2 - 0.05), h / 2, 0.05), (0.16, h, 0.16), LIFT_YELLOW),
        ]
    return model("track/lift_cabin", kids)


def lift_door():
    # Pivots on its left edge: turned -90 about y it swings open towards the deck.
    w, h = CABIN_WIDTH - 0.2, CABIN_HEIGHT - 0.1
    return model("track/lift_door", [
        box("Leaf", (w / 2, h / 2, 0), (w, h, 0.08), "#c7ced8"),
        box("Band", (w / 2, h * 0.55, -0.05), (w, 0.25, 0.02), LIFT_YELLOW),
        box("Glass", (w / 2, h * 0.75, -0.05), (w * 0.6, 0.5, 0.02), "#9fd6ff", shader="emissive"),
    ])


def lift_tower():
    """The static shaft round the cabin: four steel columns from the road to the deck with
    cross braces, and warning stripes at the top."""
    w, d, top = CABIN_WIDTH + 0.5, CABIN_DEPTH + 0.5, FLOOR_HEIGHT + CABIN_HEIGHT + 0.4
    kids = []
    for sx, nx in ((-1, "L"), (1, "R")):
        for sz, nz in ((0, "F"), (1, "B")):
            kids.append(box("Column" + nx + nz, (sx * w / 2, top / 2, sz * d - 0.25), (0.3, top, 0.3), LIFT_STEEL))
        for k in range(1, 6):
            kids.append(box("Brace%s%d" % (nx, k), (sx * w / 2, top * k / 6, d / 2 - 0.25), (0.14, 0.14, d), LIFT_STEEL))
    for k in range(6):
        kids.append(box("Stripe%d" % k, (-w / 2 + w * (k + 0.5) / 6, top, -0.25), (w / 6, 0.3, 0.32),
                        LIFT_YELLOW if k % 2 == 0 else "#1e2228"))
    return model("track/lift_tower", kids)


def deck_pillar():
    return model("track/deck_pillar", [
        box("Pillar", (0, -FLOOR_HEIGHT / 2, 0), (0.9, FLOOR_HEIGHT, 0.9), "#8d939c"),
        box("Cap", (0, -0.35, 0), (1.5, 0.5, 1.5), "#6f757e"),
        box("Foot", (0, -FLOOR_HEIGHT + 0.2, 0), (1.5, 0.4, 1.5), "#6f757e"),
    ])


def deck_rail():
    return model("track/deck_rail", [
        box("Rail", (0, 0.9, 0), (0.08, 0.08, 2.0), "#e8ecf2"),
        box("Mid", (0, 0.5, 0), (0.05, 0.05, 2.0), "#e8ecf2"),
        box("Post", (0, 0.45, -0.95), (0.09, 0.9, 0.09), "#e8ecf2"),
    ])


# ---- rotating spikes ----
# A spiked rotor over the road, low enough that the soldier must slide under it: the "Diken"
# volume before it starts his slide into the final stage.
SPIKE_HEIGHT = 1.55


def spike_rotor():
    kids = [cyl("Hub", (0, 0, 0), 0.5, 0.35, "#3c4452", prim="cylinder:16")]
    for k in range(4):
        a = k * 90
        import math as _m
        dx, dz = _m.sin(_m.radians(a)), _m.cos(_m.radians(a))
        kids.append(box("Arm%d" % k, (dx * 2.3, 0, dz * 2.3), (0.22 + abs(dx) * 4.4, 0.18, 0.22 + abs(dz) * 4.4), "#8d939c"))
        for j in range(4):
            r = 0.9 + j * 1.05
            kids.append(node("Spike%d_%d" % (k, j), "cone", (dx * r, -0.25, dz * r), (0.22, 0.35, 0.22), "#e5322d",
                             rot=(180, 0, 0)))
    return model("track/spike_rotor", kids)


def spike_post():
    return model("track/spike_post", [
        box("Post", (0, (SPIKE_HEIGHT + 0.3) / 2, 0), (0.3, SPIKE_HEIGHT + 0.3, 0.3), "#3c4452"),
        box("Stripe", (0, SPIKE_HEIGHT - 0.2, 0), (0.32, 0.25, 0.32), "#ffc21a"),
    ])


# ---- the bonus safe ----
# At the end of a bonus run: a big steel safe that shakes while the soldier shoots it and swings
# its door open to show the gold inside. It stands on a plinth, so that from the camera behind
# the soldier its door and its gold show above his shoulders; the soldier's shots (at 1.5 m)
# strike its lower half.
SAFE_GREY = "#5d6878"
SAFE_PLINTH = 1.1


def safe_body():
    """A hollow steel box open at the front (its door is a model of its own): a red-lined
    inside with a stack of gold bars on a shelf at the height of the opening's middle."""
    y = SAFE_PLINTH  # everything of the safe stands on the plinth
    mid = y + 1.3
    kids = [
        bevel("Plinth", (0, y / 2, 0.6), (3.2, y, 1.8), "#8b8f96", amount=0.05),
        box("PlinthBand", (0, y - 0.15, -0.31), (3.22, 0.12, 0.02), "#ffc21a"),
        bevel("Back", (0, mid, 1.1), (2.6, 2.6, 0.2), SAFE_GREY, amount=0.06),
        bevel("Left", (-1.2, mid, 0.6), (0.2, 2.6, 1.2), SAFE_GREY, amount=0.06),
        bevel("Right", (1.2, mid, 0.6), (0.2, 2.6, 1.2), SAFE_GREY, amount=0.06),
        bevel("Top", (0, y + 2.5, 0.6), (2.6, 0.2, 1.2), SAFE_GREY, amount=0.06),
        bevel("Bottom", (0, y + 0.1, 0.6), (2.6, 0.2, 1.2), SAFE_GREY, amount=0.06),
        box("Lining", (0, mid, 0.98), (2.2, 2.2, 0.04), "#6b1f24"),
        box("Shelf", (0, mid - 0.42, 0.6), (2.2, 0.08, 0.9), "#3a3f47"),
        box("Foot", (0, y + 0.06, 0.6), (2.8, 0.12, 1.4), "#2f3238"),
    ]
    # Gold bars stacked three, two and one on the shelf.
    bar = (0.58, 0.22, 0.5)
    for row, xs in enumerate(((-0.62, 0.0, 0.62), (-0.31, 0.31), (0.0,))):
        for k, x in enumerate(xs):
            kids.append(box("Gold%d%d" % (row, k), (x, mid - 0.27 + 0.23 * row, 0.6), bar,
                            "#ffd23f" if (row + k) % 2 == 0 else "#ffe27a", shader="emissive"))
    return model("track/safe_body", kids)


def safe_door():
    # Hinged on its left edge; the clip swings it open towards the soldier.
    return model("track/safe_door", [
        bevel("Leaf", (1.1, 0, 0), (2.2, 2.2, 0.16), "#7a8696", amount=0.06),
        cyl("Wheel", (1.1, 0, -0.12), 0.8, 0.08, "#c9ced6", rot=(90, 0, 0), prim="cylinder:16"),
        box("SpokeH", (1.1, 0, -0.17), (0.9, 0.08, 0.04), "#c9ced6"),
        box("SpokeV", (1.1, 0, -0.17), (0.08, 0.9, 0.04), "#c9ced6"),
        box("Bolt", (2.05, 0, -0.1), (0.12, 0.6, 0.06), "#ffc21a"),
    ])


def safe_controller():
    shake = [{"time": 0.05 * k, "value": [0, 0, (3 if k % 2 else -3) if 0 < k < 4 else 0]} for k in range(5)]
    return {
        "_comment": "The bonus safe: shakes while shot (trigger HitStart), swings its door open (trigger Open).",
        "parameters": [{"name": "HitStart", "type": "trigger"}, {"name": "Open", "type": "trigger"}],
        "states": [
            {"name": "Idle"},
            {"name": "Shake", "clip": {"length": 0.2, "loop": True, "curves": [{"path": "Body", "rotation": shake}]}},
            {"name": "Open", "clip": {"length": 0.6, "curves": [{"path": "Door", "rotation": [
                {"time": 0, "value": [0, 0, 0]}, {"time": 0.6, "value": [0, 115, 0], "easeIn": 1}]}]}},
        ],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Any State", "to": "Shake", "conditions": [{"parameter": "HitStart", "mode": "If"}]},
            {"from": "Any State", "to": "Open", "conditions": [{"parameter": "Open", "mode": "If"}]},
        ],
    }


def safe_prefab():
    """The bonus safe (KasaController): the soldier stops at its "BonusColider" volume, shoots it
    for two seconds while it shakes, and it opens before the win screen."""
    root = obj("BonusSafe", components=[
        comp("Animator", {"controller": "bonus_safe"}),
        comp("KasaController"),
    ], children=[
        # Its box stops the soldier's bullets.
        obj("Body", tag="Finish", layer="Obstacle", components=[
            comp("BoxCollider", {"size": [3.2, 2.6 + SAFE_PLINTH, 1.8], "center": [0, (2.6 + SAFE_PLINTH) / 2, 0.6]}),
        ], children=[model_node("track/safe_body", name="Model")]),
        obj("Door", pos=(-1.1, SAFE_PLINTH + 1.3, -0.02), children=[model_node("track/safe_door", name="Leaf")]),
        obj("Stop", pos=(0, 0, -7.0), tag="BonusColider", layer="Trigger", components=[
            trigger_box((9.6, 3.0, 1.0), (0, 1.5, 0))]),
    ])
    return {"root": root}


def all_models():
    ms = [gate_frame(), gate_panel(), gate_plus(), road_block(), block_lamp(), weapon_crate(), pickup_glow(),
          wall_main(), wall_piece(), barrel(), lift_cabin(), lift_door(), lift_tower(), deck_pillar(), deck_rail(),
          lift_button(), spike_rotor(), spike_post(), safe_body(), safe_door(), jump_wall(), score_token(),
          score_ring()]
    return {m["_name"]: m for m in ms}


# ---------------------------------------------------------------------------------------------
# Animations
# ---------------------------------------------------------------------------------------------

def _key(t, v, ease=1.0):
    return {"time": t, "value": list(v), "easeIn": ease, "easeOut": ease}


def spin_controller():
    """A pickup turns about its upright axis and bobs; rotation keys every 120 degrees so the
    interpolation never takes the short way back."""
    T = 2.4
    rot = [{"time": T * i / 3, "value": [0, 120 * i, 0]} for i in range(4)]
    pos = [_key(0, (0, 1.15, 0)), _key(T / 2, (0, 1.45, 0)), _key(T, (0, 1.15, 0))]
    return {
        "_comment": "Weapon crate: a turn every 2.4 s while bobbing 0.3 up and down.",
        "states": [{"name": "Spin", "clip": {"length": T, "loop": True,
                                              "curves": [{"path": "", "rotation": rot, "position": pos}]}}],
    }


def pulse_controller():
    k = [_key(0, (1, 1, 1)), _key(0.45, (1.12, 1.12, 1)), _key(0.9, (1, 1, 1))]
    return {
        "_comment": "The gate's plus sign beats gently.",
        "states": [{"name": "Pulse", "clip": {"length": 0.9, "loop": True, "curves": [{"path": "", "scale": k}]}}],
    }


def blink_controller():
    k = [{"time": 0, "value": [1, 1, 1]}, {"time": 0.3, "value": [1, 1, 1]}, {"time": 0.32, "value": [0.45, 0.45, 0.45]},
         {"time": 0.6, "value": [0.45, 0.45, 0.45]}, {"time": 0.62, "value": [1, 1, 1]}]
    return {
        "_comment": "Warning lamp: on for 0.3 s, dim for 0.3 s.",
        "states": [{"name": "Blink", "clip": {"length": 0.62, "loop": True, "curves": [{"path": "", "scale": k}]}}],
    }


def all_animation_files():
    return {
        "animations/track_spin.controller.json": spin_controller(),
        "animations/track_pulse.controller.json": pulse_controller(),
        "animations/track_blink.controller.json": blink_controller(),
        "animations/bonus_safe.controller.json": safe_controller(),
    }


# ---------------------------------------------------------------------------------------------
# Prefabs
# ---------------------------------------------------------------------------------------------

def trigger_box(size, center):
    return comp("BoxCollider", {"isTrigger": True, "size": list(size), "center": list(center)})


def particles(fields):
    base = {"looping": False, "playOnAwake": False, "simulationSpace": "World", "rateOverTime": 0,
            "colorOverLifetimeStart": "#ffffffff", "colorOverLifetimeEnd": "#ffffff00"}
    base.update(fields)
    return comp("ParticleSystem", base)


def score_gate():
    puff_id = 2
    inv = [1.0 / v for v in PANEL_SIZE]
    puff = obj("Puff", id=puff_id, scale=inv, components=[
        comp("BarrierPuff", {"_puff": ref(puff_id)}),
        particles({
            "duration": 0.5, "startLifetime": [0.35, 0.7], "startSpeed": [3, 8], "startSize": [0.12, 0.3],
            "startColor": "#7dff5a", "startColor2": "#38d9ff", "randomStartColor": True, "gravityModifier": 0.4,
            "maxParticles": 60, "bursts": [[0, 45]], "shape": "Box", "shapeBoxSize": [2.6, 1.7, 0.2],
            "sizeOverLifetime": [1, 0.1], "rotationSpeed": [-360, 360], "mesh": "box", "billboard": False,
            "randomSeed": 61,
        }),
    ], children=[
        model_node("track/gate_plus", name="Plus", pos=(0, 0, -0.08),
                   components=[comp("Animator", {"controller": "track_pulse"})]),
        obj("Sparkle", components=[particles({
            "looping": True, "playOnAwake": True, "duration": 1.0, "startLifetime": [0.8, 1.4],
            "startSpeed": [0.3, 0.8], "startSize": [0.05, 0.11], "startColor": "#c8ffb0", "startColor2": "#9be8ff",
            "randomStartColor": True, "gravityModifier": -0.15, "maxParticles": 30, "rateOverTime": 14,
            "shape": "Box", "shapeBoxSize": [2.6, 1.6, 0.1], "sizeOverLifetime": [1, 0.2], "randomSeed": 67,
        })]),
    ])
    panel = model_node("track/gate_panel", name="Panel", pos=(0, PANEL_Y, 0))
    panel["children"] = [puff]
    root = obj("ScoreGate", tag="ScoreItem", layer="Trigger", id=1, components=[
        trigger_box((GATE_WIDTH, GATE_HEIGHT, 0.8), (0, GATE_HEIGHT / 2, 0)),
    ], children=[model_node("track/gate_frame", name="Frame"), panel])
    return {"root": root}


def road_block_prefab():
    lamps = []
    for s, nm in ((-1, "L"), (1, "R")):
        lamps.append(model_node("track/block_lamp", name="Lamp" + nm, pos=(s * (BLOCK_WIDTH / 2 - 0.3), 1.26, 0),
                                components=[comp("Animator", {"controller": "track_blink"})]))
    root = obj("RoadBlock", tag="Barrier", layer="Trigger", components=[
        trigger_box((BLOCK_WIDTH, BLOCK_HEIGHT + 0.35, 0.8), (0, (BLOCK_HEIGHT + 0.35) / 2, 0)),
    ], children=[model_node("track/road_block", name="Block")] + lamps)
    return {"root": root}


def weapon_crate_prefab():
    require("models/%s.json" % CRATE_GUN, "gen_weapons.py")
    spinner_kids = [model_node("track/weapon_crate", name="Crate", pos=(0, -0.35, 0)),
                    model_node(CRATE_GUN, name="Gun", pos=(0, 0.75, 0), rot=(0, 90, 0), scale=2.2)]
    root = obj("WeaponCrate", tag="RewardWeapon", layer="Trigger", components=[
        trigger_box((CRATE_WIDTH, 2.6, 1.4), (0, 1.3, 0)),
    ], children=[
        model_node("track/pickup_glow", name="Glow"),
        obj("Spinner", pos=(0, 1.15, 0), components=[comp("Animator", {"controller": "track_spin"})],
            children=spinner_kids),
        obj("Sparkle", pos=(0, 1.3, 0), components=[particles({
            "looping": True, "playOnAwake": True, "duration": 1.0, "startLifetime": [0.6, 1.1],
            "startSpeed": [0.4, 1.2], "startSize": [0.06, 0.12], "startColor": "#fff3a0", "startColor2": "#ffd23f",
            "randomStartColor": True, "gravityModifier": -0.2, "maxParticles": 24, "rateOverTime": 16,
            "shape": "Sphere", "shapeRadius": 0.8, "sizeOverLifetime": [1, 0.2], "randomSeed": 71,
        })]),
    ])
    return {"root": root}


def wall(ids, name, x):
    """One wall of a pair: the intact slab (tag "Wall" on the "Obstacle" layer, which the bullets
    and the soldier's look-ahead see) and its bricks, hidden and kinematic until it breaks."""
    wid, main_id, broken_id = ids(), ids(), ids()
    pieces = []
    cw, ch = WALL_WIDTH / WALL_COLS, WALL_HEIGHT / WALL_ROWS
    for r in range(WALL_ROWS):
        for c in range(WALL_COLS):
            pieces.append(model_node("track/wall_piece", name="Brick%d_%d" % (r, c), layer="Debris",
                                     pos=(-WALL_WIDTH / 2 + cw * (c + 0.5), ch * (r + 0.5), 0), components=[
                comp("BoxCollider", {"size": [cw - 0.04, ch - 0.04, WALL_DEPTH]}),
                comp("Rigidbody", {"mass": 2, "isKinematic": True, "useGravity": False}),
            ]))
    return obj(name, id=wid, tag="Wall", layer="Obstacle", pos=(x, 0, 0), components=[
        comp("BoxCollider", {"size": [WALL_WIDTH, WALL_HEIGHT, WALL_DEPTH], "center": [0, WALL_HEIGHT / 2, 0]}),
        comp("Wall", {"WallMain1": ref(main_id), "WallBreak1": ref(broken_id)}),
    ], children=[
        model_node("track/wall_main", name="WallMain", id=main_id),
        obj("WallBroken", id=broken_id, active=False, children=pieces),
    ]), wid


def wall_pair_prefab():
    ids = Ids(1)
    pair_id = ids()
    left, left_id = wall(ids, "WallLeft", -WALL_WIDTH / 2)
    right, right_id = wall(ids, "WallRight", WALL_WIDTH / 2)
    # The pair's own volume: a body thrown into it ("DuvarEnemyHit") breaks both walls; a barrel
    # going off next to it finds it.
    root = obj("WallPair", id=pair_id, layer="Trigger", components=[
        trigger_box((2 * WALL_WIDTH, WALL_HEIGHT, WALL_DEPTH + 0.6), (0, WALL_HEIGHT / 2, 0)),
        comp("WallController", {"_walls": [ref(left_id), ref(right_id)]}),
    ], children=[left, right])
    return {"root": root}


def barrel_prefab():
    """An explosive barrel (tag "Barrel" on the "Obstacle" layer, which the bullets see): a hit
    sets it off, the blast kills the soldier enemies within BARREL_RADIUS and breaks wall pairs."""
    ids = Ids(1)
    root_id, blast_id = ids(), ids()
    blast = obj("Blast", id=blast_id, pos=(0, BARREL_LIFT + 0.8, 0), active=False, components=[particles({
        # Large: the soldier's fire sets a barrel off from up to 40 units away, and the fireball
        # has to read from there.
        "duration": 0.8, "startLifetime": [0.45, 1.1], "startSpeed": [4, 13], "startSize": [1.0, 2.6],
        "startColor": "#ffd23f", "startColor2": "#ff4a1a", "randomStartColor": True, "gravityModifier": -0.25,
        "maxParticles": 140, "bursts": [[0, 110]], "shape": "Sphere", "shapeRadius": 0.8,
        "sizeOverLifetime": [1.0, 0.25], "colorOverLifetimeEnd": "#3a3a3a00", "randomSeed": 83,
    })], children=[obj("Smoke", components=[particles({
        "duration": 1.2, "startLifetime": [1.0, 1.8], "startSpeed": [0.8, 2.5], "startSize": [1.4, 2.8],
        "startColor": "#5a5550", "startColor2": "#8a847c", "randomStartColor": True, "gravityModifier": -0.1,
        "maxParticles": 40, "bursts": [[0.05, 30]], "shape": "Sphere", "shapeRadius": 0.8,
        "sizeOverLifetime": [0.6, 1.4], "colorOverLifetimeStart": "#ffffffc0", "randomSeed": 89,
    })])])
    # The barrel stands on a crate, so that it spans the soldier's line of fire (his bullets fly
    # level at 1.5 above the road, over a barrel standing on the ground).
    root = obj("Barrel", id=root_id, tag="Barrel", layer="Obstacle", components=[
        comp("CapsuleCollider", {"radius": 0.42, "height": 1.3, "center": [0, BARREL_LIFT + 0.6, 0]}),
        comp("Barrel", {"_bombParticle": ref(blast_id), "_powerMin": 8, "_powerMax": 14,
                        "_radius": BARREL_RADIUS, "_upForceMin": 1.5, "_upForceMax": 3.0}),
    ], children=[model_node("supply_crate", name="Stand", scale=(1.0, BARREL_LIFT / 0.9, 1.0)),
                 model_node("track/barrel", name="Mesh", pos=(0, BARREL_LIFT, 0)), blast])
    return {"root": root}


def lift_prefab():
    """The lift (tag "EnvoirmentTriggerTag" on the "Trigger" layer: the soldier's look-ahead sees
    it and lowers his gun, entering its volume starts the ride). The cabin moves up with the
    LiftController's object; the tower stays."""
    ids = Ids(1)
    root_id, stand_id, door_id, button_id = ids(), ids(), ids(), ids()
    root = obj("Lift", id=root_id, tag="EnvoirmentTriggerTag", layer="Trigger", components=[
        trigger_box((9.6, 3.0, 1.6), (0, 1.5, 0.9)),
        comp("LiftController", {"_target1": ref(stand_id), "_liftDoor": ref(door_id),
                                "_buttonRenderer": ref(button_id, "Press"), "_greenMaterial": "LiftButtonGreen",
                                "_redMaterial": "LiftButtonRed", "skydegistir": True}),
    ], children=[
        model_node("track/lift_cabin", name="Cabin"),
        obj("Stand", id=stand_id, pos=(0, 0, CABIN_DEPTH / 2)),
        obj("Door", id=door_id, pos=(-(CABIN_WIDTH - 0.2) / 2, 0.05, CABIN_DEPTH - 0.05), children=[
            model_node("track/lift_door", name="DoorLeaf")]),
        obj("ButtonPanel", pos=(CABIN_WIDTH / 2 - 0.45, 1.4, CABIN_DEPTH - 0.12), children=[
            model_node("track/lift_button", name="ButtonMesh", id=button_id)]),
    ])
    return {"root": root}


def lift_button():
    return {"_name": "track/lift_button", "children": [{
        "name": "Press", "primitive": "cylinder", "segments": 16, "material": "LiftButtonRed",
        "rotation": [90, 0, 0], "scale": [0.26, 0.04, 0.26],
        "blendShapes": [{"name": "press", "scale": [0.9, 0.2, 0.9], "offset": [0, -0.03, 0]}]}]}


def lift_materials():
    return {
        "resources/Materials/LiftButtonRed.json": {"shader": "emissive", "color": "#ff3326"},
        "resources/Materials/LiftButtonGreen.json": {"shader": "emissive", "color": "#3dff5a"},
    }


def spikes_prefab():
    """The slide into the final stage: a "Diken" volume across the road, and the spinning rotor
    (DonenDiken) he slides under just behind it."""
    root = obj("Spikes", tag="Diken", layer="Trigger", components=[
        trigger_box((9.6, 3.0, 1.0), (0, 1.5, 0)),
    ], children=[
        obj("Rotor", pos=(0, SPIKE_HEIGHT + 0.45, 4.0), components=[comp("DonenDiken")], children=[
            model_node("track/spike_rotor", name="Blades")]),
        model_node("track/spike_post", name="PostL", pos=(-4.9, 0, 4.0)),
        model_node("track/spike_post", name="PostR", pos=(4.9, 0, 4.0)),
    ])
    return {"root": root}


def jump_wall_prefab():
    """A wall to vault (tag "JumpWall" on the "Trigger" layer): entering the volume across the
    road makes him jump over the low wall just past it. The wall is a Wall that never breaks
    (jumpOver) and has no collider: bullets fly over it, nothing stops the soldier."""
    ids = Ids(1)
    root_id, main_id = ids(), ids()
    return {"root": obj("JumpWall", id=root_id, tag="JumpWall", layer="Trigger", components=[
        trigger_box((2 * WALL_WIDTH, 3.0, 0.6), (0, 1.5, 0)),
    ], children=[
        obj("LowWall", pos=(0, 0, JUMP_WALL_AHEAD), components=[
            comp("Wall", {"WallMain1": ref(main_id), "jumpOver": True})], children=[
            model_node("track/jump_wall", name="WallMain", id=main_id)]),
    ])}


def score_pickup_prefab():
    """A spinning score pickup (tag "ScoreItem"): a weapon step like a gate, taken by running
    through it. ScoreItemRotate spins it and puts its sparkle out when taken; BarrierPuff bursts
    and switches the coin off."""
    ids = Ids(1)
    root_id, sparkle_id, puff_id = ids(), ids(), ids()
    puff = obj("Puff", id=puff_id, scale=(1 / 1.1, 1 / 0.09, 1 / 1.1), components=[
        comp("BarrierPuff", {"_puff": ref(puff_id)}),
        particles({
            "duration": 0.5, "startLifetime": [0.35, 0.7], "startSpeed": [3, 7], "startSize": [0.1, 0.26],
            "startColor": "#7dff5a", "startColor2": "#fff3a0", "randomStartColor": True, "gravityModifier": 0.4,
            "maxParticles": 50, "bursts": [[0, 40]], "shape": "Sphere", "shapeRadius": 0.6,
            "sizeOverLifetime": [1, 0.1], "rotationSpeed": [-360, 360], "mesh": "box", "billboard": False,
            "randomSeed": 97,
        }),
    ], children=[model_node("track/gate_plus", name="Plus", pos=(0, 0, -0.1), scale=0.55)])
    token = model_node("track/score_token", name="Coin")
    token["children"] = [puff]
    return {"root": obj("ScorePickup", id=root_id, tag="ScoreItem", layer="Trigger", components=[
        trigger_box((PICKUP_WIDTH, 2.4, PICKUP_WIDTH), (0, 1.2, 0)),
        comp("ScoreItemRotate", {"_particle": ref(sparkle_id)}),
    ], children=[
        obj("Spin", pos=(0, 1.3, 0), children=[token, model_node("track/score_ring", name="Ring")]),
        model_node("track/pickup_glow", name="Glow"),
        obj("Sparkle", id=sparkle_id, pos=(0, 1.3, 0), components=[particles({
            "looping": True, "playOnAwake": True, "duration": 1.0, "startLifetime": [0.6, 1.1],
            "startSpeed": [0.3, 0.9], "startSize": [0.05, 0.11], "startColor": "#c8ffb0", "startColor2": "#fff3a0",
            "randomStartColor": True, "gravityModifier": -0.2, "maxParticles": 24, "rateOverTime": 16,
            "shape": "Sphere", "shapeRadius": 0.8, "sizeOverLifetime": [1, 0.2], "randomSeed": 101,
        })]),
    ])}


PREFABS = {
    "gate": "Track/ScoreGate",
    "barrier": "Track/RoadBlock",
    "crate": "Track/WeaponCrate",
    "wallpair": "Track/WallPair",
    "barrel": "Track/Barrel",
    "lift": "Track/Lift",
    "spikes": "Track/Spikes",
    "safe": "Track/BonusSafe",
    "jumpwall": "Track/JumpWall",
    "pickup": "Track/ScorePickup",
}


def all_prefab_files():
    return {
        "resources/Track/ScoreGate.json": score_gate(),
        "resources/Track/RoadBlock.json": road_block_prefab(),
        "resources/Track/WeaponCrate.json": weapon_crate_prefab(),
        "resources/Track/WallPair.json": wall_pair_prefab(),
        "resources/Track/Barrel.json": barrel_prefab(),
        "resources/Track/Lift.json": lift_prefab(),
        "resources/Track/Spikes.json": spikes_prefab(),
        "resources/Track/BonusSafe.json": safe_prefab(),
        "resources/Track/JumpWall.json": jump_wall_prefab(),
        "resources/Track/ScorePickup.json": score_pickup_prefab(),
    }


def all_files():
    files = {"models/%s.json" % name: {k: v for k, v in m.items() if k != "_name"}
             for name, m in all_models().items()}
    files.update(all_animation_files())
    files.update(all_prefab_files())
    files.update(lift_materials())
    return files
