"""Vector objects (1/10), their sub-vector polygons (6/2) with the keyframes
of folder "Frames", animation paths (1/11) with "Animation_Path" and the
shape after their children ("Pold"), and movie objects (1/35).

A shape is a polyline block of one polygon:

    keyframe N [offset X Y] [pen WIDTH COLOUR] [fill COLOUR [OPACITY]]
      contour closed|open X Y [c X Y c X Y X Y] ...   # `c` marks a control point

`pold` (a path's last child line) takes the same fields for the path's block.

A whole block, in place of those fields (under `keyframe`, as a path's `pold`,
or at the top as `pold N`, internal resource N holding the block):

    pold version 258 [offset X Y]
      pen WIDTH COLOUR [join J] [mitre M] [translucency T]   # the pen table
      fill COLOUR [translucency T]                           # the fill table
      shape PEN FILL [origin X Y]                            # a record; -1: none
        contour closed|open ...
        edits V V ...                                        # one a point
      trailer                                                # blocks replacing the tables
        fill COLOUR [opacity O] | fill none
        pen WIDTH [colour C] [opacity O] [join J] [mitre M] [dashes A B ...] [offset O] | pen none
"""

import struct

from . import build as bd
from . import records as rc
from . import records_objects as ro
from . import vector as vec
from .desc import Cursor, DescError, pack_int

ADJUST_VERSION = 0x5000040
DASHED = 0x04
BLOCK_VERSION = 257


def _real(cur, what):
    t = cur.next(what)
    if t.kind not in ("num", "float"):
        raise DescError(cur.line, "%s expected, not %r" % (what, t.text))
    return t.value


def _contour(cur):
    kind = cur.word("closed or open")
    if kind not in ("closed", "open"):
        raise DescError(cur.line, "a contour is closed or open")
    points = []
    while cur.more():
        t = vec.LINE
        if cur.peek().kind == "word" and cur.peek().value == "c":
            cur.next()
            t = vec.CONTROL
        x = float(_real(cur, "x"))
        y = float(_real(cur, "y"))
        points.append((x, y, t))
    if not points:
        raise DescError(cur.line, "a contour needs a point")
    x, y, _ = points[0]
    points[0] = (x, y, vec.CLOSED if kind == "closed" else vec.OPEN)
    return points


def _numbers(w, name, count, default):
    g = w.get(name)
    if g is None:
        return default
    cur = Cursor(g.tokens, g.line)
    vals = [_real(cur, name) for _ in range(count)]
    cur.done()
    return vals


def shape_block(w):
    """The polyline block of one polygon from a frame's or shape's fields."""
    offset = _numbers(w, "offset", 2, (0, 0))
    pen = _numbers(w, "pen", 2, None)
    g = w.get("fill")
    fill = None
    if g is not None:
        cur = Cursor(g.tokens, g.line)
        colour = cur.num("colour")
        opacity = cur.num("opacity") if cur.more() else 0
        cur.done()
        fill = (int(colour), int(opacity))
    contours = []
    for cur in w.lines("contour"):
        contours.append(_contour(cur))
    pens = [vec.pold_pen(int(pen[0]), int(pen[1]))] if pen else []
    fills = [fill] if fill else []
    record = vec.pack_polygon(contours, 0 if pens else 0xFFFF, 0 if fills else 0xFFFF,
                              (int(round(offset[0] * 65536)), int(round(offset[1] * 65536))))
    return vec.pold_block([record], pens, fills, version=BLOCK_VERSION)


def _is_none(cur):
    t = cur.peek()
    if t is not None and t.kind == "word" and t.value == "none":
        cur.next()
        cur.done()
        return True
    return False


def _options(cur, names, pairs=()):
    """Trailing `NAME VALUE` options of a line (`NAME X Y` for pairs,
    `dashes A B ...`), each at most once."""
    out = {}
    while cur.more():
        name = cur.word("an option")
        if (name not in names and name not in pairs) or name in out:
            raise DescError(cur.line, "%s: not an option here, or given twice" % name)
        if name == "dashes":
            vals = []
            while cur.more() and cur.peek().kind in ("num", "float"):
                vals.append(float(cur.next().value))
            if not vals:
                raise DescError(cur.line, "dashes need a length")
            out[name] = vals
        elif name in pairs:
            out[name] = (float(_real(cur, name)), float(_real(cur, name)))
        else:
            out[name] = _real(cur, name)
    return out


def _trailer_fill(cur):
    if _is_none(cur):
        return vec.EMPTY_FILL
    colour = int(cur.num("the colour"))
    o = _options(cur, ("opacity",))
    return vec.colour_fill_block(colour, int(o.get("opacity", 255)))


def _trailer_pen(cur):
    if _is_none(cur):
        return vec.EMPTY_PEN
    width = float(_real(cur, "the width"))
    o = _options(cur, ("colour", "opacity", "join", "mitre", "dashes", "offset"))
    fill = vec.colour_fill_block(int(o.get("colour", 0)), int(o.get("opacity", 255)))
    style = None
    if "dashes" in o:
        style = vec.style_block(kind=DASHED, dashes=o["dashes"], offset=float(o.get("offset", 0.0)))
    return vec.pen_block(width, float(o.get("mitre", 0.0)), int(o.get("join", 2)), fill=fill, style=style)


def _each_line(nodes, where, **handlers):
    """Each line to the handler of its head, given a cursor after the head."""
    for node in nodes:
        handler = handlers.get(node.head)
        if handler is None:
            raise DescError(node.line, "%s does not belong in %s" % (node.head, where))
        handler(Cursor(node.tokens, node.line, 1))


def _shape(node):
    c = Cursor(node.tokens, node.line, 1)
    pen, fill = int(c.num("the pen index")), int(c.num("the fill index"))
    origin = _options(c, (), ("origin",)).get("origin", (0.0, 0.0))
    contours, edits = [], []

    def edit_values(lc):
        while lc.more():
            edits.append(int(lc.num("an edit value")))

    _each_line(node.children, "a shape", contour=lambda lc: contours.append(_contour(lc)), edits=edit_values)
    return vec.pack_polygon(contours, pen, fill, (int(round(origin[0] * 65536)), int(round(origin[1] * 65536))),
                            edits=[edits] if edits else None)


def full_block(tokens, children, line):
    """A whole polyline block (see the module's text)."""
    o = _options(Cursor(tokens, line), ("version",), ("offset",))
    pens, fills, records = [], [], []
    trailer_fills = trailer_pens = None
    for kid in children:
        c = Cursor(kid.tokens, kid.line, 1)
        if kid.head == "pen":
            width, colour = int(c.num("the width")), int(c.num("the colour"))
            p = _options(c, ("join", "mitre", "translucency"))
            pens.append(vec.pold_pen(width, colour, int(p.get("join", 2)), int(p.get("mitre", 0)),
                                     int(p.get("translucency", 0))))
        elif kid.head == "fill":
            colour = int(c.num("the colour"))
            fills.append((colour, int(_options(c, ("translucency",)).get("translucency", 0))))
        elif kid.head == "shape":
            records.append(_shape(kid))
        elif kid.head == "trailer":
            c.done()
            trailer_fills, trailer_pens = [], []
            _each_line(kid.children, "a trailer", fill=lambda ic: trailer_fills.append(_trailer_fill(ic)),
                       pen=lambda ic: trailer_pens.append(_trailer_pen(ic)))
        else:
            raise DescError(kid.line, "%s does not belong in a polyline block" % kid.head)
    offset = o.get("offset", (0, 0))
    return vec.pold_block(records, pens, fills, version=int(o.get("version", 258)),
                          offset=(int(offset[0]), int(offset[1])), trailer_fills=trailer_fills,
                          trailer_pens=trailer_pens)


def _is_full(node):
    return any(k.head == "shape" for k in node.children) or any(
        t.kind == "word" and t.value == "version" for t in node.tokens[1:])


def keyframe(w):
    """One keyframe folder: its number, then the block."""
    number = int(Cursor(w.head, w.line).num("the frame number")) if w.head else 0
    w.write(pack_int("i32", number, w.line))
    g = w.get("pold")
    w.write(full_block(g.tokens, g.children, g.line) if g is not None else shape_block(w))


def frames(w):
    items = [n for h, n in w.kids if h == "keyframe"]
    w.value("count", "u32", len(items))
    w.records("keyframe")


def polygon_object(w):
    """Property sets of the object level, the name, "Frames", then children."""
    rc.property_sets(w, ro.object_level)
    w.value("name", "str", b"", when=w.ctx.version > 0x5000008)
    w.records("frames")
    w.records(*ro.CHILD_RECORDS)


def vector_properties(w):
    """The template identifier, then the vector's record: the active level
    and its own fields."""
    w.nested("template", rc.resid)
    w.check()
    outer = w.folder
    w.folder = outer.add(b"")[0]
    try:
        w.nested("active", ro.active_properties)
        bounds = _numbers(w, "bounds", 4, (0, 0, 0, 0))
        w.check()
        w.folder.write(b"".join(pack_int("i32", int(round(float(v) * 65536)), w.line) for v in bounds))
        w.value("hotspot", "u8", 0)
        w.value("adjust", ("f32", "f32", "f32", "f32"), (0.0, 0.0, 0.0, 0.0), when=w.ctx.version >= ADJUST_VERSION)
    finally:
        w.folder = outer


def vector_object(w):
    # Unframed: the template identifier comes first where the set list puts the record; the
    # vector's own unnamed record follows it.
    rc.property_sets(w, vector_properties, framed=False)
    w.value("name", "str", b"")
    w.records(*ro.CHILD_RECORDS)


def path_properties(w):
    """The folder "Animation_Path": the graphical level, then rotation,
    skews (thousandths) and a rectangle."""
    outer = w.folder
    w.check()
    w.folder = outer.add(b"Animation_Path")[0]
    try:
        w.nested("graphical", ro.graphical_properties)
        w.value("rotation", "f32", 0.0)
        w.value("skew", ("i32", "i32"), (0, 0))
        w.value("storedrect", ("i32", "i32", "i32", "i32"), (0, 0, 0, 0))
    finally:
        w.folder = outer


def pold(w):
    """A 32-bit count, then the block of its fields."""
    data = shape_block(w)
    w.write(pack_int("u32", len(data), w.line) + data)


def path_object(w):
    # The record "Animation_Path" stands in place of the unnamed properties record.
    rc.property_sets(w, path_properties, framed=False)
    w.value("name", "str", b"")
    w.records(*ro.CHILD_RECORDS)
    for node in [n for h, n in w.kids if h == "pold" and _is_full(n)]:
        w.kids.remove(("pold", node))
        w.check()
        data = full_block(node.tokens[1:], node.children, node.line)
        child, entry = w.folder.add(b"Pold")
        entry.line = node.line
        child.write(pack_int("u32", len(data), node.line) + data)
    w.records("pold")


def movie_properties(w):
    """The active level, the rate, the timeline record, auto play and loop."""
    w.nested("active", ro.active_properties)
    w.value("rate", "i32", 25)
    items = [n for h, n in w.kids if h == "timeline"]
    if items:
        w.records("timeline")
    else:
        w.check()
        w.folder.add(b"")[0].write(struct.pack("<I", 0))
    w.value("autoplay", "u8", 1)
    w.value("loop", "u8", 1)


def movie_object(w):
    rc.property_sets(w, movie_properties)
    w.value("name", "str", b"")
    w.records(*ro.CHILD_RECORDS)


def _keyless(w):
    return b""


def _frames_key(w):
    return b"Frames"


def _pold_key(w):
    return b"Pold"


def _top_pold(node, target, ctx, pub):
    """An internal resource holding a whole polyline block (a template)."""
    cur = Cursor(node.tokens, node.line, 1)
    number = cur.num("the resource number")
    top = bd.new_top(target, number, node.line)
    top.folder.write(full_block(node.tokens[2:], node.children, node.line))


rc.TOP_RECORDS["pold"] = _top_pold
rc.RECORDS["keyframe"] = rc.Rec(keyframe, _keyless, head_count=1)
rc.RECORDS["frames"] = rc.Rec(frames, _frames_key, head_count=0)
rc.RECORDS["pold"] = rc.Rec(pold, _pold_key, head_count=0)
rc.RECORDS["polygon"] = rc.Rec(polygon_object, rc.code8_key)
rc.RECORDS["vectorobject"] = rc.Rec(vector_object, rc.code8_key)
rc.RECORDS["path"] = rc.Rec(path_object, rc.code8_key)
rc.RECORDS["movie"] = rc.Rec(movie_object, rc.code8_key)
rc.LINE_RECORDS.add("contour")
for _name in ("polygon", "vectorobject", "path", "movie"):
    rc.CONTENT_RECORDS.append(_name)
    ro.CHILD_RECORDS.append(_name)
for _name, _fn in (("vectorobject-properties", vector_properties), ("path-properties", path_properties),
                   ("movie-properties", movie_properties)):
    rc.FIELD_LISTS[_name] = _fn
