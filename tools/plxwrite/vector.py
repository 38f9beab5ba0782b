"""Packed polygon records, written and read bit for bit.

A record holds a polygon of any number of contours: 24.8 fixed-point x and y
delta streams, 2-bit point codes (0 line, 1 curve control, 2 bridge), a mark
table that splits the flattened points into contours again, and edit bits.

    pack_polygon(contours, first=0, second=0, origin=(0, 0), edits=None) -> bytes
    unpack_polygon(record) -> (contours, header)

A contour is a list of (x, y, type) with types 0x10 (closed start), 0x11
(open start), 0x14 (line) and 0x18 (control point). Coordinates are floats;
they are stored as floor(c * 256).

Pen description blocks (current layout) and colour fill blocks:

    colour_fill_block(colour, opacity=255, ...) -> bytes
    pen_block(width=1.0, mitre=0.0, join=2, fill=None, style=None) -> bytes
    read_pen_block(block) -> dict

Pen item blocks (the polygon item, kind 1):

    item_block(polygons, spin_start=0.0, spin_step=0.0, size=1.0) -> bytes
    read_item_block(block) -> dict (polygons in stored order)

Pen style blocks (current layout, version 3) and pen style files:

    style_block(kind=1, dashes=(), units=0, offset=0.0, divisor=1.0, stamp=None,
                flags=0, decoration=None, extra_kind=0, extra=None, tags=(0, 0, 0)) -> bytes
    read_style_block(block) -> dict
    vps_file(name, kind, dashes) -> bytes

Polyline blocks ("POLD": a pen table, a fill table, packed records naming a
pen and a fill by index, an optional trailer of fill and pen blocks) and
template files (a "plxc" container holding the block under key 0 of folder 0):

    pold_pen(width, colour, join=2, mitre=0, translucency=0) -> dict
    pold_block(records, pens=(), fills=(), version=258, offset=(0, 0),
               trailer_fills=None, trailer_pens=None, size=None) -> bytes
    EMPTY_FILL / EMPTY_PEN (trailer blocks of none; the others are the
    fill and pen blocks above, which start with their size and kind)
    plv_file(block, version=0) -> bytes
"""
import math
import struct

CLOSED, OPEN, LINE, CONTROL = 0x10, 0x11, 0x14, 0x18
HEADER = 24


class BitWriter:
    """Bits fill each byte from its top bit; wide fields go low byte first."""

    def __init__(self):
        self.bytes = bytearray()
        self.left = 0

    def put(self, value, width):
        if width <= 0:
            return
        if width > 8:
            self.put(value & 0xFF, 8)
            self.put(value >> 8, width - 8)
            return
        for i in range(width - 1, -1, -1):
            if self.left == 0:
                self.bytes.append(0)
                self.left = 8
            self.left -= 1
            if (value >> i) & 1:
                self.bytes[-1] |= 1 << self.left


class BitReader:
    def __init__(self, data, at=0):
        self.data = data
        self.bit = at * 8

    def get(self, width):
        if width > 8:
            low = self.get(8)
            return low | (self.get(width - 8) << 8)
        value = 0
        for _ in range(width):
            byte = self.data[self.bit >> 3]
            value = (value << 1) | ((byte >> (7 - (self.bit & 7))) & 1)
            self.bit += 1
        return value

    def align(self):
        self.bit = (self.bit + 7) & ~7

    def int32(self):
        self.align()
        at = self.bit >> 3
        self.bit += 32
        return struct.unpack_from("<i", self.data, at)[0]

    def uint16(self):
        self.align()
        at = self.bit >> 3
        self.bit += 16
        return struct.unpack_from("<H", self.data, at)[0]


def fixed(c):
    v = math.floor(c * 256.0)
    return max(-(1 << 30), min((1 << 30) - 1, v))


def encode_deltas(values):
    out = bytearray(struct.pack("<i", values[0]))
    widest = max((abs(b - a) for a, b in zip(values, values[1:])), default=0)
    j = 0
    while j < 32 and (1 << j) <= widest:
        j += 1
    w = min(j + 1, 32)
    bits = BitWriter()
    bits.put(w - 1, 5)
    for a, b in zip(values, values[1:]):
        bits.put(b - a + (1 << (w - 1)), w)
    return bytes(out + bits.bytes)


def decode_deltas(reader, n):
    # The sum is kept exactly in 24.8, each point rounded to single
    # precision once and kept within what a record can store again (24.8
    # within +-2^30).
    def stored(fixed):
        v = struct.unpack("f", struct.pack("f", fixed / 256.0))[0]
        return min(max(v, -4194304.0), 4194303.5)

    total = reader.int32()
    out = [stored(total)]
    w = reader.get(5) + 1
    for _ in range(n - 1):
        total += reader.get(w) - (1 << (w - 1))
        out.append(stored(total))
    reader.align()
    return out


def flatten(contours):
    xs, ys, codes, marks = [], [], [], []
    kept = []
    for contour in contours:
        if not contour:
            continue
        held = []
        points = list(contour)
        if points[-1][2] == CONTROL and len(points) >= 3:
            held = points[-2:]
            points = points[:-2]
        if kept:
            kept[-1]["next"] = len(xs)
        for x, y, t in points:
            xs.append(fixed(x))
            ys.append(fixed(y))
            codes.append(1 if t == CONTROL else 0)
        kept.append({"next": None, "held": held})
    for k in reversed(kept):
        if k["next"] is not None:
            s, e = k["next"], len(xs)
            marks += [(s - 1, e + 1), (e, s)]
            xs += [xs[s], xs[s - 1]]
            ys += [ys[s], ys[s - 1]]
            codes += [2, 0]
            codes[s - 1] = 2
        for x, y, _ in k["held"]:
            xs.append(fixed(x))
            ys.append(fixed(y))
            codes.append(1)
    return xs, ys, codes, marks


def pack_polygon(contours, first=0, second=0, origin=(0, 0), edits=None):
    """edits: per contour a list of edit values (or None for plain contours)."""
    xs, ys, codes, marks = flatten(contours)
    n, m = len(xs), len(marks)
    if n > 65535:
        raise ValueError("more than 65535 points")
    streams = b""
    if n:
        bits = BitWriter()
        for c in codes:
            bits.put(c, 2)
        streams = encode_deltas(xs) + encode_deltas(ys) + bytes(bits.bytes)
    edit = [0] * n
    at = 0
    for index, values in enumerate(edits or []):
        if values is None:
            continue
        for i, v in enumerate(values):
            if v and at + i < n:
                edit[at + i] = 1
        at += len(values)
    bits = BitWriter()
    for b in edit:
        bits.put(b, 1)
    total = HEADER + len(streams) + 4 * m + (n + 7) // 8
    closed = 1 if m else (1 if contours and contours[0] and contours[0][0][2] == CLOSED else 0)
    header = struct.pack("<IHHB3xiiHH", total, first & 0xFFFF, second & 0xFFFF, closed, origin[0], origin[1], n, m)
    body = streams + b"".join(struct.pack("<HH", a, b) for a, b in marks) + bytes(bits.bytes)
    return header + body


def unpack_polygon(record):
    total, first, second, closed, ox, oy, n, m = struct.unpack_from("<IHHB3xiiHH", record, 0)
    header = {"size": total, "first": first, "second": second, "closed": closed, "origin": (ox, oy), "n": n,
              "m": m}
    if n == 0:
        return [], header
    reader = BitReader(record, HEADER)
    xs = decode_deltas(reader, n)
    ys = decode_deltas(reader, n)
    codes = [reader.get(2) for _ in range(n)]
    reader.align()
    if m == 0:
        contour = [(xs[0], ys[0], CLOSED if closed else OPEN)]
        contour += [(xs[i], ys[i], CONTROL if codes[i] == 1 else LINE) for i in range(1, n)]
        return [contour], header
    marks = [(reader.uint16(), reader.uint16()) for _ in range(m)]
    contours = []

    def build(lo, hi):
        contour = []
        contours.append(contour)
        i = lo
        while i < hi:
            if codes[i] == 2:
                resume = next((r for b, r in marks if b == i), None)
                if resume is not None and i + 1 < resume <= hi:
                    build(i + 1, resume - 1)
                    i = resume
                    continue
            if not contour:
                contour.append((xs[i], ys[i], CLOSED))
            else:
                contour.append((xs[i], ys[i], CONTROL if codes[i] == 1 else LINE))
            i += 1

    build(0, n)
    return contours, header


# Colour fill, current block: size, kind 1, version 3, opacity, invert,
# pre-transformed, stored value, colour, scheme reference, alpha policy.
def colour_fill_block(colour, opacity=255, invert=0, pre_transformed=0, stored=0, scheme=0, alpha_policy=0):
    return struct.pack("<IBBBBBiIii", 25, 1, 3, opacity, invert, pre_transformed, stored, colour, scheme,
                       alpha_policy)


def read_colour_fill_block(block):
    size, kind, version, opacity, invert, pre, stored, colour, scheme, policy = struct.unpack_from(
        "<IBBBBBiIii", block)
    return dict(size=size, kind=kind, version=version, opacity=opacity, invert=invert, pre_transformed=pre,
                stored=stored, colour=colour, scheme=scheme, alpha_policy=policy)


def pen_block(width=1.0, mitre=0.0, join=2, fill=None, style=None):
    """A pen description block: fill and style are whole blocks or None."""
    fill = fill if fill is not None else struct.pack("<I", 0)
    style = style if style is not None else struct.pack("<I", 0)
    size = 18 + len(fill) + len(style)
    return struct.pack("<IBBffi", size, 1, 1, width, mitre, join) + fill + style


def read_pen_block(block):
    """The fields of a pen block; a corner kind outside 0..3 reads as 2."""
    size, kind, _version, width, mitre, join = struct.unpack_from("<IBBffi", block)
    if join < 0 or join > 3:
        join = 2
    at = 18
    parts = []
    for _ in range(2):
        n = struct.unpack_from("<I", block, at)[0]
        parts.append(block[at:at + n] if n else None)
        at += n if n else 4
    return dict(size=size, kind=kind, width=width, mitre=mitre, join=join, fill=parts[0], style=parts[1])


def item_parameters(spin_start=0.0, spin_step=0.0, size=1.0):
    """The 13-byte parameter sub-block: version 1, spin start, step, size."""
    return struct.pack("<Bfff", 1, spin_start, spin_step, size)


def item_block(polygons, spin_start=0.0, spin_step=0.0, size=1.0):
    """A polygon item; the records hold the polygons last first."""
    records = [pack_polygon(p) for p in reversed(polygons)]
    body = item_parameters(spin_start, spin_step, size) + struct.pack("<I", len(records)) + b"".join(records)
    return struct.pack("<IBB", 6 + len(body), 1, 1) + body


def read_item_block(block):
    size, kind, _version, _pversion, start, step, item_size, n = struct.unpack_from("<IBBBfffI", block)
    at = 23
    polygons = []
    for _ in range(n):
        length = struct.unpack_from("<I", block, at)[0]
        polygons.append(unpack_polygon(block[at:at + length])[0])
        at += length
    return dict(size=size, kind=kind, spin_start=start, spin_step=step, item_size=item_size, polygons=polygons)


def style_block(kind=1, dashes=(), units=0, offset=0.0, divisor=1.0, stamp=None, flags=0, decoration=None,
                extra_kind=0, extra=None, tags=(0, 0, 0)):
    """A pen style; stamp, decoration and extra are item blocks or None."""
    def part(item):
        return item if item is not None else struct.pack("<I", 0)

    body = struct.pack("<BBI", 1, 3, len(dashes)) + b"".join(struct.pack("<f", d) for d in dashes)
    body += struct.pack("<Iff", units, offset, divisor)
    body += struct.pack("<I", kind) + part(stamp)
    body += struct.pack("<I", flags) + part(decoration)
    body += struct.pack("<I", extra_kind) + part(extra)
    body += struct.pack("<iii", *tags)
    return struct.pack("<I", 4 + len(body)) + body


def read_style_block(block):
    size, _kind, version, n = struct.unpack_from("<IBBI", block)
    at = 10
    dashes = list(struct.unpack_from("<%df" % n, block, at))
    at += 4 * n
    units, offset = struct.unpack_from("<If", block, at)
    at += 8
    divisor = 1.0
    if version > 1:
        divisor = struct.unpack_from("<f", block, at)[0]
        at += 4
    words, items = [], []
    for _ in range(3):
        word, length = struct.unpack_from("<II", block, at)
        words.append(word)
        items.append(block[at + 4:at + 4 + length] if length else None)
        at += 4 + (length if length else 4)
    tags = struct.unpack_from("<iii", block, at) if version >= 3 else (0, 0, 0)
    return dict(size=size, version=version, dashes=dashes, units=units, offset=offset, divisor=divisor,
                kind=words[0], stamp=items[0], flags=words[1], decoration=items[1], extra_kind=words[2],
                extra=items[2], tags=tuple(tags))


def vps_file(name, kind, dashes):
    """A pen style file: version 1, the name, the kind and the dash lengths."""
    raw = name.encode("latin-1")
    return (struct.pack("<II", 1, len(raw)) + raw + struct.pack("<II", kind, len(dashes)) +
            b"".join(struct.pack("<f", d) for d in dashes))


POLD_MAGIC = b"POLD"
EMPTY_FILL = struct.pack("<I", 0)
EMPTY_PEN = struct.pack("<II", 0, 0)


def pold_pen(width, colour, join=2, mitre=0, translucency=0):
    return dict(width=width, colour=colour, join=join, mitre=mitre, translucency=translucency)


def _pen_entry(pen, version):
    c = pen["colour"]
    out = struct.pack("<BBBBBB", pen["width"], c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, pen["join"],
                      pen["mitre"])
    return out + (struct.pack("<B", pen["translucency"]) if version >= 257 else b"")


def _fill_entry(fill, version):
    """fill: a colour, or (colour, translucency)."""
    colour, translucency = fill if isinstance(fill, tuple) else (fill, 0)
    out = struct.pack("<BBB", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)
    return out + (struct.pack("<B", translucency) if version >= 257 else b"")


def pold_block(records, pens=(), fills=(), version=258, offset=(0, 0), trailer_fills=None, trailer_pens=None,
               size=None, counts=None):
    """records: packed polygon records whose first value is the pen index and
    second the fill index (-1 none). The trailer lists are whole blocks
    (colour_fill_block/pen_block, EMPTY_FILL/EMPTY_PEN, or legacy blocks
    below version 258). size and counts (P, N, F) override the stored fields."""
    tables = b"".join(_pen_entry(p, version) for p in pens) + b"".join(_fill_entry(f, version) for f in fills)
    body = tables + b"".join(records)
    if trailer_fills is not None or trailer_pens is not None:
        body += b"".join(trailer_fills or []) + b"".join(trailer_pens or [])
    total = 32 + len(body) if size is None else size
    p, n, f = counts if counts is not None else (len(records), len(pens), len(fills))
    head = POLD_MAGIC + struct.pack("<IIhhIIII", version, total, offset[0], offset[1], 0, p, n, f)
    return head + body


def read_pold_header(block):
    magic = block[:4]
    version, size, ox, oy, _reserved, p, n, f = struct.unpack_from("<IIhhIIII", block, 4)
    return dict(magic=magic, version=version, size=size, offset=(ox, oy), polygons=p, pens=n, fills=f)


def plv_file(block, version=0):
    """A template file: the block under key 0 of the first folder of a "plxc" container."""
    from plxwrite.container import Container
    c = Container()
    c.signature = b"plxc"
    c.version = version
    top = c.add_folder(0)
    sub, _entry = top.folder.add(struct.pack("<I", 0))
    sub.write(block)
    return c.to_bytes()


def legacy_colour_fill(colour, opacity=255, invert=0, pre_transformed=0, mode=0, alpha_policy=0):
    """A colour fill in the old compact layout (24 bytes, kind 1 first)."""
    return struct.pack("<IIBBBBIii", 1, 24, opacity, invert, pre_transformed, 0, colour, mode, alpha_policy)


def legacy_pen(width=1.0, mitre=0.0, join=2, fill=None):
    """A pen description in the old layout: size, 1, width, mitre, join, fill."""
    fill = fill if fill is not None else struct.pack("<II", 0xFFFFFFFF, 0)
    return struct.pack("<IIffi", 20 + len(fill), 1, width, mitre, join) + fill
