"""Icon fixtures made by the standard tools: a 48 x 48 RGBA picture of four
coloured quadrants with a transparent corner (PIL), a cursor of it with the
hot spot (16, 16) and an icon of it (icotool), and an animated cursor of three
differently coloured frames shown for 6, 6 and 12 ticks in the order 0, 1, 2.

icon_fixture.py OUT writes OUT/quadrants.png, .cur, .ico and OUT/three.ani.
"""
import os
import struct
import subprocess
import sys

from PIL import Image

QUADRANTS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]


def quadrant_picture():
    img = Image.new("RGBA", (48, 48))
    px = []
    for y in range(48):
        for x in range(48):
            if x < 6 and y < 6:
                px.append((0, 0, 0, 0))
            else:
                px.append(QUADRANTS[(1 if x >= 24 else 0) + (2 if y >= 24 else 0)] + (255,))
    img.putdata(px)
    return img


def main():
    out = sys.argv[1]
    png = os.path.join(out, "quadrants.png")
    quadrant_picture().save(png)
    subprocess.run(["icotool", "-c", "--cursor", "--hotspot-x=16", "--hotspot-y=16", "-o",
                    os.path.join(out, "quadrants.cur"), png], check=True)
    subprocess.run(["icotool", "-c", "-o", os.path.join(out, "quadrants.ico"), png], check=True)
    frames = b""
    for colour in [(255, 0, 0), (0, 255, 0), (0, 0, 255)]:
        p = os.path.join(out, "frame.png")
        Image.new("RGBA", (32, 32), colour + (255,)).save(p)
        c = os.path.join(out, "frame.cur")
        subprocess.run(["icotool", "-c", "--cursor", "--hotspot-x=0", "--hotspot-y=0", "-o", c, p], check=True)
        data = open(c, "rb").read()
        frames += b"icon" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    anih = struct.pack("<9I", 36, 3, 3, 0, 0, 0, 0, 10, 3)
    fram = b"LIST" + struct.pack("<I", 4 + len(frames)) + b"fram" + frames
    rate = b"rate" + struct.pack("<I", 12) + struct.pack("<3I", 6, 6, 12)
    seq = b"seq " + struct.pack("<I", 12) + struct.pack("<3I", 0, 1, 2)
    body = b"ACON" + b"anih" + struct.pack("<I", 36) + anih + rate + seq + fram
    with open(os.path.join(out, "three.ani"), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main()
