#!/usr/bin/env python3
"""Pictures named the way authored publications name them, and the check of
a headless run that shows them.

Usage:
  authored_pictures.py make DIR
      Writes the pictures under DIR with Pillow, ImageMagick and cjpeg, and
      prints "INDEX R G B": the palette index the BMP page keys out and the
      colour (with the tolerance below) the photo page keys out.
  authored_pictures.py check FRAMES_DIR DIR PAGE_TIME [PAGE_TIME ...]
      Compares the last frame of each page (shown from PAGE_TIME[i] until
      the next page's time) with the page rebuilt from Pillow's decode
      (JPEG: djpeg's) placed as the page says; prints the differences of
      each page and exits 1 on any.
  authored_pictures.py window N SHOT DIR
      Compares a real window's picture SHOT (its top-left 320 x 240
      pixels) with page N's (from 0); exits 1 on any difference.

Files under DIR (names differ in letter case from the publication's):
  pictures/sub/palette.png  palette PNG with a tRNS chunk (three alphas)
  drive-d/media/grey.jpg    grey JPEG, named through drive D:
  pictures/keyed.bmp        RLE8 BMP, one palette index keyed out
  photo.jpg                 colour JPEG, a colour keyed out with a tolerance
"""
import os
import subprocess
import sys

from PIL import Image, ImageDraw

import pictures_oracle
from pictures_oracle import H, W, colour

TOLERANCE = 24

# Page colours as stored (0x00BBGGRR).
PALETTE_PAGE, GREY_PAGE, KEYED_PAGE, PHOTO_PAGE, STORED_PAGE = (0x00604020, 0x00102030, 0x00206000, 0x00402040,
                                                                0x00808000)


def run(args, **kw):
    subprocess.run(args, check=True, **kw)


def make(folder):
    os.makedirs(os.path.join(folder, "pictures", "sub"), exist_ok=True)
    os.makedirs(os.path.join(folder, "drive-d", "media"), exist_ok=True)

    # Palette PNG: bands of four entries, the first fully transparent, the
    # second half, the third mostly opaque, the fourth opaque (no alpha).
    pal = Image.new("P", (64, 48), 0)
    pal.putpalette([250, 10, 10, 10, 250, 10, 10, 10, 250, 240, 240, 0] + [0, 0, 0] * 252)
    draw = ImageDraw.Draw(pal)
    for i in range(4):
        draw.rectangle((i * 16, 0, i * 16 + 15, 47), fill=i)
    draw.ellipse((8, 8, 56, 40), fill=2)
    pal.save(os.path.join(folder, "pictures", "sub", "palette.png"), transparency=bytes([0, 128, 200]))

    # Grey JPEG from a grey gradient, through cjpeg.
    grey = Image.new("L", (50, 40))
    grey.putdata([(x * 5 + y * 3) % 256 for y in range(40) for x in range(50)])
    pgm = os.path.join(folder, "grey.pgm")
    grey.save(pgm)
    with open(os.path.join(folder, "drive-d", "media", "grey.jpg"), "wb") as out:
        run(["cjpeg", "-grayscale", "-quality", "80", pgm], stdout=out)
    os.unlink(pgm)

    # RLE8 BMP by ImageMagick: checks with a red disc, tiled over the page.
    run(["convert", "-size", "40x30", "pattern:checkerboard", "-fill", "#c03030", "-draw", "circle 20,15 20,5",
         "-type", "Palette", "-compress", "RLE", "BMP3:" + os.path.join(folder, "pictures", "keyed.bmp")])
    bmp = Image.open(os.path.join(folder, "pictures", "keyed.bmp"))
    index = bmp.getpixel((20, 15))

    # Colour JPEG: ImageMagick's plasma through cjpeg; the key is the colour
    # at its middle as djpeg decodes it.
    ppm = os.path.join(folder, "photo.ppm")
    run(["convert", "-seed", "11", "-size", "100x70", "plasma:fractal", ppm])
    with open(os.path.join(folder, "photo.jpg"), "wb") as out:
        run(["cjpeg", "-quality", "85", ppm], stdout=out)
    os.unlink(ppm)
    r, g, b = djpeg(os.path.join(folder, "photo.jpg")).getpixel((50, 35))
    print(index, r, g, b)


def djpeg(path):
    data = subprocess.run(["djpeg", "-pnm", path], check=True, stdout=subprocess.PIPE).stdout
    temporary = os.path.join(os.environ.get("TMPDIR", "/tmp"), "rk-authored-%d.pnm" % os.getpid())
    with open(temporary, "wb") as f:
        f.write(data)
    image = Image.open(temporary).convert("RGB")
    image.load()
    os.unlink(temporary)
    return image


def palette_page(folder, bg=colour(PALETTE_PAGE)):
    # At the top-left, each entry's alpha from tRNS blended over the page.
    src = Image.open(os.path.join(folder, "pictures", "sub", "palette.png")).convert("RGBA")
    out = Image.new("RGB", (W, H), bg)
    px = out.load()
    for y in range(src.height):
        for x in range(src.width):
            r, g, b, a = src.getpixel((x, y))
            px[x, y] = tuple((c * a + k * (255 - a) + 127) // 255 for c, k in zip((r, g, b), bg))
    return out, 1


def grey_page(folder):
    # Stretched over the page: the texel under each pixel's centre.
    return djpeg(os.path.join(folder, "drive-d", "media", "grey.jpg")).resize((W, H), Image.NEAREST), 0


def keyed_page(folder, bg=colour(KEYED_PAGE)):
    # Tiled from the top-left; the keyed index shows the page.
    bmp = Image.open(os.path.join(folder, "pictures", "keyed.bmp"))
    index = bmp.getpixel((20, 15))
    rgb = bmp.convert("RGB")
    tile = Image.new("RGB", bmp.size)
    tile.putdata([bg if i == index else p for i, p in zip(bmp.getdata(), rgb.getdata())])
    out = Image.new("RGB", (W, H), bg)
    for y in range(0, H, tile.height):
        for x in range(0, W, tile.width):
            out.paste(tile, (x, y))
    return out, 0


def photo_page(folder):
    # At the top-left; every pixel within the tolerance of the key on each
    # of red, green and blue is transparent. The 32-bit alpha blit works on
    # groups of eight pixels from the picture's left edge: a group that is
    # neither all transparent nor all opaque blends each pixel with its own
    # weight, 255 included (floor((s 255 + d) / 256)); the last pixels of a
    # row go one at a time, opaque ones copied.
    bg = colour(PHOTO_PAGE)
    src = djpeg(os.path.join(folder, "photo.jpg"))
    key = src.getpixel((50, 35))
    out = Image.new("RGB", (W, H), bg)
    px = out.load()
    for y in range(src.height):
        row = [src.getpixel((x, y)) for x in range(src.width)]
        alpha = [0 if all(abs(c - k) <= TOLERANCE for c, k in zip(p, key)) else 255 for p in row]
        grouped = src.width - src.width % 8
        for x, (p, a) in enumerate(zip(row, alpha)):
            if x < grouped and 0 < sum(alpha[x - x % 8:x - x % 8 + 8]) < 8 * 255:
                px[x, y] = tuple((c * a + k * (256 - a)) // 256 for c, k in zip(p, bg))
            elif a == 255:
                px[x, y] = p
    return out, 0


def stored_page(folder):
    # The part file's 80 x 60 picture of one colour, centred.
    out = Image.new("RGB", (W, H), colour(STORED_PAGE))
    out.paste(Image.new("RGB", (80, 60), (200, 0, 100)), ((W - 80) // 2, (H - 60) // 2))
    return out, 0


def objects_page(folder):
    # Two image objects' looks on a white page: the palette PNG at the first
    # one's top-left, the BMP tiled over the second from its top-left with
    # the keyed index showing the page.
    bg = (255, 255, 255)
    out, _ = palette_page(folder, bg)
    out = out.crop((0, 0, W - 10, H - 10))
    page = Image.new("RGB", (W, H), bg)
    page.paste(out, (10, 10))
    keyed, _ = keyed_page(folder, bg)
    page.paste(keyed.crop((0, 0, 160, 130)), (150, 100))
    return page, 1


PAGES = [("Palette", palette_page), ("Grey", grey_page), ("Keyed", keyed_page), ("Photo", photo_page),
         ("Stored", stored_page), ("Objects", objects_page)]


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "window":
        # A real window's picture of page N (from 0) against the page's
        # model: its first 320 x 240 pixels.
        name, page = PAGES[int(sys.argv[2])]
        expected, tolerance = page(sys.argv[4])
        shot = Image.open(sys.argv[3]).convert("RGB")
        if shot.size[0] < W or shot.size[1] < H:
            print("%s: a shot of %dx%d" % (name, shot.size[0], shot.size[1]))
            return 1
        count, first = pictures_oracle.differences(shot.crop((0, 0, W, H)), expected, tolerance)
        print("%s: %d pixels differ%s" % (name, count, "" if first is None else ", first at %d,%d: %s, not %s" % first))
        return 1 if count else 0
    if len(sys.argv) > 4 and sys.argv[1] == "check":
        return pictures_oracle.check(sys.argv[2], sys.argv[3], [int(t) for t in sys.argv[4:]], PAGES)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
