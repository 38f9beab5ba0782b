"""Transition records: the transitions info (3/65) with its transition
records (3/66) and the thirteen block kinds, each in stored order."""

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
        child, entry = w.folder.add(pack_code(TRANSITION, node.line))
        entry.line = node.line
        tw.folder = child
        rc.run(tw, transition)


def _key(code):
    return lambda w: pack_code(code, w.line)


for _name, (_fn, _id) in BLOCKS.items():
    rc.RECORDS[_name] = rc.Rec(_fn, _key((3, _id, 0)), head_count=0)
    rc.FIELD_LISTS[_name] = _fn
rc.RECORDS["transitions"] = rc.Rec(transitions_info, _key(INFO), head_count=0)
rc.LINE_RECORDS.add("transition")
