"""Builders for scene and prefab nodes (the content file format of the engine).

A node is a plain dict; `Ids` hands out the local ids that references ({"ref": id}) use, one
id space per file, so each file keeps its own allocator.
"""


class Ids:
    def __init__(self, start=1):
        self.next_id = start

    def __call__(self):
        i = self.next_id
        self.next_id += 1
        return i


def comp(type_name, fields=None, id=None, enabled=None):
    c = {"type": type_name}
    if id is not None:
        c["id"] = id
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def _tag_and_pose(n, tag, layer, active, pos, rot, scale):
    """The keys every placed node may carry, left out at their defaults."""
    if tag:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if pos is not None and any(v != 0 for v in pos):
        n["position"] = list(pos)
    if rot is not None and any(v != 0 for v in rot):
        n["rotation"] = list(rot)
    if scale is not None:
        if isinstance(scale, (int, float)):
            if scale != 1:
                n["scale"] = scale
        elif any(v != 1 for v in scale):
            n["scale"] = list(scale)


def obj(name, pos=None, rot=None, scale=None, components=None, children=None, id=None, tag=None, layer=None,
        active=None, comment=None):
    n = {}
    if id is not None:
        n["id"] = id
    n["name"] = name
    if comment:
        n["comment"] = comment
    _tag_and_pose(n, tag, layer, active, pos, rot, scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def model_node(model, pos=(0, 0, 0), rot=None, scale=None, name=None, id=None, active=None, components=None,
               overrides=None, layer=None, tag=None):
    n = {}
    if id is not None:
        n["id"] = id
    n["model"] = model
    if name:
        n["name"] = name
    _tag_and_pose(n, tag, layer, active, pos, rot, scale)
    if components:
        n["components"] = components
    if overrides:
        n["overrides"] = overrides
    return n


def prefab_node(path, name=None, id=None, pos=None, overrides=None, children=None, components=None):
    n = {}
    if id is not None:
        n["id"] = id
    n["prefab"] = path
    if name:
        n["name"] = name
    if pos is not None and any(v != 0 for v in pos):
        n["position"] = list(pos)
    if components:
        n["components"] = components
    if overrides:
        n["overrides"] = overrides
    if children:
        n["children"] = children
    return n


def ref(id, path=None):
    r = {"ref": id}
    if path:
        r["path"] = path
    return r


def trigger_box(name, pos, size, tag, components=None, id=None):
    """A static trigger volume on the Trigger layer."""
    return obj(name, pos=pos, tag=tag, layer="Trigger", id=id,
               components=[comp("BoxCollider", {"isTrigger": True, "size": list(size)})] + (components or []))


# ---- UI nodes ----


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    """A RectTransform: anchored at `anchor` (to `anchor_max` when stretched), `size` in canvas units."""
    f = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor)}
    if pivot is not None:
        f["pivot"] = list(pivot)
    f["anchoredPosition"] = list(pos)
    f["sizeDelta"] = list(size)
    return comp("RectTransform", f)


def ui(name, rt, components=None, children=None, active=None, id=None, rot=None, tag=None):
    """A UI object: its RectTransform `rt` first, then its other components."""
    return obj(name, components=[rt] + (components or []), children=children, active=active, id=id, rot=rot,
               tag=tag)
