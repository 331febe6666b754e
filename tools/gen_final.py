"""The final stage at the end of every track: the target line of dummies, the enemy waves and
the run to the finish.

Writes (through gen_content.py, deterministic):
  models/final/dummy.json, dummy_broken.json, dummy_stand.json   the practice dummy, its pieces
                                                                  and the stand it rises from
  animations/final_dummy.controller.json   "Up" raises the figure from the stand, "Die" knocks
                                           it back down
  resources/Materials/Kukla0..4.json       the five dummy skins (main textures, picked by the
                                           saved "kuklaMaterial")
  resources/Materials/KuklaHit.json        the material of a dummy that was shot down
  resources/Final/FinalDummy.json          one dummy (tag "FinalKukla", layer "Final")
  resources/Final/FinalEnemy.json          the final enemy: a soldier enemy with a reach volume
                                           (tag "EnemyFireControl") that loses the level when it
                                           touches the soldier

gen_levels.py places one of three final stages after a level's finish line with final_stage():
  "targets"  the finish volume ("NewFinish") opens a line of dummies standing one behind the
             other; the soldier runs on and shoots them down one at a time, each a little
             tougher; he wins when he runs past the one standing (or when none is left), and
             every dummy shot down is a place up the leaderboard;
  "waves"    the soldier stops at the stop volume ("StopFinal") and aims by dragging while the
             final enemies come at him in waves of three; he wins when the last one falls and
             loses when one reaches him;
  "run"      a long volume (FinalCollider) holds the last guards; once every one of them is
             down or behind him the soldier sprints to the finish volume ("level1final").

Coordinates are those of gen_levels: the track runs along +z, the road spans x in [-4.8, 4.8].
"""

from gen_models import bevel, box, capsule, cyl, model, sphere
from gen_nodes import comp, model_node, obj, prefab_node, ref, trigger_box

KINDS = ("targets", "waves", "run")

# ---- the target line ----
DUMMY_COUNT = 8
DUMMY_FIRST = 12.0      # the nearest dummy, ahead of the finish line
DUMMY_GAP = 6.0         # between dummies (about 0.9 s of running)
DUMMY_HEALTH = [6, 9, 12, 16, 20, 25, 30, 36]  # nearest first: each a little tougher
DUMMY_X = [-2.4, -1.2, 0.0, 1.2, 2.4]          # the lanes a dummy may stand on

# ---- the enemy waves ----
STOP_AT = 6.0           # the stop volume after the finish line
WAVE_DEPTH = 34.0       # first formation row ahead of the stop
GATHER_AT = 24.0        # the gathering places ahead of the stop
ENEMY_SPEED = 2.0       # run speed of released enemies (x 0.8 .. 1.2)

# ---- the run to the finish ----
RUN_GUARDS = [(-2.0, 14.0), (2.2, 19.0), (0.0, 25.0)]  # (x, z after the finish line)
RUN_FINISH = 46.0       # the finish volume after the finish line

# How much road each kind needs beyond the finish line.
ROAD_PAST = {"targets": DUMMY_FIRST + DUMMY_GAP * (DUMMY_COUNT - 1) + 12, "waves": WAVE_DEPTH + 14,
             "run": RUN_FINISH + 10}

SKINS = [  # (name, checker colours): the dummy skins, picked by "kuklaMaterial"
    ("Kukla0", "#ffd23a", "#2b2b2b"),  # crash-test yellow and black
    ("Kukla1", "#ffffff", "#e8453c"),  # white and red
    ("Kukla2", "#ffffff", "#2f80ed"),  # white and blue
    ("Kukla3", "#8fe04a", "#2f7d32"),  # greens
    ("Kukla4", "#ffe27a", "#e39a1c"),  # gold
]

WOOD = "#a8743f"
METAL = "#4a525c"
RED = "#e8453c"


# ---------------------------------------------------------------------------------------------
# Models
# ---------------------------------------------------------------------------------------------

FIGURE_PARTS = [  # (name, builder) of the dummy's figure; white so the skin texture shows true
    ("Pole", lambda: cyl("Pole", (0, 0.35, 0), 0.16, 0.7, "#ffffff")),
    ("Body", lambda: bevel("Body", (0, 1.2, 0), (0.9, 1.1, 0.4), "#ffffff", amount=0.18)),
    ("Head", lambda: sphere("Head", (0, 2.05, 0), 0.56, "#ffffff")),
    ("ArmL", lambda: capsule("ArmL", (-0.62, 1.35, 0), 0.24, 0.8, "#ffffff", rot=(0, 0, 28))),
    ("ArmR", lambda: capsule("ArmR", (0.62, 1.35, 0), 0.24, 0.8, "#ffffff", rot=(0, 0, -28))),
]


def dummy_model():
    kids = [build() for _, build in FIGURE_PARTS]
    # A red bull's-eye on the chest, just in front of the body.
    kids += [cyl("Ring", (0, 1.25, -0.205), 0.5, 0.02, RED, rot=(90, 0, 0)),
             cyl("Eye", (0, 1.25, -0.215), 0.2, 0.02, "#ffffff", rot=(90, 0, 0))]
    return model("final/dummy", kids)


def dummy_broken_model():
    # The same figure in loose pieces (each a body of its own in the prefab).
    kids = [build() for _, build in FIGURE_PARTS]
    kids[1] = bevel("BodyTop", (0, 1.48, 0), (0.9, 0.54, 0.4), "#ffffff", amount=0.15)
    kids.insert(2, bevel("BodyBottom", (0, 0.92, 0), (0.9, 0.54, 0.4), "#ffffff", amount=0.15))
    return model("final/dummy_broken", kids)


def dummy_stand_model():
    return model("final/dummy_stand", [
        cyl("Base", (0, 0.06, 0), 1.3, 0.12, METAL),
        cyl("Rim", (0, 0.13, 0), 1.0, 0.04, "#ffd23a"),
        box("Hinge", (0, 0.2, 0), (0.5, 0.14, 0.3), "#2b2b2b"),
    ])


def all_models():
    return {m["_name"]: m for m in (dummy_model(), dummy_broken_model(), dummy_stand_model())}


# ---------------------------------------------------------------------------------------------
# Materials and the dummy's animations
# ---------------------------------------------------------------------------------------------

def materials():
    out = {}
    for name, a, b in SKINS:
        out[name] = {"shader": "lit", "color": "#ffffff", "smoothness": 0.2, "texture": {"checker": [4, a, b]}}
    out["KuklaHit"] = {"shader": "lit", "color": "#7a7f88"}
    return out


def _rot_keys(values):
    return [{"time": t, "value": [x, 0, 0], "easeIn": 1, "easeOut": 1} for t, x in values]


DOWN_PITCH = 88.0  # the figure lies flat, face up, behind its stand


def dummy_controller():
    return {
        "_comment": "The final dummy. Down: lying behind its stand (hidden until its turn). Up: it springs up "
                    "with a little overshoot. Dead: knocked back down.",
        "parameters": [{"name": "Up", "type": "trigger"}, {"name": "Die", "type": "trigger"}],
        "states": [
            {"name": "Down", "clip": {"length": 0.1, "loop": False, "curves": [
                {"path": "Figure", "rotation": _rot_keys([(0, DOWN_PITCH), (0.1, DOWN_PITCH)])}]}},
            {"name": "Standing", "clip": {"length": 0.45, "loop": False, "curves": [
                {"path": "Figure", "rotation": _rot_keys([(0, DOWN_PITCH), (0.25, -12), (0.37, 5), (0.45, 0)])}]}},
            {"name": "Dead", "clip": {"length": 0.5, "loop": False, "curves": [
                {"path": "Figure", "rotation": _rot_keys([(0, 0), (0.3, DOWN_PITCH + 4), (0.4, DOWN_PITCH - 8),
                                                          (0.5, DOWN_PITCH)])}]}},
        ],
        "defaultState": "Down",
        "transitions": [
            {"from": "Any State", "to": "Standing", "duration": 0, "conditions": [{"parameter": "Up", "mode": "If"}]},
            {"from": "Any State", "to": "Dead", "duration": 0, "conditions": [{"parameter": "Die", "mode": "If"}]},
        ],
    }


# ---------------------------------------------------------------------------------------------
# Prefabs
# ---------------------------------------------------------------------------------------------

ROOT, FIGURE, BROKEN, CHILD_BOX, CHILD_BOX_COLLIDER = 1, 2, 3, 4, 5


def dummy_prefab():
    meshes = [ref(FIGURE, name) for name, _ in FIGURE_PARTS]
    pieces = [{"path": name, "layer": "Debris", "addComponents": [
        comp("Rigidbody", {"mass": 0.6, "isKinematic": True, "useGravity": False, "angularDrag": 0.3}),
        comp("BoxCollider", {"size": [0.5, 0.5, 0.4]})]}
        for name in ("Pole", "BodyTop", "BodyBottom", "Head", "ArmL", "ArmR")]
    return {"root": obj(
        "FinalDummy", id=ROOT, tag="FinalKukla", layer="Final",
        comment="One dummy of a target line. Root: the controller, its animator and the box bullets hit. "
                "Figure: the parts that hide until the dummy's turn and take the line's skin. Broken: the "
                "loose pieces shown when it bursts (levels divisible by 3).",
        components=[
            comp("FinalTargetController", {
                "_onHitMaterial": "KuklaHit", "_meshes": meshes, "_childCollider": ref(CHILD_BOX_COLLIDER),
                "_breakTarget": ref(BROKEN)}),
            comp("BoxCollider", {"size": [1.3, 2.4, 0.6], "center": [0, 1.3, 0]}),
            comp("Animator", {"controller": "final_dummy"}),
        ],
        children=[
            model_node("final/dummy_stand", name="Stand"),
            model_node("final/dummy", name="Figure", id=FIGURE, pos=(0, 0.2, 0), rot=(DOWN_PITCH, 0, 0)),
            obj("HeadBox", id=CHILD_BOX, layer="Debris", pos=(0, 2.2, 0),
                components=[comp("BoxCollider", {"isTrigger": True, "size": [0.6, 0.6, 0.6]}, id=CHILD_BOX_COLLIDER)]),
            model_node("final/dummy_broken", name="Broken", id=BROKEN, pos=(0, 0.2, 0), overrides=pieces),
        ])}


def final_enemy_prefab():
    return {"root": {
        "prefab": "Enemies/EnemySoldier", "name": "FinalEnemy",
        "comment": "A final enemy: the soldier enemy (the final stage sets its final flags) with a reach volume "
                   "in front of it; the soldier touching that volume loses the level.",
        "overrides": [{"path": "", "component": "EnemyController", "fields": {"_fireable": False}},
                      # A running target: its hit hull a little larger than a standing enemy's.
                      {"path": "HitBox", "scale": [1.3, 1.25, 1.3]}],
        "children": [trigger_box("Reach", (0, 1.0, 0), (1.4, 2.0, 1.4), "EnemyFireControl")],
    }}


def all_files():
    files = {"animations/final_dummy.controller.json": dummy_controller(),
             "resources/Final/FinalDummy.json": dummy_prefab(),
             "resources/Final/FinalEnemy.json": final_enemy_prefab()}
    for name, m in materials().items():
        files["resources/Materials/%s.json" % name] = m
    return files


# ---------------------------------------------------------------------------------------------
# The stages placed by gen_levels
# ---------------------------------------------------------------------------------------------

def road_past(kind):
    return ROAD_PAST[kind]


def target_line(ids, z0):
    """A FinalManager with DUMMY_COUNT dummies; hierarchy order is farthest first, so the nearest
    dummy (the last child) opens first and stands up from the start. Returns the node and its
    object id."""
    manager, line = ids(), ids()
    dummies = []
    for k in reversed(range(DUMMY_COUNT)):
        dummies.append(prefab_node("Final/FinalDummy", name="Dummy%d" % (k + 1),
                                   pos=(0, 0, DUMMY_FIRST + DUMMY_GAP * k), overrides=[
                                       {"path": "", "component": "FinalTargetController",
                                        "fields": dict({"_xCount": DUMMY_HEALTH[k], "_targetFireableManager": ref(manager)},
                                                       **({"_fireable": True} if k == 0 else {}))}]))
    return obj("TargetLine", id=line, pos=(0, 0, z0), components=[
        comp("FinalManager", {"_xPositionArray": DUMMY_X}, id=manager)], children=[
        obj("Line", children=dummies),
        obj("Spare", active=False),
    ]), line


def enemy_waves(ids, z0):
    """A stopFinal whose formation stands WAVE_DEPTH ahead; the stop volume is its child."""
    depth, places = ids(), [ids(), ids(), ids()]
    # The formation's columns stand at local x -6.15 and 0.45: the object sits 2.85 to the right
    # so they are -3.3 and 3.3 on the road; 3 up so the rows (local y -3) stand on it.
    ox, oy = 2.85, 3.0
    kids = [trigger_box("StopVolume", (-ox, 1.5 - oy, 0), (9.6, 3, 1.5), "StopFinal"),
            obj("FirstRow", id=depth, pos=(0, 0, WAVE_DEPTH))]
    for k, x in enumerate((-3.0, 0.0, 3.0)):
        kids.append(obj("Gather%d" % k, id=places[k], pos=(x - ox, 0, GATHER_AT)))
    return obj("EnemyWaves", pos=(ox, oy, z0 + STOP_AT), components=[
        comp("stopFinal", {"enemySpeed": ENEMY_SPEED, "dummy": {"prefab": "Final/FinalEnemy"},
                           "enemyStartMovePos": [ref(p) for p in places], "ZPosTransform": ref(depth)}),
        comp("AdjustFinalEnemies"),
    ], children=kids)


def run_to_finish(z0, enemy_node):
    """A FinalCollider volume over the last stretch with its guards, and the finish volume."""
    guards = []
    for x, z in RUN_GUARDS:
        guards += enemy_node("armor" if z == RUN_GUARDS[1][1] else "stand", z0 + z, x, {"fire": False})
    volume = obj("RunVolume", pos=(0, 1.5, z0 + 50), scale=(9.6, 3, 1), layer="Trigger", components=[
        comp("BoxCollider", {"isTrigger": True}),
        comp("FinalCollider"),
    ])
    return obj("RunToFinish", children=[volume, obj("Guards", children=guards),
                                        trigger_box("FinishVolume", (0, 1.5, z0 + RUN_FINISH), (11.6, 3, 1.5),
                                                    "level1final")])
