#!/usr/bin/env python3
"""Runs every content generator, in the order their files depend on each other.

    python3 tools/gen_all.py            # regenerate all content under assets/ (unchanged files are kept)
    python3 tools/gen_all.py --check    # change nothing; fail when a committed file differs from
                                        # what the generators make, naming the files

--check runs the generators on a scratch copy of assets/ and compares the copy with the
committed files: a file that differs, a file a generator makes that is not committed, and a
file two generators both write are errors. Files no generator makes are hand-written (listed
in HAND_WRITTEN); any other committed file no generator makes is an error too (a leftover of
a renamed or removed generator output).

A generator that needs a file of another one stops with that file's name when it is missing
(gen_common.require), so a wrong order here shows up at once. A new generator (tools/gen_*.py
with a command line) goes into GENERATORS after the generators whose files it reads; --check
fails while one is left out.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(TOOLS, "..", "assets"))

# In dependency order; each generator may read the output of those above it.
GENERATORS = [
    "gen_sounds.py",   # the sounds, the music loops and the sound table (reads nothing)
    "gen_weapons.py",  # the 22 guns and the weapon rig
    "gen_bullets.py",  # bullets, casings, their pools and hit effects
    "gen_enemies.py",  # the soldier enemy's model, animations and prefabs
    "gen_enemy_kinds.py",  # the other enemy kinds, built on the soldier enemy's body
    "gen_hud.py",      # HUD widgets and the leaderboard
    "gen_shop.py",     # the upgrade cards of the pre-run screen
    "gen_ads.py",      # the test ad screen
    "gen_ui.py",       # the result screens' own files
    "gen_content.py",  # models, animations, the track, the level base and the scenes; wires in
                       # the rig (gen_weapons), the pools (gen_bullets), the enemies (gen_enemies, gen_enemy_kinds)
                       # and the HUD and shop prefabs (gen_hud, gen_shop)
]

# Committed files under assets/ that no generator writes, by design.
HAND_WRITTEN = {
    "settings/layers.json",                 # the physics layers, read by code and generators
    "settings/quality.json",                # the quality levels
    "fonts/DejaVuSans-Bold.ttf", "fonts/LICENSE-DejaVu.txt",
    "animations/README.md", "resources/Enemies/README.md", "resources/Weapons/WeaponRig.md",
}


def run(name, env=None):
    """Runs one generator; returns (exit code, its output)."""
    p = subprocess.run([sys.executable, os.path.join(TOOLS, name)], env=env, capture_output=True, text=True)
    return p.returncode, (p.stdout + p.stderr).strip()


def files_under(root):
    out = set()
    for d, _, names in os.walk(root):
        for n in names:
            out.add(os.path.relpath(os.path.join(d, n), root).replace(os.sep, "/"))
    return out


def generate():
    for name in unlisted_generators():
        print("gen_all: tools/%s is not in GENERATORS and was not run" % name, file=sys.stderr)
    for name in GENERATORS:
        code, output = run(name)
        if output:
            print(output)
        if code != 0:
            print("gen_all: %s failed (exit %d)" % (name, code), file=sys.stderr)
            return 1
    return 0


def unlisted_generators():
    """Generators in tools/ (gen_*.py with a command line) that GENERATORS leaves out."""
    out = []
    for name in sorted(os.listdir(TOOLS)):
        if name.startswith("gen_") and name.endswith(".py") and name not in GENERATORS and name != "gen_all.py":
            with open(os.path.join(TOOLS, name), encoding="utf-8") as f:
                if 'if __name__ == "__main__":' in f.read():
                    out.append(name)
    return out


def check():
    problems = ["tools/%s is a generator that gen_all.py does not run: add it to GENERATORS" % n
                for n in unlisted_generators()]
    with tempfile.TemporaryDirectory(prefix="tolvane-gen-") as tmp:
        scratch = os.path.join(tmp, "assets")
        shutil.copytree(ASSETS, scratch)
        made_by = {}
        for name in GENERATORS:
            manifest = os.path.join(tmp, name + ".list")
            env = dict(os.environ, TOLVANE_ASSET_DIR=scratch, TOLVANE_GEN_MANIFEST=manifest)
            code, output = run(name, env)
            if code != 0:
                print(output, file=sys.stderr)
                print("gen_all --check: %s failed (exit %d)" % (name, code), file=sys.stderr)
                return 1
            written = []
            if os.path.exists(manifest):
                with open(manifest, encoding="utf-8") as f:
                    written = [line.strip() for line in f if line.strip()]
            for rel in written:
                if rel in made_by and made_by[rel] != name:
                    problems.append("assets/%s is written by both %s and %s" % (rel, made_by[rel], name))
                made_by.setdefault(rel, name)
        committed = files_under(ASSETS)
        for rel in sorted(made_by):
            if rel not in committed:
                problems.append("assets/%s is made by %s but not committed" % (rel, made_by[rel]))
            elif not filecmp.cmp(os.path.join(ASSETS, rel), os.path.join(scratch, rel), shallow=False):
                problems.append("assets/%s differs from what %s makes" % (rel, made_by[rel]))
        for rel in sorted(committed - set(made_by) - HAND_WRITTEN):
            problems.append("assets/%s is made by no generator (remove it, or list it in gen_all.HAND_WRITTEN)" % rel)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print("gen_all --check: %d problem%s; run tools/gen_all.py and commit the result" %
              (len(problems), "" if len(problems) == 1 else "s"), file=sys.stderr)
        return 1
    print("gen_all --check: %d generated files match the generators" % len(made_by))
    return 0


def main(argv):
    if argv not in ([], ["--check"]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return check() if argv == ["--check"] else generate()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
