"""The Python packed-record writer and reader beside the player's.

packed_oracle.py CASES OUT reads polygons ("C x y type x y type ..." per
contour, "E" after each polygon) and "R hex" records written by the player.
For each polygon it writes "W hex" (the record Python writes); for each
record "P" lines of the contours Python reads back ("P x y type ...").
"""
import struct
import sys

from plxwrite import vector


def f32(text):
    # The player's coordinates are single precision.
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def main():
    contours = []
    with open(sys.argv[2], "w") as out:
        for line in open(sys.argv[1]):
            f = line.split()
            if not f:
                continue
            if f[0] == "C":
                v = f[1:]
                contours.append([(f32(v[i]), f32(v[i + 1]), int(v[i + 2])) for i in range(0, len(v), 3)])
            elif f[0] == "E":
                out.write("W " + vector.pack_polygon(contours).hex() + "\n")
                contours = []
            elif f[0] == "R":
                read, _ = vector.unpack_polygon(bytes.fromhex(f[1]))
                for c in read:
                    out.write("P " + " ".join("%r %r %d" % (x, y, t) for x, y, t in c) + "\n")
                out.write("E\n")


if __name__ == "__main__":
    main()
