"""The Python pen style writer and reader beside the player's.

style_oracle.py CASES OUT reads lines "S kind units offset divisor flags
extra-kind tag tag tag n dash... hex" (floats as their 32-bit patterns, hex
the block the player wrote). For each it writes "B verdict": "same" when
Python reads the block to those fields and writes the same bytes back from
them (its items included).
"""
import struct
import sys

from plxwrite import vector


def f32(bits):
    return struct.unpack("<f", struct.pack("<I", int(bits)))[0]


def main():
    with open(sys.argv[2], "w") as out:
        for line in open(sys.argv[1]):
            f = line.split()
            if not f or f[0] != "S":
                continue
            kind, units = int(f[1]), int(f[2])
            offset, divisor = f32(f[3]), f32(f[4])
            flags, extra_kind = int(f[5]), int(f[6])
            tags = (int(f[7]), int(f[8]), int(f[9]))
            n = int(f[10])
            dashes = [f32(b) for b in f[11:11 + n]]
            theirs = bytes.fromhex(f[11 + n])
            read = vector.read_style_block(theirs)
            fields = (read["kind"], read["units"], read["offset"], read["divisor"], read["flags"],
                      read["extra_kind"], read["tags"], read["dashes"])
            ours = vector.style_block(kind, dashes, units, offset, divisor, read["stamp"], flags,
                                      read["decoration"], extra_kind, read["extra"], tags)
            same = fields == (kind, units, offset, divisor, flags, extra_kind, tags, dashes) and ours == theirs
            for name in ("stamp", "decoration", "extra"):
                item = read[name]
                if item is not None and item[4] == 1:
                    same = same and vector.read_item_block(item)["size"] == len(item)
            out.write("B %s\n" % ("same" if same else "differs"))


if __name__ == "__main__":
    main()
