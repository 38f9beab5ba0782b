"""Draws the uninstaller's icon (a carton with a red remove mark) at 32 and 16
pixels and writes it as an .ico file and as a C++ array for the program.

    make_icon.py OUT.ico OUT.cpp
"""
import struct
import sys


def draw(side):
    s = side / 32.0
    pixels = [[(0, 0, 0, 0)] * side for _ in range(side)]

    def put(x, y, colour):
        if 0 <= x < side and 0 <= y < side:
            pixels[y][x] = colour

    for y in range(side):
        for x in range(side):
            fx, fy = (x + 0.5) / s, (y + 0.5) / s
            # The carton: a front face, a lid band and an outline.
            if 3 <= fx < 25 and 9 <= fy < 29:
                edge = fx < 4 or fx >= 24 or fy < 10 or fy >= 28
                lid = fy < 14
                put(x, y, (64, 40, 16, 255) if edge else (196, 140, 72, 255) if lid else (168, 112, 52, 255))
            # Tape down the middle of the lid.
            if 12 <= fx < 16 and 10 <= fy < 14:
                put(x, y, (226, 200, 150, 255))
            # The remove mark: a red disc with a white bar.
            dx, dy = fx - 23.5, fy - 22.5
            d2 = dx * dx + dy * dy
            if d2 <= 7.5 * 7.5:
                bar = abs(dy) <= 1.5 and abs(dx) <= 4.5
                rim = d2 > 6.5 * 6.5
                put(x, y, (255, 255, 255, 255) if bar else (120, 10, 10, 255) if rim else (214, 32, 32, 255))
    return pixels


def image(side):
    pixels = draw(side)
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, side * side * 4, 0, 0, 0, 0)
    xor = b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = ((side + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def icon():
    sides = [32, 16]
    images = [image(s) for s in sides]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for side, data in zip(sides, images):
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    data = icon()
    with open(sys.argv[1], "wb") as f:
        f.write(data)
    lines = ["// Written by make_icon.py: the uninstaller's icon file.",
             "#include <cstddef>", "#include <cstdint>", "",
             "extern const uint8_t kRKSetupIcon[];", "extern const size_t kRKSetupIconSize;",
             "const uint8_t kRKSetupIcon[] = {"]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    lines += ["};", "const size_t kRKSetupIconSize = sizeof kRKSetupIcon;", ""]
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
