"""The soldier's animator controller and clips (assets/animations/).

The Animator sits on the "Player" object; the model is its child "Model", so every curve path
starts with "Model/". Rotation keys are absolute local Euler angles (the clip replaces the
rest pose of the joints it drives), so arm keys include the holding pose of the model.
"""

from gen_models import SOLDIER_PATHS, SOLDIER_REST

MODEL = "Model/"


def path(joint):
    return MODEL + SOLDIER_PATHS[joint]


def keys(values, ease=1.0):
    """[(time, value), ...] -> keys smoothed at both ends of every segment (a sine-like swing)."""
    out = []
    for t, v in values:
        k = {"time": t, "value": list(v)}
        if ease:
            k["easeIn"] = ease
            k["easeOut"] = ease
        out.append(k)
    return out


def curve(joint, rotation=None, position=None, ease=1.0):
    c = {"path": path(joint)}
    if position:
        c["position"] = keys(position, ease)
    if rotation:
        c["rotation"] = keys(rotation, ease)
    return c


def run_clip(length=0.6, swing=35.0):
    """One stride of each leg: left foot forward at 0, right foot forward at half the loop."""
    T = length
    h = T / 2
    q = T / 4
    hx, hy, hz = SOLDIER_REST["hips"]
    tx, ty, tz = SOLDIER_REST["torso"]
    ar = SOLDIER_REST["armR_rot"]
    fr = SOLDIER_REST["forearmR_rot"]

    def knee(offset, samples=10):
        # Knee bend over one stride, starting with the foot forward: a little at contact,
        # loading in stance, more at push-off, tucked high while the leg swings through.
        pts = [(0.0, 12), (0.17, 22), (0.5, 38), (0.7, 95), (1.0, 12)]
        return [(T * i / samples, (_interp(pts, (i / samples + offset) % 1.0), 0, 0)) for i in range(samples + 1)]

    return {
        "_comment": "Run cycle: legs swing +-%g degrees, knees bend, arms pump, the body bobs twice per loop." % swing,
        "length": T,
        "loop": True,
        "curves": [
            curve("legL", rotation=[(0, (-swing, 0, 0)), (h, (swing, 0, 0)), (T, (-swing, 0, 0))]),
            curve("legR", rotation=[(0, (swing, 0, 0)), (h, (-swing, 0, 0)), (T, (swing, 0, 0))]),
            curve("kneeL", rotation=knee(0.0), ease=0.3),
            curve("kneeR", rotation=knee(0.5), ease=0.3),
            curve("hips",
                  position=[(0, (hx, hy - 0.06, hz)), (q, (hx, hy + 0.03, hz)), (h, (hx, hy - 0.06, hz)),
                            (h + q, (hx, hy + 0.03, hz)), (T, (hx, hy - 0.06, hz))],
                  rotation=[(0, (0, 7, 0)), (h, (0, -7, 0)), (T, (0, 7, 0))]),
            curve("torso",
                  position=[(0, (tx, ty, tz)), (T, (tx, ty, tz))],
                  rotation=[(0, (10, -13, 0)), (h, (10, 13, 0)), (T, (10, -13, 0))]),
            curve("head", rotation=[(0, (-9, 6, 0)), (h, (-9, -6, 0)), (T, (-9, 6, 0))]),
            curve("armL", rotation=[(0, (42, 0, -6)), (h, (-48, 0, -4)), (T, (42, 0, -6))]),
            curve("forearmL", rotation=[(0, (-35, 0, 0)), (h, (-100, 0, 0)), (T, (-35, 0, 0))]),
            # The gun arm bobs a little; its pitches keep adding up to the holding pose's.
            curve("armR", rotation=[(0, add(ar, (3, 0, 0))), (h, add(ar, (-4, 0, 0))), (T, add(ar, (3, 0, 0)))]),
            curve("forearmR", rotation=[(0, add(fr, (-3, 0, 0))), (h, add(fr, (4, 0, 0))), (T, add(fr, (-3, 0, 0)))]),
        ],
    }


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def _interp(pts, p):
    for (p0, a0), (p1, a1) in zip(pts, pts[1:]):
        if p0 <= p <= p1:
            return a0 + (a1 - a0) * (p - p0) / (p1 - p0)
    return pts[-1][1]


def idle_clip(length=2.0):
    """Standing at ease: the chest rises and falls, the arms and head follow a little."""
    T = length
    h = T / 2
    hx, hy, hz = SOLDIER_REST["hips"]
    tx, ty, tz = SOLDIER_REST["torso"]
    al = SOLDIER_REST["armL_rot"]
    ar = SOLDIER_REST["armR_rot"]
    fl = SOLDIER_REST["forearmL_rot"]
    fr = SOLDIER_REST["forearmR_rot"]
    return {
        "_comment": "Idle: a slow breathing bob.",
        "length": T,
        "loop": True,
        "curves": [
            curve("hips", position=[(0, (hx, hy, hz)), (h, (hx, hy - 0.012, hz)), (T, (hx, hy, hz))]),
            curve("torso",
                  position=[(0, (tx, ty, tz)), (h, (tx, ty + 0.018, tz)), (T, (tx, ty, tz))],
                  rotation=[(0, (2, 0, 0)), (h, (-1.5, 0, 0)), (T, (2, 0, 0))]),
            curve("head", rotation=[(0, (0, 0, 0)), (h, (-3, 2, 0)), (T, (0, 0, 0))]),
            curve("armL", rotation=[(0, al), (h, (al[0] - 4, 0, -4)), (T, al)]),
            curve("forearmL", rotation=[(0, fl), (h, (fl[0] - 6, 0, 0)), (T, fl)]),
            curve("armR", rotation=[(0, ar), (h, add(ar, (-3, 0, 0))), (T, ar)]),
            curve("forearmR", rotation=[(0, fr), (T, fr)]),
            curve("legL", rotation=[(0, (0, 0, 0)), (T, (0, 0, 0))]),
            curve("legR", rotation=[(0, (0, 0, 0)), (T, (0, 0, 0))]),
            curve("kneeL", rotation=[(0, (0, 0, 0)), (T, (0, 0, 0))]),
            curve("kneeR", rotation=[(0, (0, 0, 0)), (T, (0, 0, 0))]),
        ],
    }


def soldier_controller():
    return {
        "_comment": "The soldier: idles until the run starts (bool Run), runs until it is cleared.",
        "parameters": [{"name": "Run", "type": "bool", "default": False}],
        "states": [
            {"name": "Idle", "clip": "soldier_idle"},
            {"name": "Run", "clip": "soldier_run"},
        ],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Idle", "to": "Run", "duration": 0.12, "conditions": [{"parameter": "Run", "mode": "If"}]},
            {"from": "Run", "to": "Idle", "duration": 0.25, "conditions": [{"parameter": "Run", "mode": "IfNot"}]},
        ],
    }


def ui_pulse_controller():
    """A gentle heartbeat on a UI element's own scale (the TAP TO PLAY prompt)."""
    k = [(0.0, (1, 1, 1)), (0.45, (1.09, 1.09, 1)), (0.9, (1, 1, 1))]
    return {
        "states": [{"name": "Pulse", "clip": {"length": 0.9, "loop": True,
                                               "curves": [{"path": "", "scale": keys(k)}]}}],
    }


def ui_hand_controller():
    """The tutorial hand rocks left and right like a thumb dragging."""
    rot = [(0.0, (0, 0, 0)), (0.4, (0, 0, 16)), (1.2, (0, 0, -16)), (1.6, (0, 0, 0))]
    sc = [(0.0, (1, 1, 1)), (0.8, (0.92, 0.92, 1)), (1.6, (1, 1, 1))]
    return {
        "states": [{"name": "Rock", "clip": {"length": 1.6, "loop": True,
                                              "curves": [{"path": "", "rotation": keys(rot), "scale": keys(sc)}]}}],
    }


def all_animation_files():
    return {
        "animations/ui_pulse.controller.json": ui_pulse_controller(),
        "animations/ui_hand.controller.json": ui_hand_controller(),
        "animations/soldier.controller.json": soldier_controller(),
        "animations/soldier_run.clip.json": run_clip(),
        "animations/soldier_idle.clip.json": idle_clip(),
    }
