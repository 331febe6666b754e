#!/usr/bin/env python3
"""Writes the game's content: models, animations, sky materials, track objects (gen_track.py),
prefabs, scenes and the service settings, all under assets/.

    python3 tools/gen_content.py            # regenerate everything (unchanged files are kept)
    python3 tools/gen_content.py --list     # print the files it writes

The output is committed, so the game never runs Python. The generator is deterministic: every
random choice comes from a generator with a fixed seed, and files are only rewritten when
their text changes. To add a level, add an entry to LEVELS in gen_levels.py (its theme and its
track rows; the generator refuses a layout that breaks the rules of gen_levels.check_layout,
or that is unfair at a level number it can be played at, see level_fairness.py).
"""

import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_anim  # noqa: E402
import gen_common  # noqa: E402
import gen_final  # noqa: E402
import gen_gates  # noqa: E402
import gen_levels  # noqa: E402
import gen_models  # noqa: E402
import gen_track  # noqa: E402


def test_id(label, n, alphabet):
    """A made-up identifier of n characters from a fixed label (stable between runs)."""
    out = ""
    k = 0
    while len(out) < n:
        digest = hashlib.sha256(("tolvane-test:%s:%d" % (label, k)).encode()).digest()
        out += "".join(alphabet[b % len(alphabet)] for b in digest)
        k += 1
    return out[:n]


def service_settings():
    hexdigits = "0123456789abcdef"
    alnum = "abcdefghijklmnopqrstuvwxyz0123456789"
    lower = "abcdefghijklmnopqrstuvwxyz"
    return {
        "ads": {
            "banner": test_id("ads-banner", 32, hexdigits),
            "interstitial": test_id("ads-interstitial", 32, hexdigits),
            "rewarded": test_id("ads-rewarded", 32, hexdigits),
        },
        "attribution": {
            "appToken": test_id("attribution-app", 12, alnum),
            "events": {"level%d" % n: test_id("event-level%d" % n, 6, lower) for n in (10, 20, 30, 40, 50)},
        },
    }


def all_files():
    files = {}
    models = dict(gen_models.all_models())
    models.update(gen_final.all_models())
    models.update(gen_gates.all_models())
    for name, m in models.items():
        files["models/%s.json" % name] = {k: v for k, v in m.items() if k != "_name"}
    files.update(gen_anim.all_animation_files())
    files.update(gen_track.all_files())
    files.update(gen_final.all_files())
    files.update(gen_gates.all_files())
    files.update(gen_levels.all_scene_files())
    files["settings/services.json"] = service_settings()
    return files


def main(argv):
    return gen_common.run("gen_content", all_files(), argv)


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except BrokenPipeError:  # output piped into head and friends
        sys.exit(0)
