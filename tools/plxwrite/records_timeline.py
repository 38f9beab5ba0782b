"""Movie timelines and sequence tracks: the timeline record (its object
instances and their placements, each a keyless nested record with the
placement's display data), and a sequence track (its start times, then the
action records given to the entries in order)."""

from . import records as rc
from . import records_objects as ro
from .desc import pack_int


def _keyless(w):
    return b""


def timeline(w):
    """`instance` records behind their 32-bit count."""
    items = [n for h, n in w.kids if h == "instance"]
    w.value("count", "u32", len(items))
    w.records("instance")


def instance(w):
    w.value("code", "code", (-1, -1, -1))
    w.value("extra", "i32", 0)
    w.value("name", "str", b"")
    items = [n for h, n in w.kids if h == "placement"]
    w.value("count", "u32", len(items))
    w.records("placement")


def placement(w):
    w.value("kind", "i32", 0)
    w.value("frame", "i32", 0)
    w.value("value", "f64", 0.0)
    w.nested("display", ro.display_data)


def track(w):
    """`time MS` lines behind a signed 16-bit count, then the actions."""
    def one(cur):
        ms = cur.num("the start time")
        cur.done()
        return pack_int("i32", ms, cur.line)

    w.counted_lines("time", "count", "i16", one)
    w.records(*rc.EVENT_ACTIONS)


def _track_key(w):
    return rc.code_key((3, 64, 0), w, 4)


rc.RECORDS["timeline"] = rc.Rec(timeline, _keyless, head_count=0)
rc.RECORDS["instance"] = rc.Rec(instance, _keyless, head_count=0)
rc.RECORDS["placement"] = rc.Rec(placement, _keyless, head_count=0)
rc.RECORDS["track"] = rc.Rec(track, _track_key, head_count=0)
rc.LINE_RECORDS.add("time")
for _name, _fn in (("timeline", timeline), ("instance", instance), ("placement", placement), ("track", track)):
    rc.FIELD_LISTS[_name] = _fn
