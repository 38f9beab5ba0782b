"""Placed objects: the object record and the properties levels (object,
graphical, hot spot, active graphical), and the script definition object.

Object record (keyed by its 8-byte code inside its parent's folder):
  entries: the property sets (keyless), then the children keyed by code
  data: the object's name
Each properties level opens a keyless record of its own, reads the level
below it first (inside that record) and then its own fields:
  active { hot spot { graphical { object { event list, "ADDR" } fields } fields } fields }
A kind's properties open the object's unnamed properties record (its
reading frame) and read the active level inside it, then their own fields.
"""

from cleanroom import common as c
from cleanroom.common import FormatError, NotModelled, opt, r_str, w_str, r_code, w_code, code_key, key_code, ZERO_CODE

V_DROP_OLD_LIST = 0x0500000C
V_TRANSITIONS_FLAG = 0x05000004
V_KEEP_PLACE = 0x05000019
V_DROP_OPTIONS = 0x05000100
V_HOTSPOT_FLAGS = 0x0500001E
V_NAME = 0x05000008


class PlacedObject:
    """An object to write: its code, name, properties (a dict the kind's
    writer understands), more property sets and children."""

    def __init__(self, code, name="", props=None, children=(), sets=None):
        self.code = code
        self.name = name
        self.props = props or {}
        self.sets = sets or []
        self.children = list(children)


# ----------------------------------------------------------- object level

def w_object_level(folder, p, version, write_event=None):
    rec = folder.add(None)
    events = rec.add(None)
    for ev in p.get("events", []):
        write_event(events, ev)
    c.w_addr(rec, p.get("named_resources"), version)
    return rec


def r_object_level(r, version, what="object properties"):
    rec = r.next(None, what)
    ev = rec.next(None, "event list")
    p = {"events": [key_code(k) for k in ev.keys(8)], "event_list": ev}
    ev.d.end("event list")
    p["named_resources"] = c.r_addr(rec, version) if rec.has_next() else None
    rec.finish(what)
    return p


# -------------------------------------------------------- graphical level

def w_graphical_level(folder, p, version, write_event=None):
    rec = folder.add(None)
    w_object_level(rec, p, version, write_event)
    w = rec.w
    for v in p.get("rect", (0, 0, -1, -1)):
        w.i32(v)
    w.u8(p.get("visible", 1)).i32(p.get("show_delay", -1)).i32(p.get("hide_delay", -1))
    w.u8(p.get("reserved_flag", 0)).u8(p.get("timed_hide", 0))
    return rec


def r_graphical_level(r, version):
    rec = r.next(None, "graphical properties")
    p = r_object_level(rec, version)
    d = rec.d
    p["rect"] = tuple(opt(d, lambda: d.i32("design rectangle"), 0) for _ in range(4))
    p["visible"] = opt(d, lambda: d.u8("visible at start"), 1)
    p["show_delay"] = opt(d, lambda: d.i32("show delay"), -1)
    p["hide_delay"] = opt(d, lambda: d.i32("hide delay"), -1)
    p["reserved_flag"] = opt(d, lambda: d.u8("reserved flag"), 0)
    p["timed_hide"] = opt(d, lambda: d.u8("timed-hide flag"), 0)
    rec.finish("graphical properties")
    return p


# --------------------------------------------------------- hot-spot level

def w_hotspot_level(folder, p, version, write_event=None):
    rec = folder.add(None)
    w_graphical_level(rec, p, version, write_event)
    rec.w.u8(p.get("pass_through", 1))
    c.w_resource(rec, p.get("over_cursor"), version)
    c.w_resource(rec, p.get("pressed_cursor"), version)
    rec.w.u8(p.get("auto_repeat", 0))
    if version < V_HOTSPOT_FLAGS:
        rec.w.u8(p.get("reserved_flag", 0)).u8(p.get("timed_hide", 0))
    rec.w.u8(p.get("further_flag", 0))
    return rec


def r_hotspot_level(r, version):
    rec = r.next(None, "hot-spot properties")
    p = r_graphical_level(rec, version)
    d = rec.d
    p["pass_through"] = d.u8("pass-through flag")
    p["over_cursor"] = c.r_resource(rec, version, "over cursor") if rec.has_next() else None
    p["pressed_cursor"] = c.r_resource(rec, version, "pressed cursor") if rec.has_next() else None
    p["auto_repeat"] = opt(d, lambda: d.u8("auto-repeat flag"), 0)
    if version < V_HOTSPOT_FLAGS:
        p["reserved_flag"] = opt(d, lambda: d.u8("reserved flag"), p["reserved_flag"])
        p["timed_hide"] = opt(d, lambda: d.u8("timed-hide flag"), p["timed_hide"])
    p["further_flag"] = opt(d, lambda: d.u8("further flag"), 0)
    rec.finish("hot-spot properties")
    return p


# ------------------------------------------------------------ active level

def w_active_level(folder, p, version, write_event=None):
    rec = folder.add(None)
    w_hotspot_level(rec, p, version, write_event)
    w = rec.w
    drag = p.get("drag", 0)
    w.u8(drag)
    if drag:
        w.i16(p.get("return_time", 1000))
    target = p.get("drop_target", 0)
    w.u8(target)
    accepted = p.get("accepted", [])
    w.i16(len(accepted))
    for code in accepted:
        w_code(w, code)
    if version < V_DROP_OLD_LIST:
        w.i16(0)
    if version > V_TRANSITIONS_FLAG:
        if p.get("transitions"):
            raise NotModelled("object transitions are not written here")
        w.u8(0)
    if p.get("appearances"):
        raise NotModelled("appearances are not written here")
    w.i16(0)
    if target:
        w.i16(p.get("capacity", -1)).u8(p.get("drop_options", 0x12))
    w.u8(p.get("hit_on_pixels", 0))
    if version > V_KEEP_PLACE:
        w.u8(p.get("keep_place", 0))
    w.i32(p.get("layer", 0)).i32(p.get("stored_value", 0))
    preload = p.get("preload", [])
    w.u32(len(preload))
    for res in preload:
        c.w_resource(rec, res, version)
    w.u8(p.get("cursor_disabled", 1)).u8(p.get("starts_disabled", 0)).u8(p.get("keep_inside", 1))
    w.u8(p.get("arrangement", 0)).u8(p.get("keep_state", 0))
    return rec


def r_active_level(r, version, read_appearance=c.r_appearance_outline, read_transitions=c.r_transitions_outline):
    rec = r.next(None, "active object properties")
    p = r_hotspot_level(rec, version)
    d = rec.d
    p["drag"] = opt(d, lambda: d.u8("drag enabled"), 0)
    if p["drag"]:
        p["return_time"] = opt(d, lambda: d.i16("return time"), 1000)
    p["drop_target"] = opt(d, lambda: d.u8("drop target"), 0)
    n = opt(d, lambda: d.i16("accepted count"), 0)
    if n < 0 or n * 8 > d.remaining():
        raise FormatError("%s: accepted-object count %d does not fit" % (d.where, n))
    p["accepted"] = [r_code(d, "accepted object") for _ in range(n)]
    if version < V_DROP_OLD_LIST:
        m = opt(d, lambda: d.i16("old list count"), 0)
        if m < 0 or m * 8 > d.remaining():
            raise FormatError("%s: old list count %d does not fit" % (d.where, m))
        d.raw(8 * m, "old list")
    has_transitions = opt(d, lambda: d.u8("transitions present"), 0) if version > V_TRANSITIONS_FLAG else 0
    if has_transitions:
        if not read_transitions:
            raise NotModelled("%s: object transitions" % d.where)
        p["transitions"] = read_transitions(rec, version)
    na = opt(d, lambda: d.i16("appearance count"), 0)
    if na:
        if not read_appearance:
            raise NotModelled("%s: %d appearances" % (d.where, na))
        p["appearances"] = [read_appearance(rec, version) for _ in range(na)]
    if p["drop_target"]:
        p["capacity"] = opt(d, lambda: d.i16("drop capacity"), -1)
        p["drop_options"] = opt(d, lambda: d.u8("drop options"), 0)
    p["hit_on_pixels"] = opt(d, lambda: d.u8("hit on drawn pixels"), 0)
    if version > V_KEEP_PLACE:
        p["keep_place"] = opt(d, lambda: d.u8("keep place"), 0)
    p["layer"] = opt(d, lambda: d.i32("layer"), 0)
    p["stored_value"] = opt(d, lambda: d.i32("stored value"), 0)
    k = opt(d, lambda: d.u32("preload count"), 0)
    if k > len(rec.entries):
        raise FormatError("%s: %d preload resources, fewer records" % (d.where, k))
    p["preload"] = [c.r_resource(rec, version) for _ in range(k)]
    p["cursor_disabled"] = opt(d, lambda: d.u8("cursor while disabled"), 1)
    p["starts_disabled"] = opt(d, lambda: d.u8("starts disabled"), 0)
    p["keep_inside"] = opt(d, lambda: d.u8("keep inside parent"), 1)
    p["arrangement"] = opt(d, lambda: d.u8("drop arrangement"), 0)
    p["keep_state"] = opt(d, lambda: d.u8("keep state"), 0)
    rec.finish("active object properties")
    return p


# ------------------------------------------------------------ object record

def w_object(parent, obj, version, write_props, write_child=None):
    """The object's record in its parent's folder. write_props(set_folder,
    props, version) writes one properties record."""
    rec = parent.add(code_key(obj.code))
    sets = [(-1, obj.props)] + list(obj.sets)
    c.w_property_sets(rec, sets, lambda f, p: write_props(f, p, version), version)
    w_str(rec.w, obj.name)
    for child in obj.children:
        (write_child or write_any)(rec, child, version)
    return rec


def r_object(rec, code, version, read_props, read_child=None):
    sets = c.r_property_sets(rec, lambda r: read_props(r, version), version)
    out = {"code": code, "sets": sets, "props": sets[0][1] if sets else None}
    # the kinds of this reading always carry a name field
    out["name"] = r_str(rec.d, "object name")
    rec.d.end("object record data")
    children = []
    while rec.has_next():
        key = rec.peek_key(8)
        if key is None:
            raise FormatError("%s: keyless entry among the children" % rec.where)
        ccode = key_code(key)
        crec = rec.next(key, "child %s" % (ccode,))
        children.append((read_child or read_any)(crec, ccode, version))
    out["children"] = children
    return out


# ------------------------------------------------------- script definition

SCRIPT_DEFINITION = (0, 13)


def w_script_definition_props(set_folder, p, version):
    # A kind's properties sit in the object's unnamed properties record, with
    # the object level first inside it.
    frame = set_folder.add(None)
    w_object_level(frame, p, version)
    w_str(frame.w, p.get("script", ""))
    frame.w.u8(p.get("use_file", 0))
    c.w_resource(frame, p.get("file"), version)
    return frame


def r_script_definition_props(set_rec, version):
    frame = set_rec.next(None, "script definition properties")
    p = r_object_level(frame, version)
    p["script"] = r_str(frame.d, "script text")
    p["use_file"] = opt(frame.d, lambda: frame.d.u8("use script file"), 0)
    p["file"] = c.r_resource(frame, version, "script file") if frame.has_next() else None
    frame.finish("script definition properties")
    return p


def script(unique, text, name="script"):
    return PlacedObject((0, 13, unique), name, {"script": text})


# ---------------------------------------------------------------- registry

WRITERS = {SCRIPT_DEFINITION: w_script_definition_props}
READERS = {SCRIPT_DEFINITION: r_script_definition_props}


def register(kind_class, writer, reader):
    WRITERS[kind_class] = writer
    READERS[kind_class] = reader


def write_any(parent, obj, version):
    writer = WRITERS.get(obj.code[:2])
    if writer is None:
        raise NotModelled("no writer for objects of class %s" % (obj.code[:2],))
    return w_object(parent, obj, version, writer)


def read_any(rec, code, version):
    reader = READERS.get(code[:2])
    if reader is None:
        raise NotModelled("%s: objects of class %s" % (rec.where, code[:2]))
    return r_object(rec, code, version, reader)
