"""An independent reader and writer of the player's state files ("STAT"
containers) and bookmark files (.bmk), for tests.

  state_oracle.py state-read FILE          prints the file's content as text
  state_oracle.py state-write FILE LINES   writes a state file from the LINES file:
      guid HEX32 / view K/C/U / pub NAME KIND VALUE [ATTR]
      / page K/C/U NAME KIND VALUE [ATTR]   (KIND bool, num or str)
  state_oracle.py bmk-read FILE            prints the codes, one a line
  state_oracle.py bmk-write FILE K/C/U...  writes them with text-mode line ends
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from plxwrite import codec, container  # noqa: E402

MASK = 0x3FFFFFFF


def code_text(raw):
    k, c, u = struct.unpack("<hhI", raw)
    return "%d/%d/%d" % (k, c, u)


def parse_code(text):
    k, c, u = (int(x, 0) for x in text.split("/"))
    return struct.pack("<hhI", k, c, u & 0xFFFFFFFF)


def entries(raw, keys):
    """A folder's entries as (key, content) and its data block (or None).
    Keys are not stored apart from the content: the caller names them."""
    out, data, at = [], None, 0
    while at + 4 <= len(raw):
        word = struct.unpack_from("<I", raw, at)[0]
        length = word & MASK
        body = raw[at + 4:at + 4 + length]
        at += 4 + length
        if word & 0x80000000:
            data = body
            continue
        key = next((k for k in keys if body.startswith(k)), None)
        if key is None:
            raise ValueError("an entry with an unknown key")
        out.append((key, body[len(key):]))
    return out, data


def block_text(raw):
    count = struct.unpack_from("<I", raw, 0)[0]
    at, lines = 4, []
    for _ in range(count):
        n = struct.unpack_from("<I", raw, at)[0]
        name = raw[at + 4:at + 4 + n].decode("latin-1")
        at += 4 + n
        attr, kind = struct.unpack_from("<II", raw, at)
        at += 8
        if kind == 2:
            value = "true" if raw[at] else "false"
            at += 1
        elif kind == 3:
            value = repr(struct.unpack_from("<d", raw, at)[0])
            at += 8
        elif kind == 4:
            m = struct.unpack_from("<I", raw, at)[0]
            value = '"%s"' % raw[at + 4:at + 4 + m].decode("latin-1")
            at += 4 + m
        else:
            raise ValueError("kind %d is never written" % kind)
        lines.append("%s %d %s %d" % (name, kind, value, attr))
    if at != len(raw):
        raise ValueError("bytes after the block")
    return lines


def state_read(path):
    raw = open(path, "rb").read()
    if raw[:16] != container.COMPRESSED_ID or raw[16:20] != b"STAT":
        raise ValueError("not a compressed STAT container")
    version, n = struct.unpack_from("<II", raw, 20)
    table = struct.unpack_from("<%dI" % n, raw, 28)
    base = 28 + 4 * n
    at = base + table[1]
    length, number = struct.unpack_from("<II", raw, at)
    assert number == 1
    stream = raw[at + 8:at + 4 + length]
    total = struct.unpack_from("<I", stream, 0)[0]
    blen = struct.unpack_from("<I", stream, 4)[0]
    block = stream[8:8 + blen]
    folder = block[2:] if block[:2] == b"NC" else codec.unpack(block)
    assert len(folder) == total
    out = ["version %08x" % version]
    top, guid = entries(folder, [b"Views", b"Publication", b"Pages"])
    out.append("guid " + guid.hex())
    for key, content in top:
        sub, data = entries(content, [])
        if key == b"Views":
            count = struct.unpack_from("<I", data, 0)[0]
            out.append("views %d" % count)
            out += ["view " + code_text(data[4 + 8 * i:12 + 8 * i]) for i in range(count)]
        elif key == b"Publication":
            out.append("publication-block " + data.hex())
            out += ["pub " + line for line in block_text(data)]
        else:
            pages, _ = entries_any(content, 8)
            for code, page in pages:
                _, pdata = entries(page, [])
                out += ["page %s %s" % (code_text(code), line) for line in block_text(pdata)]
    return out


def entries_any(raw, keylen):
    out, at = [], 0
    while at + 4 <= len(raw):
        word = struct.unpack_from("<I", raw, at)[0]
        body = raw[at + 4:at + 4 + (word & MASK)]
        at += 4 + (word & MASK)
        if not word & 0x80000000:
            out.append((body[:keylen], body[keylen:]))
    return out, None


def block_bytes(variables):
    out = struct.pack("<I", len(variables))
    for name, kind, value, attr in variables:
        n = name.encode("latin-1")
        out += struct.pack("<I", len(n)) + n + struct.pack("<I", attr)
        if kind == "bool":
            out += struct.pack("<I", 2) + bytes([value == "true"])
        elif kind == "num":
            out += struct.pack("<I", 3) + struct.pack("<d", float(value))
        else:
            v = value.encode("latin-1")
            out += struct.pack("<I", 4) + struct.pack("<I", len(v)) + v
    return out


def state_write(path, lines):
    guid, views, pub, pages = b"\0" * 16, [], [], {}
    for line in open(lines):
        f = line.split()
        if not f:
            continue
        if f[0] == "guid":
            guid = bytes.fromhex(f[1])
        elif f[0] == "view":
            views.append(parse_code(f[1]))
        elif f[0] == "pub":
            pub.append((f[1], f[2], f[3], int(f[4]) if len(f) > 4 else 0))
        elif f[0] == "page":
            pages.setdefault(parse_code(f[1]), []).append((f[2], f[3], f[4], int(f[5]) if len(f) > 5 else 0))
    c = container.Container()
    c.compressed = True
    c.level = 6
    c.signature = b"STAT"
    c.version = 0x01000000
    top = c.add_folder(1).folder
    top.write(guid)
    v, _ = top.add(b"Views")
    v.write(struct.pack("<I", len(views)) + b"".join(views))
    p, _ = top.add(b"Publication")
    p.write(block_bytes(pub))
    g, _ = top.add(b"Pages")
    for code, variables in pages.items():
        e, _ = g.add(code)
        e.write(block_bytes(variables))
    open(path, "wb").write(c.to_bytes())


def bmk_read(path):
    raw = open(path, "rb").read().replace(b"\r\n", b"\n")
    count = struct.unpack_from("<i", raw, 0)[0]
    return [code_text(raw[4 + 8 * i:12 + 8 * i]) for i in range(count) if 12 + 8 * i <= len(raw)]


def bmk_write(path, codes):
    raw = struct.pack("<i", len(codes)) + b"".join(parse_code(c) for c in codes)
    open(path, "wb").write(raw.replace(b"\n", b"\r\n"))


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "state-read":
        print("\n".join(state_read(path)))
    elif command == "state-write":
        state_write(path, sys.argv[3])
    elif command == "bmk-read":
        print("\n".join(bmk_read(path)))
    elif command == "bmk-write":
        bmk_write(path, sys.argv[3:])
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
