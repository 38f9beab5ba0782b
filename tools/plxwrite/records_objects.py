"""Placed-object records: the properties levels of graphical objects, hot
spots and active graphical objects, the display-data record, and an active
object record of any class code (its property sets, name and children)."""

import struct

from . import records as rc
from .desc import Cursor, DescError, pack_code, pack_int

OLD_FLAGS_VERSION = 0x500001E
OLD_DROP_LIST_VERSION = 0x500000C
TRANSITIONS_VERSION = 0x5000004
KEEP_PLACE_VERSION = 0x5000019


def object_level(w):
    """The object level: its event list record, then the container's "ADDR" record."""
    w.nested("events", rc.event_list)
    rc.container_properties(w)


def graphical_properties(w):
    w.nested("object", object_level)
    w.value("rect", ("i32", "i32", "i32", "i32"), (0, 0, -1, -1))
    w.value("visible", "u8", 1)
    w.value("showdelay", "i32", -1)
    w.value("hidedelay", "i32", -1)
    w.value("reserved", "u8", 0)
    w.value("timedhide", "u8", 0)


def hotspot_properties(w):
    w.nested("graphical", graphical_properties)
    w.value("passthrough", "u8", 1)
    w.nested("overcursor", rc.resid)
    w.nested("pressedcursor", rc.resid)
    w.value("autorepeat", "u8", 0)
    if w.ctx.version < OLD_FLAGS_VERSION:
        w.value("oldreserved", "u8", 0)
        w.value("oldtimedhide", "u8", 0)
    w.value("further", "u8", 0)


def _codes(w, line_name, count_field):
    """`LINE CODE` lines behind a signed 16-bit count (which may lie)."""
    items = w.lines(line_name)
    w.value(count_field, "i16", len(items))
    for cur in items:
        w.check()
        w.folder.write(pack_code(cur.code(), cur.line))
        cur.done()


def active_properties(w):
    v = w.ctx.version
    w.nested("hotspot", hotspot_properties)
    drag = w.value("drag", "u8", 0)
    w.value("returntime", "i16", 1000, when=bool(drag))
    target = w.value("droptarget", "u8", 0)
    _codes(w, "accept", "accepted")
    if v < OLD_DROP_LIST_VERSION:
        _codes(w, "olddrop", "olddropped")
    if v > TRANSITIONS_VERSION:
        has = w.value("hastransitions", "u8", 1 if any(h == "transitions" for h, _ in w.kids) else 0)
        if has:
            w.records("transitions")
    looks = [n for h, n in w.kids if h == "appearance"]
    w.value("appearances", "i16", len(looks))
    w.records("appearance")
    w.value("capacity", "i16", -1, when=bool(target))
    w.value("dropoptions", "u8", 0x12, when=bool(target))
    w.value("hitpixels", "u8", 0)
    w.value("keepplace", "u8", 0, when=v > KEEP_PLACE_VERSION)
    w.value("layer", "i32", 0)
    w.value("stored", "i32", 0)
    preload = [n for h, n in w.kids if h == "preload"]
    w.consumed.add("preload")
    w.value("preloads", "u32", len(preload))
    for node in preload:
        w.check()
        rw = rc.Writer(None, node, w.ctx)
        child, entry = w.folder.add(b"")
        rw.folder = child
        rc.run(rw, rc.resid)
    w.value("cursordisabled", "u8", 0)
    w.value("startsdisabled", "u8", 0)
    w.value("keepinside", "u8", 1)
    w.value("arrangement", "u8", 2)
    w.value("keepstate", "u8", 0)


def display_data(w):
    for name in ("angle", "angley", "anglex"):
        w.value(name, "f32", 0.0)
    w.value("scalex", "f32", 1.0)
    w.value("scaley", "f32", 1.0)
    for name in ("transparency", "perspectiveh", "perspectivev", "skewx", "skewy"):
        w.value(name, "i16", 0)
    w.value("x", "f32", 0.0)
    w.value("y", "f32", 0.0)
    w.value("flags", "u32", 0)
    w.value("blurx", "i32", 0)
    w.value("blury", "i32", 0)
    w.value("blurmode", "i32", 1)


def active_object(w):
    """An active object of the class its code names: property sets of active
    properties, its name, then its children (`active` and `object` lines)."""
    rc.property_sets(w, active_properties)
    w.value("name", "str", b"")  # player classes read it whatever the version
    w.records(*CHILD_RECORDS)


# Records an active object holds as children; kind modules add theirs.
CHILD_RECORDS = ["active", "object"]


rc.RECORDS["active"] = rc.Rec(active_object, rc.code8_key)
rc.CONTENT_RECORDS.append("active")
rc.RECORDS["display-data"] = rc.Rec(display_data, lambda w: b"", head_count=0)
rc.LINE_RECORDS.update({"accept", "olddrop"})
rc.RECORDS["preload"] = None
for _name, _fn in (("graphical-properties", graphical_properties), ("hotspot-properties", hotspot_properties),
                   ("active-properties", active_properties), ("display-data", display_data)):
    rc.FIELD_LISTS[_name] = _fn
