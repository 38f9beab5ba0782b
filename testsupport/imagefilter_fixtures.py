#!/usr/bin/env python3
"""Files for the image-filter tests, made by the standard tools.

  imagefilter_fixtures.py make DIR    writes every fixture into DIR
  imagefilter_fixtures.py rgb FILE    prints Pillow's decode of FILE: a line
                                      "WIDTH HEIGHT" and the RGB bytes, top row first
  imagefilter_fixtures.py grey FILE   the same as one grey byte a pixel
  imagefilter_fixtures.py jpeginfo FILE
                                      prints what Pillow reads of a JPEG's settings:
                                      mode, size, progressive flag, JFIF density unit
                                      and densities, and the quantisation tables

Expected bitmaps are written as BMP files (bottom-up rows padded to 4 bytes),
so a test compares a reader's packed bitmap with them byte for byte.
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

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
    tall = os.path.join(folder, "tall.ppm")
    pattern(40, 400, seed=9).save(tall)
    cjpeg("tallprogressive.jpg", tall, "-progressive")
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

    # What the export filter must match: the library's compressor through
    # cjpeg, baseline tables forced, at the qualities of compressions 0, 25, 200.
    for quality in (100, 75, 1):
        cjpeg("q%d.jpg" % quality, colour, "-quality", str(quality), "-baseline")
    greysource = os.path.join(folder, "greysource.pgm")
    pattern(100, 80).convert("L").save(greysource)
    cjpeg("q75grey.jpg", greysource, "-quality", "75", "-baseline")
    cjpeg("q75progressive.jpg", colour, "-quality", "75", "-baseline", "-progressive")
    cjpeg("q75float.jpg", colour, "-quality", "75", "-baseline", "-dct", "float")
    cjpeg("q75fast.jpg", colour, "-quality", "75", "-baseline", "-dct", "fast")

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


def write_rgb(path, width, height, pixels):
    with open(path, "wb") as out:
        out.write(b"%d %d\n" % (width, height) + pixels)


def expected_rgb(path):
    """Pillow's decode where Pillow reads the layout, else netpbm's."""
    try:
        image = Image.open(path)
        image.load()
        image = image.convert("RGB")
        return image.size[0], image.size[1], image.tobytes()
    except (OSError, ValueError):
        pass
    converter = "pcxtoppm" if path.endswith(".pcx") else "tgatoppm"
    data = tool(converter, path)
    kind, size, _, pixels = data.split(b"\n", 3)
    width, height = (int(v) for v in size.split())
    return width, height, pixels


def make_pcx(folder):
    def ppm(name, image):
        path = os.path.join(folder, name)
        image.save(path)
        return path

    colour = ppm("pcxsource.ppm", pattern(53, 31, seed=11))
    odd = ppm("pcxodd.ppm", pattern(13, 7, seed=12))
    quantised = {}
    for colours in (2, 4, 8, 16, 200):
        path = os.path.join(folder, "pcx%d.ppm" % colours)
        run("convert", colour, "+dither", "-colors", str(colours), path)
        quantised[colours] = path
    mono = os.path.join(folder, "pcxmono.pbm")
    run("convert", colour, "-monochrome", mono)
    made = []

    def netpbm(name, source, *options):
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            subprocess.run(["ppmtopcx", *options, source], check=True, stdout=out, stderr=subprocess.DEVNULL)
        made.append(path)

    netpbm("mono1.pcx", mono)                          # 1 bit, 1 plane
    netpbm("planes2.pcx", quantised[4], "-planes=2")    # 1 bit, 2 planes
    netpbm("planes3.pcx", quantised[8], "-planes=3")    # 1 bit, 3 planes
    netpbm("planes4.pcx", quantised[16])                # 1 bit, 4 planes
    netpbm("packed4.pcx", quantised[16], "-packed")     # 4 bits, 1 plane
    netpbm("packed2.pcx", quantised[4], "-packed")      # 2 bits, 1 plane
    netpbm("palette8.pcx", quantised[200], "-8bit")     # 8 bits, 1 plane
    netpbm("true24.pcx", colour, "-24bit")              # 8 bits, 3 planes
    netpbm("odd24.pcx", odd, "-24bit")
    odd16 = os.path.join(folder, "pcxodd16.ppm")
    run("convert", odd, "+dither", "-colors", "16", odd16)
    netpbm("odd4.pcx", odd16)
    for name, options in [("magick8.pcx", ["+dither", "-colors", "200", "-type", "Palette"]),
                          ("magick24.pcx", ["-type", "TrueColor"])]:
        path = os.path.join(folder, name)
        run("convert", colour, *options, path)
        made.append(path)
    # ImageMagick's third kind: four planes of 8 bits, red, green, blue and
    # alpha, a layout the reader refuses.
    run("convert", colour, "-type", "TrueColorAlpha", os.path.join(folder, "magick32.pcx"))
    for path in made:
        write_rgb(path[:-4] + ".rgb", *expected_rgb(path))

    # A multi-page file: the table names the pages in another order than
    # they are stored, and one page twice.
    pages = [open(os.path.join(folder, name), "rb").read() for name in ("true24.pcx", "planes4.pcx", "odd4.pcx")]
    table_order = [2, 0, 1, 0]
    offsets = []
    at = 4 + 4 * (len(table_order) + 1)
    for page in pages:
        offsets.append(at)
        at += len(page)
    data = struct.pack("<I", 0x3ADE68B1) + b"".join(struct.pack("<I", offsets[i]) for i in table_order)
    data += struct.pack("<I", 0) + b"".join(pages)
    with open(os.path.join(folder, "pages.dcx"), "wb") as out:
        out.write(data)
    with open(os.path.join(folder, "pages.txt"), "w") as out:
        out.write(" ".join(("true24", "planes4", "odd4")[i] for i in table_order) + "\n")


def make_tga(folder):
    colour = os.path.join(folder, "tgasource.ppm")
    pattern(61, 29, seed=21).save(colour)
    made = []
    for name, options in [
        ("type2.tga", ["-type", "TrueColor"]),
        ("type10.tga", ["-type", "TrueColor", "-compress", "RLE"]),
        ("type1.tga", ["+dither", "-colors", "50", "-type", "Palette"]),
        ("type9.tga", ["+dither", "-colors", "50", "-type", "Palette", "-compress", "RLE"]),
        ("type3.tga", ["-type", "Grayscale"]),
        ("type11.tga", ["-type", "Grayscale", "-compress", "RLE"]),
        ("alpha32.tga", ["-type", "TrueColorAlpha"]),
        ("alpha32rle.tga", ["-type", "TrueColorAlpha", "-compress", "RLE"]),
    ]:
        path = os.path.join(folder, name)
        run("convert", colour, *options, path)
        made.append(path)
    # The same picture stored top row first and bottom row first, by Pillow.
    # (ImageMagick's files above are the picture upside down: its writer
    # stores the rows top first under a bottom-first descriptor.)
    source = Image.open(colour)
    for name, image, options in [("type2top.tga", source, {}),
                                 ("type10bottom.tga", source, {"compression": "tga_rle", "orientation": -1}),
                                 ("type10top.tga", source, {"compression": "tga_rle"}),
                                 ("type11top.tga", source.convert("L"), {"compression": "tga_rle"})]:
        path = os.path.join(folder, name)
        image.save(path, **{"orientation": 1, **options})
        made.append(path)
    # netpbm's writer adds an image ID field.
    for name, options in [("netpbm10.tga", ["-rgb"]), ("netpbm2.tga", ["-rgb", "-norle"])]:
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            subprocess.run(["ppmtotga", *options, colour], check=True, stdout=out, stderr=subprocess.DEVNULL)
        made.append(path)
    for path in made:
        write_rgb(path[:-4] + ".rgb", *expected_rgb(path))

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
SAMPLES = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prior, bpp):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prior[i]
        c = prior[i - bpp] if i >= bpp else 0
        predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out[i] = (x - predictor) & 0xFF
    return bytes(out)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, width, height, depth, colour, samples, interlace, palette=None, trns=None, level=6,
              strategy=zlib.Z_DEFAULT_STRATEGY, idat_pieces=1, seed=0):
    """A PNG of samples[y][x] (a tuple of channel values at the depth), each
    row under a filter type that cycles through 0..4."""
    channels = SAMPLES[colour]
    bpp_bits = depth * channels
    bpp = max(1, bpp_bits // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    raw = bytearray()
    kind = seed % 5
    for (x0, y0, dx, dy) in passes:
        columns = list(range(x0, width, dx))
        rows = list(range(y0, height, dy))
        if not columns or not rows:
            continue
        prior = bytes((len(columns) * bpp_bits + 7) // 8)
        for y in rows:
            bits = 0
            count = 0
            row = bytearray()
            for x in columns:
                for value in samples[y][x]:
                    if depth == 16:
                        row += struct.pack(">H", value)
                    elif depth == 8:
                        row.append(value)
                    else:
                        bits = (bits << depth) | value
                        count += depth
                        if count == 8:
                            row.append(bits)
                            bits = count = 0
            if count:
                row.append(bits << (8 - count))
            row = bytes(row)
            raw.append(kind)
            raw += filter_row(kind, row, prior, bpp)
            prior = row
            kind = (kind + 1) % 5
    compressor = zlib.compressobj(level, zlib.DEFLATED, 15, 8, strategy)
    data = compressor.compress(bytes(raw)) + compressor.flush()
    body = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))
    body += chunk(b"tEXt", b"Comment\0made for the tests")
    if palette:
        body += chunk(b"PLTE", b"".join(bytes(entry) for entry in palette))
    if trns is not None:
        body += chunk(b"tRNS", trns)
    step = max(1, len(data) // idat_pieces + 1)
    for start in range(0, len(data), step):
        body += chunk(b"IDAT", data[start:start + step])
    body += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(body)


def make_png(folder):
    """PNG files of every colour type, depth and interlace: by Pillow, by
    ImageMagick, and by a writer of our own that uses every row filter and
    splits the image data over several chunks."""
    png = os.path.join(folder, "png")
    os.makedirs(png)
    state = 7
    def noise():
        nonlocal state
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        return state >> 8
    count = 0
    for colour, depths in [(0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))]:
        for depth in depths:
            for interlace in (0, 1):
                for (width, height) in ((1, 1), (13, 9), (37, 21)):
                    top = (1 << depth) - 1
                    samples = [[tuple((x * 37 + y * 11 + c * 5 + noise()) % (top + 1) if (x + y) % 3 else
                                      (x * top // max(1, width - 1)) for c in range(SAMPLES[colour]))
                                for x in range(width)] for y in range(height)]
                    palette = None
                    trns = None
                    if colour == 3:
                        palette = [((i * 53) & 255, (i * 101) & 255, (i * 7) & 255) for i in range(1 << depth)]
                        trns = bytes([255, 0, 128][:min(3, 1 << depth)])
                    name = "own-c%d-d%d-i%d-%dx%d.png" % (colour, depth, interlace, width, height)
                    write_png(os.path.join(png, name), width, height, depth, colour, samples, interlace,
                              palette, trns, level=count % 10, idat_pieces=1 + count % 4, seed=count)
                    count += 1
    source = pattern(45, 31, seed=5)
    for name, image, options in [
        ("pil-1.png", source.convert("1"), {}),
        ("pil-L.png", source.convert("L"), {}),
        ("pil-LA.png", source.convert("LA"), {}),
        ("pil-RGB.png", source, {}),
        ("pil-RGBA.png", source.convert("RGBA"), {}),
        ("pil-P8.png", source.convert("P", palette=Image.ADAPTIVE, colors=200), {}),
        ("pil-P4.png", source.convert("P", palette=Image.ADAPTIVE, colors=16), {"bits": 4}),
        ("pil-P2.png", source.convert("P", palette=Image.ADAPTIVE, colors=4), {"bits": 2}),
        ("pil-P1.png", source.convert("P", palette=Image.ADAPTIVE, colors=2), {"bits": 1}),
        ("pil-Ptrns.png", source.convert("P", palette=Image.ADAPTIVE, colors=16), {"transparency": 3}),
        ("pil-I16.png", source.convert("L").point(lambda v: v).convert("I").point(lambda v: v * 257).convert("I;16"), {}),
        ("pil-RGB-level0.png", source, {"compress_level": 0}),
        ("pil-RGB-level9.png", source, {"compress_level": 9}),
    ]:
        image.save(os.path.join(png, name), **options)
    ppm = os.path.join(folder, "pngsource.ppm")
    source.save(ppm)
    for name, options in [
        ("magick-rgb-adam7.png", ["-interlace", "PNG"]),
        ("magick-rgb16-adam7.png", ["-depth", "16", "-interlace", "PNG"]),
        ("magick-rgba16.png", ["-alpha", "on", "-depth", "16", "PNG64:"]),
        ("magick-grey2-adam7.png", ["-colorspace", "Gray", "-depth", "2", "-define", "png:bit-depth=2",
                                    "-define", "png:color-type=0", "-interlace", "PNG"]),
        ("magick-grey4.png", ["-colorspace", "Gray", "-depth", "4", "-define", "png:bit-depth=4",
                              "-define", "png:color-type=0"]),
        ("magick-palette-adam7.png", ["+dither", "-colors", "60", "-interlace", "PNG", "PNG8:"]),
        ("magick-ga-adam7.png", ["-colorspace", "Gray", "-alpha", "on", "-define", "png:color-type=4",
                                 "-interlace", "PNG"]),
    ]:
        target = options[-1] if options[-1].endswith(":") else ""
        args = options[:-1] if target else options
        run("convert", ppm, *args, target + os.path.join(png, name))
    os.remove(ppm)


def make_zlib(folder):
    """zlib streams of text and image rows at every level, strategy and
    window, beside the bytes they hold."""
    out = os.path.join(folder, "zlib")
    os.makedirs(out)
    text = (b"The quick brown fox jumps over the lazy dog. " * 40 +
            bytes(range(256)) * 3 + b"abcabcabcabc" * 500)
    rows = b"".join(bytes([(x * y + (x >> 2)) & 0xFF for x in range(300)]) for y in range(160))
    state = 3
    noise = bytearray()
    for _ in range(70000):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        noise.append((state >> 16) & 0xFF)
    for source_name, source in (("text", text), ("rows", rows), ("noise", bytes(noise)),
                                ("long", rows * 6), ("empty", b"")):
        with open(os.path.join(out, source_name + ".raw"), "wb") as raw:
            raw.write(source)
        for level in range(10):
            for strategy_name, strategy in (("default", zlib.Z_DEFAULT_STRATEGY), ("filtered", zlib.Z_FILTERED),
                                            ("huffman", zlib.Z_HUFFMAN_ONLY), ("rle", zlib.Z_RLE),
                                            ("fixed", zlib.Z_FIXED)):
                for window in (9, 12, 15):
                    if source_name in ("long", "empty", "noise") and (window != 15 or strategy_name != "default"):
                        continue
                    compressor = zlib.compressobj(level, zlib.DEFLATED, window, 9 if level % 2 else 1, strategy)
                    data = compressor.compress(source) + compressor.flush()
                    name = "%s-l%d-%s-w%d.z" % (source_name, level, strategy_name, window)
                    with open(os.path.join(out, name), "wb") as stream:
                        stream.write(data)


def make(folder):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    make_jpeg(folder)
    make_pcx(folder)
    make_tga(folder)
    make_png(folder)
    make_zlib(folder)
    for scratch in ("band.ppm", "band.jpg"):
        path = os.path.join(folder, scratch)
        if os.path.exists(path):
            os.remove(path)


def rgb(path, mode="RGB"):
    image = Image.open(path).convert(mode)
    sys.stdout.buffer.write(b"%d %d\n" % image.size + image.tobytes())


def jpeginfo(path):
    image = Image.open(path)
    info = image.info
    print("mode", image.mode)
    print("size", *image.size)
    print("progressive", 1 if info.get("progressive") or info.get("progression") else 0)
    print("jfif_unit", info.get("jfif_unit", "none"))
    print("jfif_density", *info.get("jfif_density", ("none", "none")))
    for number, table in sorted(image.quantization.items()):
        print("table", number, *table)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "rgb":
        rgb(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "grey":
        rgb(sys.argv[2], "L")
    elif len(sys.argv) == 3 and sys.argv[1] == "jpeginfo":
        jpeginfo(sys.argv[2])
    else:
        sys.exit(__doc__)
