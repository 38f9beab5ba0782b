"""Writes small Flash movies that play, into a folder:

moving.swf     160 x 120 at 10 fps, 8 frames, white: a red bar fixed at the
               top left (0,0)-(40,20) and a blue 20 x 20 square whose left
               edge is at 10 + 16 k on frame k (y 60-80); frame 3 calls
               FSCommand("frame3", "hello"). The movie loops.
moving_c.swf   the same, zlib-compressed (CWS). Both carry 3,000 unused
               bytes of binary data.
lzma.swf       a head that says LZMA (ZWS): its header is not read.
moving320.swf  moving.swf at twice the size (320 x 240), for the benchmark.
tone.swf       160 x 120 at 10 fps, 20 frames, white: the blue square's left
               edge at 10 + 8 k on frame k (y 60-80), and frame 5 starts a
               sound: 0.5 s of a 660 Hz sine, 16-bit mono 44,100 Hz
               uncompressed. The movie loops.
button.swf     160 x 120 at 10 fps, one frame, white: a green 40 x 40 button
               at (60,40) whose press calls FSCommand("clicked", "button");
               the frame calls FSCommand("frame", "one") and stops.
"""
import math
import os
import struct
import sys
import zlib


class Bits:
    def __init__(self):
        self.bits = ""

    def u(self, value, n):
        self.bits += format(value & ((1 << n) - 1), "0%db" % n) if n else ""

    def s(self, value, n):
        self.u(value, n)

    def bytes(self):
        b = self.bits + "0" * (-len(self.bits) % 8)
        return bytes(int(b[i:i + 8], 2) for i in range(0, len(b), 8))


def nbits(*values):
    return max(max(abs(v).bit_length() for v in values) + 1, 2)


def rect(xmin, xmax, ymin, ymax):
    b = Bits()
    n = nbits(xmin, xmax, ymin, ymax)
    b.u(n, 5)
    for v in (xmin, xmax, ymin, ymax):
        b.s(v, n)
    return b.bytes()


def tag(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def rgb(c):
    return bytes([(c >> 16) & 255, (c >> 8) & 255, c & 255])


def define_rect(shape_id, w, h, colour):
    """DefineShape: a solid rectangle from (0,0), sizes in pixels."""
    tw, th = w * 20, h * 20
    body = struct.pack("<H", shape_id) + rect(0, tw, 0, th)
    body += bytes([1, 0x00]) + rgb(colour)  # one solid fill
    body += bytes([0])  # no line styles
    b = Bits()
    b.u(1, 4)  # fill bits
    b.u(0, 4)  # line bits
    # Style change: move to 0,0 with fill style 0 = 1.
    b.u(0, 1)
    b.u(0, 1)  # new styles
    b.u(0, 1)  # line style
    b.u(0, 1)  # fill style 1
    b.u(1, 1)  # fill style 0
    b.u(1, 1)  # move to
    b.u(2, 5)
    b.s(0, 2)
    b.s(0, 2)
    b.u(1, 1)
    for dx, dy in ((tw, 0), (0, th), (-tw, 0), (0, -th)):
        n = nbits(dx, dy)
        b.u(1, 1)  # edge
        b.u(1, 1)  # straight
        b.u(n - 2, 4)
        b.u(0, 1)  # not general
        if dx:
            b.u(0, 1)  # horizontal
            b.s(dx, n)
        else:
            b.u(1, 1)  # vertical
            b.s(dy, n)
    b.u(0, 6)  # end of shape
    return tag(2, body + b.bytes())


def place(depth, char_id, x, y, move=False):
    flags = 0x04 | (0x01 if move else 0x02)
    body = bytes([flags]) + struct.pack("<H", depth)
    if not move:
        body += struct.pack("<H", char_id)
    b = Bits()
    b.u(0, 1)
    b.u(0, 1)
    n = nbits(x * 20, y * 20)
    b.u(n, 5)
    b.s(x * 20, n)
    b.s(y * 20, n)
    return tag(26, body + b.bytes())


def fscommand(command, args):
    url = b"FSCommand:" + command.encode() + b"\0"
    target = args.encode() + b"\0"
    action = bytes([0x83]) + struct.pack("<H", len(url) + len(target)) + url + target
    return tag(12, action + b"\0")


def moving_movie(scale=1):
    w, h, frames = 160 * scale, 120 * scale, 8
    tags = tag(9, rgb(0xFFFFFF))
    tags += define_rect(1, 40 * scale, 20 * scale, 0xFF0000)
    tags += define_rect(2, 20 * scale, 20 * scale, 0x0000FF)
    tags += place(1, 1, 0, 0)
    # Unused bytes that do not pack (a fixed pseudo-random run), so that the
    # compressed movie is longer than the kilobyte the probe reads.
    seed, noise = 12345, bytearray()
    for _ in range(3000):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise.append(seed >> 16 & 255)
    tags += tag(87, struct.pack("<HI", 9, 0) + bytes(noise))
    for k in range(frames):
        tags += place(2, 2, (10 + 16 * k) * scale, 60 * scale, move=k > 0)
        if k == 3:
            tags += fscommand("frame3", "hello")
        tags += tag(1, b"")
    tags += tag(0, b"")
    body = rect(0, w * 20, 0, h * 20) + struct.pack("<HH", 10 << 8, frames) + tags
    return 8, body


TONE_HZ, TONE_MS, TONE_FRAME = 660, 500, 5


def define_sound(sound_id, hz, ms):
    """DefineSound: uncompressed little-endian 16-bit mono at 44.1 kHz."""
    count = 44100 * ms // 1000
    data = b"".join(struct.pack("<h", int(round(12000 * math.sin(2 * math.pi * hz * i / 44100))))
                    for i in range(count))
    flags = 3 << 4 | 3 << 2 | 1 << 1 | 0  # format 3, 44 kHz, 16 bits, mono
    return tag(14, struct.pack("<HBI", sound_id, flags, count) + data)


def start_sound(sound_id):
    return tag(15, struct.pack("<HB", sound_id, 0))


def tone_movie():
    w, h, frames = 160, 120, 20
    tags = tag(9, rgb(0xFFFFFF))
    tags += define_rect(2, 20, 20, 0x0000FF)
    tags += define_sound(3, TONE_HZ, TONE_MS)
    for k in range(frames):
        tags += place(2, 2, 10 + 8 * k, 60, move=k > 0)
        if k == TONE_FRAME:
            tags += start_sound(3)
        tags += tag(1, b"")
    tags += tag(0, b"")
    body = rect(0, w * 20, 0, h * 20) + struct.pack("<HH", 10 << 8, frames) + tags
    return 8, body


def get_url_action(url, target):
    """ActionGetURL: an FSCommand when the address starts "FSCommand:"."""
    url, target = url.encode() + b"\0", target.encode() + b"\0"
    return bytes([0x83]) + struct.pack("<H", len(url) + len(target)) + url + target


def define_button(button_id, shape_id, press_actions):
    """DefineButton2: SHAPE_ID in all four states at the button's origin;
    PRESS_ACTIONS run on the press over it (OverUp to OverDown)."""
    record = bytes([0x0F]) + struct.pack("<HH", shape_id, 1) + bytes([0x00]) + bytes([0x00])
    characters = record + bytes([0])
    condition = struct.pack("<HBB", 0, 0x04, 0x00) + press_actions + bytes([0])
    body = struct.pack("<HB", button_id, 0) + struct.pack("<H", 2 + len(characters)) + characters + condition
    return tag(34, body)


def button_movie():
    w, h = 160, 120
    tags = tag(9, rgb(0xFFFFFF))
    tags += define_rect(1, 40, 40, 0x00FF00)
    tags += define_button(2, 1, get_url_action("FSCommand:clicked", "button"))
    tags += place(1, 2, 60, 40)
    tags += tag(12, get_url_action("FSCommand:frame", "one") + bytes([0x07]) + b"\0")
    tags += tag(1, b"")
    tags += tag(0, b"")
    body = rect(0, w * 20, 0, h * 20) + struct.pack("<HH", 10 << 8, 1) + tags
    return 8, body


def write_plain(path, version, body):
    with open(path, "wb") as f:
        f.write(b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(body)) + body)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    version, body = moving_movie()
    size = 8 + len(body)
    with open(os.path.join(folder, "moving.swf"), "wb") as f:
        f.write(b"FWS" + bytes([version]) + struct.pack("<I", size) + body)
    with open(os.path.join(folder, "moving_c.swf"), "wb") as f:
        f.write(b"CWS" + bytes([version]) + struct.pack("<I", size) + zlib.compress(body))
    with open(os.path.join(folder, "lzma.swf"), "wb") as f:
        f.write(b"ZWS" + bytes([version]) + struct.pack("<I", size) + bytes(64))
    write_plain(os.path.join(folder, "tone.swf"), *tone_movie())
    write_plain(os.path.join(folder, "moving320.swf"), *moving_movie(2))
    write_plain(os.path.join(folder, "button.swf"), *button_movie())


if __name__ == "__main__":
    main()
