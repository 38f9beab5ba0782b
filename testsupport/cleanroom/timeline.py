"""Timelines, sequence tracks and display data: an independent writer and a
strict reader of their stored records.

Layout, as this reading takes it:
- A sequence track is a record keyed by the 4 bytes 3/64: a 16-bit entry
  count and the entries' times in its data, the entries' actions as its
  entries (the action records of the events module), paired with the times
  in order.
- A timeline is a keyless record: a count, then one keyless record per
  object instance (code, extra value, name, placement count), each holding
  one keyless record per placement (kind, frame, value), each holding the
  placement's display data in a keyless record of its own.
"""

from .recordio import MANDATORY, Missing, Rec, class_key, read_field
from .events import encode_action, read_action_list

DEFAULT_VERSION = 0x05000200

DISPLAY_FIELDS = (["angle", "angle_y", "angle_x", "scale_x", "scale_y"],
                  ["transparency", "h_perspective", "v_perspective", "skew_x", "skew_y"],
                  ["x", "y"])

DISPLAY_NEW = {"angle": 0.0, "angle_y": 0.0, "angle_x": 0.0, "scale_x": 1.0, "scale_y": 1.0,
               "transparency": 0, "h_perspective": 0, "v_perspective": 0, "skew_x": 0, "skew_y": 0,
               "x": 0.0, "y": 0.0, "flags": 0, "blur_x": 0, "blur_y": 0, "blur_mode": 1}


def encode_display_data(d):
    d = dict(DISPLAY_NEW, **(d or {}))
    rec = Rec(b"")
    for name in DISPLAY_FIELDS[0]:
        rec.f32(d[name])
    for name in DISPLAY_FIELDS[1]:
        rec.i16(d[name])
    for name in DISPLAY_FIELDS[2]:
        rec.f32(d[name])
    rec.u32(d["flags"]).i32(d["blur_x"]).i32(d["blur_y"]).i32(d["blur_mode"])
    return rec


def read_display_data(parent):
    f = parent.open(b"", "display data")
    d = {}
    for name in DISPLAY_FIELDS[0]:
        d[name] = f.f32()
    for name in DISPLAY_FIELDS[1]:
        d[name] = f.i16()
    for name in DISPLAY_FIELDS[2]:
        d[name] = f.f32()
    d["flags"] = f.u32()
    d["blur_x"] = read_field(f, "i32", 0, "blur x")
    d["blur_y"] = read_field(f, "i32", 0, "blur y")
    d["blur_mode"] = read_field(f, "i32", 1, "blur mode")
    f.finish("display data")
    return d


def encode_track(entries, version=DEFAULT_VERSION):
    """A track: entries is a list of (time in ms, action dict)."""
    rec = Rec(class_key(3, 64))
    rec.i16(len(entries))
    for t, _ in entries:
        rec.i32(t)
    for _, a in entries:
        rec.add(encode_action(a, version))
    return rec


def read_track(parent):
    f = parent.open(class_key(3, 64), "track")
    n = f.i16()
    if n <= 0:
        f.finish("track")
        return []
    if 4 * n > f.remaining():
        raise Missing(f"{f.path}: {n} entry times do not fit")
    times = [f.i32() for _ in range(n)]
    actions = read_action_list(f)
    if len(actions) != n:
        f.note(f"{n} entry times but {len(actions)} actions")
    f.finish("track")
    return list(zip(times, actions + [None] * (n - len(actions))))


def encode_timeline(instances):
    """instances: [{"code", "extra", "name", "placements": [{"kind", "frame", "value", "display"}]}]."""
    rec = Rec(b"")
    rec.u32(len(instances))
    for inst in instances:
        ir = rec.add(Rec(b""))
        ir.code(inst["code"]).i32(inst.get("extra", 0)).str(inst.get("name", ""))
        ir.u32(len(inst.get("placements", [])))
        for p in inst.get("placements", []):
            pr = ir.add(Rec(b""))
            pr.i32(p.get("kind", 0)).i32(p.get("frame", 0)).f64(p.get("value", 0.0))
            pr.add(encode_display_data(p.get("display")))
    return rec


def read_timeline(parent):
    f = parent.open(b"", "timeline")
    n = read_field(f, "u32", 0, "instance count")
    out = []
    for i in range(n):
        inf = f.open(b"", f"instance {i}")
        inst = {"code": inf.code(), "extra": inf.i32(), "name": inf.str(), "placements": []}
        m = read_field(inf, "u32", 0, "placement count")
        for j in range(m):
            pf = inf.open(b"", f"placement {j}")
            p = {"kind": pf.i32(), "frame": pf.i32(), "value": pf.f64()}
            p["display"] = read_display_data(pf)
            pf.finish("placement")
            inst["placements"].append(p)
        inf.finish("object instance")
        out.append(inst)
    f.finish("timeline")
    return out


# ------------------------------------------------------------ sequence object
# A sequence (0/12): its own fields and tracks come before its base (object
# level) properties, all in the object's unnamed properties record, as the
# other kinds' readers open it (the sequence's own order says nothing of a
# record, and the kinds' properties open that one).

SEQUENCE = (0, 12)
FRAMED = True


def w_sequence_props(set_folder, p, version, write_event=None):
    from cleanroom import objects as o
    rec = set_folder.add(None) if FRAMED else set_folder
    rec.w.i16(p.get("repeat", 0)).u8(p.get("auto_start", 1))
    kind, cls, num = p.get("object", (0, 0, 0))
    rec.w.i16(kind).i16(cls).u32(num)
    tracks = p.get("tracks", [])
    rec.w.i32(len(tracks))
    for entries in tracks:
        t = encode_track(entries, version)
        rec.add(t.key, t)
    o.w_object_level(rec, p, version, write_event)
    return rec


def write_sequence(parent, obj, version):
    from cleanroom import objects as o
    from cleanroom import events as E

    def write_event(folder, ev):
        r = E.encode_event(ev, version)
        folder.add(r.key, r)

    return o.w_object(parent, obj, version, lambda f, p, v: w_sequence_props(f, p, v, write_event))


# ------------------------------------------------------------ movie object
# A movie (1/35): in the object's unnamed properties record, the active
# level, then frame rate, the timeline (a keyless record), auto play, loop.

MOVIE = (1, 35)


def w_movie_props(set_folder, p, version, write_event=None):
    from cleanroom import appearance as A
    frame = set_folder.add(None)
    A.w_active_level(frame, p, version, write_event)
    frame.w.i32(p.get("rate", 25))
    t = encode_timeline(p.get("timeline", []))
    frame.add(t.key, t)
    frame.w.u8(p.get("auto_play", 1)).u8(p.get("loop", 1))
    return frame


def write_movie(parent, obj, version):
    """A movie whose children are image objects (appearance.write_image_object)."""
    from cleanroom import objects as o
    from cleanroom import appearance as A
    return o.w_object(parent, obj, version, lambda f, p, v: w_movie_props(f, p, v),
                      write_child=A.write_image_object)
