"""The text object (1/4, and 1/32 for the list variant): the player text's
record (text image, text properties, fonts), written with no record of its
own around it; the text properties are a record of their own, around the
active level.

Styles are groups of the text style's fields: `default`, `narration`,
`link0`, `link2`, `link1`, `link3` (the link states in stored order) and
`liststyle`. Lists below the record: `cue ID MS`, `link ID` (its event list
in a `linkevents` record per link, in order), `picture "NAME" "FILE"`, and
`font` resource records."""

from . import records as rc
from . import records_objects as ro
from . import records_text as rt
from .desc import pack_int, pack_str

LIST_VERSION = 0x5000039
BULLET_VERSION = 0x5000038
EXTERNAL_VERSION = 0x5000008
EFFECTS_VERSION = 0x5000048


def _inline(w, name, fn):
    """A group of fields written into this record itself."""
    g = w.get(name)
    w.check()
    node = None
    if g is not None:
        node = rc.Node(g.line, [None] + g.tokens, 0)
        node.children = g.children
    rc.run(rc.Writer(w.folder, node, w.ctx, line=w.line), fn)
    w.done(name)


def _style_with(mask, colour=None, back=None):
    def write(w):
        rt.text_style(_Defaults(w, {"mask": mask, "colour": colour, "backcolour": back}))
    return write


class _Defaults:
    """A writer whose missing fields take other defaults."""

    def __init__(self, w, defaults):
        self._w = w
        self._d = {k: v for k, v in defaults.items() if v is not None}

    def value(self, name, kind, default, when=True):
        return self._w.value(name, kind, self._d.get(name, default), when)

    def __getattr__(self, name):
        return getattr(self._w, name)


def text_part(w):
    v = w.ctx.version
    w.value("content", "str", b"")
    w.value("valign", "i8", 0)
    w.value("richflags", "u32", 1)
    w.value("tabwidth", "i32", 30)
    w.value("textmargins", ("i32", "i32"), (3, 3))
    _inline(w, "default", _style_with(0))
    _inline(w, "narration", _style_with(0x80, 0x6464FF))
    cues = w.lines("cue")
    w.value("cuecount", "i32", len(cues))
    _write_cues(w, cues)
    w.value("narrationsound", "code", rc.ZERO)
    flags = w.value("inputflags", "u32", 0xBE)
    w.value("variable", "str", b"", when=bool(flags & 1))
    w.value("maxlength", "i32", 0, when=bool(flags & 1))
    links = w.lines("link")
    w.value("linkcount", "i32", len(links))
    if links:
        _inline(w, "link0", _style_with(0x80, 0x6464C8))
        _inline(w, "link2", _style_with(0x80, 0x64C864))
        _inline(w, "link1", _style_with(0))
        _inline(w, "link3", _style_with(0x80, 0xC86464))
    for cur in links:
        w.write(pack_int("i32", cur.num("the link id"), cur.line))
        cur.done()
    if v < EXTERNAL_VERSION:
        w.write(b"\x00" * 8)
    else:
        w.nested("external", rc.resid)
    w.value("reservedcode", "code", rc.ZERO)
    events = [n for h, n in w.kids if h == "linkevents"]
    w.records("linkevents")
    for _ in range(len(links) - len(events)):
        w.check()
        w.folder.add(b"")
    w.value("reserved1", "u8", 1)
    w.value("showmode", "u8", 255)
    w.value("hidemode", "u8", 255)
    w.value("reserved4", "i32", 4)
    if v >= BULLET_VERSION:
        w.nested("bulletpicture", rc.resid)
        w.value("bulletcolour", "i32", -1)
        w.value("bulletcolourvalid", "i32", 0)
    if v >= LIST_VERSION:
        w.value("pending", "u8", 1)
        w.value("maskchar", "i8", 42)
        _inline(w, "liststyle", _style_with(0x100, None, 0xFF0000))
        w.value("storeindex", "u8", 0)
        w.value("indexvariable", "str", b"")
        w.value("storetext", "u8", 0)
        w.value("textvariable", "str", b"")
        w.value("arrayindex", "i32", -1)
        w.value("margins", ("i32", "i32", "i32", "i32"), (4, 4, 4, 4))
        pictures = w.lines("picture")
        w.value("picturecount", "i32", len(pictures))
        for cur in pictures:
            name = cur.string()
            path = cur.string()
            cur.done()
            w.check()
            child, entry = w.folder.add(b"")
            child.write(pack_int("i32", -1, cur.line) + pack_str(path) + pack_int("i32", -1, cur.line) +
                        pack_int("u8", 1, cur.line) + pack_int("i32", -1, cur.line))
            w.write(pack_str(name))
    w.value("drawingmode", "u8", 2)
    if v >= EFFECTS_VERSION:
        w.nested("effects", _effects, key=b"TxtT")
    w.value("reserved2", "u8", 0)
    w.value("layoutoption2", "u8", 1)
    w.value("reserved3", "u8", 1)
    w.value("keyboardline", "u8", 0)
    w.value("answerindex", "i32", -1)


def _write_cues(w, cues):
    ids, times = [], []
    for cur in cues:
        cur.at = 1
        ids.append(pack_int("i32", cur.num("a cue id"), cur.line))
        times.append(pack_int("i32", cur.num("a cue time"), cur.line))
        cur.done()
    for raw in ids + times:
        w.write(raw)


def _effects(w):
    """Two `vagi` records: the show effect, then the hide effect."""
    given = [n for h, n in w.kids if h == "vagi"]
    w.records("vagi")
    for _ in range(2 - min(len(given), 2)):
        w.check()
        child, entry = w.folder.add(b"VAGI")
        child.write(b"\x00")


def text_properties(w):
    """The text part follows the active level, from 0x5000039 in a record of its own."""
    w.nested("active", ro.active_properties)
    if w.ctx.version >= LIST_VERSION:
        w.nested("text", text_part)
    else:
        text_part(w)


def player_text_properties(w):
    """Text image; without one the text's properties and the fonts, with one
    the active level alone."""
    image = w.get("textimage")
    w.nested("textimage", rc.resid)
    if image is not None:
        w.nested("active", ro.active_properties)
        return
    w.nested("properties", text_properties)
    fonts = [n for h, n in w.kids if h == "font"]
    w.value("fontcount", "i32", len(fonts))
    w.records("font")


def _write_text_object(w):
    # Unframed: the player text's record starts with the text image identifier where the
    # set list puts it; the text properties then open their own unnamed record.
    rc.property_sets(w, player_text_properties, framed=False)
    w.value("name", "str", b"")
    w.records(*ro.CHILD_RECORDS)


rc.LINE_RECORDS.update({"cue", "link", "picture"})
rc.RECORDS["textobject"] = rc.Rec(_write_text_object, rc.code8_key)
rc.RECORDS["linkevents"] = rc.Rec(rc.event_list, lambda w: b"", head_count=0)
rc.RECORDS["font"] = rc.Rec(rc.resid, lambda w: b"", head_count=0)
rc.CONTENT_RECORDS.append("textobject")
ro.CHILD_RECORDS.append("textobject")
rc.FIELD_LISTS["textobject-properties"] = player_text_properties
rc.FIELD_LISTS["text-part"] = text_part
# A bare properties record (key 0/0/0) for tests of the record alone: the
# text properties' block inside it, as in a property set.
rc.RECORDS["textproperties"] = rc.Rec(lambda w: w.nested("properties", text_properties),
                                      lambda w: rc.code_key((0, 0, 0), w, 8), head_count=0)
rc.FIELD_LISTS["textproperties"] = text_properties
