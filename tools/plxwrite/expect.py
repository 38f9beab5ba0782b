"""What plxdump prints for a container made here: its listing, and the data
blocks it extracts by path. Built from the tree as meant, not by reading the
bytes back, so that a writer fault and a reader fault cannot cancel out."""

import struct

from . import container as ct


class NoListing(Exception):
    pass


def _hex(raw):
    return raw.hex().upper()


def _printable(raw):
    if all(0x20 <= b <= 0x7E for b in raw):
        return raw.decode("ascii")
    return ""


def _guid_text(fid):
    a, b, c = struct.unpack_from("<IHH", fid)
    d = fid[8:]
    return "{%08X-%04X-%04X-%02X%02X-%s}" % (a, b, c, d[0], d[1], _hex(d[2:]))


def _damaged(folder):
    if folder.data_word is not None or folder.data_cut is not None:
        return True
    for e in folder.entries:
        if e.word is not None or e.length is not None or e.cut is not None or e.keyless != (len(e.key) == 0):
            return True
        if _damaged(e.folder):
            return True
    return False


def _data_text(folder):
    return "none" if folder.data is None else "%d bytes" % len(folder.data)


def _entries(folder, depth, key_length, lines):
    indent = "  " * depth
    for e in folder.entries:
        content = e.folder.to_bytes()
        length = len(e.key) + len(content)
        if e.key:
            if key_length is not None and len(e.key) != key_length:
                raise NoListing("an entry (line %d) has a key of %d bytes, not %d" % (e.line, len(e.key), key_length))
            text = _printable(e.key)
            key = "key " + _hex(e.key) + (' "%s"' % text if text else "")
            word = length
        else:
            key = "(no key)"
            word = length | ct.NO_KEY
        lines.append("%sentry 0x%08X %s, %d bytes, data block %s" % (indent, word, key, length, _data_text(e.folder)))
        _entries(e.folder, depth + 1, key_length, lines)
    if folder.data is not None:
        lines.append("%sentry 0x%08X data block, %d bytes" % (indent, ct.DATA_BLOCK | len(folder.data), len(folder.data)))


def listing(box, path, key_length=None):
    """plxdump's listing of the container (key_length: the --key it is run with)."""
    if box.format_id or box.table_count is not None or box.table_overrides or box.cut is not None:
        raise NoListing("the header is damaged on purpose")
    for top in box.folders:
        if top.key_extra or top.record_length is not None or top.total is not None:
            raise NoListing("folder %d is damaged on purpose" % top.number)
        if _damaged(top.folder):
            raise NoListing("folder %d is damaged on purpose" % top.number)
    fid = ct.COMPRESSED_ID if box.compressed else ct.PLAIN_ID
    sig = _printable(box.signature)
    lines = ["file: %s" % path,
             "format: %s (%s)" % (_guid_text(fid), "compressed folders" if box.compressed else "plain folders"),
             "signature: %s" % ('"%s"' % sig if sig else _hex(box.signature)),
             "version: 0x%08X" % box.version]
    count = max((t.number for t in box.folders), default=-1) + 1
    offsets = {}
    at = 0
    for top in box.folders:
        offsets[top.number] = at
        at += 4 + 4 + len(box.folder_content(top))
    lines.append("folder table: %d entries" % (count + 1))
    for i in range(count):
        lines.append("  [%d] absent" % i if i not in offsets else "  [%d] offset 0x%08X" % (i, offsets[i]))
    lines.append("  [%d] offset 0x%08X" % (count, at))
    by_number = {t.number: t for t in box.folders}
    for i in range(count):
        top = by_number.get(i)
        if top is None:
            continue
        raw = top.folder.to_bytes()
        record = 4 + len(box.folder_content(top))
        lines.append("folder %d: record %d bytes, content %d bytes%s, data block %s" % (
            i, record, len(raw), " (decompressed)" if box.compressed else "", _data_text(top.folder)))
        _entries(top.folder, 1, key_length, lines)
    lines.append("folder table [%d]: end of folder data" % count)
    return "\n".join(lines) + "\n"


def _path_key(key):
    if len(key) == 4:
        return "0x%08X" % struct.unpack("<I", key)[0]
    if len(key) == 8:
        return "0x%016X" % struct.unpack("<Q", key)[0]
    text = _printable(key)
    if text and "/" not in text and not (len(text) == 10 and text[:2].lower() == "0x"):
        return text
    return None


def _reachable(folder, index, key):
    """Whether a keyed open of key from the folder's start finds entry index first."""
    for e in folder.entries[:index]:
        if e.keyless:
            continue
        if e.to_bytes()[4:4 + len(key)] == key:
            return False
    return True


def blocks(box):
    """(plxdump -x path, bytes) for every data block that a path can reach."""
    out = []

    def walk(folder, path):
        if folder.data is not None:
            out.append(("/".join(path), bytes(folder.data)))
        for i, e in enumerate(folder.entries):
            if e.keyless:
                continue
            text = _path_key(e.key)
            if text is None or not _reachable(folder, i, e.key):
                continue
            walk(e.folder, path + [text])

    for top in box.folders:
        if top.key_extra or _damaged(top.folder):
            continue
        walk(top.folder, [str(top.number)])
    return out
