#!/usr/bin/env python3
"""Files for the image-filter tests, made by the standard tools.

  imagefilter_fixtures.py make DIR    writes every fixture into DIR
  imagefilter_fixtures.py rgb FILE    prints Pillow's decode of FILE: a line
                                      "WIDTH HEIGHT" and the RGB bytes, top row first

Expected bitmaps are written as BMP files (bottom-up rows padded to 4 bytes),
so a test compares a reader's packed bitmap with them byte for byte.
"""
import os
import shutil
import struct
import subprocess
import sys

from PIL import Image


def run(*args, stdout=None):
    subprocess.run(args, check=True, stdout=stdout)


def tool(*args):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE).stdout


def pattern(width, height, seed=1):
    """A picture with gradients, edges and noise, so that each codec has work."""
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    state = seed
    for y in range(height):
        for x in range(width):
            state = (state * 214013 + 2531011) & 0xFFFFFFFF
            noise = (state >> 16) & 0x1F
            r = (x * 255 // max(1, width - 1)) ^ noise
            g = (y * 255 // max(1, height - 1))
            b = 255 if (x // 8 + y // 8) % 2 else (x * y) & 0xFF
            pixels[x, y] = (r & 0xFF, g, b)
    return image


def write_bmp(path, width, height, bits, rows_top_first, palette=None):
    """A BMP of rows given top row first, each as unpadded bytes."""
    stride = ((width * bits + 31) // 32) * 4
    palette = palette or []
    body = b"".join(row + b"\0" * (stride - len(row)) for row in reversed(rows_top_first))
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset))
        out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(body), 0, 0, len(palette), 0))
        out.write(table + body)


def bgr_rows(image):
    image = image.convert("RGB")
    width, height = image.size
    data = image.tobytes()
    rows = []
    for y in range(height):
        row = bytearray(data[y * width * 3:(y + 1) * width * 3])
        row[0::3], row[2::3] = row[2::3], row[0::3]
        rows.append(bytes(row))
    return rows


def djpeg_rows(path):
    """djpeg's decode (the library's defaults) as top-first BGR or grey rows."""
    data = tool("djpeg", "-pnm", path)
    kind, size, _, pixels = data.split(b"\n", 3)  # djpeg writes "P6\nW H\n255\n"
    width, height = (int(v) for v in size.split())
    channels = 3 if kind == b"P6" else 1
    rows = []
    for y in range(height):
        row = bytearray(pixels[y * width * channels:(y + 1) * width * channels])
        if channels == 3:
            row[0::3], row[2::3] = row[2::3], row[0::3]
        rows.append(bytes(row))
    return width, height, channels, rows


def make_jpeg(folder):
    def cjpeg(name, source, *options):
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            run("cjpeg", *options, source, stdout=out)
        return path

    colour = os.path.join(folder, "colour.ppm")
    pattern(100, 80).save(colour)
    odd = os.path.join(folder, "odd.ppm")
    pattern(37, 23, seed=7).save(odd)
    for name, source, options in [
        ("colour.jpg", colour, ["-quality", "90"]),
        ("grey.jpg", colour, ["-grayscale"]),
        ("progressive.jpg", colour, ["-progressive"]),
        ("restart.jpg", colour, ["-restart", "1"]),
        ("odd.jpg", odd, ["-sample", "2x2"]),
    ]:
        path = cjpeg(name, source, *options)
        width, height, channels, rows = djpeg_rows(path)
        grey = [(i, i, i) for i in range(256)] if channels == 1 else None
        write_bmp(path[:-4] + ".bmp", width, height, channels * 8, rows, grey)

    # Densities, by ImageMagick.
    run("convert", colour, "-units", "PixelsPerInch", "-density", "72", os.path.join(folder, "dpi72.jpg"))
    run("convert", colour, "-units", "PixelsPerCentimeter", "-density", "30", os.path.join(folder, "dpcm30.jpg"))

    # Four components, by ImageMagick (Adobe CMYK, stored inverted). The reader
    # works on the stored values; Pillow's decode inverts them back.
    cmyk = os.path.join(folder, "cmyk.jpg")
    run("convert", colour, "-colorspace", "CMYK", "-quality", "95", cmyk)
    image = Image.open(cmyk)
    assert image.mode == "CMYK"
    inverted = "adobe" in image.info
    data = image.tobytes()
    width, height = image.size
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            c = data[(y * width + x) * 4:(y * width + x) * 4 + 4]
            if inverted:
                c = bytes(255 - v for v in c)
            red, green, blue = (max(0, c[i] + c[3] - 255) for i in range(3))
            row += bytes((blue, green, red))
        rows.append(bytes(row))
    write_bmp(cmyk[:-4] + ".bmp", width, height, 24, rows)

    # "Photo - JPEG" pictures: a 701-byte header, then bands of JPEG streams.
    def picture(name, width, height, bands, band_height, grey=False, wider_band=None):
        image = pattern(width, band_height * bands, seed=3)
        header = bytearray(701)
        struct.pack_into(">HH", header, 544, height, width)
        header[689:701] = b"Photo - JPEG"
        data = bytes(header)
        expected = []
        for b in range(bands):
            band = image.crop((0, b * band_height, width, (b + 1) * band_height))
            if wider_band == b:
                band = pattern(width + 8, band_height, seed=5)
            band_path = os.path.join(folder, "band.ppm")
            band.save(band_path)
            options = ["-grayscale"] if grey else []
            stream = tool("cjpeg", *options, band_path)
            data += stream + b"\0\0"  # a little filler between streams, as editors leave
            with open(os.path.join(folder, "band.jpg"), "wb") as out:
                out.write(stream)
            expected += djpeg_rows(os.path.join(folder, "band.jpg"))[3]
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
        channels = 1 if grey else 3
        expected = expected[:height]
        expected += [b"\0" * (width * channels)] * (height - len(expected))
        table = [(i, i, i) for i in range(256)] if grey else None
        write_bmp(os.path.join(folder, name[:-4] + ".bmp"), width, height, channels * 8, expected, table)

    picture("bands.pct", 64, 480, 8, 60)
    picture("bandsgrey.pct", 40, 90, 3, 30, grey=True)
    picture("bandsshort.pct", 48, 100, 2, 40)  # bands hold 80 of 100 rows
    picture("bandscut.pct", 48, 50, 2, 40)  # the second band is cut at the height
    picture("bandswide.pct", 48, 80, 2, 40, wider_band=1)
    # A picture header over one plain stream.
    picture("bandsone.pct", 32, 16, 1, 16)

    with open(os.path.join(folder, "nomarker.jpg"), "wb") as out:
        out.write(b"\xff\xd8\x00 not a JPEG \xff\xd8" * 20)
    open(os.path.join(folder, "empty.jpg"), "wb").close()
    with open(os.path.join(folder, "colour.jpg"), "rb") as src:
        whole = src.read()
    with open(os.path.join(folder, "damaged.jpg"), "wb") as out:
        out.write(whole[:200] + b"\xff\xc4\xff\xff" + whole[204:])


def make(folder):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    make_jpeg(folder)
    for scratch in ("band.ppm", "band.jpg"):
        path = os.path.join(folder, scratch)
        if os.path.exists(path):
            os.remove(path)


def rgb(path):
    image = Image.open(path).convert("RGB")
    sys.stdout.buffer.write(b"%d %d\n" % image.size + image.tobytes())


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "rgb":
        rgb(sys.argv[2])
    else:
        sys.exit(__doc__)
