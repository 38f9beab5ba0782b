#!/usr/bin/python3
"""Writes an Autodesk FLIC animation ffmpeg reads but cannot write: 8-bit
frames on a 256-colour palette, each frame a palette chunk and an
uncompressed picture chunk.

make-flic.py OUT.flc|OUT.fli WIDTH HEIGHT FRAMES DELAY

FLC files carry the delay in milliseconds and 8-bit palette levels; FLI
files in 1/70 s ticks and 6-bit levels.
"""
import struct
import sys


def palette(six_bit):
    levels = []
    for k in range(256):
        rgb = (k, (k * 3) & 0xFF, 0xFF - k)
        levels.extend(c >> 2 if six_bit else c for c in rgb)
    # One packet: no colours skipped, 256 changed (written as 0).
    return struct.pack('<HBB', 1, 0, 0) + bytes(levels)


def chunk(kind, data):
    return struct.pack('<IH', 6 + len(data), kind) + data


def frame(width, height, index, six_bit):
    pixels = bytearray(width * height)
    for y in range(height):
        row = y * width
        for x in range(width):
            pixels[row + x] = (x + 2 * y + 8 * index) & 0xFF
    # A moving bar, so that frames a palette cycle apart still differ.
    for y in range(height):
        pixels[y * width + (index * 5) % width] = 0xFF
    chunks = chunk(11 if six_bit else 4, palette(six_bit)) + chunk(16, bytes(pixels))
    return struct.pack('<IHHHHHH', 16 + len(chunks), 0xF1FA, 2, 0, 0, 0, 0) + chunks


def main():
    out, width, height, frames, delay = sys.argv[1], *map(int, sys.argv[2:6])
    if width % 4:
        sys.exit('the width must be a multiple of 4')
    fli = out.lower().endswith('.fli')
    body = b''.join(frame(width, height, i, fli) for i in range(frames))
    header = bytearray(128)
    struct.pack_into('<IHHHHHH', header, 0, 128 + len(body), 0xAF11 if fli else 0xAF12, frames, width, height, 8, 3)
    if fli:
        struct.pack_into('<H', header, 16, delay)
    else:
        struct.pack_into('<I', header, 16, delay)
        struct.pack_into('<HH', header, 38, 1, 1)  # square pixels
        struct.pack_into('<II', header, 80, 128, 128 + len(frame(width, height, 0, fli)))
    with open(out, 'wb') as f:
        f.write(bytes(header) + body)


if __name__ == '__main__':
    main()
