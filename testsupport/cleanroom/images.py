"""Internal images ("PLXI") and internal resources: an independent writer and
a strict reader.

An internal resource is the data block of the container's top-level folder
keyed by the resource number; an identifier names it by that number, part
0 (the main file) and, for a picture in the internal format, type 12.

The image format: "PLXI" and the rest's length; "HDR " (frame count, period
in microseconds, transparency key, tolerance, 3 spare bytes, the bitmap
info header and its colour table); "INDX" (one word per frame: bit 31 a key
frame, the rest the offset of its "FRAM" chunk from the frame base); then
the frames, each "FHDR" (8, sub-chunk count, duration) and sub-chunks, each
a rectangle (left, top, right, bottom as 16-bit values, right and bottom
exclusive) and its data.  The writer writes raw rows ("BMP ") or run-coded
rows ("BMPC"); the reader decodes both into rows of pixels, top row first.
"""

import struct

from cleanroom.container import Container, ContainerReader, Folder

NO_KEY = 0xFFFFFFFF
INTERNAL_IMAGE = 12


class ImageError(ValueError):
    pass


def _chunk(tag, payload):
    return tag + struct.pack("<I", len(payload)) + payload


def _bitmap_info(width, height, bpp, colours=0):
    # Rows are kept top-down in the frames; the header's height is positive.
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, 0, 0, 0, colours, 0)


def _pixel_bytes(pixel, bpp):
    if bpp == 24:
        r, g, b = pixel
        return bytes((b, g, r))
    if bpp == 32:
        r, g, b = pixel
        return bytes((b, g, r, 0))
    if bpp == 8:
        return bytes((pixel,))
    raise ImageError("depth %d not written here" % bpp)


def write_plxi(frames, bpp=24, palette=None, period=100000, key=NO_KEY, tolerance=0, runs=False):
    """frames: list of (rect (l, t, r, b), rows of pixels (r, g, b) or palette
    indexes) - the first is the whole picture and a key frame."""
    (l, t, r, b), _ = frames[0]
    width, height = r - l, b - t
    palette = palette or []
    header = struct.pack("<iiIB3x", len(frames), period, key, tolerance)
    header += _bitmap_info(width, height, bpp, len(palette))
    for (pr, pg, pb) in palette:
        header += bytes((pb, pg, pr, 0))
    bodies = []
    for i, (rect, rows) in enumerate(frames):
        if runs:
            if bpp not in (8, 24):
                raise ImageError("run-coded rows are read at 8, 16 and 24 bits only")
            data = _run_code(rows, bpp)
            tag = b"BMPC"
        else:
            data = b"".join(_pixel_bytes(p, bpp) for row in rows for p in row)
            tag = b"BMP "
        sub = _chunk(tag, struct.pack("<hhhh", *rect) + data)
        fhdr = b"FHDR" + struct.pack("<IiI", 8, 1, period)
        bodies.append(_chunk(b"FRAM", fhdr + sub))
    index, offset = b"", 0
    for i, body in enumerate(bodies):
        index += struct.pack("<I", offset | (0x80000000 if i == 0 else 0))
        offset += len(body)
    rest = _chunk(b"HDR ", header) + _chunk(b"INDX", index) + b"".join(bodies)
    return b"PLXI" + struct.pack("<I", len(rest)) + rest


def _run_code(rows, bpp):
    # Fill runs of equal pixels, literal runs of single ones.
    pixels = [p for row in rows for p in row]
    out, i = bytearray(), 0
    while i < len(pixels):
        j = i
        while j < len(pixels) and pixels[j] == pixels[i] and j - i < 0xFFFF:
            j += 1
        if j - i > 1:
            out += struct.pack("<HB", j - i, 1) + _pixel_bytes(pixels[i], bpp)
        else:
            out += struct.pack("<HB", 1, 0) + _pixel_bytes(pixels[i], bpp)
        i = j
    return bytes(out)


def read_plxi(data):
    """The picture: dict with width, height, bpp, frames (each a list of rows
    of pixels, (r, g, b) or palette index, after that frame), key, period."""
    if data[:4] != b"PLXI":
        raise ImageError("not an internal image: %r" % data[:4])
    pos = 8
    tag, h = data[pos:pos + 4], _u32(data, pos + 4)
    if tag != b"HDR " or h < 56 or pos + 8 + h > len(data):
        raise ImageError("bad header chunk")
    hdr = data[pos + 8:pos + 8 + h]
    count, period, key, tolerance = struct.unpack_from("<iiIB", hdr, 0)
    size, width, height, planes, bpp, compression, _, _, _, used, _ = struct.unpack_from("<IiiHHIIiiII", hdr, 16)
    n = used if used else (1 << bpp if bpp <= 8 else 0)
    if 56 + 4 * n > h:
        raise ImageError("colour table of %d entries does not fit the header" % n)
    palette = [(hdr[56 + 4 * i + 2], hdr[56 + 4 * i + 1], hdr[56 + 4 * i]) for i in range(n)]
    pos += 8 + h
    if data[pos:pos + 4] != b"INDX":
        raise ImageError("no frame index")
    x = _u32(data, pos + 4)
    if x == 0 or pos + 8 + x > len(data):
        raise ImageError("bad frame index")
    index = [_u32(data, pos + 8 + 4 * i) for i in range(x // 4)]
    base = pos + 8 + 4 * (x // 4)
    h_abs = abs(height)
    picture = [[(0, 0, 0) if bpp > 8 else 0 for _ in range(width)] for _ in range(h_abs)]
    frames = []
    for word in index[:max(count, 0)]:
        off = base + (word & 0x7FFFFFFF)
        if data[off:off + 4] != b"FRAM":
            raise ImageError("frame chunk expected at %d" % off)
        f = _u32(data, off + 4)
        body = data[off + 8:off + 8 + f]
        if body[:4] == b"FHDR" and _u32(body, 4) == 8:
            subs = struct.unpack_from("<i", body, 8)[0]
            p = 16
            for _ in range(subs):
                stag, slen = body[p:p + 4], _u32(body, p + 4)
                payload = body[p + 8:p + 8 + slen]
                p += 8 + slen
                if slen <= 8:
                    continue
                rect = struct.unpack_from("<hhhh", payload, 0)
                _apply(picture, stag, rect, payload[8:], bpp, width, h_abs)
        frames.append([row[:] for row in picture])
    return {"width": width, "height": height, "bpp": bpp, "palette": palette, "frames": frames,
            "key": key, "tolerance": tolerance, "period": period, "count": count}


def _u32(b, off):
    if off + 4 > len(b):
        raise ImageError("cut short at %d" % off)
    return struct.unpack_from("<I", b, off)[0]


def _pixel(b, off, bpp):
    if bpp == 24:
        return (b[off + 2], b[off + 1], b[off])
    if bpp == 32:
        return (b[off + 2], b[off + 1], b[off])
    if bpp == 8:
        return b[off]
    raise ImageError("depth %d not read here" % bpp)


def _apply(picture, tag, rect, data, bpp, width, height):
    l, t, r, b = rect
    if t >= b or l >= r:
        return
    if not (0 <= l and r <= width and 0 <= t and b <= height):
        raise ImageError("rectangle %s outside the picture" % (rect,))
    p = max(bpp // 8, 1)
    if tag == b"BMP ":
        stride = ((r - l) * bpp + 7) // 8
        if len(data) < stride * (b - t):
            raise ImageError("raw rows cut short")
        for y in range(t, b):
            row = data[(y - t) * stride:(y - t + 1) * stride]
            for x in range(l, r):
                picture[y][x] = _pixel(row, (x - l) * p, bpp)
    elif tag == b"BMPC" and bpp in (8, 16, 24):
        cells = [(x, y) for y in range(t, b) for x in range(l, r)]
        i = q = 0
        while i < len(cells) and q + 3 <= len(data):
            c, k = struct.unpack_from("<HB", data, q)
            q += 3
            if k == 255:
                i += c
            elif k == 1:
                v = _pixel(data, q, bpp)
                q += p
                for _ in range(c):
                    x, y = cells[i]
                    picture[y][x] = v
                    i += 1
            elif k == 0 or bpp == 24:
                # 24-bit data has no indexed runs: 2-254 are literal too
                for _ in range(c):
                    x, y = cells[i]
                    picture[y][x] = _pixel(data, q, bpp)
                    q += p
                    i += 1
            else:
                table = [_pixel(data, q + j * p, bpp) for j in range(k)]
                q += k * p
                bits = max(1, (k - 1).bit_length())
                acc = nbits = 0
                for _ in range(c):
                    while nbits < bits:
                        acc = (acc << 8) | data[q]
                        q += 1
                        nbits += 8
                    nbits -= bits
                    x, y = cells[i]
                    picture[y][x] = table[(acc >> nbits) & ((1 << bits) - 1)]
                    i += 1
    # alpha sub-chunks and other tags change no colour


def resource_id(number):
    """The identifier of an internal picture resource."""
    return {"number": number, "name": "", "part": 0, "type": INTERNAL_IMAGE, "editor": -1}


class _RawFolder:
    def __init__(self, content):
        self.content = content

    def to_bytes(self, data_first=False):
        return self.content


def add_resources(raw, resources):
    """The container `raw` with each resource (number -> bytes) added as the
    data block of a top-level folder of that number."""
    cr = ContainerReader(raw)
    box = Container(signature=cr.signature, version=cr.version, compressed=cr.compressed)
    for number in cr.numbers():
        box.add(number, _RawFolder(cr.content(number)), key=cr.folders[number][0])
    for number, data in resources.items():
        if number in cr.folders:
            raise ValueError("folder %d is taken" % number)
        box.add(number, Folder(data))
    return box.to_bytes()


def read_resource(raw, number):
    """The data block of top-level folder `number`."""
    from cleanroom.recordio import Folder as RecFolder
    cr = ContainerReader(raw)
    f = RecFolder(cr.content(number), version=cr.version, path="/resource%d" % number)
    data = f.read(f.remaining())
    f.finish("resource")
    return data, f.issues
