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

Choices this reading makes where the layout leaves room:
- The GUID is folder 1's data block, stored after its three entries (a
  folder's data block always follows its entries).
- "Views" keeps its count and codes in its data block, with no entries.
- The container is the compressed form; a plain one is refused.
- Only kinds 2, 3 and 4 are written; the strict reader refuses others and
  a boolean byte other than 0 or 1 (the player leaves such a value
  undefined). "Pages" has keyed entries only, no data block.
- A page's kept variables are those of the list in its properties record
  (the index record repeats it); each is saved with its value in the
  page's scope when the snapshot is taken, not its initial value, which
  would lose every kept value.
- Bookmark file: a lone 0x0D is data; the strict reader wants exactly
  count records, `read_bookmarks(strict=False)` takes the whole records
  before the end, as the player does.
- Plain report files store LF as CR LF; a scrambled line's key starts
  afresh with every written text.

Report files (one scrambled line per written text, or plain text) and the
test options' record ("CBT", read by `publication.r_tests`) are checked here
against the player as well.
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
