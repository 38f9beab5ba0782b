"""Looks, their elements and transition data: an independent writer and a
strict reader of their stored records.

Layout, as this reading takes it:
- A look is a record keyed by the code 3/34/0: its id and parent id in its
  data, its elements as entries, each keyed by its own code 3/id/0.
- Transitions: a record keyed 3/65/0 holding a count and, per transition,
  a key in its data and a record 3/66/0 as an entry (the keys and the
  records pair up by order).  A transition record holds duration, blocking
  and curve in its data and its blocks as entries keyed 3/id/0.
- Unlike actions and triggers (4-byte keys, the unique number left out),
  these records are keyed by the whole 8-byte code with unique number 0
  (KEY_LENGTH; 4 writes and reads the short form instead).
- Resource identifiers are keyless entries of their own; image settings
  sit in the data of the record that holds them.
"""

import struct

from .recordio import MANDATORY, Missing, Rec, class_key, read_field, read_resid, write_resid
from .events import read_fields, write_fields

DEFAULT_VERSION = 0x05000200

IMAGE_SETTINGS = [
    ("i32", "src_left", 0), ("i32", "src_top", 0), ("i32", "src_right", 0), ("i32", "src_bottom", 0),
    ("u8", "placement", MANDATORY), ("u8", "transparency_mode", MANDATORY),
    ("if", lambda f, v: f["transparency_mode"] == 1, [("u32", "transparent_colour", MANDATORY)]),
    ("if", lambda f, v: f["transparency_mode"] == 2, [("u8", "palette_index", MANDATORY)]),
    ("u8", "variant", MANDATORY),
    ("if", lambda f, v: v >= 0x5000011, [("u8", "tolerance", 0)]),
]

IMAGE_SETTINGS_NEW = {"src_left": 0, "src_top": 0, "src_right": -1, "src_bottom": -1, "placement": 1,
                      "transparency_mode": 0, "variant": 1, "tolerance": 0}


def _border_extra(f, v):
    if v >= 0x500001F:
        return f["style"] not in (1, 4)
    return f["style"] in (100, 101)


ELEMENTS = {
    36: ("border", [("u8", "style", MANDATORY), ("i16", "width", MANDATORY), ("i16", "second", MANDATORY),
                    ("u32", "colour", MANDATORY),
                    ("if", _border_extra, [("u32", "second_colour", MANDATORY), ("i16", "bevel", MANDATORY)]),
                    ("resid", "shape"), ("u8", "flag", MANDATORY), ("u8", "pen_marker", 0),
                    ("if", lambda f, v: f["pen_marker"] != 0, [("pen", "pen")]),
                    ("i32", "edges", 15)]),
    37: ("image", [("resid", "image"),
                   ("if", lambda f, v: not _resid_empty(f["image"]),
                    IMAGE_SETTINGS + [("i32", "last_word", 0)])]),
    38: ("modifier", [("list", "u16", "pairs", [("i32", "bit", MANDATORY), ("i32", "look", MANDATORY)])]),
    40: ("rotate", [("if", lambda f, v: v >= 0x5000012, [("f32", "angle", MANDATORY)]),
                    ("if", lambda f, v: v < 0x5000012, [("i16", "degrees", 0)])]),
    41: ("stretch", [("i16", "x", MANDATORY), ("i16", "y", MANDATORY)]),
    42: ("shear", [("i16", "x", MANDATORY), ("i16", "y", MANDATORY)]),
    43: ("deform", [("i16", "x", MANDATORY), ("i16", "y", MANDATORY)]),
    44: ("shadow", [("u8", "kind", MANDATORY), ("u32", "colour", MANDATORY), ("i16", "distance", MANDATORY),
                    ("u8", "direction", MANDATORY),
                    ("if", lambda f, v: f["kind"] == 2, [("i16", "transparency", MANDATORY), ("i16", "softness", 50)])]),
    46: ("transparency", [("if", lambda f, v: v >= 0x5000021, [("i32", "level", 128)]),
                          ("if", lambda f, v: v < 0x5000021,
                           [("u8", "present", MANDATORY),
                            ("if", lambda f, v: f["present"] == 1, [("i32", "level", 128)])])]),
    47: ("face", [("u8", "edge_flag", 1), ("u32", "face", 0xC0C0C0), ("u32", "second", 0xFFFFFF),
                  ("u32", "edge_colour", 0), ("i16", "width", 2), ("i16", "alpha", 192), ("u8", "kind", 0)]),
    80: ("flare", [("u32", "colour", MANDATORY), ("i16", "size", MANDATORY), ("i16", "transparency", MANDATORY),
                   ("i16", "softness", 50)]),
    100: ("texture", [("resid", "image"), ("u8", "flag", 1), ("u8", "depth", 10), ("u8", "invert", 0)]),
    101: ("alpha", [("u8", "kind", MANDATORY),
                    ("if", lambda f, v: f["kind"] == 100, [("resid", "source")]),
                    ("if", lambda f, v: f["kind"] not in (0, 100),
                     [("i32", "start", MANDATORY), ("i32", "end", MANDATORY)]),
                    ("u8", "flag", 0)]),
    106: ("subobjects", [("u8", "hide_unlisted", MANDATORY),
                         ("list", "u16", "children", [("code", "code", MANDATORY), ("u8", "shown", MANDATORY)])]),
    127: ("blur", [("i32", "h", MANDATORY), ("i32", "v", MANDATORY), ("i32", "passes", MANDATORY)]),
}
# 35 (background) has its own reader below; 124 (modify text) holds a
# stored text style (the text family's form) and then a replacement text.

ELEMENT_NAMES = {name: cls for cls, (name, _) in ELEMENTS.items()}
ELEMENT_NAMES["background"] = 35
ELEMENT_NAMES["modifytext"] = 124


KEY_LENGTH = 8


def _key(cls):
    key = class_key(3, cls)
    return key + b"\0\0\0\0" if KEY_LENGTH == 8 else key


def _resid_empty(rid):
    return rid.get("number", -1) == -1 and not rid.get("name")


# ------------------------------------------------------------ field kinds
# The appearance records use two field kinds of their own: a resource
# identifier (a keyless entry) and a border's pen blob.

def _write(rec, layout, fields, version):
    for item in layout:
        if item[0] == "pen":
            pen = fields.get("pen") or {"kind": 0, "blob": b""}
            blob = pen.get("blob", b"")
            length = 5 + len(blob) if (blob or pen.get("kind")) else 0
            rec.u32(length)
            if length:
                rec.u8(pen.get("kind", 0)).raw(blob)
        elif item[0] == "if":
            if item[1](fields, version):
                _write(rec, item[2], fields, version)
        else:
            write_fields(rec, [item], fields, version)


def _read(f, layout, fields):
    for item in layout:
        if item[0] == "pen":
            length = read_field(f, "u32", 0, "pen length")
            pen = {"kind": 0, "blob": b""}
            if length:
                if length < 5 or length - 5 > f.remaining():
                    raise Missing(f"{f.path}: pen blob of {length} bytes")
                pen["kind"] = read_field(f, "u8", 0, "pen kind")
                pen["blob"] = f.read(length - 5)
            fields["pen"] = pen
        elif item[0] == "if":
            if item[1](fields, f.version):
                _read(f, item[2], fields)
        else:
            read_fields(f, [item], fields, f.version)


# ------------------------------------------------------------ background

def _write_background(rec, e, version):
    colours = e.get("colours", [0])
    positions = e.get("positions") or _fallback_positions(len(colours))
    rec.u8(e.get("type", 1))
    if version < 0x5000042:
        # Old records: the new writer only ever writes solid fills there.
        rec.u32(colours[0]).i16(e.get("transparency", 0))
        for p in positions:
            rec.u32(p)
        rec.i32(e.get("angle", -1))
        return
    rec.u8(e.get("shape", 0)).i16(e.get("transparency", 0)).i32(len(colours))
    for c, p in zip(colours, positions):
        rec.u32(c).u32(p)
    if e.get("type", 1) == 3:
        rec.i32(e.get("angle", 0)).f64(e.get("twist", 0.0)).i16(e.get("bands", 1)).f64(e.get("start", 0.0))
        rec.f32(e.get("cx", 50.0)).f32(e.get("cy", 50.0)).u8(e.get("gradient", 0))


def _fallback_positions(n):
    return [i * 255 // (n - 1) if n > 1 else 0 for i in range(n)]


def _read_background(f, e):
    v = f.version
    e["type"] = f.u8()
    if v < 0x5000042:
        e["colours"] = [f.u32()]
        count = 1
        if e["type"] == 2:
            e["colours"].append(f.u32())
            e["legacy_style"] = f.u8()
            e["type"] = 3
            e["colours"].append(read_field(f, "u32", 0xFFFFFFFF, "colour 2"))
            e["colours"].append(read_field(f, "u32", 0xFFFFFFFF, "colour 3"))
            count = read_field(f, "u32", 2, "colour count")
        e["transparency"] = read_field(f, "i16", 0, "transparency")
        if count > 4:
            for i in range(3, count):
                c = read_field(f, "u32", 0xFFFFFFFF, f"colour {i}")
                if i < len(e["colours"]):
                    e["colours"][i] = c
                else:
                    e["colours"].append(c)
        n = max(count, 1)
        e["positions"] = [read_field(f, "u32", _fallback_positions(n)[i], f"position {i}") for i in range(count)]
        e["angle"] = read_field(f, "i32", -1, "angle")
        return
    e["shape"] = f.u8()
    e["transparency"] = read_field(f, "i16", 0, "transparency")
    count = read_field(f, "i32", 2, "colour count")
    if not 0 <= count <= 9:
        raise Missing(f"{f.path}: colour count {count} outside 0..9")
    fb = _fallback_positions(count)
    e["colours"], e["positions"] = [], []
    for i in range(count):
        e["colours"].append(read_field(f, "u32", 0xFFFFFFFF, f"colour {i}"))
        e["positions"].append(read_field(f, "u32", fb[i], f"position {i}"))
    if e["type"] == 3:
        e["angle"] = read_field(f, "i32", 0, "angle")
        e["twist"] = read_field(f, "f64", 0.0, "twist")
        e["bands"] = read_field(f, "i16", 1, "bands")
        e["start"] = read_field(f, "f64", 0.0, "start size")
        e["cx"] = read_field(f, "f32", 50.0, "centre x")
        e["cy"] = read_field(f, "f32", 50.0, "centre y")
        e["gradient"] = read_field(f, "u8", 0, "gradient flag")


# ------------------------------------------------------------ elements

def encode_element(e, version=DEFAULT_VERSION):
    kind = e["element"]
    cls = ELEMENT_NAMES[kind] if isinstance(kind, str) else kind
    rec = Rec(_key(cls))
    e = dict(e)
    if cls == 37:
        # A new request's settings: the source rectangle unset (0, 0, -1, -1).
        e = dict(IMAGE_SETTINGS_NEW, **e)
    if cls == 35:
        _write_background(rec, e, version)
    elif cls == 124:
        if "raw" in e:
            rec.raw(e["raw"])
        else:
            from cleanroom import text as T
            T.w_style(rec, e.get("style", {}), version)
            rec.str(e.get("text", ""))
    else:
        _write(rec, ELEMENTS[cls][1], e, version)
    return rec


class _Fields:
    """The text family's field reader over a record opened here."""

    def __init__(self, f):
        self.f, self.where = f, f.path

    def at_end(self):
        return self.f.remaining() == 0

    def remaining(self):
        return self.f.remaining()

    def u32(self, what=""):
        return self.f.u32()

    def i32(self, what=""):
        return self.f.i32()

    def raw(self, n, what=""):
        return self.f.read(n)


def _read_modify_text(f, e, version):
    from cleanroom import text as T
    from cleanroom.common import r_str
    d = _Fields(f)
    e["style"] = T.r_style(d, version, "modify-text style")
    # a missing length gives an empty text
    e["text"] = r_str(d, "replacement text")


def read_element(parent, cls):
    name = "background" if cls == 35 else "modifytext" if cls == 124 else ELEMENTS[cls][0]
    f = parent.open(_key(cls), name)
    e = {"element": name}
    if cls == 35:
        _read_background(f, e)
    elif cls == 124:
        _read_modify_text(f, e, f.version)
    else:
        _read(f, ELEMENTS[cls][1], e)
    f.finish(name + " element")
    return e


def encode_look(look, version=DEFAULT_VERSION):
    """A look: {"id", "parent", "elements": [...]}."""
    rec = Rec(_key(34))
    rec.i32(look.get("id", 0)).i32(look.get("parent", 0))
    for e in look.get("elements", []):
        rec.add(encode_element(e, version))
    return rec


def read_look(parent):
    return read_look_body(parent.open(_key(34), "look"))


def read_look_body(f):
    """A look whose record `f` is already open."""
    look = {"id": f.i32(), "parent": f.i32(), "elements": []}
    for kind, cls in f.class_codes():
        if kind == 3 and (cls in ELEMENTS or cls in (35, 124)):
            # An element whose record ends early is left out; the walk goes on.
            try:
                look["elements"].append(read_element(f, cls))
            except Missing as err:
                f.note(f"element {cls} left out: {err}")
        else:
            # Codes no class answers to (3/123 among them) are passed over.
            f.note(f"record of class {kind}/{cls} in a look passed over")
    f.finish("look")
    return look


def write_looks(rec, looks, version=DEFAULT_VERSION):
    """The looks of an object's properties: a 16-bit count in `rec`'s data
    and one look record per look as entries of `rec`."""
    rec.u16(len(looks))
    for look in looks:
        rec.add(encode_look(look, version))


def read_looks(f):
    n = f.u16()
    return [read_look(f) for _ in range(n)]


# ------------------------------------------------------------ transitions

def _tkey(cls):
    return _key(cls)


def encode_transitions(transitions, version=DEFAULT_VERSION):
    """Transitions info: {key: {"duration", "blocking", "curve", "blocks": [Rec...]}}."""
    rec = Rec(_tkey(65))
    rec.i16(len(transitions))
    for key, t in transitions.items():
        rec.i32(key)
        tr = rec.add(Rec(_tkey(66)))
        tr.i32(t.get("duration", 1000)).u8(t.get("blocking", 1)).i32(t.get("curve", 1))
        for block in t.get("blocks", []):
            tr.add(block)
    return rec


def read_transitions(parent):
    from .recordio import NotFound
    try:
        f = parent.open(_tkey(65), "transitions")
    except NotFound:
        return {}
    out = {}
    n = f.i16()
    for _ in range(max(n, 0)):
        key = f.i32()
        t = {"blocks": []}
        try:
            tf = f.open(_tkey(66), f"transition {key}")
        except NotFound:
            t.update(duration=1000, blocking=1, curve=1)
            out[key] = t
            continue
        t["duration"] = read_field(tf, "i32", 1000, "duration")
        t["blocking"] = read_field(tf, "u8", 1, "blocking")
        t["curve"] = read_field(tf, "i32", 1, "timing curve")
        t["block_codes"] = tf.class_codes()
        for kind, cls in t["block_codes"]:
            if kind == 3 and cls in BLOCK_KINDS:
                try:
                    t["blocks"].append(decode_block(tf, cls)[0])
                except Missing as err:
                    # a block that ends early is left out of its transition
                    tf.note(f"block {cls} left out: {err}")
            else:
                tf.note(f"record of class {kind}/{cls} in a transition passed over")
        tf.finish("transition")
        out[key] = t
    f.finish("transitions")
    return out


# ------------------------------------------------------------ placed objects
# An active object whose properties carry looks and transitions: the active
# level as the objects module writes it, with the transitions record and the
# looks where that level holds them (its flag, then a count in the data and
# the records as entries of the level's record).

IMAGE_OBJECT = (1, 3)


def w_active_level(folder, p, version, write_event=None):
    from cleanroom import common as c, objects as o
    rec = folder.add(None)
    o.w_hotspot_level(rec, p, version, write_event)
    w = rec.w
    drag = p.get("drag", 0)
    w.u8(drag)
    if drag:
        w.i16(p.get("return_time", 1000))
    target = p.get("drop_target", 0)
    w.u8(target)
    accepted = p.get("accepted", [])
    w.i16(len(accepted))
    for code in accepted:
        c.w_code(w, code)
    if version < o.V_DROP_OLD_LIST:
        w.i16(0)
    transitions = p.get("transitions")
    if version > o.V_TRANSITIONS_FLAG:
        w.u8(1 if transitions else 0)
        if transitions:
            t = encode_transitions(transitions, version)
            rec.add(t.key, t)
    looks = p.get("looks", [])
    w.i16(len(looks))
    for look in looks:
        lr = encode_look(look, version)
        rec.add(lr.key, lr)
    if target:
        w.i16(p.get("capacity", -1)).u8(p.get("drop_options", 0x12))
    w.u8(p.get("hit_on_pixels", 0))
    if version > o.V_KEEP_PLACE:
        w.u8(p.get("keep_place", 0))
    w.i32(p.get("layer", 0)).i32(p.get("stored_value", 0))
    w.u32(0)
    w.u8(p.get("cursor_disabled", 1)).u8(p.get("starts_disabled", 0)).u8(p.get("keep_inside", 1))
    w.u8(p.get("arrangement", 0)).u8(p.get("keep_state", 0))
    return rec


def w_image_object_props(set_folder, p, version, write_event=None):
    # The kind's fields sit in the object's unnamed properties record.
    frame = set_folder.add(None)
    w_active_level(frame, p, version, write_event)
    return frame


def write_image_object(parent, obj, version):
    """An image object (1/3) whose props hold rect, looks, transitions and
    events (event dicts of the events module)."""
    from cleanroom import objects as o
    from cleanroom import events as E

    def write_event(folder, ev):
        r = E.encode_event(ev, version)
        folder.add(r.key, r)

    return o.w_object(parent, obj, version, lambda f, p, v: w_image_object_props(f, p, v, write_event),
                      write_child=write_image_object)


# A reveal (3/67) given as start and end rectangles (tuples).
def encode_reveal(b=None):
    b = dict(b or {})
    if "start_rect" in b:
        b.update(zip(("start_left", "start_top", "start_right", "start_bottom"), b.pop("start_rect")))
    if "rect" in b:
        b.update(zip(("left", "top", "right", "bottom"), b.pop("rect")))
    return encode_block(dict(b, block="reveal"))


# ------------------------------------------------------------ block kinds
# Every kind's fields in stored order, the common part (rectangle, start
# and end time) where it falls.  MANDATORY marks fields without a default
# for a record that ends early.

COMMON = [("i32", "left", 0), ("i32", "top", 0), ("i32", "right", 0), ("i32", "bottom", 0),
          ("i32", "start", MANDATORY), ("i32", "end", MANDATORY)]
_START = [("i32", "start_left", 0), ("i32", "start_top", 0), ("i32", "start_right", 0), ("i32", "start_bottom", 0),
          ("i16", "alpha_start", 0)]
_BLUR = [("i32", "blur_a_start", 0), ("i32", "blur_b_start", 0), ("i32", "blur_a_end", 0), ("i32", "blur_b_end", 0),
         ("i16", "alpha_end", 0), ("i32", "alpha_easing", 0), ("i32", "passes_start", 1), ("i32", "passes_end", 1),
         ("i32", "blur_a_easing", 0), ("i32", "blur_b_easing", 0), ("i32", "passes_easing", 0)]

BLOCK_KINDS = {
    67: ("reveal", _START + COMMON + _BLUR + [("i32", "mix_start", 256), ("i32", "mix_end", 256),
                                              ("i32", "mix_easing", 0)]),
    68: ("scroll", _START + [("u8", "scroll_option", 0)] + COMMON + _BLUR),
    69: ("zoom", _START + [("u8", "zoom_option_a", 0), ("u8", "zoom_option_b", 0)] + COMMON + _BLUR),
    70: ("gradientalpha", [("resid", "mask")] + COMMON + [("i16", "mask_option", -1)]),
    71: ("simple3d", [("f32", n, MANDATORY) for n in ("view_a", "view_b", "view_c", "turn_a", "turn_b", "turn_c")] +
         [("i16", n, MANDATORY) for n in ("shift_a", "shift_b", "shift_c")] + [("u8", "option", MANDATORY)] +
         COMMON + [("f32", "centre_x", 0.5), ("f32", "centre_y", 0.5)]),
    72: ("shape", COMMON + [("u8", "shape", MANDATORY), ("i16", "size_a", MANDATORY), ("i16", "size_b", MANDATORY),
                            ("u32", "value_a", MANDATORY), ("u32", "value_b", MANDATORY),
                            ("u32", "value_c", MANDATORY), ("u8", "option_a", MANDATORY),
                            ("u8", "option_b", MANDATORY)]),
    95: ("blind", [("i16", "count", MANDATORY), ("u8", "mode", MANDATORY), ("u8", "option_a", MANDATORY),
                   ("u8", "option_b", MANDATORY)] + COMMON),
    96: ("block", [("u32", "columns", MANDATORY), ("u32", "rows", MANDATORY), ("u8", "option", MANDATORY)] + COMMON),
    97: ("jigsaw", [("u32", "columns", MANDATORY), ("u32", "rows", MANDATORY), ("u8", "option", MANDATORY)] + COMMON),
    98: ("pixel", [("if", lambda f, v: v < 0x5000000, [("u32", "old", MANDATORY)]),
                   ("u8", "option", MANDATORY)] + COMMON),
    99: ("scrollangle", [("i32", "angle", MANDATORY)] + COMMON +
         [("u32", "value_%s" % c, 0) for c in "abcde"]),
    108: ("slide", [("u8", "option", MANDATORY)] + COMMON),
    120: ("pagecurl", [("f32", "radius", MANDATORY), ("f32", "angle", MANDATORY)] + COMMON),
}

BLOCK_NEW = {"start_right": 1000, "start_bottom": 1000, "end": 1000, "start": 0, "passes_start": 1,
             "passes_end": 1, "mix_start": 256, "mix_end": 256, "mask_option": -1, "view_a": 1.0, "view_b": 1.0,
             "view_c": 1.0, "turn_a": 0.0, "turn_b": 0.0, "turn_c": 0.0, "shift_a": 0, "shift_b": 0, "shift_c": 0,
             "option": 0, "centre_x": 0.5, "centre_y": 0.5, "shape": 0, "size_a": 256, "size_b": 0, "value_a": 0,
             "value_b": 0, "value_c": 0x00FF0000, "option_a": 0, "option_b": 0, "count": 4, "mode": 0,
             "columns": 10, "rows": 10, "angle": 45, "radius": 0.2, "scroll_option": 1, "zoom_option_a": 1,
             "zoom_option_b": 0}
BLOCK_NAMES = {name: cls for cls, (name, _) in BLOCK_KINDS.items()}


def encode_block(b, version=DEFAULT_VERSION):
    """One transition block: {"block": kind name or class id, fields...}."""
    kind = b["block"]
    cls = BLOCK_NAMES[kind] if isinstance(kind, str) else kind
    fields = dict(BLOCK_NEW, **{k: v for k, v in b.items() if k != "block"})
    if cls == 120 and "angle" not in b:
        fields["angle"] = 45.0
    if cls in (96, 97) and "option" not in b:
        fields["option"] = 10
    if cls == 95 and "option_a" not in b:
        fields.update(option_a=1, option_b=1)
    rec = Rec(_key(cls))
    _write(rec, BLOCK_KINDS[cls][1], fields, version)
    return rec


def decode_block(parent_or_bytes, cls, version=DEFAULT_VERSION):
    """A block's fields from its record data (bytes) or from a folder."""
    from cleanroom.recordio import Folder
    if isinstance(parent_or_bytes, (bytes, bytearray)):
        f = Folder(Rec(b"", children=[Rec(_key(cls), data=parent_or_bytes)]).encode(), version=version)
        f = f.open(_key(cls), BLOCK_KINDS[cls][0])
    else:
        f = parent_or_bytes.open(_key(cls), BLOCK_KINDS[cls][0])
    b = {"block": BLOCK_KINDS[cls][0]}
    _read(f, BLOCK_KINDS[cls][1], b)
    if cls == 71 and f.version <= 0x5000039:
        # older files store these six values 3.14 times larger
        for n in ("view_a", "view_b", "view_c", "turn_a", "turn_b", "turn_c"):
            b[n] = b[n] / 3.14
    f.finish(BLOCK_KINDS[cls][0] + " block")
    return b, f.issues


def read_looks_in(publication_bytes):
    """Every look of every object of a publication, read with the objects
    module's reading of the publication and this module's reading of the
    looks: (looks, issues)."""
    from cleanroom import common as c
    from cleanroom import publication as P
    from cleanroom import objects as o
    from cleanroom import kinds, text  # register the kinds' readers
    from cleanroom.recordio import Folder
    looks, issues = [], []
    version = [0]

    def read_appearance(r, v):
        rec = c.r_coded(r, (3, 34, 0), "appearance")
        f = Folder(rec.raw, version=v, path=rec.where, issues=issues)
        look = read_look_body(f)
        f.finish("look")
        looks.append(look)
        return {"id": look["id"], "parent": look["parent"]}

    original = c.r_appearance_outline
    defaults = o.r_active_level.__defaults__
    c.r_appearance_outline = read_appearance
    o.r_active_level.__defaults__ = (read_appearance, defaults[1])
    try:
        P.read_publication(publication_bytes, read_object=o.read_any)
    finally:
        c.r_appearance_outline = original
        o.r_active_level.__defaults__ = defaults
    return looks, issues
