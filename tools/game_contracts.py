"""Names the game's code defines and the content must match, read from the C++ headers that own
them, so a generator can never drift from the code:

  TAGS        object tags, src/boot/object_tags.h (TOLVANE_OBJECT_TAGS): {constant: text}
  POOL_TAGS   bullet-pool tags, the same file (TOLVANE_POOL_TAGS): {constant: text}
  LEFT_BOUND, RIGHT_BOUND   the soldier's lateral range, src/boot/track_bounds.h

`tag(text)` returns the text when the code knows the tag and raises otherwise; write_json of
gen_common checks every "tag" it writes the same way. A line of a tag list that does not read
as X(Constant, "Text", "what") stops the generator with the line, rather than losing a tag.
"""

import os
import re

SRC_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
TAG_HEADER = os.path.join(SRC_DIR, "boot", "object_tags.h")
BOUNDS_HEADER = os.path.join(SRC_DIR, "boot", "track_bounds.h")

_ENTRY = re.compile(r'^\s*X\((\w+),\s*"([^"]+)",\s*"[^"]*"\)\s*\\?\s*$')
_COMMENT = re.compile(r'^\s*(/\*.*\*/)?\s*\\?\s*$')


def _read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except OSError as e:
        raise SystemExit("%s: cannot read the names the code defines (%s)" % (path, e.strerror))


def _tag_list(lines, macro):
    """The entries of `#define macro(X)`, in order, as {constant: text}."""
    start = next((i for i, l in enumerate(lines) if l.startswith("#define %s(X)" % macro)), None)
    if start is None:
        raise SystemExit("%s: no '#define %s(X)'" % (TAG_HEADER, macro))
    out = {}
    i = start
    while lines[i].rstrip().endswith("\\"):
        i += 1
        line = lines[i]
        m = _ENTRY.match(line)
        if m:
            out[m.group(1)] = m.group(2)
        elif not _COMMENT.match(line):
            raise SystemExit('%s:%d: expected X(Constant, "Text", "what"), got: %s' % (TAG_HEADER, i + 1, line.strip()))
    return out


def _float_constant(lines, name):
    for line in lines:
        m = re.match(r"^\s*inline constexpr float %s = (-?[0-9.]+)f;" % name, line)
        if m:
            return float(m.group(1))
    raise SystemExit("%s: no 'inline constexpr float %s'" % (BOUNDS_HEADER, name))


_tag_lines = _read(TAG_HEADER)
TAGS = _tag_list(_tag_lines, "TOLVANE_OBJECT_TAGS")
POOL_TAGS = _tag_list(_tag_lines, "TOLVANE_POOL_TAGS")
KNOWN_TAGS = frozenset(TAGS.values())

_bound_lines = _read(BOUNDS_HEADER)
LEFT_BOUND = _float_constant(_bound_lines, "kLeftBound")
RIGHT_BOUND = _float_constant(_bound_lines, "kRightBound")


def tag(text):
    """`text` when it is an object tag the code knows; raises otherwise."""
    if text not in KNOWN_TAGS:
        raise ValueError("unknown tag %r: add it to src/boot/object_tags.h" % text)
    return text


def check_tags(value, where):
    """Raises when a node anywhere in `value` carries a "tag" the code does not know."""
    if isinstance(value, dict):
        t = value.get("tag")
        if isinstance(t, str) and t not in KNOWN_TAGS:
            raise ValueError("%s: unknown tag %r: add it to src/boot/object_tags.h" % (where, t))
        for v in value.values():
            check_tags(v, where)
    elif isinstance(value, list):
        for v in value:
            check_tags(v, where)
