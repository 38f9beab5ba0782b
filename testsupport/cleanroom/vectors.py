"""Packed polygon records and polyline blocks ("POLD"): an independent
writer and a strict reader.

A contour here is (closed, [(x, y, type), ...]) with the point types 0x10
(first point, closed), 0x11 (first point, open), 0x14 (line point) and 0x18
(curve control point).  Coordinates are stored as 24.8 fixed point, each
axis as a first value and deltas of one bit width; all contours of a
polygon are flattened into one point sequence joined by bridge points that
a table of marks resolves.

A polyline block holds a pen table, a fill table and the packed records,
each naming one pen and one fill by index (-1 for none).  After the
records a block may carry a trailer that replaces the tables: one block per
fill, then one per pen, each the object's own stored form (from version
258 a 32-bit size counting itself and a kind byte first; before, the
legacy forms, whose size is the second word).  Colour fills, pens and plain
line styles are read field by field; other fill kinds and pen items are
kept as their bytes.
"""

import math
import struct

FIRST_CLOSED, FIRST_OPEN, LINE, CURVE = 0x10, 0x11, 0x14, 0x18


class VectorError(ValueError):
    pass


# ------------------------------------------------------------ bit fields

class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.free = 0  # bits left in the last byte

    def field(self, value, w):
        # Wider than 8 bits: the low 8 bits, then the rest.
        if w > 8:
            self.field(value & 0xFF, 8)
            self.field(value >> 8, w - 8)
            return
        value &= (1 << w) - 1
        while w:
            if self.free == 0:
                self.out.append(0)
                self.free = 8
            take = min(w, self.free)
            part = (value >> (w - take)) & ((1 << take) - 1)
            self.out[-1] |= part << (self.free - take)
            self.free -= take
            w -= take

    def bytes(self):
        return bytes(self.out)


class BitReader:
    def __init__(self, data, pos):
        self.data = data
        self.pos = pos
        self.used = 8  # bits used of the byte before pos

    def field(self, w):
        if w > 8:
            low = self.field(8)
            return low | (self.field(w - 8) << 8)
        value = 0
        while w:
            if self.used == 8:
                if self.pos >= len(self.data):
                    raise VectorError("bit stream runs past its record")
                self.byte = self.data[self.pos]
                self.pos += 1
                self.used = 0
            take = min(w, 8 - self.used)
            part = (self.byte >> (8 - self.used - take)) & ((1 << take) - 1)
            value = (value << take) | part
            self.used += take
            w -= take
        return value

    def align(self):
        self.used = 8
        return self.pos


def _delta_stream(values):
    out = bytearray(struct.pack("<i", values[0]))
    deltas = [b - a for a, b in zip(values, values[1:])]
    biggest = max((abs(d) for d in deltas), default=0)
    j = 0
    while (1 << j) <= biggest:
        j += 1
    w = j + 1
    bits = BitWriter()
    bits.field(w - 1, 5)
    for d in deltas:
        bits.field(d + (1 << (w - 1)), w)
    return bytes(out) + bits.bytes()


def _read_delta_stream(data, pos, n):
    if pos + 4 > len(data):
        raise VectorError("delta stream cut short")
    first = struct.unpack_from("<i", data, pos)[0]
    values = [first / 256.0]
    bits = BitReader(data, pos + 4)
    w = bits.field(5) + 1
    for _ in range(n - 1):
        values.append(values[-1] + (bits.field(w) - (1 << (w - 1))) / 256.0)
    return values, bits.align()


# ------------------------------------------------------------ packed record

def _flatten(contours, i, xs, ys, codes, marks):
    closed, points = contours[i]
    keep = list(points)
    held = []
    if keep and keep[-1][2] == CURVE:
        held, keep = keep[-2:], keep[:-2]
    for x, y, t in keep:
        xs.append(math.floor(x * 256))
        ys.append(math.floor(y * 256))
        codes.append(1 if t == CURVE else 0)
    if i + 1 < len(contours):
        s = len(xs)
        _flatten(contours, i + 1, xs, ys, codes, marks)
        e = len(xs)
        marks += [(s - 1, e + 1), (e, s)]
        xs += [xs[s], xs[s - 1]]
        ys += [ys[s], ys[s - 1]]
        codes += [0, 0]
        codes[s - 1] = 2
        codes[e] = 2
        codes[e + 1] = 0
    for x, y, t in held:
        xs.append(math.floor(x * 256))
        ys.append(math.floor(y * 256))
        codes.append(1 if t == CURVE else 0)


def encode_record(contours, first=-1, second=-1, origin=(0, 0)):
    """One packed polygon record; origin in 16.16 already."""
    if not contours:
        return None
    xs, ys, codes, marks = [], [], [], []
    _flatten(contours, 0, xs, ys, codes, marks)
    n, m = len(xs), len(marks)
    body = b""
    if n:
        body += _delta_stream(xs) + _delta_stream(ys)
        bits = BitWriter()
        for c in codes:
            bits.field(c, 2)
        body += bits.bytes()
    for a, b in marks:
        body += struct.pack("<HH", a & 0xFFFF, b & 0xFFFF)
    body += bytes((n + 7) // 8)  # edit bits: this writer makes no editable contours
    closed = 1 if m else (1 if contours[0][1] and contours[0][1][0][2] == FIRST_CLOSED else 0)
    head = struct.pack("<IhhB3xiiHH", 24 + len(body), first, second, closed, origin[0], origin[1], n, m)
    return head + body


def decode_record(data, pos=0):
    """(contours, first, second, origin as floats, size) of the record at pos."""
    if pos + 24 > len(data):
        raise VectorError("packed polygon record cut short")
    size, first, second, closed, ox, oy, n, m = struct.unpack_from("<IhhB3xiiHH", data, pos)
    if size < 24 or pos + size > len(data):
        raise VectorError("record size %d does not fit" % size)
    rec = data[pos:pos + size]
    origin = (ox / 65536.0, oy / 65536.0)
    if n == 0:
        return [], first, second, origin, size
    xs, q = _read_delta_stream(rec, 24, n)
    ys, q = _read_delta_stream(rec, q, n)
    bits = BitReader(rec, q)
    codes = [bits.field(2) for _ in range(n)]
    q = bits.align()
    if m == 0:
        points = [(xs[0], ys[0], FIRST_CLOSED if closed else FIRST_OPEN)]
        points += [(xs[i], ys[i], CURVE if codes[i] == 1 else LINE) for i in range(1, n)]
        return [(bool(closed), points)], first, second, origin, size
    if q + 4 * m > size:
        raise VectorError("mark table runs past the record")
    marks = [struct.unpack_from("<HH", rec, q + 4 * k) for k in range(m)]
    contours = []
    _build(xs, ys, codes, marks, 0, n, contours, set())
    return contours, first, second, origin, size


def _build(xs, ys, codes, marks, first, last, contours, seen):
    points = []
    contours.append((True, points))
    i = first
    while i < last:
        if codes[i] == 2 and i not in seen:
            r = next((b for a, b in marks if a == i), None)
            if r is not None:
                seen.add(i)
                _build(xs, ys, codes, marks, i + 1, r - 1, contours, seen)
                i = r
                continue
        # a bridge point without a mark counts as a line point
        t = FIRST_CLOSED if not points else (CURVE if codes[i] == 1 else LINE)
        points.append((xs[i], ys[i], t))
        i += 1


# ------------------------------------------------------------ polyline block

def encode_block(shapes, pens=(), fills=(), offset=(0, 0), version=257, trailer=None):
    """shapes: [(contours, pen index, fill index, origin 16.16)]; pens:
    [(width, colour, join, mitre, translucency)]; fills: [(colour, translucency)];
    trailer: (fill blocks, pen blocks) as bytes, written after the records."""
    if version < 257:
        raise VectorError("short tables are not written here")
    if trailer is not None and version < 258 and trailer[1]:
        raise VectorError("legacy pen blocks are not written here")
    pen_table = b"".join(struct.pack("<B", w) + struct.pack("<I", c)[:3] + struct.pack("<BBB", j, mi, tr)
                         for w, c, j, mi, tr in pens)
    fill_table = b"".join(struct.pack("<I", c)[:3] + struct.pack("<B", tr) for c, tr in fills)
    records = b"".join(encode_record(contours, pen, fill, origin) for contours, pen, fill, origin in shapes)
    body = pen_table + fill_table + records
    if trailer is not None:
        body += b"".join(trailer[0]) + b"".join(trailer[1])
    head = b"POLD" + struct.pack("<IIhhIIII", version, 32 + len(body), offset[0], offset[1], 0,
                                 len(shapes), len(pens), len(fills))
    return head + body


def decode_block(data):
    if data[:4] != b"POLD":
        raise VectorError("not a polyline block")
    if len(data) < 32:
        raise VectorError("polyline block header cut short")
    version, size, ox, oy, _, p, n, f = struct.unpack_from("<IIhhIIII", data, 4)
    if size > len(data):
        raise VectorError("block size %d, %d bytes there" % (size, len(data)))
    e, fe = (6, 3) if version <= 256 else (7, 4)
    pos = 32
    if pos + n * e + f * fe > size:
        raise VectorError("pen and fill tables run past the block")
    pens = []
    for i in range(n):
        b = data[pos + i * e:pos + (i + 1) * e]
        pens.append({"width": b[0], "colour": b[1] | b[2] << 8 | b[3] << 16,
                     "join": b[4] if b[4] <= 3 else 2, "mitre": b[5],
                     "translucency": b[6] if e == 7 else 0})
    pos += n * e
    fills = []
    for i in range(f):
        b = data[pos + i * fe:pos + (i + 1) * fe]
        fills.append({"colour": b[0] | b[1] << 8 | b[2] << 16, "translucency": b[3] if fe == 4 else 0})
    pos += f * fe
    shapes = []
    for _ in range(p):
        contours, pen, fill, origin, rsize = decode_record(data[:size], pos)
        if fill > f or pen > n:
            # an index out of range stops the import; later records stay empty
            break
        shapes.append({"contours": contours, "pen": pen, "fill": fill, "origin": origin})
        pos += rsize
    out = {"version": version, "size": size, "offset": (ox, oy), "pens": pens, "fills": fills,
           "shapes": shapes, "trailer": data[pos:size]}
    if len(shapes) == p and pos < size:
        out["trailer_fills"], out["trailer_pens"] = decode_trailer(data[:size], pos, f, n, version)
    return out


# ------------------------------------------------------------ trailer blocks

def colour_fill_block(colour, opacity=255, invert=0, pretransformed=0, stored=0, scheme=0, alpha_policy=0):
    """A colour fill's stored form (kind 1, form version 3), size first."""
    return struct.pack("<IBBBBBiIiI", 25, 1, 3, opacity, invert, pretransformed, stored, colour, scheme,
                       alpha_policy)


def legacy_colour_fill_block(colour, opacity=255, invert=0, pretransformed=0, mode=0, alpha_policy=0):
    """The legacy (compact) form: kind first, then its size 24."""
    return struct.pack("<IIBBBBIii", 1, 24, opacity, invert, pretransformed, 0, colour, mode, alpha_policy)


def plain_style_block(kind=1, dashes=(), units=0, offset=0.0, divisor=1.0):
    """A pen style's stored form without items: a plain line for kind 1."""
    body = struct.pack("<BBI", 1, 3, len(dashes)) + b"".join(struct.pack("<f", d) for d in dashes)
    body += struct.pack("<Iff", units, offset, divisor)
    body += struct.pack("<IIIIII", kind, 0, 0, 0, 0, 0) + struct.pack("<III", 0, 0, 0)
    return struct.pack("<I", 4 + len(body)) + body


def pen_block(width, mitre=0.0, join=2, fill=None, style=None):
    """A pen description's stored form: size, kind and version bytes,
    width, mitre extra, join kind, then its fill and style parts (a 32-bit
    0 for none)."""
    fill = fill if fill is not None else struct.pack("<I", 0)
    style = style if style is not None else struct.pack("<I", 0)
    head = struct.pack("<BBffi", 1, 1, width, mitre, join)
    return struct.pack("<I", 4 + len(head) + len(fill) + len(style)) + head + fill + style


def _fill_part(data, pos, end, what):
    """A fill's stored form at pos (current layout): (dict or None, size)."""
    if pos + 4 > end:
        raise VectorError("%s cut short" % what)
    s = struct.unpack_from("<I", data, pos)[0]
    if s == 0:
        return None, 4
    if s < 5 or pos + s > end:
        raise VectorError("%s of %d bytes does not fit" % (what, s))
    kind = data[pos + 4]
    f = {"kind": kind}
    if kind == 1 and s >= 6:
        v = data[pos + 5]
        f["form"] = v
        body = data[pos + 6:pos + s]
        if v == 3 and len(body) >= 19:
            (f["opacity"], f["invert"], f["pretransformed"], f["stored"], f["colour"], f["scheme"],
             f["alpha_policy"]) = struct.unpack_from("<BBBiIiI", body)
        elif v == 2 and len(body) >= 15:
            f["opacity"], f["invert"], f["pretransformed"], f["stored"], f["colour"], f["alpha_policy"] = \
                struct.unpack_from("<BBBiII", body)
        elif v == 1 and len(body) >= 16:
            f["opacity"], f["invert"], f["pretransformed"], _, f["colour"], f["mode"], f["alpha_policy"] = \
                struct.unpack_from("<BBBBIiI", body)
        elif v in (1, 2, 3):
            raise VectorError("%s: colour fill form %d cut short" % (what, v))
    else:
        # graduated and alpha fills are another family's forms
        f["raw"] = bytes(data[pos + 5:pos + s])
    return f, s


def _style_part(data, pos, end, what):
    if pos + 4 > end:
        raise VectorError("%s cut short" % what)
    s = struct.unpack_from("<I", data, pos)[0]
    if s == 0:
        return None, 4
    if s < 6 or pos + s > end:
        raise VectorError("%s of %d bytes does not fit" % (what, s))
    st = {"raw": bytes(data[pos:pos + s])}
    b = data[pos + 5:pos + s]
    v, count = b[0], struct.unpack_from("<I", b, 1)[0] if len(b) >= 5 else 0
    q = 5 + 4 * count
    if len(b) >= q + 8 + (4 if v > 1 else 0):
        st["version"] = v
        st["dashes"] = list(struct.unpack_from("<%df" % count, b, 5))
        st["units"], st["offset"] = struct.unpack_from("<If", b, q)
        q += 8
        if v > 1:
            st["divisor"] = struct.unpack_from("<f", b, q)[0]
            q += 4
        if len(b) >= q + 4:
            st["kind"] = struct.unpack_from("<I", b, q)[0]
    return st, s


def decode_trailer(data, pos, nfills, npens, version):
    """The fill and pen blocks after the records, walked as the block's
    reading walks them: a fill block's size at its offset 0 (offset 4 in the
    legacy forms); the pens start where the fills end."""
    end = len(data)
    fills, pens = [], []
    for i in range(nfills):
        if pos >= end:
            raise VectorError("fill block %d missing from the trailer" % i)
        if version >= 258:
            f, s = _fill_part(data, pos, end, "fill block %d" % i)
        else:
            if pos + 8 > end:
                raise VectorError("legacy fill block %d cut short" % i)
            kind, s = struct.unpack_from("<II", data, pos)
            if s < 8 or pos + s > end:
                raise VectorError("legacy fill block %d of %d bytes does not fit" % (i, s))
            f = {"kind": kind}
            if kind in (0, 1) and s >= 24:
                f["opacity"], f["invert"], f["pretransformed"], _, f["colour"], f["mode"], f["alpha_policy"] = \
                    struct.unpack_from("<BBBBIiI", data, pos + 8)
            else:
                f["raw"] = bytes(data[pos + 8:pos + s])
        fills.append(f)
        pos += s
    for i in range(npens):
        if pos >= end:
            break  # no pen trailer: the pens come from the table
        if pos + 4 > end:
            raise VectorError("pen block %d cut short" % i)
        s = struct.unpack_from("<I", data, pos)[0]
        if version < 258:
            if s < 4 or pos + s > end:
                raise VectorError("legacy pen block %d of %d bytes does not fit" % (i, s))
            pens.append({"raw": bytes(data[pos:pos + s])})
            pos += s
            continue
        if s == 0:
            pens.append(None)
            pos += 8
            continue
        if s < 18 or pos + s > end:
            raise VectorError("pen block %d of %d bytes does not fit" % (i, s))
        version_byte, width, mitre, join = struct.unpack_from("<Bffi", data, pos + 5)
        pen = {"form": version_byte, "width": width, "mitre": mitre, "join": join if 0 <= join <= 3 else 2}
        q = pos + 18
        pen["fill"], fs = _fill_part(data, q, pos + s, "pen %d's fill" % i)
        pen["style"], _ = _style_part(data, q + fs, pos + s, "pen %d's style" % i)
        pens.append(pen)
        pos += s
    if pos != end:
        raise VectorError("%d bytes after the trailer's blocks" % (end - pos))
    return fills, pens


def square(x0, y0, x1, y1, closed=True):
    return (closed, [(x0, y0, FIRST_CLOSED if closed else FIRST_OPEN), (x1, y0, LINE), (x1, y1, LINE), (x0, y1, LINE)])


# ------------------------------------------------------------ objects
# A sub-vector polygon (6/2): its property sets (the object level only),
# its name, then the folder "Frames" (a count, then one keyless folder per
# keyframe: the frame number and a polyline block of one shape), then its
# children.  A path (1/11): in its property set, the folder
# "Animation_Path" with the graphical level, rotation, the two skews in
# thousandths and a rectangle; then its name, its sub-vector polygon
# children and a folder "Pold" (a byte count and a polyline block).

SUBVECTOR = (6, 2)
PATH = (1, 11)
SUBVECTOR_FRAMED = True


def w_subvector(parent, obj, version):
    from cleanroom import common as c
    from cleanroom import objects as o
    from cleanroom.container import Folder, tag
    rec = parent.add(c.code_key(obj.code))

    def props(f, p):
        if SUBVECTOR_FRAMED:
            f = f.add(None)
        o.w_object_level(f, p, version)

    c.w_property_sets(rec, [(-1, obj.props)], props, version)
    if version > 0x5000008:
        c.w_str(rec.w, obj.name)
    frames = rec.add(b"Frames")
    keyframes = obj.props.get("frames", [])
    frames.w.u32(len(keyframes))
    for number, block in keyframes:
        kf = frames.add(None)
        kf.w.i32(number).raw(block)
    return rec


def w_path(parent, obj, version):
    from cleanroom import common as c
    from cleanroom import objects as o
    rec = parent.add(c.code_key(obj.code))

    def props(f, p):
        ap = f.add(b"Animation_Path")
        o.w_graphical_level(ap, p, version)
        ap.w.f32(p.get("rotation", 0.0)).i32(p.get("skew_x", 0)).i32(p.get("skew_y", 0))
        for v in p.get("stored_rect", (0, 0, 0, 0)):
            ap.w.i32(v)

    c.w_property_sets(rec, [(-1, obj.props)], props, version)
    if version > 0x5000008:
        c.w_str(rec.w, obj.name)
    for child in obj.children:
        w_subvector(rec, child, version)
    block = obj.props.get("pold")
    if block is not None:
        rec.add(b"Pold").w.u32(len(block)).raw(block)
    return rec


# A vector object (1/10): in its property set, the template identifier (a
# keyless record of its own), then the unnamed record of the vector's
# properties (the active level, design bounds in 16.16, the hotspot byte
# and, from 0x5000040, four floats of bounds adjustment); its children are
# sub-vector polygons.

VECTOR = (1, 10)


def w_vector(parent, obj, version):
    from cleanroom import common as c
    from cleanroom import appearance as A
    rec = parent.add(c.code_key(obj.code))

    def props(f, p):
        c.w_resource(f, p.get("template"), version)
        frame = f.add(None)
        A.w_active_level(frame, p, version)
        for v in p.get("bounds", (0, 0, 0, 0)):
            frame.w.i32(int(round(v * 65536)))
        frame.w.u8(p.get("hotspot", 0))
        if version >= 0x5000040:
            for v in p.get("adjust", (0.0, 0.0, 0.0, 0.0)):
                frame.w.f32(v)

    c.w_property_sets(rec, [(-1, obj.props)], props, version)
    if version > 0x5000008:
        c.w_str(rec.w, obj.name)
    for child in obj.children:
        w_subvector(rec, child, version)
    return rec
