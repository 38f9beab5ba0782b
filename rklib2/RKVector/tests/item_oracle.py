"""The Python pen item writer and reader beside the player's.

item_oracle.py CASES OUT reads polygons ("C x y type ..." then "E") and after
each item's polygons "I hex", the item block the player wrote for them. For
each item it writes "B hex verdict": the block Python writes, and "same"
when Python reads the player's block back to the same polygons, last first.
"""
import struct
import sys

from plxwrite import vector


def f32(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def main():
    polygons = []
    with open(sys.argv[2], "w") as out:
        for line in open(sys.argv[1]):
            f = line.split()
            if not f:
                continue
            if f[0] == "C":
                v = f[1:]
                polygons.append([[(f32(v[i]), f32(v[i + 1]), int(v[i + 2])) for i in range(0, len(v), 3)]])
            elif f[0] == "I":
                theirs = bytes.fromhex(f[1])
                read = vector.read_item_block(theirs)
                expect = [vector.unpack_polygon(vector.pack_polygon(p))[0] for p in reversed(polygons)]
                same = read["polygons"] == expect and read["size"] == len(theirs) and read["kind"] == 1
                out.write("B %s %s\n" % (vector.item_block(polygons).hex(), "same" if same else "differs"))
                polygons = []


if __name__ == "__main__":
    main()
