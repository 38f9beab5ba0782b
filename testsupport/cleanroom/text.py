"""The text object (1/4 and 1/32): its player properties, the text
properties and their text part, and stored text styles.

In the property-set record, per set:
  entries: text image identifier; then, when it is empty, the text
           properties block and the font resources; otherwise the active
           object's properties
  data:    the set's name; then the font count (when the identifier is empty)
The text properties block holds the active object's properties record and
then the text part, which from 0x5000039 on has a block of its own.
"""

from cleanroom import common as c
from cleanroom import objects as o
from cleanroom.common import FormatError, NotModelled, opt, r_str, w_str, r_code, w_code, ZERO_CODE
from cleanroom.container import tag

TEXT_CLASSES = ((1, 4), (1, 32))
V_EXTERNAL_TEXT = 0x05000008
V_BULLET = 0x05000038
V_TEXT_BLOCK = 0x05000039
V_EFFECTS = 0x05000048
V_STYLE_MASK = 0x05000051
V_UNDERLINE = 0x05000041
V_TRANSPARENCY = 0x05000043
V_KERNING = 0x05000052


# ------------------------------------------------------------------ styles

def w_style(w, s, version):
    """s: dict of attributes; the mask is made from the ones present."""
    s = s or {}
    mask = s.get("mask_extra", 0)
    bits = {"font": 0x20, "half_points": 0x40, "colour": 0x80, "back_colour": 0x100,
            "shadow_colour": 0x200, "link_ids": 0x400, "alignment": 0x10000, "line_spacing": 0x20000,
            "first_indent": 0x100000, "left_indent": 0x40000, "right_indent": 0x80000,
            "tabs": 0x400000, "underline": 0x4, "kerning": 0x2000, "spacing": 0x4000}
    for k, b in bits.items():
        if k in s:
            mask |= b
    stored = mask
    if version < V_STYLE_MASK:
        # older files keep the paragraph bits two places lower
        if mask & ~(0x2FFF | 0x1FF0000):
            raise ValueError("style bits 0x%X have no place before 0x5000051" % mask)
        stored = (mask & 0x2FFF) | ((mask & 0x1FF0000) >> 2)
    w.u32(stored).u32(s.get("char_flags", 0))
    if mask & 0x20:
        w_str(w, s["font"])
    for k, b in (("half_points", 0x40), ("colour", 0x80), ("back_colour", 0x100), ("shadow_colour", 0x200)):
        if mask & b:
            w.u32(s[k])
    if mask & 0x400:
        w.u32(len(s["link_ids"]))
        for i in s["link_ids"]:
            w.u32(i)
    for k, b in (("alignment", 0x10000), ("line_spacing", 0x20000), ("first_indent", 0x100000),
                 ("left_indent", 0x40000), ("right_indent", 0x80000)):
        if mask & b:
            w.u32(s[k])
    if mask & 0x400000:
        w.u32(len(s["tabs"]))
        for kind, pos in s["tabs"]:
            w.u32(kind).u32(pos)
    if version >= V_UNDERLINE and mask & 0x4:
        w.u32(s["underline"])
    if version >= V_TRANSPARENCY:
        if mask & 0x100:
            w.u32(s.get("back_transparency", 0))
        if mask & 0x200:
            w.u32(s.get("shadow_transparency", 0))
    if version >= V_KERNING:
        if mask & 0x2000:
            w_str(w, s["kerning"])
        if mask & 0x4000:
            w.u32(s["spacing"])


def r_style(d, version, what="style"):
    mask = d.u32(what + " set mask")
    if version < V_STYLE_MASK:
        mask = (mask & 0x2FFF) | ((mask & 0x7FC000) << 2)
    s = {"mask": mask, "char_flags": d.u32(what + " character flags")}
    if mask & 0x20:
        s["font"] = r_str(d, "font name")
    for k, b in (("half_points", 0x40), ("colour", 0x80), ("back_colour", 0x100), ("shadow_colour", 0x200)):
        if mask & b:
            s[k] = d.u32(k)
    if mask & 0x400:
        n = d.u32("link id count")
        if n * 4 > d.remaining():
            raise FormatError("%s: %d link ids do not fit" % (d.where, n))
        s["link_ids"] = [d.u32("link id") for _ in range(n)]
    for k, b in (("alignment", 0x10000), ("line_spacing", 0x20000), ("first_indent", 0x100000),
                 ("left_indent", 0x40000), ("right_indent", 0x80000)):
        if mask & b:
            s[k] = d.u32(k)
    if mask & 0x400000:
        n = d.u32("tab count")
        if n * 8 > d.remaining():
            raise FormatError("%s: %d tabs do not fit" % (d.where, n))
        s["tabs"] = [(d.u32("tab kind"), d.u32("tab position")) for _ in range(n)]
    if version >= V_UNDERLINE:
        s["underline"] = d.u32("underline") if mask & 0x4 else 0
    if version >= V_TRANSPARENCY:
        if mask & 0x100:
            s["back_transparency"] = d.u32("background transparency")
        if mask & 0x200:
            s["shadow_transparency"] = d.u32("shadow transparency")
    if version >= V_KERNING:
        if mask & 0x2000:
            s["kerning"] = r_str(d, "kerning name")
        if mask & 0x4000:
            s["spacing"] = d.u32("character spacing")
    return s


# -------------------------------------------------------------- text part

def default_text_part():
    return {"content": "", "valign": 0, "flags": 1, "tab_width": 30, "text_margins": (3, 3),
            "default_style": {}, "narration_style": {"colour": 0x6464FF}, "cues": [],
            "narration_sound": ZERO_CODE, "input_flags": 0, "variable": "", "max_length": 0,
            "links": [], "link_styles": None, "external_text": None, "reserved_code": ZERO_CODE,
            "reserved_1": 1, "show_mode": 255, "hide_mode": 255, "reserved_int": 4,
            "bullet_picture": None, "bullet_colour": -1, "bullet_colour_valid": 0, "pending": 1,
            "mask_char": ord("*"), "list_style": {"back_colour": 0xFF0000}, "store_index": 0,
            "index_variable": "", "store_text": 0, "text_variable": "", "array_index": -1,
            "margins": (4, 4, 4, 4), "pictures": [], "drawing_mode": 2, "reserved_2": 0,
            "layout_option2": 1, "reserved_3": 1, "dropped": 0, "answer_index": -1}


def w_text_part(rec, t, version):
    w = rec.w
    w_str(w, t["content"])
    w.i8(t["valign"]).u32(t["flags"]).i32(t["tab_width"]).i32(t["text_margins"][0]).i32(t["text_margins"][1])
    w_style(w, t["default_style"], version)
    w_style(w, t["narration_style"], version)
    w.i32(len(t["cues"]))
    for cid, _ in t["cues"]:
        w.i32(cid)
    for _, ctime in t["cues"]:
        w.i32(ctime)
    w_code(w, t["narration_sound"])
    w.u32(t["input_flags"])
    if t["input_flags"] & 1:
        w_str(w, t["variable"])
        w.i32(t["max_length"])
    links = t["links"]
    w.i32(len(links))
    if links:
        for s in t["link_styles"] or [{"colour": 0x6464C8}, {"colour": 0x64C864}, {}, {"colour": 0xC86464}]:
            w_style(w, s, version)
    for lid in links:
        w.i32(lid)
    if version < V_EXTERNAL_TEXT:
        w.raw(bytes(8))
    else:
        c.w_resource(rec, t["external_text"], version)
    w_code(w, t["reserved_code"])
    for _ in links:
        rec.add(None)  # each link's event list, empty here
    w.u8(t["reserved_1"]).u8(t["show_mode"] & 0xFF).u8(t["hide_mode"] & 0xFF).i32(t["reserved_int"])
    if version >= V_BULLET:
        c.w_resource(rec, t["bullet_picture"], version)
        w.i32(t["bullet_colour"]).i32(t["bullet_colour_valid"])
    if version >= V_TEXT_BLOCK:
        w.u8(t["pending"]).i8(t["mask_char"])
        w_style(w, t["list_style"], version)
        w.u8(t["store_index"])
        w_str(w, t["index_variable"])
        w.u8(t["store_text"])
        w_str(w, t["text_variable"])
        w.i32(t["array_index"])
        for m in t["margins"]:
            w.i32(m)
        w.i32(len(t["pictures"]))
        for res, name in t["pictures"]:
            c.w_resource(rec, res, version)
            w_str(w, name)
    w.u8(t["drawing_mode"])
    if version >= V_EFFECTS:
        rec.add(tag("TxtT"))  # no letter show or hide effects
    w.u8(t["reserved_2"]).u8(t["layout_option2"]).u8(t["reserved_3"]).u8(t["dropped"]).i32(t["answer_index"])


def r_text_part(rec, version):
    d = rec.d
    t = default_text_part()
    t["content"] = r_str(d, "content")
    t["valign"] = d.i8("vertical alignment")
    t["flags"] = d.u32("rich-text flags")
    t["tab_width"] = d.i32("default tab width")
    t["text_margins"] = (opt(d, lambda: d.i32("text margin x"), 0), opt(d, lambda: d.i32("text margin y"), 0))
    t["default_style"] = r_style(d, version, "default style")
    t["narration_style"] = r_style(d, version, "narration style")
    n = opt(d, lambda: d.i32("cue count"), 0)
    if n > 0:
        if n * 8 > d.remaining():
            raise FormatError("%s: %d cues do not fit" % (d.where, n))
        ids = [d.i32("cue id") for _ in range(n)]
        t["cues"] = list(zip(ids, [d.i32("cue time") for _ in range(n)]))
    t["narration_sound"] = opt(d, lambda: r_code(d, "narration sound"), ZERO_CODE)
    t["input_flags"] = opt(d, lambda: d.u32("input flags"), 0)
    if t["input_flags"] & 1:
        t["variable"] = r_str(d, "variable name")
        t["max_length"] = opt(d, lambda: d.i32("maximum length"), 0)
    nl = opt(d, lambda: d.i32("link count"), 0)
    if nl < 0 or nl * 4 > d.remaining():
        raise FormatError("%s: link count %d does not fit" % (d.where, nl))
    if nl > 0:
        t["link_styles"] = [r_style(d, version, "link style") for _ in range(4)]
    t["links"] = [d.i32("link id") for _ in range(nl)]
    if version < V_EXTERNAL_TEXT:
        d.raw(8, "old external text")
    else:
        t["external_text"] = c.r_resource(rec, version, "external text") if rec.has_next() else None
    t["reserved_code"] = opt(d, lambda: r_code(d, "reserved code"), ZERO_CODE)
    t["link_events"] = []
    for _ in range(nl):
        ev = rec.next(None, "link event list")
        t["link_events"].append(ev.keys(8))
        ev.d.end("link event list")
    t["reserved_1"] = opt(d, lambda: d.u8("reserved byte 1"), 1)
    show = opt(d, lambda: d.u8("show mode"), 255)
    hide = opt(d, lambda: d.u8("hide mode"), 255)
    t["show_mode"] = show if show <= 3 else -1
    t["hide_mode"] = hide if hide <= 3 else -1
    t["reserved_int"] = opt(d, lambda: d.i32("reserved int 1"), 0)
    if version >= V_BULLET:
        t["bullet_picture"] = c.r_resource(rec, version, "bullet picture") if rec.has_next() else None
        t["bullet_colour"] = opt(d, lambda: d.i32("bullet colour"), -1)
        t["bullet_colour_valid"] = opt(d, lambda: d.i32("bullet colour valid"), 0)
    if version >= V_TEXT_BLOCK:
        t["pending"] = opt(d, lambda: d.u8("pending flag"), 1)
        t["mask_char"] = opt(d, lambda: d.i8("mask character"), ord("*"))
        t["list_style"] = r_style(d, version, "list style")
        t["store_index"] = opt(d, lambda: d.u8("store index"), 0)
        t["index_variable"] = r_str(d, "index variable")
        t["store_text"] = opt(d, lambda: d.u8("store text"), 0)
        t["text_variable"] = r_str(d, "text variable")
        t["array_index"] = opt(d, lambda: d.i32("array index"), -1)
        t["margins"] = tuple(opt(d, lambda: d.i32("margin"), 4) for _ in range(4))
        npic = opt(d, lambda: d.i32("picture count"), 0)
        if npic < 0 or npic > len(rec.entries):
            raise FormatError("%s: picture count %d" % (d.where, npic))
        t["pictures"] = []
        for _ in range(npic):
            res = c.r_resource(rec, version, "picture")
            t["pictures"].append((res, r_str(d, "picture name")))
    t["drawing_mode"] = opt(d, lambda: d.u8("drawing mode"), 2)
    if version >= V_EFFECTS and rec.has_next():
        fx = rec.next(tag("TxtT"), '"TxtT"')
        # the letter effects are appearance lists, another family's reading;
        # their block may fail as a whole, so it is kept as it stands
        t["effects"] = (fx.raw, [e.payload[:4] for e in fx.entries])
    t["reserved_2"] = opt(d, lambda: d.u8("reserved byte 2"), 0)
    t["layout_option2"] = opt(d, lambda: d.u8("layout option 2"), 0)
    t["reserved_3"] = opt(d, lambda: d.u8("reserved byte 3"), 1)
    t["dropped"] = opt(d, lambda: d.u8("dropped byte"), 0)
    t["answer_index"] = opt(d, lambda: d.i32("answer index"), -1)
    return t


# ---------------------------------------------------- the properties records

def w_text_properties(folder, p, version):
    block = folder.add(None)
    if p.get("looks") or p.get("transitions"):
        from cleanroom import appearance as A
        A.w_active_level(block, p, version)
    else:
        o.w_active_level(block, p, version)
    t = dict(default_text_part(), **p.get("text", {}))
    if version >= V_TEXT_BLOCK:
        part = block.add(None)
        w_text_part(part, t, version)
    else:
        w_text_part(block, t, version)
    return block


def r_text_properties(r, version):
    block = r.next(None, "text properties")
    p = o.r_active_level(block, version)
    if version >= V_TEXT_BLOCK:
        part = block.next(None, "text part")
        p["text"] = r_text_part(part, version)
        part.finish("text part")
    else:
        p["text"] = r_text_part(block, version)
    block.finish("text properties")
    return p


def w_player_text_props(set_folder, p, version):
    """p["extra_frame"] wraps the whole record in one more keyless record: a
    layout to compare against, not one the formats give."""
    target = set_folder.add(None) if p.get("extra_frame") else set_folder
    image = p.get("text_image")
    c.w_resource(target, image, version)
    if image:
        o.w_active_level(target, p, version)
        return
    w_text_properties(target, p, version)
    fonts = p.get("fonts", [])
    target.w.u32(len(fonts))
    for res in fonts:
        c.w_resource(target, res, version)


def r_player_text_props(set_rec, version):
    image = c.r_resource(set_rec, version, "text image identifier")
    empty = image["number"] == -1 and image["name"] == ""
    if not empty:
        p = o.r_active_level(set_rec, version)
        p["text_image"] = image
        return p
    p = r_text_properties(set_rec, version)
    n = opt(set_rec.d, lambda: set_rec.d.u32("font count"), 0)
    if n > len(set_rec.entries):
        raise FormatError("%s: %d font resources, fewer records" % (set_rec.where, n))
    p["fonts"] = [c.r_resource(set_rec, version, "font resource") for _ in range(n)]
    return p


for kc in TEXT_CLASSES:
    o.register(kc, w_player_text_props, r_player_text_props)


def rtf(text, colour=(255, 255, 0), half_points=40, font="DejaVu Sans"):
    r, g, b = colour
    return ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 %s;}}{\\colortbl;\\red%d\\green%d\\blue%d;}"
            "\\f0\\fs%d\\cf1 %s\\par}" % (font, r, g, b, half_points, text))


def text_object(unique, name, text, rect, version=None, **props):
    p = {"rect": rect, "text": {"content": rtf(text)}}
    p.update(props)
    return o.PlacedObject((1, 4, unique), name, p)
