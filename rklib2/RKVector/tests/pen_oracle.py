"""The Python pen block writer and reader beside the player's.

pen_oracle.py CASES OUT reads lines "P width-bits mitre-bits join colour hex"
(colour -1 for no fill; hex the block the player wrote). For each it writes
"B hex verdict": the block Python writes for the same pen and "same" when
the two agree byte for byte and Python reads the player's block back to the
same fields.
"""
import struct
import sys

from plxwrite import vector


def main():
    with open(sys.argv[2], "w") as out:
        for line in open(sys.argv[1]):
            f = line.split()
            if not f or f[0] != "P":
                continue
            width = struct.unpack("<f", struct.pack("<I", int(f[1])))[0]
            mitre = struct.unpack("<f", struct.pack("<I", int(f[2])))[0]
            join, colour, theirs = int(f[3]), int(f[4]), bytes.fromhex(f[5])
            fill = vector.colour_fill_block(colour) if colour >= 0 else None
            ours = vector.pen_block(width, mitre, join, fill)
            read = vector.read_pen_block(theirs)
            same = ours == theirs and (read["width"], read["mitre"], read["join"]) == (width, mitre, join)
            if colour >= 0:
                same = same and vector.read_colour_fill_block(read["fill"])["colour"] == colour
            else:
                same = same and read["fill"] is None
            out.write("B %s %s\n" % (ours.hex(), "same" if same else "differs"))


if __name__ == "__main__":
    main()
