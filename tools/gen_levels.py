"""Scenes and prefabs: the boot scene, the common level set-up, the shared environment and
the level scenes with their road, scenery, clamp section and finish.

Coordinates: the soldier starts at the origin and runs along +z at 6.7 units/s; the road
spans x in [-4.8, 4.8] from z = -5 to z = 185; the finish arch stands at z = 175.
Scenery is scattered by a seeded random generator per level, so every run of the generator
writes the same files.
"""

import json
import math
import os
import random

from gen_common import ASSET_DIR
from gen_models import soldier_rig
from gen_nodes import Ids, comp, model_node, obj, prefab_node, ref, trigger_box
import gen_track
import gen_ui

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

LEVELS = [
    {"name": "Level1", "theme": "meadow", "seed": 101, "clamp_z": 88.0},
    {"name": "Level2", "theme": "sunset", "seed": 202, "clamp_z": 96.0},
    {"name": "Level3", "theme": "desert", "seed": 303, "clamp_z": 84.0},
]


def level_names():
    return [l["name"] for l in LEVELS]


# ---------------------------------------------------------------------------------------------
# Prefabs
# ---------------------------------------------------------------------------------------------

def level_manager_prefab():
    """Its own prefab so the object is a root: the first one survives scene loads."""
    return {"root": obj("LevelManager", components=[comp("LevelManager", {"_levelString": "Environment"})])}


def soldier(ids, camera_ctrl_id, weapon_id, pc_id):
    legs = ids["legs"]
    return obj("Player", id=ids["player"], tag="Player", layer="Player", components=[
        comp("PlayerController", {
            "_swipeSpeed": 1.0,
            "_finalSwipeSpeed": 10.0,
            "_weaponManager": ref(weapon_id),
            "_cameraController": ref(camera_ctrl_id),
            "_hand": ref(ids["player"], "Model/Hips/Torso/ArmR/ForearmR/Hand"),
            "_laser": ref(ids["laser"]),
            "_crosshair": ref(ids["crosshair3d"]),
            "askerBacak": ref(legs),
            "_adManagerPrefab": {"prefab": "AdManager"},
        }, id=pc_id),
        comp("WeaponManager", {"fireDelay": 0.25}, id=weapon_id),
        comp("Rigidbody", {"isKinematic": True, "useGravity": False, "mass": 1}),
        comp("CapsuleCollider", {"isTrigger": False, "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0],
                                 "direction": 1}),
        comp("Animator", {"controller": "soldier"}),
    ], children=[
        model_node("soldier", name="Model"),
        model_node("soldier_legs", name="Legs", id=legs),
        obj("Laser", id=ids["laser"], pos=(0.31, 1.28, 0.9), active=False, children=[
            model_node("laser_beam", name="Beam"),
        ]),
        obj("Crosshair", id=ids["crosshair3d"], pos=(0, 1.2, 14), active=False, children=[
            model_node("target_marker", name="Marker"),
        ]),
    ])


def level_base_prefab():
    ids = Ids()
    names = ["player", "legs", "laser", "crosshair3d", "camera", "uiManagerObj", "scope", "tapToPlay", "progress",
             "dayObj", "dayText", "weaponBar", "crosshair", "fear", "coinBar", "coinText", "shopButton", "adBoost",
             "shopPanel", "firstUI", "secondUI", "firstWin", "secondWin", "firstLose", "secondLose", "normalClaim",
             "dynamicClaim", "winUI", "failUI", "noAd", "cover", "normalMode", "chestMode"]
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
        comp("PostProcessLayer"),
    ], children=[
        obj("PostProcess", components=[comp("PostProcessVolume", {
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
        obj("ObjectPooling", components=[comp("ObjectPooling")]),
        obj("LevelWin", components=[comp("level1win")]),
        obj("CrashReporter", components=[comp("CrashReporterInit")]),
    ])
    root = obj("LevelBase", children=[
        managers,
        soldier(i, cam_ctrl_id, weapon_id, pc_id),
        camera,
        light,
        gen_ui.hud_canvas(i, i["player"]),
        gen_ui.transition_cover(i["cover"]),
        gen_ui.loading_cover(),
    ])
    return {"root": root}


def ad_manager_prefab():
    return {"root": obj("AdManager", tag="AdManager", components=[comp("AdManager")])}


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
}


def pick(rnd, weighted):
    total = sum(w for _, w in weighted)
    t = rnd.uniform(0, total)
    for name, w in weighted:
        t -= w
        if t <= 0:
            return name
    return weighted[-1][0]


def road(theme):
    kids = []
    n = int((ROAD_END - ROAD_START) / 10)
    for k in range(n):
        kids.append(model_node(theme["road"], pos=(0, 0, ROAD_START + 5 + 10 * k), name="Tile%02d" % k))
    curbs = []
    z = ROAD_START + 1.0
    k = 0
    while z < ROAD_END:
        for side in (-1, 1):
            curbs.append(model_node(theme["curb"], pos=(side * (ROAD_HALF + 0.21), 0, z), name="Curb%d%s" % (
                k, "L" if side < 0 else "R")))
        z += 2.0
        k += 1
    length = ROAD_END - ROAD_START
    return obj("Track", layer="Track", components=[
        comp("BoxCollider", {"size": [ROAD_HALF * 2, 0.2, length], "center": [0, -0.1, ROAD_START + length / 2]}),
    ], children=[obj("Road", children=kids), obj("Curbs", children=curbs)])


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


def finish(finish_id):
    kids = [
        model_node("finish_arch", pos=(0, 0, FINISH_Z)),
        model_node("finish_line", pos=(0, 0, FINISH_Z)),
        obj("FinishPoint", id=finish_id, pos=(0, 0, FINISH_Z)),
        gen_ui.world_label("FinishWord", "FINISH", (0, 7.2, FINISH_Z - 0.17), (460, 110), 96, "#e63b3b"),
        trigger_box("FinalTrigger", (0, 1.5, FINISH_Z + 2.0), (ROAD_HALF * 2 + 2, 3, 1.5), "level1final"),
        obj("Confetti", pos=(0, 6.2, FINISH_Z), components=[comp("ParticleSystem", {
            "duration": 2.0, "looping": True, "playOnAwake": True, "startLifetime": [1.6, 2.4],
            "startSpeed": [1.5, 3.5], "startSize": [0.16, 0.28], "startColor": "#ff4d6d", "startColor2": "#ffd23f",
            "randomStartColor": True, "rotationSpeed": [-270, 270], "gravityModifier": 0.25,
            "simulationSpace": "World", "maxParticles": 160, "rateOverTime": 45, "shape": "Box",
            "shapeBoxSize": [10, 0.4, 0.6], "sizeOverLifetime": [1, 0.7], "mesh": "box", "billboard": False,
            "randomSeed": 17})]),
    ]
    for side in (-1, 1):
        kids.append(model_node("flag_red" if side < 0 else "flag_blue", pos=(side * 7.0, 0, FINISH_Z - 1.5),
                               rot=(0, 0 if side < 0 else 180, 0)))
        kids.append(model_node("flag_green", pos=(side * 8.4, 0, FINISH_Z + 2.0), rot=(0, 0 if side < 0 else 180, 0)))
    return obj("Finish", children=kids)


def side_rows(theme, rnd, sc, clamp_range):
    """Props in rows along the road: fences, lamps or flags, and buildings facing the road."""
    out = []
    # Buildings, spaced along both sides.
    for side in (-1, 1):
        z = rnd.uniform(8, 20)
        while z < 240:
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
            while z < 230:
                run = rnd.randint(3, 7)
                for k in range(run):
                    zz = z + 2.0 * k
                    if clamp_range[0] - 2 < zz < clamp_range[1] + 2 or FINISH_Z - 6 < zz < FINISH_Z + 6:
                        continue
                    x = side * 7.0
                    sc.take(x, zz, 0.9)
                    out.append(model_node(theme["fence"], pos=(x, 0, zz), rot=(0, 90, 0)))
                z += 2.0 * run + rnd.uniform(8, 16)
    # Lamps or flags at a steady rhythm.
    if theme["posts"]:
        z = 6.0
        k = 0
        while z < 200:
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


def level_scene(level):
    theme = THEMES[level["theme"]]
    rnd = random.Random(level["seed"])
    ids = Ids(1000)
    finish_id = ids()
    sc = Scatter(rnd)
    sc.block(-ROAD_HALF - 1.0, ROAD_HALF + 1.0, -30, 400)  # the road and its shoulders
    sc.block(-9, 9, FINISH_Z - 3, FINISH_Z + 4)           # around the arch

    objects = [
        prefab_node("Common/LevelManager"),
        prefab_node("Common/LevelBase", overrides=[
            {"path": "Player", "component": "PlayerController", "fields": {"_finishPoint": ref(finish_id)}},
        ] + ([{"path": "Directional Light", "component": "Light", "fields": theme["light"]}] if theme["light"]
             else [])),
    ]
    if theme["sky"]:
        # After the LevelBase instance: its LevelStarter builds the environment (day sky) first.
        objects.append(obj("LevelSky", components=[comp("LevelPrefabScript", {"_levelSkybox": theme["sky"]})]))
    if theme["patch"]:
        objects.append(model_node(theme["patch"], pos=(0, 0, 140), scale=(60, 1, 46), name="Terrain"))

    objects.append(road(theme))
    clamp, clamp_range = clamp_section(level, theme)
    sc.block(-7.5, 7.5, clamp_range[0], clamp_range[1])
    objects.append(clamp)
    objects.append(finish(finish_id))

    rows = side_rows(theme, rnd, sc, clamp_range)
    near = scatter(theme, rnd, sc, theme["near"], 6.3, 10.0, -8, 250, 70)
    mid = scatter(theme, rnd, sc, theme["near"] + theme["far"], 10.0, 22.0, -5, 270, 70, (0.9, 1.4))
    far = scatter(theme, rnd, sc, theme["far"], 22.0, 55.0, 10, 320, 70, (1.1, 1.8))
    backdrop = []
    for side in (-1, 1):
        z = rnd.uniform(-10, 20)
        while z < 380:
            s = rnd.uniform(0.7, 1.2)
            backdrop.append(model_node(theme["backdrop"], pos=(side * rnd.uniform(62, 85), -2, z),
                                       rot=(0, rnd.uniform(0, 360), 0), scale=(s, s * rnd.uniform(0.7, 1.1), s)))
            z += rnd.uniform(35, 55)
    objects.append(obj("Scenery", children=[
        obj("Backdrop", children=backdrop),
        obj("Rows", children=rows),
        obj("Near", children=near),
        obj("Middle", children=mid),
        obj("Far", children=far),
    ]))
    return {"objects": objects}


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
    }


def all_scene_files():
    files = {
        "scenes/Kontrol.json": kontrol_scene(),
        "resources/Common/LevelBase.json": level_base_prefab(),
        "resources/Common/LevelManager.json": level_manager_prefab(),
        "resources/Levels/Environment.json": environment_prefab(),
        "resources/AdManager.json": ad_manager_prefab(),
        "resources/SilindirHitParticle.json": hit_particle_prefab(),
    }
    for level in LEVELS:
        files["scenes/%s.json" % level["name"]] = level_scene(level)
    for name, m in sky_materials().items():
        files["resources/Materials/%s.json" % name] = m
    return files
