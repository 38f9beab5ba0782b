"""Small records shared by every family: strings, object codes, optional
strings, resource identifiers, stored values, variable lists, named-resource
("ADDR") records, image settings and property-set lists.

Writers take a container.Folder (fields go to folder.w, nested records are
entries); readers take a container.FolderReader (fields from r.d, nested
records with r.next()). Readers return plain dicts and raise FormatError on
anything the formats do not allow. A record may end early: plain fields that
the data does not reach take their stated defaults, but a field cut in the
middle is refused (no writer produces one).
"""

import struct

from cleanroom.container import FormatError, Folder, tag

# Version gates, named by what they switch.
V_SETS = 0x05000000
V_VARIABLE_RETAIN = 0x0500001B
V_VARIABLE_SECOND = 0x0500001C
V_PAGE_VARIABLES = 0x0500001E
V_EXTENSION = 0x05000045
V_TOLERANCE = 0x05000011

DEFAULT_VERSION = 0x05000110


class NotModelled(FormatError):
    """A record of a family this reading does not cover (yet)."""


# ------------------------------------------------------------ plain values

def cut(d):
    """True when the data block ends here, so an optional field is missing."""
    return d.at_end()


def opt(d, read, default):
    """An optional field: the default when the block has ended, else the value
    (a field cut short raises in `read`)."""
    if d.at_end():
        return default
    return read()


def w_str(w, text):
    b = text.encode("latin-1") if isinstance(text, str) else bytes(text)
    w.u32(len(b)).raw(b)


def r_str(d, what="text", default=""):
    """A length-prefixed text; missing length gives the default. The text
    ends at its first NUL byte, as the readers cut it."""
    if d.at_end():
        return default
    n = d.u32(what + " length")
    if n > d.remaining():
        raise FormatError("%s: %s length %d, but only %d bytes remain" % (d.where, what, n, d.remaining()))
    b = d.raw(n, what)
    return b.split(b"\0", 1)[0].decode("latin-1")


def code_key(code):
    kind, cls, unique = code
    return struct.pack("<hhI", kind, cls, unique & 0xFFFFFFFF)


def w_code(w, code):
    w.raw(code_key(code))


def r_code(d, what="object code"):
    b = d.raw(8, what)
    kind, cls, unique = struct.unpack("<hhI", b)
    return (kind, cls, unique)


def key_code(key):
    kind, cls, unique = struct.unpack("<hhI", bytes(key))
    return (kind, cls, unique)


ZERO_CODE = (0, 0, 0)


# --------------------------------------------------------- optional string

def w_optional_string(w, value):
    """value: None for the default (flag 1), a text for flag 0, or an int flag."""
    if value is None:
        w.i32(1)
    elif isinstance(value, int):
        if value == 0:
            raise ValueError("flag 0 needs a text")
        w.i32(value)
    else:
        w.i32(0)
        w_str(w, value)


def r_optional_string(d):
    flag = opt(d, lambda: d.i32("optional string flag"), 1)
    if flag == 0:
        return r_str(d, "optional string text")
    return flag


# ------------------------------------------------------- resource identifier

EMPTY_RESOURCE = {"number": -1, "name": "", "part": -1, "type": 1, "editor": -1, "extension": None}


def w_resource(folder, res=None, version=DEFAULT_VERSION):
    """A resource identifier: its own keyless nested record."""
    res = dict(EMPTY_RESOURCE, **(res or {}))
    rec = folder.add(None)
    w = rec.w
    w.i32(res["number"])
    w_str(w, res["name"])
    w.i32(res["part"])
    w.u8(res["type"])
    w.i32(res["editor"])
    if version >= V_EXTENSION and res["type"] == 1 and res["number"] != -1:
        w_str(w, res["extension"] or "")
    return rec


def r_resource(r, version, what="resource identifier"):
    rec = r.next(None, what)
    d = rec.d
    res = dict(EMPTY_RESOURCE)
    res["number"] = opt(d, lambda: d.i32("resource number"), -1)
    res["name"] = r_str(d, "resource name")
    res["part"] = opt(d, lambda: d.i32("resource part"), -1)
    res["type"] = opt(d, lambda: d.u8("resource type"), 1)
    res["editor"] = opt(d, lambda: d.i32("editor resource number"), -1)
    if version >= V_EXTENSION and res["type"] == 1 and res["number"] != -1:
        res["extension"] = r_str(d, "resource extension")
    rec.finish(what)
    return res


# ------------------------------------------------------------ stored values

def w_value(w, value):
    """None null, bool, float/int number, str string; ("undefined", code) other."""
    if value is None:
        w.u8(1)
    elif isinstance(value, bool):
        w.u8(2).u8(1 if value else 0)
    elif isinstance(value, (int, float)):
        w.u8(3).f64(float(value))
    elif isinstance(value, str):
        w.u8(4)
        w_str(w, value)
    else:
        w.u8(value[1])


def r_value(d):
    t = opt(d, lambda: d.u8("value type"), 2)
    if t == 1:
        return None
    if t == 2:
        return opt(d, lambda: d.u8("boolean") != 0, False)
    if t == 3:
        return opt(d, lambda: d.f64("number"), 0.0)
    if t == 4:
        return r_str(d, "string value")
    return ("undefined", t)


def w_variables(folder, variables, version=DEFAULT_VERSION):
    """Variables used, with their initial values: a keyless nested record.
    variables: list of (name, value[, retain[, second]])."""
    rec = folder.add(None)
    w = rec.w
    w.u32(len(variables))
    for v in variables:
        name, value = v[0], v[1]
        retain = v[2] if len(v) > 2 else 0
        second = v[3] if len(v) > 3 else 0
        w_str(w, name)
        w_value(w, value)
        if version > V_VARIABLE_RETAIN:
            w.u8(retain)
        if version > V_VARIABLE_SECOND:
            w.u8(second)
    return rec


def r_variables(r, version, what="variables used"):
    rec = r.next(None, what)
    d = rec.d
    n = opt(d, lambda: d.u32("variable count"), 0)
    out = []
    for i in range(n):
        if d.at_end():
            raise FormatError("%s: variable %d of %d missing" % (d.where, i, n))
        name = r_str(d, "variable name")
        value = r_value(d)
        retain = opt(d, lambda: d.u8("retain flag"), 0) if version > V_VARIABLE_RETAIN else 0
        second = opt(d, lambda: d.u8("second flag"), 0) if version > V_VARIABLE_SECOND else 0
        out.append((name, value, retain, second))
    rec.finish(what)
    return out


# ------------------------------------------------- named resources ("ADDR")

def w_addr(folder, resources=None, version=DEFAULT_VERSION):
    """The container properties: record "ADDR" with a list flag and, when
    set, a keyless record of (resource identifier, name) pairs."""
    rec = folder.add(tag("ADDR"))
    if resources is None:
        rec.w.u8(0)
        return rec
    rec.w.u8(1)
    lst = rec.add(None)
    lst.w.u32(len(resources))
    for res, name in resources:
        w_resource(lst, res, version)
        w_str(lst.w, name)
    return rec


def r_addr(r, version):
    rec = r.next(tag("ADDR"), '"ADDR"')
    flag = opt(rec.d, lambda: rec.d.u8("list flag"), 0)
    out = None
    if flag:
        lst = rec.next(None, "named resources")
        n = opt(lst.d, lambda: lst.d.u32("named resource count"), 0)
        out = []
        for _ in range(n):
            res = r_resource(lst, version)
            out.append((res, r_str(lst.d, "resource name")))
        lst.finish("named resources")
    rec.finish('"ADDR"')
    return out


# ------------------------------------------------------------ image settings

# A new request's settings: the source rectangle unset (0, 0, -1, -1),
# placement 1, variant 1, magenta as the transparent colour. A stored record
# that ends inside the rectangle reads its missing values as 0 instead.
DEFAULT_IMAGE_SETTINGS = {"rect": (0, 0, -1, -1), "placement": 1, "mode": 0, "colour": 0x00FF00FF,
                          "palette": 0, "variant": 1, "tolerance": 0}


def w_image_settings(w, s=None, version=DEFAULT_VERSION):
    s = dict(DEFAULT_IMAGE_SETTINGS, **(s or {}))
    for v in s["rect"]:
        w.i32(v)
    w.u8(s["placement"]).u8(s["mode"])
    if s["mode"] == 1:
        w.u32(s["colour"])
    elif s["mode"] == 2:
        w.u8(s["palette"])
    w.u8(s["variant"])
    if version >= V_TOLERANCE:
        w.u8(s["tolerance"])


def r_image_settings(d, version):
    s = dict(DEFAULT_IMAGE_SETTINGS)
    s["rect"] = tuple(opt(d, lambda: d.i32("image rectangle"), 0) for _ in range(4))
    s["placement"] = d.u8("image placement")
    s["mode"] = d.u8("transparency mode")
    if s["mode"] == 1:
        s["colour"] = d.u32("transparent colour")
    elif s["mode"] == 2:
        s["palette"] = d.u8("palette index")
    s["variant"] = d.u8("placement variant")
    if version >= V_TOLERANCE:
        s["tolerance"] = opt(d, lambda: d.u8("colour tolerance"), 0)
    return s


# ---------------------------------------------------------- property sets

def w_property_sets(folder, sets, write_props, version=DEFAULT_VERSION):
    """Property-set list: a keyless nested record holding a 16-bit count and
    per set its name, then the set's properties record written by
    write_props(set_folder, props). No extra folder per set: the properties
    reader works inside the list's record. sets: list of (name, props)."""
    if version < V_SETS:
        raise ValueError("files before 0x5000000 store one set in place; not written here")
    rec = folder.add(None)
    rec.w.i16(len(sets))
    for name, props in sets:
        w_optional_string(rec.w, name)
        write_props(rec, props)
    return rec


def r_property_sets(r, read_props, version, what="property sets"):
    if version < V_SETS:
        raise NotModelled("files before 0x5000000 keep one property set in place")
    rec = r.next(None, what)
    n = opt(rec.d, lambda: rec.d.i16("property set count"), 0)
    if n < 0:
        raise FormatError("%s: property set count %d" % (rec.where, n))
    sets = []
    for _ in range(n):
        name = r_optional_string(rec.d)
        sets.append((name, read_props(rec)))
    rec.finish(what)
    return sets


# ------------------------------------------------------ question-owner options

def w_owner_options(w, o, version):
    """Question-owner options, inline in the record that holds them."""
    o = o or {}
    answers = o.get("answers", [])
    if version <= 0x05000100:
        w.u8(o.get("owner", 0)).u32(o.get("type", 0)).u32(len(answers))
        for a in answers:
            w.i32(int(a.get("value", 0))).u8(a.get("correct", 0))
        return
    if version >= 0x05000107:
        w.u32(o.get("options_version", 2))
    w.u8(o.get("owner", 0)).u32(o.get("type", 0)).u32(len(answers))
    for a in answers:
        w.f64(a.get("value", 0.0)).u8(a.get("correct", 0))
        w_str(w, a.get("text", ""))
        if version >= 0x05000104:
            w_str(w, a.get("match", ""))
        if version >= 0x05000105:
            w.u8(0)
        if version >= 0x05000106:
            w.u8(a.get("ignore_case", 0))
    w.u8(o.get("topic_critical", 0)).u8(o.get("test_critical", 0)).u8(o.get("limit", 0))
    w.u32(o.get("attempts", 10))
    if version >= 0x05000103:
        w.u32(o.get("topic", 0))
    else:
        w_str(w, "")


def r_owner_options(d, version):
    o = {}
    if version <= 0x05000100:
        o["owner"] = opt(d, lambda: d.u8("owner flag"), 0)
        o["type"] = opt(d, lambda: d.u32("question type"), 0)
        n = opt(d, lambda: d.u32("answer count"), 5)
        o["answers"] = []
        for _ in range(n):
            if d.at_end():
                break
            o["answers"].append({"value": float(d.i32("answer value")), "correct": d.u8("correct")})
        return o
    o["options_version"] = opt(d, lambda: d.u32("options version"), 1) if version >= 0x05000107 else 1
    o["owner"] = opt(d, lambda: d.u8("owner flag"), 0)
    o["type"] = opt(d, lambda: d.u32("question type"), 0)
    if o["options_version"] < 2 and o["type"] >= 4:
        o["type"] += 1
    n = opt(d, lambda: d.u32("answer count"), 0)
    if n * 9 > d.remaining():
        raise FormatError("%s: %d answers do not fit" % (d.where, n))
    answers = []
    for _ in range(n):
        a = {"value": d.f64("answer value"), "correct": d.u8("correct"), "text": r_str(d, "answer text")}
        if version >= 0x05000104:
            a["match"] = r_str(d, "match text")
        if version >= 0x05000105:
            d.u8("spare byte")
        if version >= 0x05000106:
            a["ignore_case"] = d.u8("ignore case")
        answers.append(a)
    o["answers"] = answers
    o["topic_critical"] = opt(d, lambda: d.u8("topic-critical flag"), 0)
    o["test_critical"] = opt(d, lambda: d.u8("test-critical flag"), 0)
    o["limit"] = opt(d, lambda: d.u8("limit-attempts flag"), 0)
    o["attempts"] = opt(d, lambda: d.u32("maximum attempts"), 10)
    if version >= 0x05000103:
        o["topic"] = opt(d, lambda: d.u32("topic index"), 0)
    else:
        r_str(d, "dropped topic text")
    return o


# ------------------------------------------- coded records of other families

def r_coded(r, code, what=None):
    """The next entry, which must be keyed by this 8-byte code; its content
    is left to the family that owns the record (kept as a reader)."""
    return r.next(code_key(code), what or "record %s" % (code,))


def r_appearance_outline(r, version):
    """An appearance's own fields and the codes of its element records; the
    elements' contents belong to the appearance family's reading."""
    rec = r_coded(r, (3, 34, 0), "appearance")
    a = {"id": rec.d.i32("appearance id"), "parent": rec.d.i32("parent id"),
         "elements": [key_code(k) for k in rec.keys(8)]}
    if len(rec.keys(8)) != len(rec.entries):
        raise FormatError("%s: keyless entry among the appearance's elements" % rec.where)
    rec.d.end("appearance")
    return a


def r_transitions_outline(r, version):
    rec = r_coded(r, (3, 65, 0), "transitions info")
    return {"raw": rec.raw}
