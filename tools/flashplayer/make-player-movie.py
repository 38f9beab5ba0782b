#!/usr/bin/python3
"""Writes the built-in video player movie: an uncompressed Flash movie of
version 6 (320 x 240, 25 frames per second, one frame) whose frame label
names the player movie, as a C++ header of its bytes.

usage: make-player-movie.py OUTPUT.h [OUTPUT.swf]
"""
import struct
import sys

LABEL = b"RKFlashVideoPlayer"


def rect(xmin, xmax, ymin, ymax):
    values = [xmin, xmax, ymin, ymax]
    bits = max(max(abs(v) for v in values).bit_length() + 1, 1)
    stream = format(bits, "05b") + "".join(format(v & ((1 << bits) - 1), "0%db" % bits) for v in values)
    stream += "0" * (-len(stream) % 8)
    return bytes(int(stream[i:i + 8], 2) for i in range(0, len(stream), 8))


def tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def movie():
    body = rect(0, 320 * 20, 0, 240 * 20) + struct.pack("<HH", 25 << 8, 1)
    body += tag(9, bytes([0, 0, 0]))          # SetBackgroundColor: black
    body += tag(43, LABEL + b"\0")            # FrameLabel
    body += tag(1)                            # ShowFrame
    body += tag(0)                            # End
    return b"FWS" + bytes([6]) + struct.pack("<I", 8 + len(body)) + body


def main():
    data = movie()
    with open(sys.argv[1], "w") as out:
        out.write("// Made by tools/flashplayer/make-player-movie.py.\n#pragma once\n#include <cstdint>\n")
        out.write("inline constexpr uint8_t kRKFlashPlayerMovie[] = {\n")
        for i in range(0, len(data), 16):
            out.write("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",\n")
        out.write("};\n")
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
