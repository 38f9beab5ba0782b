"""Saved state of a run: the publication state file and the bookmark file.
An independent writer and a strict reader for each; bytes in, bytes out.

State file: a compressed container, signature "STAT", version 0x01000000.
  folder 1 (key: the 32-bit number 1)
    entry "Views"        data: N (u32), N page codes (8 bytes each)
    entry "Publication"  data: variable block
    entry "Pages"        one entry per page, keyed by its 8-byte code,
                         each with a variable block as its data
    data block           the publication's 16-byte GUID
  variable block = count (u32), then per variable:
    name (u32 length, bytes), attribute flags (u32), kind (u32),
    payload: kind 2 one byte 0/1, kind 3 f64, kind 4 u32 length + bytes.

Bookmark file: count (i32), then per bookmark kind (i16), class id (i16),
unique number (u32), little-endian, stored through a text-mode stream:
every 0x0A is written as 0x0D 0x0A and the pair is read back as 0x0A.

Readings taken where the description leaves a choice:

| question | one side | other side | reading |
|---|---|---|---|
| where the GUID sits in folder 1 | the state file's table lists it first ("order 1", piece-11.md:1482) | a folder writer's data block "is written when the writer is closed, after all its entries" (piece-01.md:2417, 2344, 2346) | the GUID is folder 1's data block, stored after the three entries; the table gives the order of the writer's calls |
| where the count and codes of "Views" sit | "entry keyed Views ...: 32-bit view count N, then N page codes" (piece-11.md:1483) | the property bytes of an object are "in the data block of its folder" (piece-01.md:2332) | the data block of the "Views" entry; the entry has no child entries |
| plain or compressed container | "written with the container's compression setting 6" (piece-11.md:1478) | SetCompression "when the container is not open, also marks the format as compressed" (piece-01.md:2202) | the compressed format id; the strict reader refuses a plain container as not what the writer makes |
| variable kinds other than 2, 3 and 4 | the reader leaves such a value undefined and reads no payload (piece-11.md:1533) | the writer writes only kinds 2 to 4 (piece-11.md:1490, 1524) | the strict reader refuses any other kind: it cannot come from the writer |
| a boolean byte other than 0 and 1 | "one byte 0 or 1" (piece-11.md:1490) | silent on other bytes | refused by the strict reader |
| "Pages" own bytes | silent | "one entry per page" (piece-11.md:1485) | no data block; only keyed entries |
| a lone 0x0D in a bookmark file | "each pair 0x0D 0x0A is taken as one 0x0A, and every other byte, 0x1A included, is data" (piece-11.md:1419) | - | a lone 0x0D is data |
| bookmark records after the count | "records until the count is reached or the file ends; a record cut short ... is not added" (piece-11.md:1420) | a file the writer makes holds exactly count records (1421) | the lenient reading is `read_bookmarks(strict=False)`; the strict reader wants exactly count records and no bytes after |
"""

import struct

from cleanroom.container import Container, FormatError, read_container

SIGNATURE = b"STAT"
VERSION = 0x01000000
LEVEL = 6
KIND_BOOLEAN, KIND_NUMBER, KIND_STRING = 2, 3, 4


def _code(code):
    kind, cls, unique = code
    return struct.pack("<hhI", kind, cls, unique & 0xFFFFFFFF)


def _uncode(b):
    return struct.unpack("<hhI", bytes(b))


class Raw:
    """A value stored under any kind number with no payload: for readers'
    tests, as the writer itself never makes one."""

    def __init__(self, kind):
        self.kind = kind


def _kind(value):
    if isinstance(value, Raw):
        return value.kind
    if isinstance(value, bool):
        return KIND_BOOLEAN
    if isinstance(value, (int, float)):
        return KIND_NUMBER
    if isinstance(value, str):
        return KIND_STRING
    return None


def _w_block(w, variables):
    """variables: (name, value[, attributes]); values that are not a boolean,
    number or string are left out and not counted, as the player's writer does."""
    kept = [v for v in variables if _kind(v[1]) is not None]
    w.u32(len(kept))
    for v in kept:
        name, value = v[0], v[1]
        attributes = v[2] if len(v) > 2 else 0
        b = name.encode("latin-1")
        w.u32(len(b)).raw(b).u32(attributes)
        kind = _kind(value)
        w.u32(kind)
        if isinstance(value, Raw):
            continue
        if kind == KIND_BOOLEAN:
            w.u8(1 if value else 0)
        elif kind == KIND_NUMBER:
            w.f64(float(value))
        else:
            s = value.encode("latin-1")
            w.u32(len(s)).raw(s)


def write_state(guid, views, publication_variables=(), pages=(), omit=()):
    """guid: 16 bytes as stored; views: page codes, one per run view;
    pages: (page code, variables) in page sequence; omit: entry names
    ("Views", "Publication", "Pages") left out, for readers' tests."""
    if len(guid) != 16:
        raise ValueError("a GUID has 16 bytes")
    c = Container(SIGNATURE, VERSION, compressed=True, level=LEVEL)
    top = c.add(1)
    if "Views" not in omit:
        v = top.add(b"Views")
        v.w.u32(len(views))
        for code in views:
            v.w.raw(_code(code))
    if "Publication" not in omit:
        _w_block(top.add(b"Publication").w, publication_variables)
    if "Pages" not in omit:
        folder = top.add(b"Pages")
        for code, variables in pages:
            _w_block(folder.add(_code(code)).w, variables)
    top.data = bytes(guid)
    return c.to_bytes()


def _r_text(d, what):
    n = d.u32(what + " length")
    if n > d.remaining():
        raise FormatError("%s: %s length %d, but only %d bytes remain" % (d.where, what, n, d.remaining()))
    return d.raw(n, what).decode("latin-1")


def _r_block(folder):
    d = folder.data_reader()
    n = d.u32("variable count")
    if n * 13 > d.remaining():
        raise FormatError("%s: %d variables cannot fit the %d bytes left" % (d.where, n, d.remaining()))
    out = []
    for _ in range(n):
        name = _r_text(d, "variable name")
        attributes = d.u32("attribute flags")
        kind = d.u32("value kind")
        if kind == KIND_BOOLEAN:
            b = d.u8("boolean")
            if b not in (0, 1):
                raise FormatError("%s: boolean %r holds %d, not 0 or 1" % (d.where, name, b))
            value = b == 1
        elif kind == KIND_NUMBER:
            value = d.f64("number")
        elif kind == KIND_STRING:
            value = _r_text(d, "string")
        else:
            raise FormatError("%s: variable %r of kind %d; only kinds 2, 3 and 4 are written"
                              % (d.where, name, kind))
        out.append((name, value, attributes))
    d.end("variable block")
    folder.end("variable block")
    return out


def read_state(raw):
    """A dict: guid, views (codes), publication (variables), pages
    ((code, variables) in stored order). Strict: every byte accounted for."""
    c = read_container(raw, SIGNATURE)
    if not c.compressed:
        raise FormatError("state file: a plain container; the state file is written compressed")
    if c.version != VERSION:
        raise FormatError("state file: version 0x%08X, expected 0x%08X" % (c.version, VERSION))
    if c.numbers() != [1]:
        raise FormatError("state file: folders %s, expected folder 1 only" % c.numbers())
    top = c.folder(1)
    v = top.next(b"Views", '"Views"')
    d = v.data_reader()
    n = d.u32("view count")
    if n * 8 != d.remaining():
        raise FormatError("%s: %d views but %d bytes of codes" % (d.where, n, d.remaining()))
    views = [_uncode(d.raw(8, "page code")) for _ in range(n)]
    v.end('"Views"')
    publication = _r_block(top.next(b"Publication", '"Publication"'))
    pages_folder = top.next(b"Pages", '"Pages"')
    pages_folder.no_data()
    pages = []
    while pages_folder.has_next():
        key = pages_folder.peek_key(8)
        if key is None:
            raise FormatError("%s: a keyless entry among the pages" % pages_folder.where)
        pages.append((_uncode(key), _r_block(pages_folder.next(key))))
    top.end("state")
    g = top.data_reader()
    guid = g.raw(16, "GUID") if g.remaining() == 16 else None
    if guid is None:
        raise FormatError("%s: the GUID data block holds %d bytes, not 16" % (top.where, g.remaining()))
    return {"guid": guid, "views": views, "publication": publication, "pages": pages}


# ------------------------------------------------------------ bookmarks

def write_bookmarks(codes):
    """The file's bytes; an empty list writes no file (None)."""
    if not codes:
        return None
    data = struct.pack("<i", len(codes)) + b"".join(_code(c) for c in codes)
    return data.replace(b"\n", b"\r\n")


def read_bookmarks(raw, strict=True):
    data = bytes(raw).replace(b"\r\n", b"\n")
    if len(data) < 4:
        raise FormatError("bookmark file: %d bytes, no count" % len(data))
    n = struct.unpack_from("<i", data)[0]
    body = data[4:]
    whole = len(body) // 8
    if strict:
        if n < 0 or len(body) != 8 * n:
            raise FormatError("bookmark file: count %d but %d bytes of records" % (n, len(body)))
    return [_uncode(body[8 * i:8 * i + 8]) for i in range(min(max(n, 0), whole))]


# ------------------------------------------------------------ report files

def scramble(text, key):
    """One report line as written with a key of two or more characters:
    quote, the bytes combined with the repeating key (a combined quote
    doubled), quote, CR LF. The key starts afresh with every line."""
    text = text.encode("latin-1") if isinstance(text, str) else bytes(text)
    key = key.encode("latin-1") if isinstance(key, str) else bytes(key)
    if len(key) < 2:
        raise ValueError("a scrambling key has at least two characters")
    out = bytearray(b'"')
    for i, b in enumerate(text):
        c = b ^ key[i % len(key)]
        out.append(c)
        if c == 0x22:
            out.append(c)
    return bytes(out + b'"\r\n')


def read_scrambled(raw, key):
    """The texts of a scrambled report file, line by line; strict: every
    line is a quoted field ending in CR LF, and a quote inside is doubled."""
    key = key.encode("latin-1") if isinstance(key, str) else bytes(key)
    raw = bytes(raw)
    texts = []
    pos = 0
    while pos < len(raw):
        if raw[pos] != 0x22:
            raise FormatError("report file: offset %d holds 0x%02X, not the opening quote" % (pos, raw[pos]))
        pos += 1
        field = bytearray()
        while True:
            if pos >= len(raw):
                raise FormatError("report file: line %d has no closing quote" % (len(texts) + 1))
            if raw[pos] == 0x22:
                if raw[pos + 1:pos + 2] == b'"':
                    field.append(0x22)
                    pos += 2
                    continue
                pos += 1
                break
            field.append(raw[pos])
            pos += 1
        if raw[pos:pos + 2] != b"\r\n":
            raise FormatError("report file: line %d does not end in CR LF after its closing quote"
                              % (len(texts) + 1))
        pos += 2
        texts.append(bytes(b ^ key[i % len(key)] for i, b in enumerate(field)).decode("latin-1"))
    return texts


def write_text_report(text):
    """A plain report as the text-mode stream stores it: LF as CR LF."""
    return text.encode("latin-1").replace(b"\n", b"\r\n")


def read_text_report(raw):
    """Strict: every line feed comes as CR LF, as a text-mode stream writes it."""
    raw = bytes(raw)
    bare = raw.replace(b"\r\n", b"").count(b"\n")
    if bare:
        raise FormatError("report file: %d line feeds without a carriage return before them" % bare)
    return raw.replace(b"\r\n", b"\n").decode("latin-1")
