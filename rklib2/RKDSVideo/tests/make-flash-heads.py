"""Writes the Flash players' source heads into a folder: plain (FWS) and
compressed (CWS) Flash movies whose header rectangle is bit-packed as the
format stores it, and FLV files whose last tag gives the length, each at and
around the sizes the probe needs, with an index of what each should give.

Index lines: name ok kind left top right bottom rate frames duration bytes
(kind 0 FLV, 1 movie, -1 none)."""
import os
import struct
import sys
import zlib


def rect_bits(xmin, xmax, ymin, ymax):
    values = [xmin, xmax, ymin, ymax]
    n = max(max(abs(v).bit_length() for v in values) + 1, 1)
    bits = format(n, "05b")
    for v in values:
        bits += format(v & ((1 << n) - 1), "0%db" % n)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def movie_header(twips, rate_8_8, frames):
    return rect_bits(*twips) + struct.pack("<HH", rate_8_8, frames)


def flv(tags, cut=0):
    """An FLV head, then tags (timestamp ms, body size), each with its
    previous-tag size after it."""
    out = b"FLV\x01\x01" + struct.pack(">I", 9) + struct.pack(">I", 0)
    for ts, size in tags:
        tag = bytes([9]) + struct.pack(">I", size)[1:] + struct.pack(">I", ts)[1:] + bytes([ts >> 24]) + b"\0\0\0"
        tag += b"\x17" * size
        out += tag + struct.pack(">I", len(tag))
    return out[:len(out) - cut] if cut else out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    index = []

    def put(name, data, ok, kind=-1, rect=(0, 0, 320, 240), rate=25, frames=0, duration=0, size=0):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        index.append("%s %d %d %d %d %d %d %d %d %d %d" % ((name, ok, kind) + tuple(rect) + (rate, frames, duration, size)))

    # 550 x 400 at 12 fps, 240 frames; the rectangle in twips.
    head = movie_header((0, 11000, 0, 8000), 12 << 8, 240)
    body = head + bytes(200 - len(head))
    fws = b"FWS\x06" + struct.pack("<I", 8 + len(body) + 4000) + body + bytes(4000)
    put("plain.swf", fws, 1, 1, (0, 0, 550, 400), 12, 240)
    put("plain_208.swf", fws[:208], 1, 1, (0, 0, 550, 400), 12, 240)
    put("plain_207.swf", fws[:207], 0)
    # A negative origin and a rate below one frame a second (0.5).
    odd = movie_header((-400, 6000, 200, 4800), 0x0080, 10)
    put("odd.swf", b"FWS\x08" + struct.pack("<I", 300) + odd + bytes(300 - len(odd)), 1, 1, (-20, 10, 300, 240), 0, 10)
    # Compressed: the packed stream is cut to its first 1,024 bytes, which
    # inflate to more than the 200 the probe keeps.
    import random
    rnd = random.Random(5)
    tail = bytes(rnd.getrandbits(8) for _ in range(3000))
    packed = zlib.compress(body + tail, 9)
    assert len(packed) > 1100
    cws = b"CWS\x06" + struct.pack("<I", 8 + len(body) + len(tail)) + packed
    put("packed.swf", cws, 1, 1, (0, 0, 550, 400), 12, 240)
    put("packed_1032.swf", cws[:1032], 1, 1, (0, 0, 550, 400), 12, 240)
    put("packed_1031.swf", cws[:1031], 0)
    # A whole small stream padded to 1,024 bytes: it inflates completely.
    small = zlib.compress(body)
    put("packed_small.swf", b"CWS\x06" + struct.pack("<I", 208) + small + bytes(1024 - len(small)), 1, 1,
        (0, 0, 550, 400), 12, 240)
    put("packed_bad.swf", b"CWS\x06" + struct.pack("<I", 2000) + bytes(range(256)) * 4, 0)
    # FLV: the last tag at 83,500 ms (and one past 2^24 ms, in the extension byte).
    v = flv([(0, 100), (40, 120), (83500, 90)])
    put("clip.flv", v, 1, 0, (0, 0, 320, 240), 25, 0, 83500, len(v))
    w = flv([(0, 10), ((1 << 24) + 5, 10)])
    put("long.flv", w, 1, 0, (0, 0, 320, 240), 25, 0, (1 << 24) + 5, len(w))
    # Shorter than its last tag's size: the seek goes before the start.
    short = b"FLV\x01\x01" + struct.pack(">I", 9) + struct.pack(">I", 5000)
    put("short.flv", short, 0, 0)
    put("tiny.flv", b"FLV\x01\x01\x00\x00", 0)
    put("empty.swf", b"", 0)
    with open(os.path.join(folder, "index.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


main()
