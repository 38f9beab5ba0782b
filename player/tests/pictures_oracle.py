#!/usr/bin/env python3
"""Checks a headless run of the pictures demo against the pictures as
Pillow decodes them (JPEG: as djpeg does), placed as each page says over its
colour, keyed where the page keys a colour.

Usage: pictures_oracle.py FRAMES_DIR PICTURES_DIR PAGE_TIME [PAGE_TIME ...]

FRAMES_DIR holds the run's frames.txt and PNG frames; PICTURES_DIR the
pictures written beside the publication. The run shows page i from
PAGE_TIME[i] on (the right arrow pressed then); the last frame before the
next page's time is the one compared. Prints each page's differences and
exits 1 on any.
"""
import os
import subprocess
import sys

from PIL import Image

W, H = 320, 240


def colour(colorref):
    return (colorref & 255, (colorref >> 8) & 255, (colorref >> 16) & 255)


def alpha_page(pictures):
    bg = colour(0x00406080)
    src = Image.open(os.path.join(pictures, "alpha.png")).convert("RGBA")
    out = Image.new("RGB", (W, H), bg)
    px = out.load()
    for y in range(src.height):
        for x in range(src.width):
            r, g, b, a = src.getpixel((x, y))
            # The blend rounds its own way: within 1 of this.
            px[x, y] = tuple((c * a + k * (255 - a) + 127) // 255 for c, k in zip((r, g, b), bg))
    return out, 1


def djpeg(pictures):
    ppm = subprocess.run(["djpeg", "-pnm", os.path.join(pictures, "photo.jpg")], check=True,
                         stdout=subprocess.PIPE).stdout
    path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "rk-pictures-oracle-%d.ppm" % os.getpid())
    with open(path, "wb") as f:
        f.write(ppm)
    image = Image.open(path).convert("RGB")
    image.load()
    os.unlink(path)
    return image


def photo_page(pictures):
    src = djpeg(pictures)
    out = Image.new("RGB", (W, H), colour(0x00204020))
    out.paste(src, ((W - src.width) // 2, (H - src.height) // 2))
    return out, 0


def tiles_page(pictures):
    # Its red (0x003030C0) is the key: the page shows there.
    bg = colour(0x00206000)
    src = Image.open(os.path.join(pictures, "tiles.bmp")).convert("RGB")
    src.putdata([bg if p == (192, 48, 48) else p for p in src.getdata()])
    out = Image.new("RGB", (W, H), bg)
    for y in range(0, H, src.height):
        for x in range(0, W, src.width):
            out.paste(src, (x, y))
    return out, 0


def stretched_page(pictures):
    # The texel under each pixel's centre.
    src = djpeg(pictures)
    out = src.resize((W, H), Image.NEAREST)
    return out, 0


def stored_page(pictures):
    # The publication's own picture: 80 x 60 of red, centred.
    out = Image.new("RGB", (W, H), colour(0x00804020))
    out.paste(Image.new("RGB", (80, 60), (255, 0, 0)), ((W - 80) // 2, (H - 60) // 2))
    return out, 0


PAGES = [("Alpha", alpha_page), ("Photo", photo_page), ("Tiles", tiles_page), ("Stretched", stretched_page),
         ("Stored", stored_page)]


def differences(got, expected, tolerance):
    g, e = got.load(), expected.load()
    count, first = 0, None
    for y in range(H):
        for x in range(W):
            a, b = g[x, y], e[x, y]
            if max(abs(p - q) for p, q in zip(a, b)) <= tolerance:
                continue
            count += 1
            if first is None:
                first = (x, y, a, b)
    return count, first


def check(frames_dir, pictures, times, pages):
    """Compares the last frame shown from each page's time on until the next
    one's with that page's make(pictures) -> (image, tolerance); answers 1 on
    any difference."""
    frames = []
    with open(os.path.join(frames_dir, "frames.txt")) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2:
                frames.append((int(parts[1]), parts[0]))
    failed = False
    for i, (name, make) in enumerate(pages[:len(times)]):
        until = times[i + 1] if i + 1 < len(times) else None
        shown = [n for t, n in frames if t >= times[i] and (until is None or t < until)]
        if not shown:
            print("%s: no frame" % name)
            failed = True
            continue
        got = Image.open(os.path.join(frames_dir, shown[-1] + ".png")).convert("RGB")
        expected, tolerance = make(pictures)
        count, first = differences(got, expected, tolerance)
        print("%s (frame %s): %d pixels differ%s" % (name, shown[-1], count,
                                                     "" if first is None else ", first at %d,%d: %s, not %s" % first))
        failed = failed or count > 0
    return 1 if failed else 0


def main():
    return check(sys.argv[1], sys.argv[2], [int(t) for t in sys.argv[3:]], PAGES)


if __name__ == "__main__":
    sys.exit(main())
