"""Shared helpers of the content generator: deterministic JSON output and small maths.

Everything the generator writes goes through write_json so that re-running it gives
byte-identical files (numbers are rounded, keys keep their insertion order, the layout is
stable). Randomness always comes from a random.Random with a fixed seed owned by the caller.
"""

import json
import os
import sys

from game_contracts import check_tags

# The asset directory the generators read and write: the repository's, or the one named by
# TOLVANE_ASSET_DIR (gen_all.py --check points it at a scratch copy).
ASSET_DIR = os.path.normpath(os.environ.get("TOLVANE_ASSET_DIR") or
                             os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
# When set, every file a generator writes is also listed in this file, one path a line
# (gen_all.py collects what each generator makes).
_MANIFEST = os.environ.get("TOLVANE_GEN_MANIFEST")

# Files written during this run, relative to the asset directory (for the summary line).
written = []
changed = []


class MissingInput(SystemExit):
    """A file a generator reads is missing: the generator stops rather than write content
    without it (a level without guns, bullets or enemies)."""


def require(rel_path, made_by=None):
    """The absolute path of assets/<rel_path>, which the calling generator needs; stops with the
    file's name (and the generator that makes it) when it is missing."""
    path = os.path.join(ASSET_DIR, rel_path)
    if not os.path.exists(path):
        hint = " (made by tools/%s; run tools/gen_all.py)" % made_by if made_by else ""
        raise MissingInput("%s: needs assets/%s, which is missing%s" %
                           (os.path.basename(sys.argv[0]) or "generator", rel_path, hint))
    return path


def load_json(rel_path, made_by=None):
    """Reads assets/<rel_path>, which must exist (see require)."""
    with open(require(rel_path, made_by), encoding="utf-8") as f:
        return json.load(f)


def r(x, digits=4):
    """Rounds a number for output; keeps integers as integers and avoids '-0'."""
    if isinstance(x, bool) or isinstance(x, int):
        return x
    v = round(float(x), digits)
    if v == 0:
        return 0
    if v == int(v) and abs(v) < 1e9:
        return int(v)
    return v


def clean(value):
    """Rounds every float of a JSON-like value (recursively)."""
    if isinstance(value, dict):
        return {k: clean(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [clean(v) for v in value]
    if isinstance(value, float):
        return r(value)
    return value


def _scalar(v):
    return json.dumps(v, ensure_ascii=False)


def _inline(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def _is_flat(v):
    if isinstance(v, list):
        return all(not isinstance(e, (dict, list)) for e in v)
    if isinstance(v, dict):
        return all(not isinstance(e, (dict, list)) or (isinstance(e, list) and _is_flat(e)) for e in v.values())
    return True


def dumps(value, indent=0, width=110):
    """JSON text: nested structures are indented; short flat lists and objects stay on one line."""
    pad = "  " * indent
    if isinstance(value, (dict, list)):
        one = _inline(value)
        if len(one) + len(pad) <= width and (_is_flat(value) or len(one) <= 60):
            return one
    if isinstance(value, dict):
        if not value:
            return "{}"
        inner = "  " * (indent + 1)
        parts = [inner + _scalar(k) + ": " + dumps(v, indent + 1, width) for k, v in value.items()]
        return "{\n" + ",\n".join(parts) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        inner = "  " * (indent + 1)
        if all(not isinstance(e, (dict, list)) for e in value):
            # A long list of scalars: wrap it over several lines.
            lines, line = [], []
            for e in value:
                t = _scalar(e)
                if line and len(inner) + len(", ".join(line)) + len(t) + 2 > width:
                    lines.append(", ".join(line))
                    line = []
                line.append(t)
            lines.append(", ".join(line))
            return "[\n" + ",\n".join(inner + l for l in lines) + "\n" + pad + "]"
        parts = [inner + dumps(v, indent + 1, width) for v in value]
        return "[\n" + ",\n".join(parts) + "\n" + pad + "]"
    return _scalar(value)


def write_json(rel_path, data):
    """Writes assets/<rel_path> when its text changed. Returns the absolute path."""
    return write_text(rel_path, dumps(clean(data)) + "\n")


def write_text(rel_path, text):
    """Writes assets/<rel_path> when its text changed; a JSON file is first checked for tags
    the code does not know (game_contracts). Returns the absolute path."""
    if rel_path.endswith(".json"):
        check_tags(json.loads(text), rel_path)
    path = os.path.join(ASSET_DIR, rel_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        changed.append(rel_path)
    written.append(rel_path)
    if _MANIFEST:
        with open(_MANIFEST, "a", encoding="utf-8") as f:
            f.write(rel_path + "\n")
    return path


def write_bytes(rel_path, data):
    """Writes assets/<rel_path> (a binary file: a picture) when its bytes changed."""
    path = os.path.join(ASSET_DIR, rel_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, "rb") as f:
            old = f.read()
    if old != data:
        with open(path, "wb") as f:
            f.write(data)
        changed.append(rel_path)
    written.append(rel_path)
    if _MANIFEST:
        with open(_MANIFEST, "a", encoding="utf-8") as f:
            f.write(rel_path + "\n")
    return path


def layer_mask(*names):
    """The bit mask of the named layers of assets/settings/layers.json."""
    layers = load_json("settings/layers.json")["layers"]
    mask = 0
    for n in names:
        if n not in layers:
            raise ValueError("no layer %r in assets/settings/layers.json" % n)
        mask |= 1 << layers.index(n)
    return mask


# ---- colours ----

def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb_hex(c):
    return "#" + "".join("%02x" % max(0, min(255, int(round(v * 255)))) for v in c[:3])


def shade(h, k):
    """Scales a colour's brightness by k (k < 1 darker, k > 1 lighter towards white)."""
    c = hex_rgb(h)
    if k <= 1:
        return rgb_hex([v * k for v in c])
    t = min(1.0, k - 1)
    return rgb_hex([v + (1 - v) * t for v in c])


def run(tool, json_files, argv, text_files=None):
    """The command line of a generator: `--list` prints the files it makes, otherwise it writes
    the changed ones (JSON documents and plain texts) and says how many changed."""
    text_files = text_files or {}
    if "--list" in argv:
        for rel in sorted(list(json_files) + list(text_files)):
            print(rel)
        return 0
    for rel in sorted(json_files):
        write_json(rel, json_files[rel])
    for rel in sorted(text_files):
        write_text(rel, text_files[rel])
    print("%s: %d files, %d changed" % (tool, len(written), len(changed)))
    for rel in changed:
        print("  wrote assets/" + rel)
    return 0
