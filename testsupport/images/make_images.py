#!/usr/bin/env python3
"""Writes the test pictures of the image readers into a folder, each with
the oracle's decode beside it as NAME.rgba (u32 width, u32 height, then RGBA
rows from the top).

PNG files of every colour type, depth and interlace come from a small
encoder here (Pillow writes only some of them); Pillow decodes them. JPEG
files come from cjpeg (grey, colour, progressive) and Pillow (CMYK), and
djpeg decodes them. BMP files of 1 to 32 bits, run-length coded and with
the old core header come from the encoder here and from ImageMagick and
Pillow; Pillow decodes them. PCX and TGA files come from ImageMagick and
Pillow decodes them. The sound resources of the wave source tests are
written here too (oggenc and oggdec for the Ogg one).
"""
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image

W, H = 13, 7  # odd sizes: row padding and packing both matter


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b''.join(struct.pack('>H', s) for s in samples)
    out, acc, n = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        n += depth
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def encode_png(path, width, height, colour_type, depth, pixels, plte=None, trns=None, interlace=False):
    """pixels[y][x] is a tuple of channel samples."""
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            samples = [s for x in xs for s in pixels[y][x]]
            raw += b'\x00' + pack_row(samples, depth)
    data = b'\x89PNG\r\n\x1a\n'
    data += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, 1 if interlace else 0))
    if plte:
        data += chunk(b'PLTE', b''.join(bytes(c) for c in plte))
    if trns is not None:
        data += chunk(b'tRNS', trns)
    data += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    data += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(data)


def write_rgba(path, image):
    image = image.convert('RGBA')
    with open(path, 'wb') as f:
        f.write(struct.pack('<II', image.width, image.height) + image.tobytes())


def write_rgba_raw(path, width, height, rgba):
    with open(path, 'wb') as f:
        f.write(struct.pack('<II', width, height) + bytes(rgba))


def sample(x, y, c, maximum):
    return (x * 37 + y * 91 + c * 53 + x * y * 7) % (maximum + 1)


def make_pngs(out):
    cases = []
    for depth in (1, 2, 4, 8, 16):
        cases.append(('grey%d' % depth, 0, depth, 1, None, None))
    for depth in (1, 2, 4, 8):
        n = 1 << depth
        plte = [((i * 67) % 256, (i * 131) % 256, (i * 29 + 5) % 256) for i in range(n)]
        cases.append(('palette%d' % depth, 3, depth, 1, plte, None))
    cases += [('rgb8', 2, 8, 3, None, None), ('rgb16', 2, 16, 3, None, None),
              ('rgba8', 6, 8, 4, None, None), ('rgba16', 6, 16, 4, None, None),
              ('greyalpha8', 4, 8, 2, None, None), ('greyalpha16', 4, 16, 2, None, None)]
    plte16 = [((i * 67) % 256, (i * 131) % 256, (i * 29 + 5) % 256) for i in range(16)]
    # Transparency: one fully transparent entry (kept as an index), two
    # entries (expanded to alpha), the last of three entries (kept), a
    # translucent one (kept: below 255), grey and colour keys.
    cases += [('trns_index0', 3, 4, 1, plte16, bytes([0])), ('trns_two', 3, 4, 1, plte16, bytes([0, 255])),
              ('trns_last', 3, 4, 1, plte16, bytes([255, 255, 0])), ('trns_half', 3, 4, 1, plte16, bytes([128])),
              ('trns_grey', 0, 8, 1, None, struct.pack('>H', 91)), ('trns_rgb', 2, 8, 3, None, struct.pack('>HHH', 37, 91, 53))]
    for name, ct, depth, channels, plte, trns in cases:
        maximum = (1 << depth) - 1
        if ct == 3:
            maximum = len(plte) - 1
        pixels = [[tuple(sample(x, y, c, maximum) for c in range(channels)) for x in range(W)] for y in range(H)]
        if name == 'trns_rgb':
            pixels[1][2] = (37, 91, 53)
        for interlace in (False, True):
            file = name + ('_i' if interlace else '')
            path = os.path.join(out, file + '.png')
            encode_png(path, W, H, ct, depth, pixels, plte, trns, interlace)
            if depth == 16 and ct in (0, 4):
                # Pillow clips 16-bit grey rather than scaling it: the truth is the high byte.
                rgba = []
                for y in range(H):
                    for x in range(W):
                        g = pixels[y][x][0] >> 8
                        a = (pixels[y][x][1] >> 8) if ct == 4 else 255
                        rgba += [g, g, g, a]
                write_rgba_raw(os.path.join(out, file + '.rgba'), W, H, rgba)
            else:
                write_rgba(os.path.join(out, file + '.rgba'), Image.open(path))
    # A larger picture, so that progress reports have rows to count.
    big = Image.new('RGB', (64, 200))
    big.putdata([((x * 4) % 256, (y * 3) % 256, (x + y) % 256) for y in range(200) for x in range(64)])
    pixels = [[big.getpixel((x, y)) for x in range(64)] for y in range(200)]
    encode_png(os.path.join(out, 'big_i.png'), 64, 200, 2, 8, pixels, interlace=True)


def make_jpegs(out):
    colour = Image.new('RGB', (37, 23))
    colour.putdata([((x * 7) % 256, (y * 11) % 256, (x * y) % 256) for y in range(23) for x in range(37)])
    colour.save(os.path.join(out, 'colour.ppm'))
    colour.convert('L').save(os.path.join(out, 'grey.pgm'))
    for name, source, options in (('colour', 'colour.ppm', []), ('grey', 'grey.pgm', []),
                                  ('progressive', 'colour.ppm', ['-progressive']),
                                  ('q20', 'colour.ppm', ['-quality', '20'])):
        path = os.path.join(out, name + '.jpg')
        subprocess.run(['cjpeg'] + options + ['-outfile', path, os.path.join(out, source)], check=True)
        decoded = os.path.join(out, name + '.pnm')
        subprocess.run(['djpeg', '-pnm', '-outfile', decoded, path], check=True)
        write_rgba(os.path.join(out, name + '.rgba'), Image.open(decoded))
    colour.convert('CMYK').save(os.path.join(out, 'cmyk.jpg'), quality=90)


def bmp_file(width, height, bits, table, rows, compression=0, core=False, clr_used=None, size_image=None):
    """rows: the stored bits (after the table), as bytes."""
    if core:
        header = struct.pack('<IHHHH', 12, width, height, 1, bits)
        tab = b''.join(bytes([b, g, r]) for (r, g, b) in table)
    else:
        used = len(table) if clr_used is None else clr_used
        header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression,
                             len(rows) if size_image is None else size_image, 2835, 2835, used, 0)
        tab = b''.join(bytes([b, g, r, 0]) for (r, g, b) in table)
    offset = 14 + len(header) + len(tab)
    return b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + header + tab + rows


def stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def make_bmps(out):
    w, h = 33, 5
    for bits in (1, 4, 8):
        n = 1 << bits
        table = [((i * 67) % 256, (i * 131) % 256, (i * 29 + 5) % 256) for i in range(n)]
        idx = [[(x * 3 + y * 5) % n for x in range(w)] for y in range(h)]
        data = b''
        for y in reversed(range(h)):
            data += pack_row(idx[y], bits).ljust(stride(w, bits), b'\x00')
        for name, core in (('bmp%d' % bits, False), ('core%d' % bits, True)):
            path = os.path.join(out, name + '.bmp')
            with open(path, 'wb') as f:
                f.write(bmp_file(w, h, bits, table, data, core=core))
            write_rgba(os.path.join(out, name + '.rgba'), Image.open(path))
    # Fewer table entries than the depth allows.
    table = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
    idx = [[(x + y) % 3 for x in range(w)] for y in range(h)]
    data = b''.join(pack_row(idx[y], 4).ljust(stride(w, 4), b'\x00') for y in reversed(range(h)))
    path = os.path.join(out, 'clrused3.bmp')
    with open(path, 'wb') as f:
        f.write(bmp_file(w, h, 4, table, data))
    write_rgba(os.path.join(out, 'clrused3.rgba'), Image.open(path))
    # 16 bits (5-5-5), 24 and 32 bits.
    rgb = [[((x * 8) % 256, (y * 40) % 256, ((x + y) * 5) % 256) for x in range(w)] for y in range(h)]
    for bits in (16, 24, 32):
        data = b''
        for y in reversed(range(h)):
            row = b''
            for (r, g, b) in rgb[y]:
                if bits == 16:
                    row += struct.pack('<H', ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                elif bits == 24:
                    row += bytes([b, g, r])
                else:
                    row += bytes([b, g, r, 0])
            data += row.ljust(stride(w, bits), b'\x00')
        path = os.path.join(out, 'bmp%d.bmp' % bits)
        with open(path, 'wb') as f:
            f.write(bmp_file(w, h, bits, [], data))
        write_rgba(os.path.join(out, 'bmp%d.rgba' % bits), Image.open(path).convert('RGB'))
    # Run-length coded: runs, absolute runs (odd and even), a delta, row ends.
    table = [((i * 67) % 256, (i * 131) % 256, (i * 29 + 5) % 256) for i in range(256)]
    # (The oracle's decoder wants every row filled, and no deltas: those
    # cases are the tests' own.)
    rle8 = bytes([5, 7, 0, 3, 1, 2, 3, 0, 0, 4, 9, 9, 9, 9, 0, 0,  # row 0: run, odd and even absolute runs
                  12, 200, 0, 0,                                   # row 1
                  0, 6, 1, 2, 3, 4, 5, 6, 6, 1, 0, 0,              # row 2
                  20, 44, 0, 0,                                    # row 3: a run past the row's end
                  11, 3, 1, 4, 0, 1,                               # row 4, end of bitmap
                  9, 9])                                           # after the end: ignored
    path = os.path.join(out, 'rle8.bmp')
    with open(path, 'wb') as f:
        f.write(bmp_file(12, 5, 8, table, rle8, compression=1))
    write_rgba(os.path.join(out, 'rle8.rgba'), Image.open(path))
    table16 = table[:16]
    rle4 = bytes([3, 0x12, 0, 4, 0x34, 0x56, 1, 0x70, 0, 0,  # row 0: run, absolute run, run
                  8, 0xAB, 0, 0,                                # row 1
                  0, 4, 0x12, 0x34, 4, 0x56, 0, 1])             # row 2, end of bitmap
    path = os.path.join(out, 'rle4.bmp')
    with open(path, 'wb') as f:
        f.write(bmp_file(8, 3, 4, table16, rle4, compression=2))
    write_rgba(os.path.join(out, 'rle4.rgba'), Image.open(path))
    # ImageMagick's own run-length coded and 8-bit files.
    src = Image.new('P', (40, 30))
    src.putpalette([c for i in range(256) for c in ((i * 5) % 256, (i * 9) % 256, (i * 13) % 256)])
    src.putdata([((x // 4) + (y // 3) * 3) % 20 for y in range(30) for x in range(40)])
    src.save(os.path.join(out, 'im_source.png'))
    for name, options in (('im_rle8', ['-compress', 'RLE']), ('im_plain8', ['-compress', 'None'])):
        path = os.path.join(out, name + '.bmp')
        subprocess.run(['convert', os.path.join(out, 'im_source.png'), '-type', 'Palette'] + options + ['BMP3:' + path],
                       check=True)
        write_rgba(os.path.join(out, name + '.rgba'), Image.open(path))


def make_cursors(out):
    # icotool's cursor (with a hot spot) and icon from one RGBA picture.
    src = Image.new('RGBA', (16, 16), (0, 0, 0, 0))
    src.putdata([(255, 0, 0, 255) if x == y or x + y == 15 else (0, 0, 0, 0) for y in range(16) for x in range(16)])
    png = os.path.join(out, 'cursor_source.png')
    src.save(png)
    subprocess.run(['icotool', '-c', '--cursor', '--hotspot-x=3', '--hotspot-y=4', '-o',
                    os.path.join(out, 'cross.cur'), png], check=True)
    subprocess.run(['icotool', '-c', '-o', os.path.join(out, 'cross.ico'), png], check=True)
    # An animated cursor of two frames: rates and a sequence of three steps.
    cur = open(os.path.join(out, 'cross.cur'), 'rb').read()
    anih = struct.pack('<9I', 36, 2, 3, 0, 0, 0, 0, 10, 1)
    frames = b''.join(b'icon' + struct.pack('<I', len(cur)) + cur for _ in range(2))
    fram = b'LIST' + struct.pack('<I', 4 + len(frames)) + b'fram' + frames
    rate = b'rate' + struct.pack('<I', 12) + struct.pack('<3I', 5, 6, 7)
    seq = b'seq ' + struct.pack('<I', 12) + struct.pack('<3I', 1, 0, 1)
    body = b'ACON' + b'anih' + struct.pack('<I', 36) + anih + rate + seq + fram
    with open(os.path.join(out, 'spin.ani'), 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


def make_pcx_tga(out):
    colour = Image.new('RGB', (W, H))
    colour.putdata([(sample(x, y, 0, 255), sample(x, y, 1, 255), sample(x, y, 2, 255))
                    for y in range(H) for x in range(W)])
    colour.save(os.path.join(out, 'pcx_tga_source.ppm'))
    source = os.path.join(out, 'pcx_tga_source.ppm')
    for name, options in (('colour.pcx', []), ('colour.tga', []), ('rle.tga', ['-compress', 'RLE']),
                          ('palette.pcx', ['-type', 'Palette', '-colors', '16'])):
        path = os.path.join(out, name)
        subprocess.run(['convert', source] + options + [path], check=True)
        write_rgba(os.path.join(out, name.replace('.', '_') + '.rgba'), Image.open(path))


def make_sounds(out):
    # The publication's sounds: a second of 16-bit mono tone, a wave file
    # shorter than a wave head's reading, and the tone as Ogg Vorbis with
    # oggdec's decode beside it (NAME.ogg.raw, 16-bit little-endian).
    import math
    import wave
    for name, frames in (('tone.wav', 22050), ('tiny.wav', 100)):
        with wave.open(os.path.join(out, name), 'wb') as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(22050)
            w.writeframes(b''.join(struct.pack('<h', int(12000 * math.sin(i * 2 * math.pi * 440 / 22050)))
                                   for i in range(frames)))
    ogg = os.path.join(out, 'tone.ogg')
    subprocess.run(['oggenc', '-Q', '-o', ogg, os.path.join(out, 'tone.wav')], check=True)
    subprocess.run(['oggdec', '-Q', '-R', '-o', ogg + '.raw', ogg], check=True)


def make_metafiles(out):
    # A placeable Windows metafile, bounding box (0, 0, 1440, 720): a brush,
    # a rectangle, the end.
    records = [struct.pack('<IHIHH', 7, 0x02FC, 0, 0x00FF, 0)[:14],  # CREATEBRUSHINDIRECT
               struct.pack('<IHH', 4, 0x012D, 0),                     # SELECTOBJECT 0
               struct.pack('<IHhhhh', 7, 0x041B, 600, 1200, 100, 100),  # RECTANGLE
               struct.pack('<IH', 3, 0)]                              # EOF
    body = b''.join(records)
    words = (18 + len(body)) // 2
    header = struct.pack('<HHHIHIH', 1, 9, 0x0300, words, 1, 7, 0)
    placeable = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 1440, 720, 1440, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack('<H', placeable[i:i + 2])[0]
    placeable += struct.pack('<H', checksum)
    with open(os.path.join(out, 'box.wmf'), 'wb') as f:
        f.write(placeable + header + body)
    with open(os.path.join(out, 'plain.wmf'), 'wb') as f:
        f.write(header + body)
    # An enhanced metafile with bounds (10, 20)-(209, 119): header, a
    # rectangle, the end.
    rect = struct.pack('<II4i', 43, 24, 10, 20, 209, 119)          # EMR_RECTANGLE
    eof = struct.pack('<5I', 14, 20, 0, 0, 20)
    nbytes = 108 + len(rect) + len(eof)
    emf = struct.pack('<II4i4iIIIIHHIIIiiii', 1, 108, 10, 20, 209, 119, 0, 0, 5291, 2646, 0x464D4520, 0x10000,
                      nbytes, 3, 1, 0, 0, 0, 0, 1024, 768, 320, 240)
    emf += struct.pack('<III', 0, 0, 0) + struct.pack('<ii', 320000, 240000)
    with open(os.path.join(out, 'box.emf'), 'wb') as f:
        f.write(emf + rect + eof)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    make_pngs(out)
    make_jpegs(out)
    make_bmps(out)
    make_cursors(out)
    make_pcx_tga(out)
    make_metafiles(out)
    make_sounds(out)


if __name__ == '__main__':
    main()
