#!/usr/bin/env python3
"""Bullets, casings and their effects: the pooled objects the soldier and the enemies fire and
the small effects their hits leave.

    python3 tools/gen_bullets.py          # writes the files below (only those whose text changed)
    python3 tools/gen_bullets.py --list   # prints the files it writes

Writes:
    models/bullet_tracer.json, bullet_enemy_tracer.json, bullet_casing.json, bullet_hole.json
    resources/Weapons/Bullets/PlayerBullet.json   pool "HeawyBullet": the soldier's bright tracer
    resources/Weapons/Bullets/EnemyBullet.json    pool "EnemyBullet": red-orange tracer, tag
                                                  "EnemyBullet", a trigger the soldier runs into
    resources/Weapons/Bullets/Casing.json         pool "BosKovan": a brass shell that falls away
    resources/Weapons/Bullets/BulletHole.json     the hole left on walls, cylinders, dummies
    resources/Weapons/Bullets/BulletPools.json    the level's ObjectPooling with the three pools
    resources/Weapons/Bullets/ShieldImpact.json   sparks where a shield is hit
    resources/Weapons/Bullets/HitEffect.json      sparks and dust of a hit
    resources/Weapons/Bullets/MuzzleFlash.json    the flash of a shot (played on demand)
    resources/MoneyParticle.json                  the burst of coins and bills of a kill
    resources/Materials/FxSpark.json, FxBill.json particle materials

Deterministic: the same input always gives the same bytes. Standard library only.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_common  # noqa: E402
from game_contracts import POOL_TAGS, TAGS  # noqa: E402


# The masks of the bullets' rays come from the project's layer names.
# Walls and cylinders stand on "Obstacle", final dummies on "Final": the wall ray.
WALL_MASK = gen_common.layer_mask("Obstacle", "Final")
# Enemies and their limbs ("Enemy"), barrels, towers, chests, paper-door flags and the finish
# ("Obstacle"), and the final line ("Final"): the hit ray. The soldier's track volumes stay on
# "Trigger", which bullets do not see, so a volume in front of an enemy never hides him.
ENEMY_MASK = gen_common.layer_mask("Enemy", "Obstacle", "Final")


# ---------------------------------------------------------------------------------------------
# Model helpers (primitives span one unit; the cylinder is 2 tall and 1 wide)
# ---------------------------------------------------------------------------------------------

def part(name, primitive, pos=(0, 0, 0), scale=(1, 1, 1), color="#ffffff", shader=None, rot=None, segments=None):
    n = {"name": name, "primitive": primitive, "color": color}
    if segments:
        n["segments"] = segments
    if shader:
        n["shader"] = shader
    if any(v != 0 for v in pos):
        n["position"] = list(pos)
    if rot and any(v != 0 for v in rot):
        n["rotation"] = list(rot)
    n["scale"] = list(scale)
    return n


def tracer_model(core, shell, halo, length, trail, width=0.1):
    """A streak along the flight axis (+z): a glowing rounded shell around a white-hot tip, in a
    faint additive halo. It has to read at 30 units on a phone, seen almost end-on from the
    chase camera, so it is much thicker and longer than a real round. `trail` shifts the streak
    behind the tip (a soldier's bullet leaves from the gun and its tracer must not poke out ahead
    of the muzzle)."""
    # The capsule primitive is 2 long along its y axis; lying along z it is turned about x.
    return {"children": [
        part("Halo", "capsule", (0, 0, -trail), (width * 2.6, length * 0.6, width * 2.6), halo, "additive",
             rot=(90, 0, 0), segments=8),
        part("Shell", "capsule", (0, 0, -trail), (width, length * 0.5, width), shell, "emissive", rot=(90, 0, 0),
             segments=8),
        part("Tip", "sphere", (0, 0, length * 0.5 - trail - width * 0.3), (width * 1.25, width * 1.25, width * 1.6),
             core, "emissive", segments=8),
    ]}


def casing_model():
    """A brass shell lying along x, its rim darker; sized for the biggest guns (scale 1)."""
    return {"children": [
        part("Shell", "cylinder", (0, 0, 0), (0.07, 0.085, 0.07), "#d9aa45", rot=(0, 0, 90), segments=8),
        part("Rim", "cylinder", (-0.09, 0, 0), (0.078, 0.01, 0.078), "#a87a2a", rot=(0, 0, 90), segments=8),
        part("Mouth", "cylinder", (0.088, 0, 0), (0.05, 0.006, 0.05), "#5a4520", rot=(0, 0, 90), segments=8),
    ]}


def hole_model():
    """A scorched hole facing +z (the bullet places it along the hit surface's normal)."""
    return {"children": [
        part("Scorch", "cylinder", (0, 0, 0.004), (0.26, 0.003, 0.26), "#3b332c", "unlit", rot=(90, 0, 0),
             segments=10),
        part("Hole", "cylinder", (0, 0, 0.008), (0.13, 0.003, 0.13), "#0d0b09", "unlit", rot=(90, 0, 0),
             segments=10),
    ]}


# ---------------------------------------------------------------------------------------------
# Prefabs
# ---------------------------------------------------------------------------------------------

def comp(type_name, fields=None):
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


def particles(fields):
    base = {
        "looping": False, "playOnAwake": True, "simulationSpace": "World", "rateOverTime": 0,
        "colorOverLifetimeStart": "#ffffffff", "colorOverLifetimeEnd": "#ffffff00",
    }
    base.update(fields)
    return comp("ParticleSystem", base)


def player_bullet():
    return {"root": {
        "name": "PlayerBullet", "layer": "Bullet",
        "components": [comp("BulletController", {
            "_enemyMask": ENEMY_MASK,
            "_wallMask": WALL_MASK,
            "_shieldImpact": {"prefab": "Weapons/Bullets/ShieldImpact"},
            "_bulletHolePrefab": {"prefab": "Weapons/Bullets/BulletHole"},
            "bulletSpeed": 145,
            "_enemyBulletSpeed": 100,
        })],
        "children": [{"model": "bullet_tracer", "name": "Tracer"}],
    }}


def enemy_bullet():
    # Enemy bullets only fly; the soldier's trigger reaction takes them out. The capsule runs
    # along the usual flight line (z) and is longer than one frame of flight (1.7 units at 100
    # per second), so a bullet never skips over the soldier between two frames.
    return {"root": {
        "name": "EnemyBullet", "tag": TAGS["EnemyBullet"], "layer": "EnemyBullet",
        "components": [
            comp("BulletController", {"bulletSpeed": 145, "_enemyBulletSpeed": 100}),
            comp("CapsuleCollider", {"isTrigger": True, "radius": 0.25, "height": 2.0, "direction": 2}),
        ],
        "children": [{"model": "bullet_enemy_tracer", "name": "Tracer"}],
    }}


# The ground a casing lands on: the road and the deck ("Track") and plain scenery ("Default").
CASING_GROUND_MASK = gen_common.layer_mask("Track", "Default")


def casing():
    # No physics body: CasingController flies it against the ground under it.
    return {"root": {
        "name": "Casing", "layer": "Debris",
        "components": [
            comp("CasingController", {"radius": 0.05, "drag": 0.4, "angularDrag": 0.6, "bounce": 0.35,
                                      "groundFriction": 0.55, "groundMask": CASING_GROUND_MASK}),
        ],
        "children": [{"model": "bullet_casing", "name": "Shell"}],
    }}


# Pool sizes. The soldier fires at most 30 shots a second and a bullet flies 40 units at 145 per
# second, so about 9 of his bullets are ever in flight; 30 leaves room for the enemies' heavy
# bullets of the same pool. Enemy bullets never expire by distance: the pool recycles them.
# At the top rate a pool of 12 casings still lets each one fall for 0.4 s before it is reused.
POOLS = [(POOL_TAGS["HeawyBullet"], "Weapons/Bullets/PlayerBullet", 30),
         (POOL_TAGS["EnemyBullet"], "Weapons/Bullets/EnemyBullet", 30),
         (POOL_TAGS["BosKovan"], "Weapons/Bullets/Casing", 12)]


def bullet_pools():
    return {"root": {"name": "BulletPools", "components": [comp("ObjectPooling", {
        "poolTags": [t for t, _, _ in POOLS],
        "poolPrefabs": [{"prefab": p} for _, p, _ in POOLS],
        "poolSizes": [n for _, _, n in POOLS],
    })]}}


def bullet_hole():
    return {"root": {"name": "BulletHole", "children": [{"model": "bullet_hole", "name": "Decal"}]}}


def shield_impact():
    return {"root": {"name": "ShieldImpact", "components": [particles({
        "duration": 0.3, "startLifetime": [0.12, 0.3], "startSpeed": [3, 8], "startSize": [0.05, 0.12],
        "startColor": "#ffffff", "startColor2": "#ffd060", "randomStartColor": True, "gravityModifier": 0.6,
        "maxParticles": 24, "bursts": [[0, 14]], "shape": "Sphere", "shapeRadius": 0.05,
        "sizeOverLifetime": [1, 0.2], "material": "FxSpark", "stopAction": "Destroy", "randomSeed": 31,
    })]}}


def hit_effect():
    return {"root": {"name": "HitEffect", "components": [particles({
        "duration": 0.5, "startLifetime": [0.2, 0.5], "startSpeed": [2, 6], "startSize": [0.08, 0.2],
        "startColor": "#ffe08a", "startColor2": "#ff7a1a", "randomStartColor": True, "gravityModifier": 1.0,
        "maxParticles": 32, "bursts": [[0, 16]], "shape": "Sphere", "shapeRadius": 0.1,
        "sizeOverLifetime": [1, 0.1], "material": "FxSpark", "mesh": "box", "billboard": False,
        "rotationSpeed": [-360, 360], "stopAction": "Destroy", "randomSeed": 37,
    })], "children": [{"name": "Dust", "components": [particles({
        "duration": 0.6, "startLifetime": [0.35, 0.6], "startSpeed": [0.5, 1.5], "startSize": [0.3, 0.55],
        "startColor": "#b9aa96aa", "startColor2": "#8d8273aa", "randomStartColor": True, "gravityModifier": -0.05,
        "maxParticles": 8, "bursts": [[0, 5]], "shape": "Sphere", "shapeRadius": 0.15,
        "sizeOverLifetime": [0.6, 1.4], "randomSeed": 41,
    })]}]}}


def muzzle_flash():
    # Played by its owner for each shot (enemies stop and replay theirs); it moves with the gun.
    return {"root": {"name": "MuzzleFlash", "components": [particles({
        "playOnAwake": False, "simulationSpace": "Local", "duration": 0.08, "startLifetime": [0.04, 0.07],
        "startSpeed": [0.5, 2.5], "startSize": [0.25, 0.45], "startColor": "#fff4b0", "startColor2": "#ffa020",
        "randomStartColor": True, "maxParticles": 12, "bursts": [[0, 5]], "shape": "Cone", "shapeRadius": 0.02,
        "shapeAngle": 14, "sizeOverLifetime": [1, 0.35], "rotationSpeed": [-90, 90], "startRotation": [0, 360],
        "material": "FxSpark", "randomSeed": 43,
    })]}}


def money_particle():
    # Gold coins as glinting discs and green bills as spinning cards, thrown up and falling.
    return {"root": {"name": "MoneyParticle", "components": [particles({
        "duration": 1.0, "startLifetime": [0.8, 1.2], "startSpeed": [4, 7], "startSize": [0.38, 0.55],
        "startColor": "#ffd23f", "startColor2": "#ffb000", "randomStartColor": True, "gravityModifier": 1.4,
        "maxParticles": 40, "bursts": [[0, 18]], "shape": "Cone", "shapeRadius": 0.3, "shapeAngle": 35,
        "sizeOverLifetime": [1, 0.6], "colorOverLifetimeEnd": "#ffffff40", "stopAction": "Destroy",
        "randomSeed": 47,
    })], "rotation": [-90, 0, 0], "children": [{"name": "Bills", "components": [particles({
        "duration": 1.0, "startLifetime": [0.9, 1.2], "startSpeed": [3, 6], "startSize": [0.3, 0.45],
        "startColor": "#4fc45a", "startColor2": "#2f9a44", "randomStartColor": True, "gravityModifier": 0.9,
        "maxParticles": 24, "bursts": [[0, 10]], "shape": "Cone", "shapeRadius": 0.3, "shapeAngle": 40,
        "mesh": "quad", "billboard": False, "startRotation": [0, 360], "rotationSpeed": [-540, 540],
        "sizeOverLifetime": [1, 0.8], "colorOverLifetimeEnd": "#ffffff40", "material": "FxBill",
        "randomSeed": 53,
    })]}]}}


# ---------------------------------------------------------------------------------------------
# Files
# ---------------------------------------------------------------------------------------------

def files():
    return {
        "models/bullet_tracer.json": tracer_model("#fffbe6", "#ffc21a", "#8a5a00", 3.0, 1.5, width=0.16),
        "models/bullet_enemy_tracer.json": tracer_model("#ffd8b8", "#ff3410", "#4a0c00", 1.5, 0.0, 0.11),
        "models/bullet_casing.json": casing_model(),
        "models/bullet_hole.json": hole_model(),
        "resources/Weapons/Bullets/PlayerBullet.json": player_bullet(),
        "resources/Weapons/Bullets/EnemyBullet.json": enemy_bullet(),
        "resources/Weapons/Bullets/Casing.json": casing(),
        "resources/Weapons/Bullets/BulletHole.json": bullet_hole(),
        "resources/Weapons/Bullets/BulletPools.json": bullet_pools(),
        "resources/Weapons/Bullets/ShieldImpact.json": shield_impact(),
        "resources/Weapons/Bullets/HitEffect.json": hit_effect(),
        "resources/Weapons/Bullets/MuzzleFlash.json": muzzle_flash(),
        "resources/MoneyParticle.json": money_particle(),
        "resources/Materials/FxSpark.json": {"shader": "additive", "color": "#ffffff"},
        "resources/Materials/FxBill.json": {"shader": "unlit", "color": "#ffffff", "doubleSided": True},
    }


def main(argv):
    # Written in json.dumps's own layout (these files predate the shared formatter).
    texts = {rel: json.dumps(doc, indent=2, sort_keys=False) + "\n" for rel, doc in files().items()}
    return gen_common.run("gen_bullets", {}, argv, texts)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
