"""Writes a small QuickTime VR panorama movie for the panorama tests.

Two nodes (ids 1 and 2), each a cylinder 768 pixels around and 192 high,
360 degrees of pan. Node 1 shows eight vertical bands of the colours in
BANDS, left to right; node 2 the same bands in reverse order. Pan angles
grow to the left (counterclockwise seen from above): the panorama's left
edge is at pan 360, its right edge at pan 0, so band k covers the pans
from 360 - 45 (k + 1) to 360 - 45 k degrees.

The stored picture of a node is the panorama rotated 90 degrees
counterclockwise (the panorama's top row becomes the stored picture's left
column, its right edge the stored top row), diced into 4 frames of
192 x 192, one across and four down, in raster order. The hot-spot picture
is diced the same way, one gray byte a pixel holding the hot spot's id:
on node 1, id 5 (a link to node 2, arriving at pan 67.5) covers pans
100-120 degrees and rows 60-130; id 9 (a URL) pans 200-220; on node 2,
id 6 (a link back to node 1, at its default pan) pans 100-120.

ffmpeg encodes the frames (PNG, lossless) into the image track (id 1) and
the hot-spot track (id 2); this script then adds the QTVR track (id 3, its
sample description the world with the node list, one node-information
sample a node) and the panorama track (id 4, one 'pdat' sample a node,
referring to the image and hot-spot tracks), all in big-endian atoms.

With --object it writes an object movie instead (see write_object).

Usage: qtvr_writer.py [--object] OUT.mov [WORKDIR]
"""
import os
import struct
import subprocess
import sys
import tempfile

W, H = 768, 192          # the panorama, unrotated
TILE = 192               # frames are TILE x TILE of the rotated picture
TILES = W // TILE
VIEW_W, VIEW_H = 320, 240
BANDS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
         (255, 0, 255), (0, 255, 255), (128, 64, 0), (255, 255, 255)]
SCALE = 600
TILE_DURATION = 600
HOT_ROWS = (60, 130)
# (node, id, kind, target node, first pan, last pan, pan at the target or
# None for the target's default) in degrees
HOT_SPOTS = [(1, 5, b"link", 2, 100, 120, 67.5), (1, 9, b"url ", 0, 200, 220, None),
             (2, 6, b"link", 1, 100, 120, None)]


def column_pan(x):
    """The pan in degrees at the middle of the panorama's column x."""
    return 360.0 - (x + 0.5) * 360.0 / W


def panorama(node):
    """Rows of RGB triples and rows of hot-spot ids, unrotated."""
    bands = BANDS if node == 1 else list(reversed(BANDS))
    rgb, ids = [], []
    for y in range(H):
        row, hrow = [], []
        for x in range(W):
            row.append(bands[x * len(bands) // W])
            pan = column_pan(x)
            hid = 0
            for n, i, _, _, lo, hi, _ in HOT_SPOTS:
                if n == node and lo <= pan < hi and HOT_ROWS[0] <= y < HOT_ROWS[1]:
                    hid = i
            hrow.append(hid)
        rgb.append(row)
        ids.append(hrow)
    return rgb, ids


def rotated_ccw(rows):
    """The picture rotated 90 degrees counterclockwise: stored (sx, sy) is
    panorama (x = W - 1 - sy, y = sx)."""
    return [[rows[sx][W - 1 - sy] for sx in range(H)] for sy in range(W)]


def tiles(stored, pack):
    """The stored picture's frames, one across and TILES down."""
    out = bytearray()
    for t in range(TILES):
        for sy in range(t * TILE, (t + 1) * TILE):
            for value in stored[sy]:
                out += pack(value)
    return bytes(out)


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind) + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def qt_atom(kind, atom_id, payload=b"", children=()):
    """A QT atom: size, type, id, reserved, child count, reserved, then the
    children or the leaf data."""
    body = b"".join(children) if children else payload
    return struct.pack(">I4sIHHI", 20 + len(body), kind, atom_id, 0, len(children), 0) + body


def container(*children):
    """A QT atom container: ten reserved bytes, a lock count, the root."""
    root = qt_atom(b"sean", 1, children=children)
    return b"\0" * 10 + struct.pack(">H", 0) + root


def world():
    header = struct.pack(">HHIIIII", 2, 0, 0, 1, 0, 0, 0)
    nodes = [qt_atom(b"vrni", n, children=[qt_atom(b"nloc", 1, struct.pack(">HH4sIIII", 2, 0, b"pano", 0, 0, 0, 0))])
             for n in (1, 2)]
    return container(qt_atom(b"vrsc", 1, header), qt_atom(b"vrnp", 1, children=nodes))


def node_info(node):
    header = struct.pack(">HH4sIIIII", 2, 0, b"pano", node, 0, 0, 0, 0)
    spots = []
    for n, i, kind, target, lo, hi, to_pan in HOT_SPOTS:
        if n != node:
            continue
        info = struct.pack(">HH4sIIiii", 2, 0, kind, 0, 0, 0, 0, 0)
        info += struct.pack(">fffff", (lo + hi) / 2.0, 0.0, 0.0, 0.0, 0.0)
        info += struct.pack(">hhhh", 0, 0, 0, 0) + struct.pack(">III", 0, 0, 0)
        kids = [qt_atom(b"hsin", 1, info)]
        if kind == b"link":
            # Flag 1 of the view it goes to: its pan is given.
            to = struct.pack(">Ifff", 1, to_pan, 0.0, 0.0) if to_pan is not None else struct.pack(">I", 0) + b"\0" * 12
            link = struct.pack(">HHII", 2, 0, target, 0) + b"\0" * 20 + to + b"\0" * 8
            link += struct.pack(">fIII", 0.0, 0, 0, 0)
            kids.append(qt_atom(b"link", 1, link))
        spots.append(qt_atom(b"hots", i, children=kids))
    return container(qt_atom(b"ndhd", 1, header), qt_atom(b"hspa", 1, children=spots))


def pano_sample():
    import math
    radius = W / (2 * math.pi)
    tilt = math.degrees(math.atan((H / 2.0) / radius))
    pdat = struct.pack(">HHII", 2, 0, 1, 1)
    pdat += struct.pack(">fffffffff", 0.0, 360.0, -tilt, tilt, 5.0, 2 * tilt, 0.0, 0.0, 60.0)
    pdat += struct.pack(">IIHH", H, W, 1, TILES)
    pdat += struct.pack(">IIHH", H, W, 1, TILES)
    pdat += struct.pack(">I4sI", 0, b"vcyl", 0)
    return container(qt_atom(b"pdat", 1, pdat))


def boxes(data, start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8 or at + size > end:
            raise SystemExit("bad box at %d" % at)
        yield at, size, kind
        at += size


def track(track_id, handler, media, samples, offsets, width, height, references=b"",
          sample_duration=TILE_DURATION * TILES):
    """A track of one chunk a sample, each lasting sample_duration."""
    duration = sample_duration * len(samples)
    tkhd = struct.pack(">IIIII", 0, 0, track_id, 0, duration) + b"\0" * 8
    tkhd += struct.pack(">hhhH", 0, 0, 0, 0)
    tkhd += struct.pack(">9i", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)
    tkhd += struct.pack(">II", width << 16, height << 16)
    mdhd = struct.pack(">IIIIHH", 0, 0, SCALE, duration, 0, 0)
    hdlr = struct.pack(">4s4sIII", b"mhlr", handler, 0, 0, 0) + b"\0"
    gmin = full_box(b"gmin", 0, 0, struct.pack(">HHHHHH", 0x40, 0x8000, 0x8000, 0x8000, 0, 0))
    dref = full_box(b"dref", 0, 0, struct.pack(">I", 1) + full_box(b"alis", 0, 1, b""))
    stsd = full_box(b"stsd", 0, 0, struct.pack(">I", 1) + struct.pack(">I4s6xH", 16 + len(media), handler, 1) + media)
    stts = full_box(b"stts", 0, 0, struct.pack(">III", 1, len(samples), sample_duration))
    stsc = full_box(b"stsc", 0, 0, struct.pack(">IIII", 1, 1, 1, 1))
    stsz = full_box(b"stsz", 0, 0, struct.pack(">II", 0, len(samples)) + b"".join(struct.pack(">I", len(s)) for s in samples))
    stco = full_box(b"stco", 0, 0, struct.pack(">I", len(offsets)) + b"".join(struct.pack(">I", o) for o in offsets))
    stbl = box(b"stbl", stsd + stts + stsc + stsz + stco)
    minf = box(b"minf", box(b"gmhd", gmin) + full_box(b"hdlr", 0, 0, struct.pack(">4s4sIII", b"dhlr", b"alis", 0, 0, 0) + b"\0")
               + box(b"dinf", dref) + stbl)
    mdia = box(b"mdia", full_box(b"mdhd", 0, 0, mdhd) + full_box(b"hdlr", 0, 0, hdlr) + minf)
    return box(b"trak", full_box(b"tkhd", 0, 0xF, tkhd) + references + mdia)


def encode(ff, work, inputs, name):
    """ffmpeg's movie of the raw inputs (PNG, lossless), and its boxes."""
    plain = os.path.join(work, name)
    args = list(ff)
    for path, pix in inputs:
        args += ["-f", "rawvideo", "-s", "%dx%d" % (TILE, TILE) if pix != "obj" else "%dx%d" % OBJ_VIEW,
                 "-r", "1", "-pix_fmt", "rgb24" if pix in ("rgb24", "obj") else pix, "-i", path]
    for i in range(len(inputs)):
        args += ["-map", str(i)]
    subprocess.run(args + ["-c:v", "png", "-video_track_timescale", str(SCALE), plain], check=True)
    data = open(plain, "rb").read()
    top = list(boxes(data, 0, len(data)))
    moov = [b for b in top if b[2] == b"moov"]
    if len(moov) != 1 or moov[0] != top[-1]:
        raise SystemExit("ffmpeg's movie has no trailing moov")
    return data, moov[0]


def finish(out, data, moov, samples, make_tracks, next_id):
    """ffmpeg's movie with the samples in a media-data box after its own and
    the tracks make_tracks(offsets) makes added to its movie box."""
    at, size, _ = moov
    offsets, body, cursor = [], b"", at + 8
    for s in samples:
        offsets.append(cursor + len(body))
        body += s
    children = b""
    for cat, csize, ckind in boxes(data, at + 8, at + size):
        child = data[cat:cat + csize]
        if ckind == b"mvhd":
            child = bytearray(child)
            # The next track id is the header's last field.
            struct.pack_into(">I", child, len(child) - 4, next_id)
            child = bytes(child)
        children += child
    open(out, "wb").write(data[:at] + box(b"mdat", body) + box(b"moov", children + make_tracks(offsets)))


def movie_scale(data, moov):
    at, size, _ = moov
    for cat, csize, ckind in boxes(data, at + 8, at + size):
        if ckind == b"mvhd":
            return struct.unpack(">I", data[cat + 20:cat + 24])[0]
    raise SystemExit("no movie header")


OBJ_VIEW = (64, 48)
OBJ_COLUMNS, OBJ_ROWS = 8, 3


def object_colour(row, column):
    return (column * 32, row * 100 + 20, 200 - column * 20)


def write_object(out, work):
    """An object movie: one node of 8 x 3 views, 64 x 48 each, a solid
    colour (object_colour) each; columns 45 degrees of pan apart around the
    circle (column 0 at pan 0), rows 30 degrees of tilt apart (row 0 at the
    top, tilt 30). Views are frames of the image track (id 1) in row-major
    order, one a second; the object track (id 3) refers to it."""
    ff = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"]
    frames = bytearray()
    for row in range(OBJ_ROWS):
        for column in range(OBJ_COLUMNS):
            frames += bytes(object_colour(row, column)) * (OBJ_VIEW[0] * OBJ_VIEW[1])
    open(os.path.join(work, "views.rgb"), "wb").write(frames)
    data, moov = encode(ff, work, [(os.path.join(work, "views.rgb"), "obj")], "views.mov")
    scale = movie_scale(data, moov)
    views = OBJ_COLUMNS * OBJ_ROWS
    length = SCALE * views
    world_header = struct.pack(">HHIIIII", 2, 0, 0, 1, 0, 0, 0)
    node = qt_atom(b"vrni", 1, children=[qt_atom(b"nloc", 1, struct.pack(">HH4sIIII", 2, 0, b"obje", 0, 0, 0, 0))])
    world_atoms = container(qt_atom(b"vrsc", 1, world_header), qt_atom(b"vrnp", 1, children=[node]))
    info = container(qt_atom(b"ndhd", 1, struct.pack(">HH4sIIIII", 2, 0, b"obje", 1, 0, 0, 0, 0)))
    obji = struct.pack(">HHHHHH", 2, 0, 1, 1, 1, 1) + struct.pack(">III", scale, OBJ_COLUMNS, OBJ_ROWS)
    obji += struct.pack(">ffffffffff", 180.0, 0.0, 360.0, 0.0, -30.0, 30.0, 0.0, 20.0, 60.0, 60.0)
    obji += struct.pack(">ffffII", 0.0, 0.0, 1.0, 1.0, 0, 0)
    sample = container(qt_atom(b"obji", 1, obji))
    tref = box(b"tref", box(b"imgt", struct.pack(">I", 1)))
    finish(out, data, moov, [info, sample],
           lambda o: track(2, b"qtvr", world_atoms, [info], o[:1], 160, 120, sample_duration=length)
           + track(3, b"obje", b"", [sample], o[1:], 0, 0, tref, sample_duration=length), 4)


def write(out, work):
    ff = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"]
    image, hots = bytearray(), bytearray()
    for node in (1, 2):
        rgb, ids = panorama(node)
        image += tiles(rotated_ccw(rgb), lambda v: bytes(v))
        hots += tiles(rotated_ccw(ids), lambda v: bytes([v]))
    open(os.path.join(work, "image.rgb"), "wb").write(image)
    open(os.path.join(work, "hots.gray"), "wb").write(hots)
    data, moov = encode(ff, work, [(os.path.join(work, "image.rgb"), "rgb24"),
                                   (os.path.join(work, "hots.gray"), "gray")], "tiles.mov")
    samples_vr = [node_info(1), node_info(2)]
    samples_pano = [pano_sample(), pano_sample()]
    tref = box(b"tref", box(b"imgt", struct.pack(">I", 1)) + box(b"hott", struct.pack(">I", 2)))
    finish(out, data, moov, samples_vr + samples_pano,
           lambda o: track(3, b"qtvr", world(), samples_vr, o[:2], VIEW_W, VIEW_H)
           + track(4, b"pano", b"", samples_pano, o[2:], 0, 0, tref), 5)


def main():
    args = sys.argv[1:]
    make = write
    if args and args[0] == "--object":
        make = write_object
        args = args[1:]
    with tempfile.TemporaryDirectory() as work:
        make(args[0], args[1] if len(args) > 1 else work)


main()
