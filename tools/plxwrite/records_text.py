"""The text style record as the rich-text style reads it, the modify-text
look element (3/124) that holds one, and a bare `textstyle` record (key
0/0/0) for tests of the style alone."""

from . import records as rc
from .desc import pack_int

UNDERLINE_VERSION = 0x5000041
TRANSPARENCY_VERSION = 0x5000043
CURRENT_MASK_VERSION = 0x5000051
KERNING_VERSION = 0x5000052


def stored_mask(mask, version):
    """The mask the reader works with: older records keep bits 0x2FFF and
    move bits 0x7FC000 up by two."""
    if version < CURRENT_MASK_VERSION:
        return (mask & 0x2FFF) | ((mask & 0x7FC000) << 2)
    return mask


def text_style(w):
    """The style's fields behind its mask: `linkid N` and `tab KIND POS`
    lines below the record, behind their counts."""
    version = w.ctx.version
    mask = stored_mask(w.value("mask", "u32", 0), version)
    w.value("flags", "u32", 0)
    w.value("font", "str", b"Times New Roman", when=bool(mask & 0x20))
    w.value("halfpoints", "i32", 24, when=bool(mask & 0x40))
    w.value("colour", "u32", 0, when=bool(mask & 0x80))
    w.value("backcolour", "u32", 0xFFFFFF, when=bool(mask & 0x100))
    w.value("shadowcolour", "u32", 0x969696, when=bool(mask & 0x200))
    if mask & 0x400:
        w.counted_lines("linkid", "ids", "u32", lambda cur: _one(cur, "the id"))
    else:
        w.consumed.add("linkid")
    w.value("alignment", "i32", 0, when=bool(mask & 0x10000))
    w.value("linespacing", "i32", 240, when=bool(mask & 0x20000))
    w.value("first", "i32", 0, when=bool(mask & 0x100000))
    w.value("left", "i32", 0, when=bool(mask & 0x40000))
    w.value("right", "i32", 0, when=bool(mask & 0x80000))
    if mask & 0x400000:
        w.counted_lines("tab", "tabs", "u32", _tab)
    else:
        w.consumed.add("tab")
    w.value("underline", "i32", 0, when=version >= UNDERLINE_VERSION and bool(mask & 0x4))
    w.value("backtransparency", "i32", 255, when=version >= TRANSPARENCY_VERSION and bool(mask & 0x100))
    w.value("shadowtransparency", "i32", 255, when=version >= TRANSPARENCY_VERSION and bool(mask & 0x200))
    w.value("kerning", "str", b"", when=version >= KERNING_VERSION and bool(mask & 0x2000))
    w.value("spacing", "i32", 100, when=version >= KERNING_VERSION and bool(mask & 0x4000))


def _one(cur, what):
    v = cur.num(what)
    cur.done()
    return pack_int("i32", v, cur.line)


def _tab(cur):
    kind = cur.num("the tab kind")
    pos = cur.num("the tab position")
    cur.done()
    return pack_int("i32", kind, cur.line) + pack_int("i32", pos, cur.line)


def modify_text_element(w):
    """The style applied to the whole text, then the replacement text."""
    text_style(w)
    w.value("text", "str", b"")


rc.LINE_RECORDS.update({"linkid", "tab"})
rc.RECORDS["textstyle"] = rc.Rec(text_style, lambda w: rc.code_key((0, 0, 0), w, 8), head_count=0)
rc.FIELD_LISTS["textstyle"] = text_style

from . import records_appear as _ra  # noqa: E402
from . import records_runview as _rv  # noqa: E402

_ra.LOOK_ELEMENTS["modifytext"] = (modify_text_element, 124)
_rv.ELEMENTS["modifytext"] = modify_text_element
_rv._KEYS["modifytext"] = (3, 124, 0)
rc.RECORDS["modifytext"] = rc.Rec(modify_text_element, lambda w: rc.code_key((3, 124, 0), w, 8), head_count=0)
rc.FIELD_LISTS["modifytext"] = modify_text_element
