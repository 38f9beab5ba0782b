"""Appearance records: a look (id, parent id, elements), the state modifier
and the background element, also stored in page properties."""

from . import records as rc
from .desc import Cursor, DescError, pack_code, pack_int

LOOK = (3, 34, 0)
BACKGROUND = (3, 35, 0)
MODIFIER = (3, 38, 0)
SHAPE_VERSION = 0x5000042


def _numbers(w, name):
    """A field of any number of values on its line; None when not given."""
    g = w.get(name)
    if g is None:
        return None
    cur = Cursor(g.tokens, g.line)
    out = []
    while cur.more():
        t = cur.next("a value")
        if t.kind not in ("num", "float"):
            raise DescError(g.line, "%s takes numbers, not %r" % (name, t.text))
        out.append(t.value)
    return out


def _raw_only(w):
    return not w.given and any(h in rc.RAW_HEADS for h, _ in w.kids)


def background_element(w):
    """Fields in stored order; `colours` and `positions` list one value per
    colour (positions default to the even spread), `count` may lie."""
    if _raw_only(w):
        return  # content given as raw lines
    v = w.ctx.version
    kind = w.value("type", "u8", 1)
    if v < SHAPE_VERSION:
        w.value("colour", "u32", 0xFFFFFF)
        count = 2
        if kind == 2:
            w.value("colour1", "u32", 0)
            w.value("style", "u8", 0)
            w.value("colour2", "u32", 0xFFFFFFFF)
            w.value("colour3", "u32", 0xFFFFFFFF)
            count = w.value("count", "i32", 2)
        w.value("transparency", "i16", 0)
        more = _numbers(w, "more")  # colours 3 .. count - 1
        if count > 4:
            vals = more if more is not None else [0xFFFFFFFF] * (count - 3)
            for x in vals:
                w.write(pack_int("u32", x, w.line))
        w.done("more")
        pos = _numbers(w, "positions")
        if pos is None:
            pos = [i * 255 // (count - 1) if count > 1 else 0 for i in range(count)]
        for x in pos:
            w.write(pack_int("i32", x, w.line))
        w.done("positions")
        w.value("angle", "i32", -1)
        return
    w.value("shape", "u8", 0)
    w.value("transparency", "i16", 0)
    colours = _numbers(w, "colours")
    if colours is None:
        colours = [0xFFFFFF, 0]
    w.done("colours")
    pos = _numbers(w, "positions")
    count = w.value("count", "i32", len(colours))
    if pos is None:
        pos = [i * 255 // (count - 1) if count > 1 else 0 for i in range(len(colours))]
    w.done("positions")
    for i, c in enumerate(colours):
        w.write(pack_int("u32", c, w.line))
        if i < len(pos):
            w.write(pack_int("i32", pos[i], w.line))
    if kind == 3:
        w.value("angle", "i32", 0)
        w.value("twist", "f64", 0.0)
        w.value("bands", "i16", 1)
        w.value("startsize", "f64", 0.0)
        w.value("centre", ("f32", "f32"), (50.0, 50.0))
        w.value("flag", "u8", 0)


def modifier_element(w):
    """`pair BIT ID` lines, behind their 16-bit count."""
    w.counted_lines("pair", "count", "u16",
                    lambda cur: pack_int("i32", cur.num("a state bit"), cur.line) +
                    pack_int("i32", cur.num("an appearance id"), cur.line))


def appearance(w):
    w.value("id", "i32", 1)
    w.value("parent", "i32", 0)
    w.records(*ELEMENTS)


def _key(code):
    return lambda w: rc.code_key(code, w, 8)


# element records a look may hold, by name
ELEMENTS = {"background": background_element, "modifier": modifier_element}
_KEYS = {"background": BACKGROUND, "modifier": MODIFIER}

for _name, _fn in ELEMENTS.items():
    rc.RECORDS[_name] = rc.Rec(_fn, _key(_KEYS[_name]), head_count=0)
rc.RECORDS["appearance"] = rc.Rec(appearance, _key(LOOK), head_count=0)
rc.FIELD_LISTS["background"] = background_element
rc.PAGE_ELEMENTS["background"] = (background_element, BACKGROUND)
