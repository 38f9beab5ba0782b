#!/usr/bin/env python3
"""The frame a page of pictures should show, from Pillow's decodes of the
picture files: a white 320 x 240 page; an icon at the object's top-left at
the system size of 32 pixels (nearest of its 48, blended by its alpha) under
a plain black border 4 pixels wide inside the box (20, 20, 68, 68); and the
first frame of an animated cursor, at the top-left of (120, 20, 184, 84).

  bordered_pictures_model.py ICO ANI OUT.png"""
import io
import struct
import sys

from PIL import Image

W, H = 320, 240


def first_ani_frame(path):
    data = open(path, "rb").read()
    at = data.index(b"fram") + 4
    assert data[at:at + 4] == b"icon"
    size = struct.unpack("<I", data[at + 4:at + 8])[0]
    return Image.open(io.BytesIO(data[at + 8:at + 8 + size])).convert("RGBA")


def put(page, picture, left, top, side):
    w, h = picture.size
    for row in range(side):
        for column in range(side):
            r, g, b, a = picture.getpixel((column * w // side, row * h // side))
            if a == 0:
                continue
            under = page.getpixel((left + column, top + row))
            mix = [(o * a + u * (255 - a) + 127) // 255 for o, u in zip((r, g, b), under)]
            page.putpixel((left + column, top + row), tuple(mix))


def main():
    page = Image.new("RGB", (W, H), (255, 255, 255))
    icon = Image.open(sys.argv[1])
    icon.size = (48, 48)
    put(page, icon.convert("RGBA"), 20, 20, 32)
    L, T, R, B = 20, 20, 68, 68
    for y in range(T, B):
        for x in range(L, R):
            if x < L + 4 or x >= R - 4 or y < T + 4 or y >= B - 4:
                page.putpixel((x, y), (0, 0, 0))
    put(page, first_ani_frame(sys.argv[2]), 120, 20, 32)
    page.save(sys.argv[3])


if __name__ == "__main__":
    main()
