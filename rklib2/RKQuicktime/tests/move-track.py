"""Copies a QuickTime movie, writing a translation into its first track's
matrix (the tkhd box): the track's box then starts at (dx, dy)."""
import struct
import sys


def boxes(data, start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8 or at + size > end:
            return
        yield at, size, kind
        at += size


def find_tkhd(data):
    for at, size, kind in boxes(data, 0, len(data)):
        if kind == b"moov":
            for tat, tsize, tkind in boxes(data, at + 8, at + size):
                if tkind == b"trak":
                    for hat, hsize, hkind in boxes(data, tat + 8, tat + tsize):
                        if hkind == b"tkhd":
                            return hat
    raise SystemExit("no track header")


def main():
    source, target, dx, dy = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    data = bytearray(open(source, "rb").read())
    at = find_tkhd(data)
    version = data[at + 8]
    # Header, version and flags, then the times, id and duration of the
    # version, eight reserved bytes, layer, group, volume, two reserved.
    matrix = at + 12 + (32 if version == 1 else 20) + 8 + 8
    struct.pack_into(">ii", data, matrix + 24, dx << 16, dy << 16)
    open(target, "wb").write(bytes(data))


main()
