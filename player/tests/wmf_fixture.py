#!/usr/bin/env python3
"""Writes a placeable Windows metafile record by record: a white ground, a
red rectangle, a blue one without an outline and a green ellipse, in a
1000 x 1000 window, with no outline pens (so that every edge is a fill's).

  wmf_fixture.py OUT.wmf"""
import struct
import sys


def record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + b"".join(struct.pack("<H", w & 0xFFFF) for w in words)


def colour(r, g, b):
    value = r | g << 8 | b << 16
    return value & 0xFFFF, value >> 16


def brush(r, g, b):
    # CreateBrushIndirect: style solid, colour, hatch.
    return record(0x02FC, 0, *colour(r, g, b), 0)


def box(function, left, top, right, bottom):
    # Rectangle and Ellipse take their corners bottom first.
    return record(function, bottom, right, top, left)


def main():
    body = b"".join([
        record(0x0103, 8),  # SetMapMode: anisotropic
        record(0x020B, 0, 0),  # SetWindowOrg (y, x)
        record(0x020C, 1000, 1000),  # SetWindowExt (y, x)
        record(0x02FA, 5, 0, 0, *colour(0, 0, 0)),  # CreatePenIndirect: null pen -> object 0
        record(0x012D, 0),  # SelectObject 0
        brush(255, 255, 255),  # object 1
        record(0x012D, 1),
        box(0x041B, 0, 0, 1000, 1000),
        record(0x01F0, 1),  # DeleteObject 1
        brush(255, 0, 0),  # object 1 again
        record(0x012D, 1),
        box(0x041B, 100, 100, 500, 500),
        record(0x01F0, 1),
        brush(0, 0, 255),
        record(0x012D, 1),
        box(0x041B, 550, 100, 900, 450),
        record(0x01F0, 1),
        brush(0, 255, 0),
        record(0x012D, 1),
        box(0x0418, 150, 550, 850, 900),
        record(0x01F0, 1),
        record(0x0000),  # EOF
    ])
    largest, at = 0, 0
    while at < len(body):
        size = struct.unpack_from("<I", body, at)[0]
        largest, at = max(largest, size), at + 2 * size
    words = 9 + len(body) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 2, largest, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1000, 1000, 1000, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    with open(sys.argv[1], "wb") as out:
        out.write(placeable + struct.pack("<H", checksum) + header + body)


if __name__ == "__main__":
    main()
