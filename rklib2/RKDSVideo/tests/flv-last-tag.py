#!/usr/bin/python3
"""Prints an FLV file's last tag time stamp in milliseconds: the
previous-tag-size field at the end names the last tag, whose 24-bit
big-endian stamp takes its extension byte as the high byte."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
(size,) = struct.unpack(">I", data[-4:])
tag = data[len(data) - 4 - size:]
print(tag[4] << 16 | tag[5] << 8 | tag[6] | tag[7] << 24)
