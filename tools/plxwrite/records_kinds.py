"""Object kinds placed on pages: the button (1/2), the image (1/3), the
frames (1/1, 1/13, 1/14, 1/15) and the scroll bar (1/16). Each is an active
object whose property sets hold its own fields around the active level."""

from . import records as rc
from . import records_objects as ro

FIELDS_VERSION = 0x5000000
QUESTION_VERSION = 0x50000FF
SB_OLD_CODES_VERSION = 0x100001
SB_OLD_CODE_VERSION = 0x5000000
SB_FRACTIONS_VERSION = 0x5000013


def button_properties(w):
    """Kind, group, state and variable, indicator; then the active level
    (before 0x5000000 the hot-spot level alone)."""
    if w.ctx.version < FIELDS_VERSION:
        w.nested("hotspot", ro.hotspot_properties)
        return
    kind = w.value("kind", "u8", 0)
    w.value("group", "i16", 1, when=kind == 2)
    w.value("down", "u8", 0)
    w.value("linked", "u8", 0)
    w.value("variable", "str", b"")
    w.value("side", "i32", 0)
    w.value("size", "i32", 20)
    w.value("gap", "i32", 4)
    w.nested("active", ro.active_properties)


def image_properties(w):
    w.nested("active", ro.active_properties)


def frame_properties(w):
    """The active level (the hot-spot level before 0x5000000); the question
    record's bytes follow as raw `data` lines above 0x50000FF."""
    if w.ctx.version < FIELDS_VERSION:
        w.nested("hotspot", ro.hotspot_properties)
    else:
        w.nested("active", ro.active_properties)


def scrollbar_properties(w):
    """Own fields first, then the active level; unframed (no unnamed record around them)."""
    v = w.ctx.version
    w.value("vertical", "i32", 1)
    for name in ("back", "forward", "thumb"):
        w.value(name, "code", rc.ZERO)
    if v <= SB_OLD_CODES_VERSION:
        for i in range(4):
            w.value("oldcode%d" % (i + 1), "code", rc.ZERO)
    if v <= SB_OLD_CODE_VERSION:
        w.value("oldcode", "code", rc.ZERO)
    if v < SB_FRACTIONS_VERSION:
        w.value("oldvisible", "f64", 0.1)
        w.value("oldposition", "f64", 0.0)
    w.value("extraflag", "u8", 0)
    w.value("proportional", "u8", 1)
    w.value("extra", "code", rc.ZERO)
    w.nested("active", ro.active_properties)


VIDEO_EXTRA_VERSION = 0x5000021


def video_properties(w):
    """The video (1/5): `flags` (scale mode in bits 0-1, 0x04 keep aspect, 0x08 autoplay,
    0x10 window, 0x20 colour key, 0x80 close on stop, 0x100 rewind at end, 0x200 drawn
    stream, 0x400 no overlay), `loop`, `keylow`, `silent`, two carried bytes above
    0x5000021, the `file` identifier, `keyhigh`, a carried word, `online`, `embedded`;
    then the active level."""
    w.value("flags", "u16", 0x10)
    w.value("loop", "i16", 0)
    w.value("keylow", "i32", -1)
    w.value("silent", "u8", 0)
    if w.ctx.version > VIDEO_EXTRA_VERSION:
        w.value("extra1", "u8", 255)
        w.value("extra2", "u8", 255)
    w.nested("file", rc.resid)
    w.value("keyhigh", "i32", 0)
    w.value("extraword", "u32", 0x00080008)
    w.value("online", "u8", 0)
    w.value("embedded", "u8", 1)
    w.nested("active", ro.active_properties)


def video_action(w):
    """The video action (3/5): the object-action fields (`action` 320 play, 321 stop,
    322 seek, 323 stop and rewind), `first` (start or seek position), `second` (end or
    seek mode) and `events`."""
    rc.action_fields(w)
    w.value("first", "i32", -1)
    w.value("second", "i32", -1)
    w.value("events", "u8", 1)


rc.RECORDS["videoaction"] = rc.Rec(video_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("videoaction")
rc.FIELD_LISTS["videoaction"] = video_action


def bookmark_action(w):
    """The bookmark action (3/24): the object-action fields (`action` 950 add, 951 edit, 952 next,
    953 previous, 954 current, 955 remove all) and the `stored` object code."""
    rc.action_fields(w)
    w.value("stored", "code", (0, 0, 0))


rc.RECORDS["bookmarkaction"] = rc.Rec(bookmark_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("bookmarkaction")
rc.FIELD_LISTS["bookmarkaction"] = bookmark_action


BROWSER_PAGE_TEXT_VERSION = 0x5000034


def browser_properties(w):
    """The browser (1/17), in the object's unnamed properties record: the graphical level, then `navigate`
    (at page start), the `page` (a text up to 0x5000034, then an identifier), `askfirst`,
    `border`, `status`, `requestflag`, `external` (open in the reader's browser) and a
    `text` nothing reads."""
    w.nested("graphical", ro.graphical_properties)
    w.value("navigate", "u8", 1)
    if w.ctx.version <= BROWSER_PAGE_TEXT_VERSION:
        w.value("pagetext", "str", b"")
    else:
        w.nested("page", rc.resid)
    w.value("askfirst", "u8", 0)
    w.value("border", "u8", 1)
    w.value("status", "u8", 1)
    w.value("requestflag", "u8", 0)
    w.value("external", "u8", 1)
    w.value("text", "str", b"")


def browser_action(w):
    """The browser action (3/25): the object-action fields (`action` 981 navigate, 982 to the
    variable, 983-989 stop, back, forward, home, poll, print, refresh), before 0x5000019 a
    command `index` first; then the `address`, a `flag` and the `variable`."""
    rc.action_fields(w)
    if w.ctx.version < 0x5000019:
        w.value("index", "u8", 0)
    w.value("address", "str", b"")
    w.value("flag", "u8", 0)
    w.value("variable", "str", b"")


rc.RECORDS["browseraction"] = rc.Rec(browser_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("browseraction")
rc.FIELD_LISTS["browseraction"] = browser_action


def panorama_properties(w):
    """The panorama (1/12): `flags` (0x04 keep aspect, 0x08 controller option, 0x20 mouse
    panning, scale mode in bits 6-7), the `file` identifier, then the graphical level."""
    w.value("flags", "u16", 0x00AC)
    w.nested("file", rc.resid)
    w.nested("graphical", ro.graphical_properties)


def panorama_action(w):
    """The panorama action (3/74): the object-action fields (`action` 340 pan, 341 tilt,
    342 field of view), the `value` (degrees for the angles) and `absolute` (non-zero: set,
    else add)."""
    rc.action_fields(w)
    w.value("value", "f32", 0.0)
    w.value("absolute", "f32", 0.0)


rc.RECORDS["panoramaaction"] = rc.Rec(panorama_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("panoramaaction")
rc.FIELD_LISTS["panoramaaction"] = panorama_action


KINDS = {
    "panorama": panorama_properties,
    "browser": browser_properties,
    "video": video_properties,
    "button": button_properties,
    "imageobject": image_properties,  # "image" is the look element
    "frame": frame_properties,
    "scrollbar": scrollbar_properties,
}


def _kind_object(props_fn):
    def write(w):
        # Framed but for the scroll bar, whose own fields sit where the set list puts its record.
        rc.property_sets(w, props_fn, framed=props_fn is not scrollbar_properties)
        w.value("name", "str", b"")
        w.records(*ro.CHILD_RECORDS)
    return write


for _name, _fn in KINDS.items():
    rc.RECORDS[_name] = rc.Rec(_kind_object(_fn), rc.code8_key)
    rc.CONTENT_RECORDS.append(_name)
    ro.CHILD_RECORDS.append(_name)
    rc.FIELD_LISTS[_name + "-properties"] = _fn
