"""Containers: folders of keyed entries, the header and folder table, the
compressed folder streams, and publications appended to a host file."""

import struct

from . import codec

PLAIN_ID = bytes.fromhex("D0D961CC2FF5D84F90A678A813FF9E07")
COMPRESSED_ID = bytes.fromhex("18E0972CC6264A4FB88456D19C68D2E3")
EMBED_MARKER = bytes.fromhex("803A72EDF3BFD211808B000000000000")

NO_KEY = 0x40000000
DATA_BLOCK = 0x80000000
LENGTH_MASK = 0x3FFFFFFF

BLOCK_SIZES = [0x8000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0xC0000, 0x100000, 0x200000]


class Entry:
    """One entry of a folder: a key (b"" for none) and the folder one level down.

    word, when set, replaces the whole entry word; length replaces only its
    length bits. cut shortens the entry's bytes (word, key and content) to
    that many."""

    def __init__(self, key=b"", keyless=None):
        self.key = bytes(key)
        self.keyless = (len(self.key) == 0) if keyless is None else keyless
        self.folder = Folder()
        self.word = None
        self.length = None
        self.cut = None
        self.line = 0

    def to_bytes(self):
        content = self.folder.to_bytes()
        length = len(self.key) + len(content)
        word = (length if self.length is None else self.length) & LENGTH_MASK
        if self.keyless:
            word |= NO_KEY
        if self.word is not None:
            word = self.word
        out = struct.pack("<I", word) + self.key + content
        return out if self.cut is None else out[:self.cut]


class Folder:
    """Entries, then at most one data block."""

    def __init__(self):
        self.entries = []
        self.data = None  # bytearray once anything was written
        self.data_word = None
        self.data_cut = None

    def add(self, key=b"", keyless=None):
        entry = Entry(key, keyless)
        self.entries.append(entry)
        return entry.folder, entry

    def write(self, raw):
        if self.data is None:
            self.data = bytearray()
        self.data += raw

    def to_bytes(self):
        out = bytearray()
        for entry in self.entries:
            out += entry.to_bytes()
        if self.data is not None:
            word = DATA_BLOCK | len(self.data) if self.data_word is None else self.data_word
            block = struct.pack("<I", word) + bytes(self.data)
            out += block if self.data_cut is None else block[:self.data_cut]
        return bytes(out)


class TopFolder:
    """A top-level folder: its number, extra key bytes after the number, and
    the entries. Stream settings apply in compressed containers."""

    def __init__(self, number):
        self.number = number
        self.key_extra = b""
        self.folder = Folder()
        self.record_length = None  # overrides L
        self.blocked = None
        self.index = None
        self.level = None
        self.extra_blocks = []  # (position, payload): blocks of other tags
        self.total = None  # overrides T
        self.line = 0


def block_size(level):
    return BLOCK_SIZES[level]


def compress_stream(raw, level, blocked=False, index=False, extra_blocks=(), total=None):
    """A compressed stream: T, then the blocks. Unblocked streams are one
    block; blocked ones are cut at the level's block size, with an optional
    index block right after T. extra_blocks are (block number, payload)
    pairs put before that block; their payloads carry no data."""
    size = block_size(level)
    if blocked:
        pieces = [raw[i:i + size] for i in range(0, len(raw), size)]
    else:
        pieces = [raw] if raw else []
    head = struct.pack("<I", len(raw) if total is None else total)
    extra = {}
    for where, payload in extra_blocks:
        extra.setdefault(where, []).append(payload)
    blocks = []
    for number, piece in enumerate(pieces):
        for payload in extra.pop(number, []):
            blocks.append((False, payload))
        packed = codec.pack(piece, size + 1) if level > 0 else None
        blocks.append((True, packed if packed is not None else b"NC" + piece))
    for where in sorted(extra):
        for payload in extra[where]:
            blocks.append((False, payload))
    index_block = b""
    if index:
        slots = len(raw) // size + 1
        index_len = 4 + 2 + 4 + 4 * slots
        offsets = []
        at = 4 + index_len
        for carries, payload in blocks:
            if carries:
                offsets.append(at)
            at += 4 + len(payload)
        offsets += [0] * (slots - len(offsets))
        payload = b"ID" + struct.pack("<I", size) + b"".join(struct.pack("<I", o) for o in offsets)
        index_block = struct.pack("<I", len(payload)) + payload
    body = b"".join(struct.pack("<I", len(p)) + p for _, p in blocks)
    return head + index_block + body


class Container:
    def __init__(self):
        self.compressed = False
        self.level = 6
        self.blocked = False
        self.index = False
        self.signature = b"plxc"
        self.version = 0
        self.format_id = None  # overrides the format id
        self.table_count = None  # overrides N
        self.table_overrides = {}  # table entry -> value
        self.cut = None
        self.folders = []  # in write order

    def folder(self, number):
        for top in self.folders:
            if top.number == number:
                return top
        return None

    def add_folder(self, number):
        if self.folder(number) is not None:
            raise ValueError("folder %d is used twice" % number)
        top = TopFolder(number)
        self.folders.append(top)
        return top

    def folder_content(self, top):
        raw = top.folder.to_bytes()
        if not self.compressed:
            return raw
        level = self.level if top.level is None else top.level
        blocked = self.blocked if top.blocked is None else top.blocked
        index = self.index if top.index is None else top.index
        return compress_stream(raw, level, blocked, index and blocked, top.extra_blocks, top.total)

    def to_bytes(self):
        count = max((t.number for t in self.folders), default=-1) + 1
        table = [0xFFFFFFFF] * count
        data = bytearray()
        for top in self.folders:
            table[top.number] = len(data)
            key = struct.pack("<I", top.number) + top.key_extra
            content = self.folder_content(top)
            length = len(key) + len(content) if top.record_length is None else top.record_length
            data += struct.pack("<I", length) + key + content
        table.append(len(data))
        for at, value in self.table_overrides.items():
            while at >= len(table):
                table.append(0xFFFFFFFF)
            table[at] = value
        fid = self.format_id or (COMPRESSED_ID if self.compressed else PLAIN_ID)
        n = len(table) if self.table_count is None else self.table_count
        out = fid + self.signature + struct.pack("<II", self.version, n)
        out += b"".join(struct.pack("<I", v) for v in table) + bytes(data)
        return out if self.cut is None else out[:self.cut]


def embed(host, payload):
    """The host with the payload appended and a trailer after it. A host
    that already ends with a trailer has its marker overwritten, so its
    trailer now describes the new data; any other host keeps all its
    bytes."""
    host = bytes(host)
    if host.endswith(EMBED_MARKER):
        host = host[:-16]
    return host + payload + struct.pack("<I", len(payload)) + EMBED_MARKER


def part_name(base, part, extension):
    """The file name of part n of a publication: base_%08x.ext (part 0 is the main file)."""
    return "%s_%08x%s" % (base, part, extension)
