"""The soldier's animator controller and clips (assets/animations/).

The Animator sits on the "Player" object; the model is its child "Model", so every curve path
starts with "Model/". Rotation keys are absolute local Euler angles (the clip replaces the
rest pose of the joints it drives), so arm keys include the holding pose of the model.
"""

from gen_models import SOLDIER_PATHS, SOLDIER_REST, _euler_matrix
import gen_weapons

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


# ---------------------------------------------------------------------------------------------
# The gun-down sprint: an animator on the soldier's "Hips" (PlayerController._hand) runs the body
# while the soldier's own animator is off and his guns hang in the holster on his right hip.
# ---------------------------------------------------------------------------------------------

HIPS = MODEL + SOLDIER_PATHS["hips"]


def _below_hips(clip):
    """The clip with its paths made relative to the soldier's Hips object."""
    out = dict(clip)
    out["curves"] = []
    for c in clip["curves"]:
        c = dict(c)
        c["path"] = "" if c["path"] == HIPS else c["path"][len(HIPS) + 1:]
        out["curves"].append(c)
    return out


def sprint_clip(length=0.44, swing=50.0):
    """Both arms pump, the body leans into a long stride: nothing in his hands."""
    clip = run_clip(length, swing)
    T, h = length, length / 2
    arms = {
        path("armL"): [(0, (48, 0, -8)), (h, (-58, 0, -6)), (T, (48, 0, -8))],
        path("armR"): [(0, (-58, 0, 6)), (h, (48, 0, 8)), (T, (-58, 0, 6))],
        path("forearmL"): [(0, (-30, 0, 0)), (h, (-105, 0, 0)), (T, (-30, 0, 0))],
        path("forearmR"): [(0, (-105, 0, 0)), (h, (-30, 0, 0)), (T, (-105, 0, 0))],
        path("torso"): [(0, (18, -10, 0)), (h, (18, 10, 0)), (T, (18, -10, 0))],
    }
    for c in clip["curves"]:
        if c["path"] in arms:
            c["rotation"] = keys(arms[c["path"]])
    clip["_comment"] = "Gun-down sprint: a long stride, the body leaning in, both arms pumping."
    return _below_hips(clip)


def sprint_controller():
    return {
        "_comment": "On the soldier's Hips, switched on only for the gun-down sprint (bool Run): "
                    "Raised is the ordinary run with the gun arm up, Sprint the run with the gun at the hip.",
        "parameters": [{"name": "Run", "type": "bool", "default": False}],
        "states": [
            {"name": "Raised", "clip": _below_hips(run_clip())},
            {"name": "Sprint", "clip": sprint_clip()},
        ],
        "defaultState": "Raised",
        "transitions": [
            {"from": "Raised", "to": "Sprint", "duration": 0.15, "conditions": [{"parameter": "Run", "mode": "If"}]},
            {"from": "Sprint", "to": "Raised", "duration": 0.25,
             "conditions": [{"parameter": "Run", "mode": "IfNot"}]},
        ],
    }


# ---------------------------------------------------------------------------------------------
# The overlay hand's animator (PlayerController._customAnimation), on the soldier's "Model": the
# knife stab of the left hand, the tuck of the wall vault and the turn to the lift's button.
# ---------------------------------------------------------------------------------------------

KNIFE_HAND = SOLDIER_PATHS["armL"] + "/ForearmL/HandL/CustomHand"
KNIFE_REST = (-80, 0, 0)  # the blade forward, level with the ground, for the rest pose of the arm


def custom_controller():
    knife = {"length": 0.6, "curves": [{"path": KNIFE_HAND, "rotation": keys([
        (0.0, KNIFE_REST), (0.15, (-150, -30, 0)), (0.32, (-20, 35, 0)), (0.6, KNIFE_REST)]),
        "scale": keys([(0.0, (1, 1, 1)), (0.15, (1.3, 1.3, 1.3)), (0.32, (1.3, 1.3, 1.3)), (0.6, (1, 1, 1))])}]}
    jump = {"length": 1.0, "curves": [{"path": "", "rotation": keys([
        (0.0, (0, 0, 0)), (0.25, (28, 0, -6)), (0.6, (14, 0, 4)), (1.0, (0, 0, 0))])}]}
    lift = {"length": 1.0, "curves": [{"path": "", "rotation": keys([
        (0.0, (0, 0, 0)), (0.3, (0, 28, 0)), (0.7, (0, 28, 0)), (1.0, (0, 0, 0))])}]}
    states = [{"name": "Idle"}, {"name": "Knife", "clip": knife}, {"name": "Jump", "clip": jump},
              {"name": "Lift", "clip": lift}]
    transitions = []
    for name in ("Knife", "Jump", "Lift"):
        transitions.append({"from": "Any State", "to": name, "canTransitionToSelf": True,
                            "conditions": [{"parameter": name}]})
        transitions.append({"from": name, "to": "Idle", "hasExitTime": True, "exitTime": 1, "duration": 0.1})
    return {
        "_comment": "The overlay hand: Knife (the left hand's stab), Jump (the tuck over a wall), "
                    "Lift (the turn to the lift's button).",
        "parameters": [{"name": n, "type": "trigger"} for n in ("Knife", "Jump", "Lift")],
        "states": states,
        "defaultState": "Idle",
        "transitions": transitions,
    }


# ---------------------------------------------------------------------------------------------
# The fever hand: a copy of the soldier ("Model/FeverHand") shown for the fever's entry. Its
# right hand turns the fever gun over, the free fist ("Grip", in the gun hand's frame) pulls the
# magazine out and slams it back; the clip's events hand the magazine over (FeverAnimEvents).
# ---------------------------------------------------------------------------------------------

# (fever hand trigger, hand event, gun event) in fever-index order, with the gun of each row.
FEVER_RELOADS = [
    ("SMG1Fever", "SetSmg1Hand", "SetSmg1Gun"), ("M7Fever", "SetM7Hand", "SetM7Gun"),
    ("Ak47Fever", "SetAK47Hand", "SetAk47Gun"), ("AugFever", "SetAugHand", "SetAugGun"),
    ("MTARFever", "SetMTARHand", "SetMTARGun"), ("Rifle5Fever", "SetRifle5Hand", "SetRifle5Gun"),
    ("Rifle8Fever", "SetRifle8Hand", "SetRifle8Gun"), ("Rifle7Fever", "SetRifle7Hand", "SetRifle7Gun"),
    ("ScarFever", "SetScarHand", "SetScarGun"), ("M4A1Fever", "SetM4A1Hand", "SetM4A4Gun"),
    ("AR2Fever", "SetAR2Hand", "SetAR2Gun"), ("Rifle3Fever", "SetRifle3Hand", "SetRifle3Gun"),
    ("Rifle6Fever", "SetRifle6Hand", "SetRifle6Gun"), ("AR1Fever", "SetAR1Hand", "SetAR1Gun"),
    ("CobraFever", "SetCobraHand", "SetCobraGun"), ("BandyFever", "SetBandyHand", "SetBandyGun"),
    ("M249Fever", "SetM249Hand", "SetM249Gun"), ("MegaFever", "SetMegagunHand", "SetMegagunGun"),
    ("MinigunFever", "SetMinigunHand", "SetMinigunGun"),
]
FEVER_GUN_HAND = SOLDIER_PATHS["forearmR"] + "/Hand"
FEVER_GUNS = FEVER_GUN_HAND + "/Guns"
FEVER_GRIP = FEVER_GUN_HAND + "/Grip"
FEVER_GUN_SCALE = 1.8       # the guns' scale in the hand (the weapon rig's)
FEVER_GRIP_REST = (-0.16, -0.3, 0.12)
FEVER_ROLL = 38.0           # how far the gun hand turns the gun over to show its magazine
FEVER_RELOAD_LENGTH = 1.8   # clip seconds; the entry plays it at fevermodereloadspeed (2): 0.9 s


def _rolled(p, roll):
    m = _euler_matrix((0, 0, roll))
    return tuple(round(sum(m[i][k] * p[k] for k in range(3)), 4) for i in range(3))


def fever_reload_clip(gun, hand_event, gun_event):
    _, seat, _ = gen_weapons.fever_magazine(gun)
    s = FEVER_GUN_SCALE
    seat = (seat[0] * s, seat[1] * s - 0.06, seat[2] * s)  # the fist closes on the magazine's foot
    at = _rolled(seat, FEVER_ROLL)
    out = (at[0] - 0.12, at[1] - 0.38, at[2] - 0.05)      # pulled clear, down and to the side
    rest = FEVER_GRIP_REST
    return {
        "length": FEVER_RELOAD_LENGTH,
        "curves": [
            {"path": FEVER_GUNS,
             "rotation": keys([(0.0, (0, 0, 0)), (0.3, (0, 0, FEVER_ROLL)), (1.35, (0, 0, FEVER_ROLL)),
                               (1.6, (-14, 0, 0)), (1.8, (0, 0, 0))]),
             "position": keys([(0.0, (0, 0, 0)), (1.35, (0, 0, 0)), (1.6, (0, 0.03, -0.06)), (1.8, (0, 0, 0))])},
            {"path": FEVER_GRIP,
             "position": keys([(0.0, rest), (0.45, at), (0.5, at), (0.85, out), (1.0, out), (1.3, at),
                               (1.35, at), (1.6, rest), (1.8, rest)])},
            {"path": SOLDIER_PATHS["armL"],
             "rotation": keys([(0.0, (10, 0, 0)), (0.45, (-68, 0, 32)), (0.85, (-40, 0, 24)), (1.3, (-68, 0, 32)),
                               (1.7, (10, 0, 0))])},
            {"path": SOLDIER_PATHS["forearmL"],
             "rotation": keys([(0.0, (-45, 0, 0)), (0.45, (-55, 0, 0)), (0.85, (-35, 0, 0)), (1.3, (-55, 0, 0)),
                               (1.7, (-45, 0, 0))])},
        ],
        "events": [{"time": 0.5, "function": hand_event}, {"time": 1.32, "function": gun_event}],
    }


def fever_hand_controller():
    states = [{"name": "Hold"}]
    transitions = []
    for (trigger, hand_event, gun_event), gun in zip(FEVER_RELOADS, gen_weapons.FEVER_GUNS):
        state = trigger.replace("Fever", "Reload")
        states.append({"name": state, "clip": fever_reload_clip(gun, hand_event, gun_event)})
        transitions.append({"from": "Any State", "to": state, "canTransitionToSelf": True,
                            "conditions": [{"parameter": trigger}]})
        transitions.append({"from": state, "to": "Hold", "hasExitTime": True, "exitTime": 1, "duration": 0.1})
    return {
        "_comment": "The fever hand: one reload per fever weapon, on the weapon's trigger.",
        "parameters": [{"name": t, "type": "trigger"} for t, _, _ in FEVER_RELOADS],
        "states": states,
        "defaultState": "Hold",
        "transitions": transitions,
    }


def all_animation_files():
    return {
        "animations/ui_pulse.controller.json": ui_pulse_controller(),
        "animations/ui_hand.controller.json": ui_hand_controller(),
        "animations/soldier.controller.json": soldier_controller(),
        "animations/soldier_run.clip.json": run_clip(),
        "animations/soldier_idle.clip.json": idle_clip(),
        "animations/soldier_sprint.controller.json": sprint_controller(),
        "animations/soldier_custom.controller.json": custom_controller(),
        "animations/fever_hand.controller.json": fever_hand_controller(),
    }
