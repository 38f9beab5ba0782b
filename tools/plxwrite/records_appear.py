"""Records of the look elements, the transitions info (3/65) with its
transition records (3/66) and thirteen block kinds, and the animated-text
records ("VAGI", "VAD", "CE", "DD"), each in stored order."""

import struct

from . import records as rc
from .desc import DescError, pack_code, pack_int

INFO = (3, 65, 0)
TRANSITION = (3, 66, 0)
OLD_3D_VERSION = 0x5000039
PIXEL_EXTRA_VERSION = 0x5000000


def _common(w):
    """The common part: rectangle in thousandths, start and end."""
    w.value("rect", ("i32", "i32", "i32", "i32"), (0, 0, 1000, 1000))
    w.value("times", ("i32", "i32"), (0, 1000))  # start and end


def _ramps(w):
    w.value("blurastart", "i32", 0)
    w.value("blurbstart", "i32", 0)
    w.value("bluraend", "i32", 0)
    w.value("blurbend", "i32", 0)
    w.value("alphaend", "i16", 0)
    w.value("alphaeasing", "i32", 0)
    w.value("passesstart", "i32", 1)
    w.value("passesend", "i32", 1)
    w.value("bluraeasing", "i32", 0)
    w.value("blurbeasing", "i32", 0)
    w.value("passeseasing", "i32", 0)


def reveal_block(w):
    w.value("startrect", ("i32", "i32", "i32", "i32"), (0, 0, 1000, 1000))
    w.value("alphastart", "i16", 0)
    _common(w)
    _ramps(w)
    w.value("mixstart", "i32", 256)
    w.value("mixend", "i32", 256)
    w.value("mixeasing", "i32", 0)


def scroll_block(w):
    w.value("startrect", ("i32", "i32", "i32", "i32"), (0, 0, 1000, 1000))
    w.value("alphastart", "i16", 0)
    w.value("option", "u8", 1)
    _common(w)
    _ramps(w)


def zoom_block(w):
    w.value("startrect", ("i32", "i32", "i32", "i32"), (0, 0, 1000, 1000))
    w.value("alphastart", "i16", 0)
    w.value("optiona", "u8", 1)
    w.value("optionb", "u8", 0)
    _common(w)
    _ramps(w)


def mask_block(w):
    w.nested("mask", rc.resid)
    _common(w)
    w.value("maskoption", "i16", -1)


def turn_block(w):
    """Simple 3D: view and turn as stored (older files store them times 3.14)."""
    w.value("view", ("f32", "f32", "f32"), (1.0, 1.0, 1.0))
    w.value("turn", ("f32", "f32", "f32"), (0.0, 0.0, 0.0))
    w.value("shift", ("i16", "i16", "i16"), (0, 0, 0))
    w.value("option", "u8", 0)
    _common(w)
    w.value("centre", ("f32", "f32"), (0.5, 0.5))


def shape_block(w):
    _common(w)
    w.value("shape", "u8", 0)
    w.value("sizes", ("i16", "i16"), (256, 0))
    w.value("values", ("i32", "i32", "u32"), (0, 0, 0x00FF0000))
    w.value("options", ("u8", "u8"), (0, 0))


def blind_block(w):
    w.value("count", "i16", 4)
    w.value("mode", "u8", 0)
    w.value("optiona", "u8", 1)
    w.value("optionb", "u8", 1)
    _common(w)


def grid_block(w):
    w.value("columns", "i32", 10)
    w.value("rows", "i32", 10)
    w.value("piece", "u8", 10)
    _common(w)


def pixel_block(w):
    w.value("old", "i32", 0, when=w.ctx.version < PIXEL_EXTRA_VERSION)
    w.value("option", "u8", 0)
    _common(w)


def angle_block(w):
    w.value("angle", "i32", 45)
    _common(w)
    w.value("values", ("i32", "i32", "i32", "i32", "i32"), (0, 0, 0, 0, 0))


def slide_block(w):
    w.value("option", "u8", 0)
    _common(w)


def curl_block(w):
    w.value("radius", "f32", 0.2)
    w.value("angle", "f32", 45.0)
    _common(w)


BLOCKS = {
    "revealblock": (reveal_block, 67),
    "scrollblock": (scroll_block, 68),
    "zoomblock": (zoom_block, 69),
    "maskblock": (mask_block, 70),
    "turnblock": (turn_block, 71),
    "shapeblock": (shape_block, 72),
    "blindblock": (blind_block, 95),
    "gridblock": (grid_block, 96),
    "jigsawblock": (grid_block, 97),
    "pixelblock": (pixel_block, 98),
    "angleblock": (angle_block, 99),
    "slideblock": (slide_block, 108),
    "curlblock": (curl_block, 120),
}


def transition(w):
    """One transition: duration, blocking, curve, then its block records."""
    w.value("duration", "i32", 1000)
    w.value("blocking", "u8", 1)
    w.value("curve", "i32", 1)
    w.records(*BLOCKS)


def transitions_info(w):
    """`transition KEY` lines (each with its own fields and blocks) behind
    their 16-bit count."""
    items = [n for h, n in w.kids if h == "transition"]
    w.consumed.add("transition")
    w.value("count", "i16", len(items))
    for node in items:
        w.check()
        tw = rc.Writer(None, node, w.ctx, head_count=1)
        if not tw.head or tw.head[0].kind != "num":
            raise DescError(node.line, "transition takes its key first")
        w.folder.write(pack_int("i32", tw.head[0].value, node.line))
        child, entry = w.folder.add(rc.code_key(TRANSITION, tw, 8))
        entry.line = node.line
        tw.folder = child
        rc.run(tw, transition)


def _key(code):
    return lambda w: rc.code_key(code, w, 8)


for _name, (_fn, _id) in BLOCKS.items():
    rc.RECORDS[_name] = rc.Rec(_fn, _key((3, _id, 0)), head_count=0)
    rc.FIELD_LISTS[_name] = _fn
rc.RECORDS["transitions"] = rc.Rec(transitions_info, _key(INFO), head_count=0)
rc.LINE_RECORDS.add("transition")


# ---- look elements

BORDER_EXTRA_VERSION = 0x500001F
TRANSPARENCY_LEVEL_VERSION = 0x5000021
ROTATE_RADIANS_VERSION = 0x5000012


def border_element(w):
    """The pen blob is given as `pen KIND BYTES...` (its length is counted) or
    as `penlength L` to store a length that lies."""
    style = w.value("style", "u8", 1)
    w.value("width", "i16", 1)
    w.value("second", "i16", 0)
    w.value("colour", "u32", 0)
    extra = (style not in (1, 4)) if w.ctx.version >= BORDER_EXTRA_VERSION else style in (100, 101)
    w.value("secondcolour", "u32", 0, when=extra)
    w.value("bevelalpha", "i16", 0, when=extra)
    w.nested("shape", rc.resid)
    w.value("flag", "u8", 0)
    pen = w.get("pen")
    lie = w.get("penlength")
    blob = b""
    kind = 0
    if pen is not None:
        vals = [t.value for t in pen.tokens]
        kind, blob = vals[0], bytes(vals[1:])
    w.value("marker", "u8", 1 if (pen is not None or lie is not None) else 0)
    if pen is not None or lie is not None:
        length = int(lie.tokens[0].value) if lie is not None else len(blob) + 5
        w.write(pack_int("i32", length, w.line))
        if length != 0:
            w.write(pack_int("u8", kind, w.line) + blob)
    w.done("pen")
    w.done("penlength")
    w.value("edges", "i32", 15)


def image_element(w):
    has = w.has("image")
    w.nested("image", rc.resid)
    if not has:
        return  # an empty identifier: nothing follows
    rc.image_settings(w)
    w.value("lastword", "i32", 0)


def texture_element(w):
    w.nested("image", rc.resid)
    w.value("imageflag", "u8", 1)
    w.value("depth", "u8", 10)
    w.value("invert", "u8", 0)


def alpha_element(w):
    kind = w.value("kind", "u8", 5)
    w.nested("source", rc.resid, when=kind == 100)
    w.value("levels", ("i32", "i32"), (0, 255), when=kind not in (0, 100))
    w.value("flag", "u8", 0)


def face_element(w):
    w.value("edgeflag", "u8", 1)
    w.value("face", "u32", 0xC0C0C0)
    w.value("secondcolour", "u32", 0xFFFFFF)
    w.value("edgecolour", "u32", 0)
    w.value("width", "i16", 2)
    w.value("alpha", "i16", 192)
    w.value("kind", "u8", 0)


def shadow_element(w):
    kind = w.value("kind", "u8", 2)
    w.value("colour", "u32", 0)
    w.value("distance", "i16", 10)
    w.value("direction", "u8", 2)
    w.value("transparency", "i16", 75, when=kind == 2)
    w.value("softness", "i16", 2, when=kind == 2)


def flare_element(w):
    w.value("colour", "u32", 0x00FFFF)
    w.value("size", "i16", 3)
    w.value("transparency", "i16", 50)
    w.value("softness", "i16", 3)


def blur_element(w):
    w.value("amounts", ("i32", "i32"), (5, 5))
    w.value("passes", "i32", 2)


def transparency_element(w):
    old = w.ctx.version < TRANSPARENCY_LEVEL_VERSION
    present = w.value("present", "u8", 1, when=old)
    w.value("level", "i32", 128, when=not old or present == 1)


def rotate_element(w):
    if w.ctx.version >= ROTATE_RADIANS_VERSION:
        w.value("angle", "f32", 0.0)
    else:
        w.value("degrees", "i16", 0)


def _pair(name, defaults):
    def fn(w):
        w.value(name, ("i16", "i16"), defaults)
    return fn


def subobject_element(w):
    """`child CODE BYTE` lines behind their 16-bit count."""
    w.value("hideunlisted", "u8", 1)
    w.counted_lines("child", "count", "u16",
                    lambda cur: pack_code(cur.code(), cur.line) + pack_int("u8", cur.num("the byte"), cur.line))


LOOK_ELEMENTS = {
    "border": (border_element, 36),
    "image": (image_element, 37),
    "rotate": (rotate_element, 40),
    "stretch": (_pair("values", (1000, 1000)), 41),
    "shear": (_pair("values", (0, 0)), 42),
    "deform": (_pair("values", (0, 0)), 43),
    "shadow": (shadow_element, 44),
    "transparency": (transparency_element, 46),
    "face": (face_element, 47),
    "flare": (flare_element, 80),
    "texture": (texture_element, 100),
    "alpha": (alpha_element, 101),
    "subobjects": (subobject_element, 106),
    "blur": (blur_element, 127),
}
from . import records_runview as _rv  # noqa: E402

for _name, (_fn, _id) in LOOK_ELEMENTS.items():
    _rv.ELEMENTS[_name] = _fn
    _rv._KEYS[_name] = (3, _id, 0)
    rc.RECORDS[_name] = rc.Rec(_fn, _key((3, _id, 0)), head_count=0)
    rc.FIELD_LISTS[_name] = _fn
rc.LINE_RECORDS.add("child")
rc.PAGE_ELEMENTS["border"] = (border_element, (3, 36, 0))
rc.PAGE_ELEMENTS["image"] = (image_element, (3, 37, 0))
rc.PAGE_ELEMENTS["texture"] = (texture_element, (3, 100, 0))
rc.PAGE_ELEMENTS["transitions"] = (transitions_info, INFO)


# ---- animated text ("VAGI" records in a text's "TxtT" record)

def vagi_record(w):
    """`vad` lines are the levels, behind their count."""
    present = w.value("present", "u8", 1)
    if not present:
        w.consumed.add("vad")
        return
    w.value("name", "str", b"")
    levels = [n for h, n in w.kids if h == "vad"]
    w.value("count", "i32", len(levels))
    w.records("vad")
    w.value("duration", "f32", 0.0)
    w.value("flag", "u8", 0)


def vad_record(w):
    present = w.value("present", "u8", 1)
    if not present:
        w.consumed.add("ce")
        return
    w.value("name", "str", b"")
    steps = [n for h, n in w.kids if h == "ce"]
    w.value("count", "i32", len(steps))
    w.records("ce")
    w.value("order", "i32", 0)
    w.value("flag", "u8", 0)


def ce_record(w):
    """Two `dd` lines (absent ones are written for those not given)."""
    given = [n for h, n in w.kids if h == "dd"]
    w.records("dd")
    for _ in range(2 - min(len(given), 2)):
        w.check()
        child, entry = w.folder.add(b"DD")
        child.write(b"\x00")
    w.value("value", "f32", 0.0)
    w.value("flags", "u32", 512)


def dd_record(w):
    """`prop CODE VALUE EASING` lines behind their count."""
    present = w.value("present", "u8", 1)
    if not present:
        w.consumed.add("prop")
        return
    w.counted_lines("prop", "count", "i32",
                    lambda cur: pack_int("u32", cur.num("a property code"), cur.line) +
                    struct.pack("<f", float(cur.next("a value").value)) +
                    pack_int("u8", cur.num("an easing"), cur.line))


for _name, _fn, _tag in (("vagi", vagi_record, b"VAGI"), ("vad", vad_record, b"VAD"),
                         ("ce", ce_record, b"CE"), ("dd", dd_record, b"DD")):
    rc.RECORDS[_name] = rc.Rec(_fn, (lambda tag: lambda w: tag)(_tag), head_count=0)
rc.LINE_RECORDS.add("prop")
