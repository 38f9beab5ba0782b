"""Compiled container and folder tables: an independent writer and a strict reader.

Layout (all little-endian):
  container = format id (16) | signature (4) | version (4) | N (4) | N offsets | folder data
  the offset table's last entry is the end offset (length of the folder data);
  0xFFFFFFFF marks a folder number that is not present.
  top-level record = L (4) | key (first 4 bytes = folder number) | content
  content = folder entries, or (compressed id) one block stream whose
  decompressed bytes are the folder entries.
  folder = entries (word | key | content), then at most one data block
  entry word: bits 0-29 length (key + content), bit 30 keyless, bit 31 data block.

The key length is not stored: the reader is told it when it opens an entry, as
the player's readers are. Everything here is bytes in, bytes out; no file I/O.

Writer side:  Folder, DataWriter, Container(...).to_bytes()
Reader side:  read_container(bytes) -> ContainerReader; .folder(n) -> FolderReader;
              FolderReader.next(key) / .find(key) / .data_reader() -> DataReader
Every structural fault raises FormatError naming what is wrong and where.
"""

import struct

PLAIN_ID = bytes.fromhex("D0D961CC2FF5D84F90A678A813FF9E07")
COMPRESSED_ID = bytes.fromhex("18E0972CC6264A4FB88456D19C68D2E3")
ABSENT = 0xFFFFFFFF
LENGTH_MASK = 0x3FFFFFFF
KEYLESS_BIT = 1 << 30
DATA_BIT = 1 << 31


class FormatError(ValueError):
    """A stored record that the formats do not allow; the message says where."""


def tag(text):
    """A 4-character tag key, stored as its four bytes in reading order."""
    b = text.encode("latin-1") if isinstance(text, str) else bytes(text)
    if len(b) != 4:
        raise ValueError("a tag has 4 characters: %r" % (text,))
    return b


def number_key(number):
    """The 4-byte key of a top-level folder: its number."""
    return struct.pack("<I", number)


# ---------------------------------------------------------------- data bytes

class DataWriter:
    """Builds a data block field by field."""

    def __init__(self):
        self.buf = bytearray()

    def raw(self, b):
        self.buf += bytes(b)
        return self

    def u8(self, v):
        self.buf += struct.pack("<B", v & 0xFF)
        return self

    def i8(self, v):
        self.buf += struct.pack("<b", v)
        return self

    def u16(self, v):
        self.buf += struct.pack("<H", v & 0xFFFF)
        return self

    def i16(self, v):
        self.buf += struct.pack("<h", v)
        return self

    def u32(self, v):
        self.buf += struct.pack("<I", v & 0xFFFFFFFF)
        return self

    def i32(self, v):
        self.buf += struct.pack("<i", v)
        return self

    def u64(self, v):
        self.buf += struct.pack("<Q", v & 0xFFFFFFFFFFFFFFFF)
        return self

    def f32(self, v):
        self.buf += struct.pack("<f", v)
        return self

    def f64(self, v):
        self.buf += struct.pack("<d", v)
        return self

    def bool8(self, v):
        return self.u8(1 if v else 0)

    def bytes(self):
        return bytes(self.buf)


class DataReader:
    """Reads a data block field by field; every read past the end raises."""

    def __init__(self, data, where="data block"):
        self.data = bytes(data)
        self.pos = 0
        self.where = where

    def remaining(self):
        return len(self.data) - self.pos

    def at_end(self):
        return self.pos >= len(self.data)

    def raw(self, n, what="bytes"):
        if n < 0 or self.pos + n > len(self.data):
            raise FormatError("%s: %s needs %d bytes at offset %d, %d remain"
                              % (self.where, what, n, self.pos, self.remaining()))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def _unpack(self, fmt, what):
        size = struct.calcsize(fmt)
        return struct.unpack(fmt, self.raw(size, what))[0]

    def u8(self, what="u8"):
        return self._unpack("<B", what)

    def i8(self, what="i8"):
        return self._unpack("<b", what)

    def u16(self, what="u16"):
        return self._unpack("<H", what)

    def i16(self, what="i16"):
        return self._unpack("<h", what)

    def u32(self, what="u32"):
        return self._unpack("<I", what)

    def i32(self, what="i32"):
        return self._unpack("<i", what)

    def u64(self, what="u64"):
        return self._unpack("<Q", what)

    def f32(self, what="f32"):
        return self._unpack("<f", what)

    def f64(self, what="f64"):
        return self._unpack("<d", what)

    def bool8(self, what="flag"):
        v = self.u8(what)
        if v not in (0, 1):
            raise FormatError("%s: %s is %d, not 0 or 1" % (self.where, what, v))
        return bool(v)

    def end(self, what="record"):
        """Strict end: the block holds nothing after the record."""
        if self.remaining():
            raise FormatError("%s: %d bytes left after the %s at offset %d"
                              % (self.where, self.remaining(), what, self.pos))


# -------------------------------------------------------------- folder tree

class Folder:
    """A folder to write: keyed or keyless child entries, then its data block.

    key None (or b"") makes a keyless entry; a key is 4 bytes for tags, 8 for
    object codes (16 for their text form). `data` None or b"" writes no data
    block, as the writer writes one only when it was given bytes.
    """

    def __init__(self, data=None, entries=None):
        self.data = None if data is None else bytes(data)
        self.entries = list(entries or [])
        self.w = DataWriter()  # fields written one by one; used when data is None

    def own_data(self):
        if self.data is not None:
            return self.data
        return self.w.bytes()

    def add(self, key=None, folder=None):
        """Append a child entry and return the child folder."""
        if folder is None:
            folder = Folder()
        if key is not None:
            key = bytes(key)
        self.entries.append((key or None, folder))
        return folder

    def record(self, key=None, data=None):
        """Append a child that holds only data; returns the child."""
        return self.add(key, Folder(data))

    def to_bytes(self, data_first=False):
        """The folder's bytes. data_first writes the data block before the
        entries: a layout the formats do not allow, for negative tests."""
        out = bytearray()
        block = b""
        data = self.own_data()
        if data:
            if len(data) > LENGTH_MASK:
                raise ValueError("data block too long")
            block = struct.pack("<I", len(data) | DATA_BIT) + data
        if data_first:
            out += block
        for key, child in self.entries:
            body = child.to_bytes(data_first)
            k = key or b""
            length = len(k) + len(body)
            if length > LENGTH_MASK:
                raise ValueError("entry too long")
            word = length | (0 if k else KEYLESS_BIT)
            out += struct.pack("<I", word) + k + body
        if not data_first:
            out += block
        return bytes(out)


class Entry:
    """One stored entry as read: keyless flag and payload (key + content)."""

    def __init__(self, keyless, payload, offset):
        self.keyless = keyless
        self.payload = payload
        self.offset = offset


class FolderReader:
    """A folder parsed strictly, read in stored order like the player does."""

    def __init__(self, raw, where="folder"):
        self.raw = bytes(raw)
        self.where = where
        self.entries = []
        self.data = None
        self.pos = 0
        pos = 0
        size = len(self.raw)
        while pos < size:
            if size - pos < 4:
                raise FormatError("%s: %d stray bytes at offset %d, too short for an entry word"
                                  % (where, size - pos, pos))
            word = struct.unpack_from("<I", self.raw, pos)[0]
            length = word & LENGTH_MASK
            if (word & DATA_BIT) and (word & KEYLESS_BIT):
                raise FormatError("%s: entry word 0x%08X at offset %d has both the data "
                                  "and the keyless bit" % (where, word, pos))
            start = pos + 4
            if start + length > size:
                raise FormatError("%s: entry at offset %d of length %d runs past the folder's "
                                  "%d bytes" % (where, pos, length, size))
            if self.data is not None:
                raise FormatError("%s: entry at offset %d follows the data block; the data "
                                  "block comes after all entries" % (where, pos))
            body = self.raw[start:start + length]
            if word & DATA_BIT:
                self.data = body
            else:
                self.entries.append(Entry(bool(word & KEYLESS_BIT), body, pos))
            pos = start + length
        self.d = DataReader(self.data or b"", where + " data")

    def finish(self, what="record"):
        """Strict end of a record: all entries and all data bytes were read."""
        self.end(what)
        self.d.end(what)

    # -- sequential reading

    def _child(self, entry, key_len, label):
        payload = entry.payload
        if entry.keyless:
            return FolderReader(payload, "%s/%s" % (self.where, label))
        if len(payload) < key_len:
            raise FormatError("%s: keyed entry at offset %d holds %d bytes, less than its "
                              "%d-byte key" % (self.where, entry.offset, len(payload), key_len))
        return FolderReader(payload[key_len:], "%s/%s" % (self.where, label))

    def next(self, key=None, what=None):
        """The next stored entry, which must be keyless (key None) or carry key."""
        label = what or (_show_key(key) if key else "(keyless)")
        if self.pos >= len(self.entries):
            raise FormatError("%s: expected entry %s, but no entries remain" % (self.where, label))
        entry = self.entries[self.pos]
        if key is None or key == b"":
            if not entry.keyless:
                raise FormatError("%s: expected a keyless entry %s at offset %d, found a keyed one"
                                  % (self.where, label, entry.offset))
        else:
            key = bytes(key)
            if entry.keyless:
                raise FormatError("%s: expected entry %s at offset %d, found a keyless one"
                                  % (self.where, label, entry.offset))
            if entry.payload[:len(key)] != key:
                raise FormatError("%s: expected entry %s at offset %d, found key %s"
                                  % (self.where, label, entry.offset,
                                     _show_key(entry.payload[:len(key)])))
        self.pos += 1
        return self._child(entry, len(key or b""), label)

    def peek_key(self, key_len):
        """Key of the next entry (None when keyless, or none left)."""
        if self.pos >= len(self.entries):
            return None
        entry = self.entries[self.pos]
        if entry.keyless:
            return None
        return entry.payload[:key_len]

    def has_next(self):
        return self.pos < len(self.entries)

    def find(self, key, what=None):
        """Forward-only search as the player's folders do: skips entries up to
        the next one with this key; None when no later entry has it."""
        key = bytes(key or b"")
        for i in range(self.pos, len(self.entries)):
            entry = self.entries[i]
            if not key:
                self.pos = i + 1
                return self._child(entry, 0, what or "(first entry)")
            if entry.keyless or entry.payload[:len(key)] != key:
                continue
            self.pos = i + 1
            return self._child(entry, len(key), what or _show_key(key))
        return None

    def keys(self, key_len):
        """Keys of the keyed entries, in stored order."""
        return [e.payload[:key_len] for e in self.entries if not e.keyless]

    def end(self, what="folder"):
        """Strict end: every entry was read."""
        if self.pos < len(self.entries):
            e = self.entries[self.pos]
            raise FormatError("%s: %d unread entries after the %s, the first at offset %d (%s)"
                              % (self.where, len(self.entries) - self.pos, what, e.offset,
                                 "keyless" if e.keyless else "key " + _show_key(e.payload[:4])))

    def data_reader(self, required=True):
        if self.data is None:
            if required:
                raise FormatError("%s: no data block" % self.where)
            return DataReader(b"", self.where + " (no data block)")
        return DataReader(self.data, self.where + " data")

    def no_data(self):
        if self.data is not None:
            raise FormatError("%s: unexpected data block of %d bytes" % (self.where, len(self.data)))


def _show_key(key):
    key = bytes(key)
    if len(key) == 4 and all(32 <= c < 127 for c in key):
        return '"%s"' % key.decode("ascii")
    return key.hex()


# ---------------------------------------------------------------- container

class Container:
    """A container to write: top-level folders by number, in writing order."""

    def __init__(self, signature=b"plxc", version=0, compressed=False, level=0):
        self.signature = tag(signature)
        self.version = version
        self.compressed = compressed
        self.level = level  # 0 stores blocks; any other level packs them
        self.folders = {}   # number -> (key bytes, Folder)

    def add(self, number, folder=None, key=None):
        """Add top-level folder `number`; key defaults to the 4-byte number."""
        if folder is None:
            folder = Folder()
        k = bytes(key) if key is not None else number_key(number)
        if k[:4] != number_key(number):
            raise ValueError("a top-level key starts with its folder number")
        self.folders[number] = (k, folder)
        return folder

    def to_bytes(self):
        count = (max(self.folders) + 1) if self.folders else 0
        offsets = [ABSENT] * count
        body = bytearray()
        for number, (key, folder) in self.folders.items():
            offsets[number] = len(body)
            content = folder.to_bytes()
            if self.compressed:
                content = compress_stream(content, self.level)
            body += struct.pack("<I", len(key) + len(content)) + key + content
        head = bytearray(PLAIN_ID if not self.compressed else COMPRESSED_ID)
        head += self.signature + struct.pack("<II", self.version, count + 1)
        for off in offsets + [len(body)]:
            head += struct.pack("<I", off)
        return bytes(head + body)


class ContainerReader:
    """A container parsed strictly; folders are read on demand by number."""

    def __init__(self, raw, signature=b"plxc", key_len=4):
        raw = bytes(raw)
        self.raw = raw
        self.notes = []
        if len(raw) < 28:
            raise FormatError("container: %d bytes, shorter than the 28-byte header" % len(raw))
        fid = raw[:16]
        if fid == PLAIN_ID:
            self.compressed = False
        elif fid == COMPRESSED_ID:
            self.compressed = True
        else:
            raise FormatError("container: format id %s is neither the plain nor the "
                              "compressed id" % fid.hex())
        self.signature = raw[16:20]
        if signature is not None and self.signature != tag(signature):
            raise FormatError("container: signature %r, expected %r" % (self.signature, tag(signature)))
        self.version, n = struct.unpack_from("<II", raw, 20)
        table_end = 28 + 4 * n
        if table_end > len(raw):
            raise FormatError("container: offset table of %d entries runs past the file's %d bytes"
                              % (n, len(raw)))
        self.table = list(struct.unpack_from("<%dI" % n, raw, 28))
        self.base = table_end
        data_len = len(raw) - table_end
        if n == 0:
            # an empty table is accepted; a committed file has the end entry
            self.offsets = []
            if data_len:
                raise FormatError("container: %d bytes of folder data but no offset table" % data_len)
            self.folders = {}
            return
        self.offsets = self.table[:-1]
        if self.table[-1] != data_len:
            raise FormatError("container: end offset %d differs from the %d bytes of folder data"
                              % (self.table[-1], data_len))
        self.folders = {}
        spans = []
        for number, off in enumerate(self.offsets):
            if off == ABSENT:
                continue
            if off + 4 + key_len > data_len:
                raise FormatError("container: folder %d at offset %d runs past the folder data"
                                  % (number, off))
            start = table_end + off
            length = struct.unpack_from("<I", raw, start)[0]
            if length < key_len or off + 4 + length > data_len:
                raise FormatError("container: folder %d at offset %d has length %d, past the "
                                  "folder data of %d bytes" % (number, off, length, data_len))
            key = raw[start + 4:start + 4 + key_len]
            if key[:4] != number_key(number):
                raise FormatError("container: folder %d at offset %d carries the number %d"
                                  % (number, off, struct.unpack("<I", key[:4])[0]))
            content = raw[start + 4 + key_len:start + 4 + length]
            self.folders[number] = (key, content)
            spans.append((off, off + 4 + length, number))
        spans.sort()
        end = 0
        for a, b, number in spans:
            if a < end:
                raise FormatError("container: folder %d at offset %d overlaps the folder before it"
                                  % (number, a))
            if a > end:
                self.notes.append("%d unused bytes before folder %d" % (a - end, number))
            end = b
        if end < data_len:
            self.notes.append("%d unused bytes after the last folder" % (data_len - end))

    def numbers(self):
        return sorted(self.folders)

    def has(self, number):
        return number in self.folders

    def content(self, number):
        """The folder's entry bytes (decompressed in a compressed container)."""
        if number not in self.folders:
            raise FormatError("container: no folder %d" % number)
        content = self.folders[number][1]
        if self.compressed:
            content = decompress_stream(content, "folder %d" % number)
        return content

    def folder(self, number):
        return FolderReader(self.content(number), "folder %d" % number)


def read_container(raw, signature=b"plxc", key_len=4):
    return ContainerReader(raw, signature, key_len)


# ------------------------------------------------------- compressed streams

LEVEL_BLOCK = {0: 0x8000, 1: 0x4000, 2: 0x8000, 3: 0x10000, 4: 0x20000, 5: 0x40000,
               6: 0x80000, 7: 0xC0000, 8: 0x100000, 9: 0x200000}


def compress_stream(data, level=0, blocked=False):
    """T, then blocks: level 0 stores ("NC"), other levels pack ("JC") and
    store a block that does not shrink. Unblocked: one block for the whole."""
    size = LEVEL_BLOCK[level]
    pieces = [data[i:i + size] for i in range(0, len(data), size)] if blocked else [data]
    out = bytearray(struct.pack("<I", len(data)))
    for piece in pieces:
        if not piece:
            continue
        payload = None
        if level:
            packed = pack_block(piece)
            if len(packed) <= len(piece):
                payload = packed
        if payload is None:
            payload = b"NC" + piece
        out += struct.pack("<I", len(payload)) + payload
    return bytes(out)


def decompress_stream(stream, where="stream"):
    """The decompressed bytes; strict: the blocks fill exactly T bytes."""
    if len(stream) < 4:
        raise FormatError("%s: compressed stream of %d bytes has no total length" % (where, len(stream)))
    total = struct.unpack_from("<I", stream, 0)[0]
    pos = 4
    out = bytearray()
    index = None
    while pos < len(stream):
        if pos + 4 > len(stream):
            raise FormatError("%s: %d stray bytes at offset %d" % (where, len(stream) - pos, pos))
        b = struct.unpack_from("<I", stream, pos)[0]
        if b <= 1 or pos + 4 + b > len(stream):
            raise FormatError("%s: block at offset %d has length %d (stream of %d bytes)"
                              % (where, pos, b, len(stream)))
        payload = stream[pos + 4:pos + 4 + b]
        t = payload[:2]
        if index is not None and len(index[1]) > 0:
            k = index[2]
            if k < len(index[1]) and t in (b"NC", b"JC") and index[1][k] not in (0, pos):
                raise FormatError("%s: block index entry %d is %d, the block is at %d"
                                  % (where, k, index[1][k], pos))
        if t == b"NC":
            out += payload[2:]
        elif t == b"JC":
            out += unpack_block(payload, "%s block at %d" % (where, pos))
        elif t == b"ID":
            if b < 6 or (b - 6) % 4:
                raise FormatError("%s: block index of %d bytes" % (where, b))
            s = struct.unpack_from("<I", payload, 2)[0]
            entries = list(struct.unpack_from("<%dI" % ((b - 6) // 4), payload, 6))
            index = [s, entries, 0]
        # any other tag carries no data
        if t in (b"NC", b"JC") and index is not None:
            index[2] += 1
        pos += 4 + b
    if len(out) != total:
        raise FormatError("%s: blocks hold %d bytes, the total length says %d" % (where, len(out), total))
    return bytes(out)


# -------------------------------------------------------------- block codec

def _bonus(distance):
    if distance < 0x80:
        return 4
    if distance <= 0x27E:
        return 0
    if distance <= 0x37FE:
        return 1
    if distance <= 0xFFFF:
        return 2
    return 3


class _Bits:
    def __init__(self, words, where):
        self.words = words
        self.i = 0
        self.bit = 32
        self.where = where

    def take(self):
        if self.bit == 32:
            if self.i >= len(self.words):
                raise FormatError("%s: packed data ends before its end command" % self.where)
            self.cur = self.words[self.i]
            self.i += 1
            self.bit = 0
        v = (self.cur >> (31 - self.bit)) & 1
        self.bit += 1
        return v

    def field(self, n):
        v = 0
        for _ in range(n):
            v = (v << 1) | self.take()
        return v

    def gamma(self):
        v = 1
        while True:
            v = 2 * v + self.take()
            if not self.take():
                return v


def unpack_block(payload, where="packed block"):
    if payload[:2] != b"JC" or len(payload) < 6:
        raise FormatError("%s: not a packed block" % where)
    u = struct.unpack_from("<I", payload, 2)[0]
    if u == 0:
        raise FormatError("%s: unpacked length 0" % where)
    body = payload[6:]
    if len(body) % 4:
        raise FormatError("%s: bit stream of %d bytes is not whole 32-bit words" % (where, len(body)))
    words = struct.unpack("<%dI" % (len(body) // 4), body)
    bits = _Bits(words, where)
    out = bytearray()
    last = 1
    width, base = None, 0
    k = 8

    def copy(distance, length):
        if distance > len(out) or distance <= 0:
            raise FormatError("%s: copy from distance %d with %d bytes out" % (where, distance, len(out)))
        if len(out) + length > u:
            raise FormatError("%s: output passes the unpacked length %d" % (where, u))
        for _ in range(length):
            out.append(out[-distance])

    def put(b):
        if len(out) >= u:
            raise FormatError("%s: output passes the unpacked length %d" % (where, u))
        out.append(b)

    while True:
        if bits.take():
            if width is None:
                raise FormatError("%s: literal before any literal mode" % where)
            put((bits.field(width) + base) & 0xFF)
        elif bits.take():
            g = bits.gamma()
            if g == 2:
                copy(last, bits.gamma())
            else:
                d = ((g - 3) << k) | bits.field(k)
                last = d
                copy(d, bits.gamma() + _bonus(d))
        elif not bits.take():
            d = bits.field(7)
            n = bits.field(2)
            if d:
                copy(d, n + 2)
                last = d
            elif n == 0:
                break
            else:
                k = bits.field(n + 3)
                if k == 0:
                    raise FormatError("%s: index width 0" % where)
        else:
            v = bits.field(4)
            if v >= 2:
                copy(v - 1, 1)
            elif v == 1:
                put(0)
            elif bits.take():
                while True:
                    for _ in range(256):
                        put(bits.field(8))
                    if not bits.take():
                        break
            else:
                width = 7 + bits.take()
                base = bits.field(8) if width == 7 else 0
    if len(out) != u:
        raise FormatError("%s: unpacked %d bytes, the block says %d" % (where, len(out), u))
    return bytes(out)


class _BitOut:
    def __init__(self):
        self.words = []
        self.cur = 0
        self.n = 0

    def put(self, v, n=1):
        for i in range(n - 1, -1, -1):
            self.cur = (self.cur << 1) | ((v >> i) & 1)
            self.n += 1
            if self.n == 32:
                self.words.append(self.cur)
                self.cur, self.n = 0, 0

    def gamma(self, v):
        assert v >= 2
        nb = v.bit_length()
        for i in range(nb - 2, -1, -1):
            self.put((v >> i) & 1)
            self.put(1 if i else 0)

    def finish(self):
        if self.n:
            self.words.append(self.cur << (32 - self.n))
            self.cur, self.n = 0, 0
        return struct.pack("<%dI" % len(self.words), *self.words)


def pack_block(data):
    """A simple, valid packer: 8-bit literals, near-byte and zero codes,
    short, repeat and long matches found greedily. Not the size-tuned one."""
    bo = _BitOut()
    bo.put(0b001, 3)
    bo.put(0, 4)
    bo.put(0)         # literal control: mode
    bo.put(1)         # W = 8, base 0
    last = 1
    heads = {}
    i = 0
    n = len(data)
    while i < n:
        best_d, best_l = 0, 0
        if i + 2 < n:
            key = data[i:i + 3]
            for j in reversed(heads.get(key, [])[-16:]):
                d = i - j
                length = 3
                while i + length < n and data[j + length] == data[i + length] and length < 0xFFFF:
                    length += 1
                if length > best_l:
                    best_d, best_l = d, length
        used = 0
        if best_l >= 2:
            d, length = best_d, best_l
            if d == last:
                bo.put(0b01, 2)
                bo.gamma(2)
                bo.gamma(length)
                used = length
            elif d <= 0x7F and length <= 5:
                bo.put(0b000, 3)
                bo.put(d, 7)
                bo.put(length - 2, 2)
                used = length
                last = d
            elif length - _bonus(d) >= 2:
                bo.put(0b01, 2)
                bo.gamma((d >> 8) + 3)
                bo.put(d & 0xFF, 8)
                bo.gamma(length - _bonus(d))
                used = length
                last = d
            elif d <= 0x7F:
                bo.put(0b000, 3)
                bo.put(d, 7)
                bo.put(3, 2)
                used = 5
                last = d
        if not used:
            b = data[i]
            near = 0
            for dd in range(1, min(i, 14) + 1):
                if data[i - dd] == b:
                    near = dd
                    break
            if b == 0:
                bo.put(0b001, 3)
                bo.put(1, 4)
            elif near:
                bo.put(0b001, 3)
                bo.put(near + 1, 4)
            else:
                bo.put(1)
                bo.put(b, 8)
            used = 1
        for p in range(i, i + used):
            if p + 2 < n:
                heads.setdefault(data[p:p + 3], []).append(p)
        i += used
    bo.put(0b000, 3)
    bo.put(0, 7)
    bo.put(0, 2)
    return b"JC" + struct.pack("<I", len(data)) + bo.finish()
