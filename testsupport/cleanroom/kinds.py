"""Object kinds' properties: image, button, frame, sequence and the sound
objects.

Every kind's properties open the object's unnamed properties record (the
reading frame) inside the property-set record, then read the level they
derive from (which opens a record of its own) and their own fields; the
scroll bar is the one kind said to read without a frame of its own.
Inside a record the plain fields and the nested records are two separate
runs, so "fields before the base" and "base before the fields" store the
same bytes.
"""

import struct

from cleanroom import common as c
from cleanroom import objects as o
from cleanroom.sound import r_sound_level
from cleanroom.common import FormatError, NotModelled, opt, r_str, w_str, r_code, w_code, code_key, ZERO_CODE

IMAGE, BUTTON, SEQUENCE, WAVE, MIDI, CD_AUDIO = (1, 3), (1, 2), (0, 12), (2, 0), (2, 1), (2, 2)
FRAMES = ((1, 1), (1, 13), (1, 14), (1, 15))
V_OWNER_OPTIONS = 0x050000FF


# ------------------------------------------------------------------ image

def w_image(set_folder, p, version):
    frame = set_folder.add(None)
    o.w_active_level(frame, p, version)


def r_image(set_rec, version):
    frame = set_rec.next(None, "image properties")
    p = o.r_active_level(frame, version)
    frame.finish("image properties")
    return p


# ----------------------------------------------------------------- button

def w_button(set_folder, p, version):
    frame = set_folder.add(None)
    w = frame.w
    kind = p.get("button_kind", 0)
    w.u8(kind)
    if kind == 2:
        w.i16(p.get("radio_group", 1))
    w.u8(p.get("initially_down", 0)).u8(p.get("linked", 0))
    w_str(w, p.get("variable", ""))
    w.i32(p.get("indicator_side", 0)).i32(p.get("indicator_size", 20)).i32(p.get("indicator_gap", 4))
    o.w_active_level(frame, p, version)


def r_button(set_rec, version):
    frame = set_rec.next(None, "button properties")
    d = frame.d
    kind = opt(d, lambda: d.u8("button kind"), 0)
    fields = {"button_kind": kind}
    if kind == 2:
        fields["radio_group"] = opt(d, lambda: d.i16("radio group"), 1)
    fields["initially_down"] = opt(d, lambda: d.u8("initially down"), 0)
    fields["linked"] = opt(d, lambda: d.u8("linked"), 0)
    fields["variable"] = r_str(d, "variable name")
    fields["indicator_side"] = opt(d, lambda: d.i32("indicator side"), 0)
    fields["indicator_size"] = opt(d, lambda: d.i32("indicator size"), 20)
    fields["indicator_gap"] = opt(d, lambda: d.i32("indicator gap"), 4)
    p = o.r_active_level(frame, version)
    p.update(fields)
    frame.finish("button properties")
    return p


# ------------------------------------------------------------------ frame

def w_frame(set_folder, p, version):
    frame = set_folder.add(None)
    o.w_active_level(frame, p, version)
    if version > V_OWNER_OPTIONS:
        # the question options sit in the frame's own data, as in the page
        # index record
        c.w_owner_options(frame.w, p.get("question"), version)


def r_frame(set_rec, version):
    frame = set_rec.next(None, "frame properties")
    p = o.r_active_level(frame, version)
    if version > V_OWNER_OPTIONS and not frame.d.at_end():
        p["question"] = c.r_owner_options(frame.d, version)
    frame.finish("frame properties")
    return p


# --------------------------------------------------------------- sequence

def w_track(rec, track, version):
    """A sequence track: a record keyed by (3, 64) alone, holding the entry
    times and then the entries' actions, each written by its own writer:
    track = [(time, write_action)], write_action(track_record, version)."""
    t = rec.add(code_key((3, 64, 0))[:4])
    t.w.i16(len(track))
    for time, _ in track:
        t.w.i32(time)
    for _, write_action in track:
        write_action(t, version)
    return t


def w_script_action(text):
    """A script action (3, 48): its record keyed by kind and class alone."""
    def write(rec, version):
        a = rec.add(code_key((3, 48, 0))[:4])
        w_str(a.w, text)
    return write


def w_sequence(set_folder, p, version, framed=True):
    rec = set_folder.add(None) if framed else set_folder
    w = rec.w
    tracks = p.get("tracks", [])
    w.i16(p.get("repeat", 0)).u8(p.get("auto_start", 1))
    w_code(w, p.get("code", ZERO_CODE))
    w.i32(len(tracks))
    # the tracks are read before the object level, so their records come first
    for track in tracks:
        w_track(rec, track, version)
    o.w_object_level(rec, p, version)


def r_track(rec, version):
    t = rec.next(code_key((3, 64, 0))[:4], "sequence track")
    d = t.d
    n = d.i16("entry count")
    times = [d.i32("entry time") for _ in range(max(n, 0))]
    actions = []
    while t.has_next():
        key = t.peek_key(4)
        if key is None:
            raise FormatError("%s: keyless entry among the track's actions" % t.where)
        kind, cls = struct.unpack("<hh", key)
        a = t.next(key, "action (%d, %d)" % (kind, cls))
        entry = {"class": (kind, cls)}
        if (kind, cls) == (3, 48):
            entry["script"] = r_str(a.d, "script text")
            a.finish("script action")
        else:
            entry["raw"] = a.raw
        actions.append(entry)
    d.end("sequence track")
    return list(zip(times, actions)) if n > 0 else []


def r_sequence(set_rec, version):
    frame = set_rec.next(None, "sequence properties")
    d = frame.d
    fields = {"repeat": opt(d, lambda: d.i16("repeat count"), 1),
              "auto_start": opt(d, lambda: d.u8("auto start"), 0),
              "code": opt(d, lambda: r_code(d, "object code"), ZERO_CODE)}
    n = opt(d, lambda: d.i32("track count"), 0)
    if n < 0 or n > len(frame.entries):
        raise FormatError("%s: %d tracks, fewer records" % (d.where, n))
    fields["tracks"] = [r_track(frame, version) for _ in range(n)]
    p = o.r_object_level(frame, version)
    p.update(fields)
    frame.finish("sequence properties")
    return p


# ----------------------------------------------------------------- sounds

def w_sound(set_folder, p, version, kind):
    frame = set_folder.add(None)
    o.w_object_level(frame, p, version)
    w = frame.w
    w.u8(p.get("flags", 0x20)).i16(p.get("play_count", 1)).i32(p.get("start", 0)).i32(p.get("end", -1))
    w.i16(p.get("volume", 100)).i32(p.get("fade_in", 0)).i32(p.get("fade_out", 0))
    if kind == WAVE:
        c.w_resource(frame, p.get("resource"), version)
        w.i16(p.get("channel", -1)).u8(p.get("preload", 0))
    elif kind == MIDI:
        c.w_resource(frame, p.get("resource"), version)


def r_sound(set_rec, version, kind):
    frame = set_rec.next(None, "sound properties")
    p = r_sound_level(frame, version)
    d = frame.d
    if kind in (WAVE, MIDI):
        p["resource"] = c.r_resource(frame, version, "sound resource")
    if kind == WAVE:
        p["channel"] = opt(d, lambda: d.i16("channel"), -1)
        p["preload"] = opt(d, lambda: d.u8("preload"), 0)
    frame.finish("sound properties")
    return p


o.register(IMAGE, w_image, r_image)
o.register(BUTTON, w_button, r_button)
for _kc in FRAMES:
    o.register(_kc, w_frame, r_frame)
o.register(SEQUENCE, w_sequence, r_sequence)
for _kc in (WAVE, MIDI, CD_AUDIO):
    o.register(_kc, lambda f, p, v, k=_kc: w_sound(f, p, v, k), lambda r, v, k=_kc: r_sound(r, v, k))


# -------------------------------------------------------------- slideshow

SLIDESHOW, OBJECT_LIST, SCROLL_BAR, BROWSER, PANORAMA = (1, 8), (0, 14), (1, 16), (1, 17), (1, 12)
FRAME_SETS = ((1, 18), (1, 30))
V_BROWSER_RESOURCE = 0x05000034


def w_slideshow(set_folder, p, version):
    frame = set_folder.add(None)
    o.w_active_level(frame, p, version)
    w = frame.w
    slides = p.get("slides", [])
    w.u16(p.get("show_flags", 1)).i16(p.get("repeat", 0)).i16(len(slides))
    for duration, _ in slides:
        w.i32(duration)
    for _, res in slides:
        c.w_resource(frame, res, version)
    c.w_image_settings(w, p.get("request"), version)
    w.i32(p.get("request_last", 0))


def r_slideshow(set_rec, version):
    frame = set_rec.next(None, "slideshow properties")
    p = o.r_active_level(frame, version)
    d = frame.d
    p["show_flags"] = d.u16("slideshow flags")
    p["repeat"] = d.i16("repeat count")
    n = d.i16("slide count")
    if n < 0 or n * 4 > d.remaining():
        raise FormatError("%s: slide count %d does not fit" % (d.where, n))
    durations = [d.i32("slide duration") for _ in range(n)]
    p["slides"] = [(dur, c.r_resource(frame, version, "slide image")) for dur in durations]
    p["request"] = c.r_image_settings(d, version)
    p["request_last"] = opt(d, lambda: d.i32("request last word"), 0)
    frame.finish("slideshow properties")
    return p


# ------------------------------------------------------------ object list

def w_object_list(set_folder, p, version):
    frame = set_folder.add(None)
    o.w_object_level(frame, p, version)
    listed = p.get("listed", [])
    frame.w.i32(len(listed))
    for code in listed:
        w_code(frame.w, code)


def r_object_list(set_rec, version):
    frame = set_rec.next(None, "object list properties")
    p = o.r_object_level(frame, version)
    d = frame.d
    n = opt(d, lambda: d.i32("listed count"), 0)
    if n * 8 > d.remaining():
        raise FormatError("%s: %d listed codes do not fit" % (d.where, n))
    p["listed"] = [x for x in (r_code(d, "listed object") for _ in range(max(n, 0))) if x != ZERO_CODE]
    frame.finish("object list properties")
    return p


# ------------------------------------------------------------- scroll bar

def w_scroll_bar(set_folder, p, version):
    # the one kind without a reading frame of its own: its fields go to the
    # property-set record, then the active level's record follows there
    if version <= 0x05000000 or version < 0x05000013:
        raise NotModelled("scroll bars of files before 0x5000013 are not written here")
    w = set_folder.w
    w.u32(p.get("vertical", 1))
    for k in ("back", "forward", "thumb"):
        w_code(w, p.get(k, ZERO_CODE))
    w.u8(p.get("extra_flag", 0)).u8(p.get("proportional", 1))
    w_code(w, p.get("extra", ZERO_CODE))
    o.w_active_level(set_folder, p, version)


def r_scroll_bar(set_rec, version):
    d = set_rec.d
    f = {"vertical": opt(d, lambda: d.u32("vertical"), 1)}
    for k in ("back", "forward", "thumb"):
        f[k] = opt(d, lambda: r_code(d, k), ZERO_CODE)
    if version <= 0x00100001:
        d.raw(min(32, d.remaining()), "discarded codes")
    if version <= 0x05000000:
        d.raw(min(8, d.remaining()), "discarded code")
    if version < 0x05000013:
        d.raw(min(16, d.remaining()), "discarded fractions")
    f["extra_flag"] = opt(d, lambda: d.u8("extra flag"), 0)
    f["proportional"] = opt(d, lambda: d.u8("proportional thumb"), 1)
    f["extra"] = opt(d, lambda: r_code(d, "extra object"), ZERO_CODE)
    p = o.r_active_level(set_rec, version)
    p.update(f)
    return p


# -------------------------------------------------------------- frame set

def w_frame_set(set_folder, p, version):
    frame = set_folder.add(None)
    o.w_active_level(frame, p, version)
    frame.w.u8(p.get("auto_play", 0)).i32(p.get("repeat", -1)).i32(p.get("interval", 500)).u8(p.get("loop", 2))


def r_frame_set(set_rec, version):
    frame = set_rec.next(None, "frame set properties")
    p = o.r_active_level(frame, version)
    d = frame.d
    p["auto_play"] = opt(d, lambda: d.u8("auto play"), 0)
    p["repeat"] = opt(d, lambda: d.i32("repeat count"), -1)
    p["interval"] = opt(d, lambda: d.i32("interval"), 500)
    p["loop"] = opt(d, lambda: d.u8("loop mode"), 0)
    frame.finish("frame set properties")
    return p


# ---------------------------------------------------------------- browser

def w_browser(set_folder, p, version):
    # silent on a frame of its own; kinds' properties open one as a rule
    frame = set_folder.add(None)
    o.w_graphical_level(frame, p, version)
    w = frame.w
    w.u8(p.get("navigate", 1))
    if version <= V_BROWSER_RESOURCE:
        w_str(w, (p.get("page") or {}).get("name", ""))
    else:
        c.w_resource(frame, p.get("page"), version)
    w.u8(p.get("ask", 0)).u8(p.get("border", 1)).u8(p.get("status", 1)).u8(p.get("request_flag", 0))
    w.u8(p.get("external", 1))
    w_str(w, p.get("text", ""))


def r_browser(set_rec, version):
    frame = set_rec.next(None, "browser properties")
    p = o.r_graphical_level(frame, version)
    d = frame.d
    p["navigate"] = opt(d, lambda: d.u8("navigate at start"), 1)
    if version <= V_BROWSER_RESOURCE:
        p["page"] = {"name": r_str(d, "page file name")}
    else:
        p["page"] = c.r_resource(frame, version, "page") if frame.has_next() else None
    p["ask"] = opt(d, lambda: d.u8("ask first"), 0)
    p["border"] = opt(d, lambda: d.u8("border"), 1)
    p["status"] = opt(d, lambda: d.u8("status bar"), 1)
    p["request_flag"] = opt(d, lambda: d.u8("request flag"), 0)
    p["external"] = opt(d, lambda: d.u8("open externally"), 1)
    p["text"] = r_str(d, "text")
    frame.finish("browser properties")
    return p


# --------------------------------------------------------------- panorama

def w_panorama(set_folder, p, version):
    frame = set_folder.add(None)
    frame.w.u16(p.get("panorama_flags", 0xAC))
    c.w_resource(frame, p.get("file"), version)
    o.w_graphical_level(frame, p, version)


def r_panorama(set_rec, version):
    frame = set_rec.next(None, "panorama properties")
    flags = frame.d.u16("panorama flags")
    res = c.r_resource(frame, version, "panorama file")
    p = o.r_graphical_level(frame, version)
    p.update({"panorama_flags": flags, "file": res})
    frame.finish("panorama properties")
    return p


o.register(SLIDESHOW, w_slideshow, r_slideshow)
o.register(OBJECT_LIST, w_object_list, r_object_list)
o.register(SCROLL_BAR, w_scroll_bar, r_scroll_bar)
for _kc in FRAME_SETS:
    o.register(_kc, w_frame_set, r_frame_set)
o.register(BROWSER, w_browser, r_browser)
o.register(PANORAMA, w_panorama, r_panorama)
