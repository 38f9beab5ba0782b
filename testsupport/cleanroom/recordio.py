"""Byte-level helpers shared by the record families of the clean-room reading.

A stored record is a folder: keyed (or keyless) entries, each holding a
folder one level down, then at most one data block with the record's own
bytes.  `Rec` is the writer's view of one such folder; `Folder` is the
reader's, walking raw bytes the way the player's folder reader does:
entries are found forward only, a key scan reads a fixed number of bytes
whatever the entry's real key length, and reading past the data block is
"missing" (the reader then takes a field's default, or gives up).

The strict reader keeps a list of everything it had to forgive (missing
fields, bytes left unread, entries never opened), so a test can insist on
an exact match between what one side wrote and what the other expects.
"""

import struct

NO_KEY = 0x40000000
DATA_BLOCK = 0x80000000
LENGTH_MASK = 0x3FFFFFFF

MANDATORY = object()


class Missing(Exception):
    """The data block ended before a field (a non-fatal end of data)."""


class NotFound(Exception):
    """No further entry with the key in this folder."""


class Corrupt(Exception):
    """A length that runs past its folder, or a value no reader accepts."""


# ---------------------------------------------------------------- writing

class Rec:
    """One folder as written: entries (key, Rec) in order, then data."""

    def __init__(self, key=b"", data=b"", children=None):
        self.key = key
        self.data = bytearray(data)
        self.children = list(children or [])

    def add(self, rec):
        self.children.append(rec)
        return rec

    def encode(self):
        """The folder's bytes: entries first, the data block last."""
        out = bytearray()
        for child in self.children:
            content = child.encode()
            word = len(child.key) + len(content)
            if len(child.key) == 0:
                word |= NO_KEY
            out += struct.pack("<I", word) + child.key + content
        # An empty buffer writes no data block at all.
        if self.data:
            out += struct.pack("<I", len(self.data) | DATA_BLOCK) + self.data
        return bytes(out)

    # field writers, appending to the data block
    def u8(self, v):
        self.data += struct.pack("<B", v & 0xFF); return self

    def i8(self, v):
        self.data += struct.pack("<b", v); return self

    def u16(self, v):
        self.data += struct.pack("<H", v & 0xFFFF); return self

    def i16(self, v):
        self.data += struct.pack("<h", v); return self

    def u32(self, v):
        self.data += struct.pack("<I", v & 0xFFFFFFFF); return self

    def i32(self, v):
        self.data += struct.pack("<i", v); return self

    def f32(self, v):
        self.data += struct.pack("<f", v); return self

    def f64(self, v):
        self.data += struct.pack("<d", v); return self

    def code(self, c):
        kind, cls, num = c
        self.data += struct.pack("<hhI", _s16(kind), _s16(cls), num & 0xFFFFFFFF); return self

    def str(self, s):
        b = s.encode("latin-1") if isinstance(s, str) else bytes(s)
        self.data += struct.pack("<I", len(b)) + b; return self

    def raw(self, b):
        self.data += b; return self


def _s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def class_key(kind, cls):
    """The 4-byte key of records opened by kind and class id alone."""
    return struct.pack("<hh", _s16(kind), _s16(cls))


def code_key(code):
    kind, cls, num = code
    return struct.pack("<hhI", _s16(kind), _s16(cls), num & 0xFFFFFFFF)


# ---------------------------------------------------------------- reading

class Folder:
    """A folder over bytes buf[start:start+size], read as the player does."""

    def __init__(self, buf, start=0, size=None, path="/", issues=None, version=0x05000200):
        self.buf = buf
        self.start = start
        self.size = len(buf) - start if size is None else size
        self.path = path
        self.issues = issues if issues is not None else []
        self.version = version
        self.scan = 0          # forward-only position of OpenFolder
        self.opened = set()    # entry offsets taken by an open
        self._data = None      # (offset, length) of the data block
        self._pos = 0
        self._find_data()

    # -- structure
    def _entries(self):
        """(offset of word, word) for every entry, data block included."""
        pos = 0
        while pos + 4 <= self.size:
            word = struct.unpack_from("<I", self.buf, self.start + pos)[0]
            yield pos, word
            if word & DATA_BLOCK:
                return
            length = word & LENGTH_MASK
            if pos + 4 + length > self.size:
                raise Corrupt(f"{self.path}: entry at {pos} runs past its folder")
            pos += 4 + length

    def _find_data(self):
        for pos, word in self._entries():
            if word & DATA_BLOCK:
                length = word & LENGTH_MASK
                if pos + 4 + length > self.size:
                    raise Corrupt(f"{self.path}: data block runs past its folder")
                self._data = (pos + 4, length)

    def open(self, key, name=None):
        """The next entry with this key (b"" takes the next entry of any key)."""
        klen = len(key)
        while self.scan + 4 <= self.size:
            pos = self.scan
            word = struct.unpack_from("<I", self.buf, self.start + pos)[0]
            if word & DATA_BLOCK:
                break
            length = word & LENGTH_MASK
            if pos + 4 + length > self.size:
                break
            self.scan = pos + 4 + length
            if klen == 0:
                self.opened.add(pos)
                return Folder(self.buf, self.start + pos + 4, length,
                              self._child_path(name or "(entry)"), self.issues, self.version)
            if word & NO_KEY:
                continue
            got = self.buf[self.start + pos + 4:self.start + pos + 4 + klen]
            if got == key:
                self.opened.add(pos)
                return Folder(self.buf, self.start + pos + 4 + klen, length - klen,
                              self._child_path(name or key.hex()), self.issues, self.version)
        raise NotFound(f"{self.path}: no further entry keyed {key!r}")

    def _child_path(self, name):
        return self.path.rstrip("/") + "/" + name

    def keys(self, n=8):
        """The key scan: the first n bytes of every keyed entry, in order.

        The scan reads n bytes whatever the entry's own key length, so a
        4-byte key is followed here by the first 4 bytes of its content.
        """
        out = []
        for pos, word in self._entries():
            if word & (DATA_BLOCK | NO_KEY):
                continue
            # A record shorter than n: the scan's read runs on into what
            # follows and then steps back; only the folder's end stops it.
            if pos + 4 + n > self.size:
                break
            out.append(bytes(self.buf[self.start + pos + 4:self.start + pos + 4 + n]))
        return out

    def class_codes(self):
        """(kind, class id) of every keyed entry, as the object walk sees them."""
        return [struct.unpack("<hh", k[:4]) for k in self.keys(8)]

    def entry_count(self):
        return sum(1 for _, w in self._entries() if not w & DATA_BLOCK)

    # -- data
    def has_data(self):
        return self._data is not None

    def remaining(self):
        return 0 if self._data is None else self._data[1] - self._pos

    def read(self, n):
        if self._data is None or self._pos + n > self._data[1]:
            raise Missing(f"{self.path}: {n} bytes wanted at data offset {self._pos}")
        off = self.start + self._data[0] + self._pos
        self._pos += n
        return bytes(self.buf[off:off + n])

    def u8(self): return self.read(1)[0]
    def i8(self): return struct.unpack("<b", self.read(1))[0]
    def u16(self): return struct.unpack("<H", self.read(2))[0]
    def i16(self): return struct.unpack("<h", self.read(2))[0]
    def u32(self): return struct.unpack("<I", self.read(4))[0]
    def i32(self): return struct.unpack("<i", self.read(4))[0]
    def f32(self): return struct.unpack("<f", self.read(4))[0]
    def f64(self): return struct.unpack("<d", self.read(8))[0]

    def code(self):
        return struct.unpack("<hhI", self.read(8))

    def str(self):
        n = self.u32()
        if n > self.remaining():
            raise Corrupt(f"{self.path}: string of {n} bytes, {self.remaining()} left")
        b = self.read(n)
        # The text ends at the first zero byte when one occurs earlier.
        z = b.find(b"\0")
        return (b if z < 0 else b[:z]).decode("latin-1")

    # -- strictness
    def note(self, text):
        self.issues.append(f"{self.path}: {text}")

    def finish(self, what="record"):
        """Report data left unread and entries never opened."""
        if self.remaining():
            self.note(f"{self.remaining()} data bytes of the {what} left unread")
        unopened = [pos for pos, w in self._entries() if not w & DATA_BLOCK and pos not in self.opened]
        if unopened:
            self.note(f"{len(unopened)} entries of the {what} never opened")


def read_field(f, kind, default=MANDATORY, name="field"):
    """One field: a missing optional one takes its default (noted)."""
    try:
        return getattr(f, kind)()
    except Missing:
        if default is MANDATORY:
            raise
        f.note(f"{name} missing, default {default!r} taken")
        return default


# Typed values: (type, payload).  1 null, 2 boolean, 3 number, 4 string,
# anything else undefined without payload.
def write_value(r, value):
    t, v = value
    r.u8(t)
    if t == 2:
        r.u8(1 if v else 0)
    elif t == 3:
        r.f64(v)
    elif t == 4:
        r.str(v)


def read_value(f, name="value"):
    t = read_field(f, "u8", 2, name + " type")
    if t == 2:
        return (2, bool(read_field(f, "u8", 0, name)))
    if t == 3:
        return (3, read_field(f, "f64", 0.0, name))
    if t == 4:
        return (4, read_field(f, "str", "", name))
    return (t, None)


# Resource identifiers sit in a keyless record of their own.
RESID_EMPTY = {"number": -1, "name": "", "part": -1, "type": 1, "editor": -1, "ext": None}


def write_resid(parent, rid, version):
    rid = {**RESID_EMPTY, **rid}
    r = parent.add(Rec(b""))
    r.i32(rid["number"]).str(rid["name"]).i32(rid["part"]).u8(rid["type"]).i32(rid["editor"])
    if version >= 0x5000045 and rid["type"] == 1 and rid["number"] != -1:
        r.str(rid["ext"] or "")
    return r


def read_resid(parent):
    f = parent.open(b"", "resource-id")
    rid = {}
    rid["number"] = read_field(f, "i32", -1, "resource number")
    rid["name"] = read_field(f, "str", "", "resource name")
    rid["part"] = read_field(f, "i32", -1, "resource part")
    rid["type"] = read_field(f, "u8", 1, "resource type")
    rid["editor"] = read_field(f, "i32", -1, "editor resource number")
    rid["ext"] = None
    if f.version >= 0x5000045 and rid["type"] == 1 and rid["number"] != -1:
        rid["ext"] = read_field(f, "str", "", "resource extension")
    f.finish("resource identifier")
    return rid


def _rec_to_bytes(self, data_first=False):
    # Lets a Rec stand wherever the container module's folders are nested.
    return self.encode()


Rec.to_bytes = _rec_to_bytes
