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

from cleanroom import common as c
from cleanroom import objects as o
from cleanroom.common import FormatError, NotModelled, opt, r_str, w_str, r_code, w_code, ZERO_CODE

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

def w_sequence(set_folder, p, version, framed=True):
    rec = set_folder.add(None) if framed else set_folder
    w = rec.w
    w.i16(p.get("repeat", 0)).u8(p.get("auto_start", 1))
    w_code(w, p.get("code", ZERO_CODE))
    if p.get("tracks"):
        raise NotModelled("sequence tracks are not written here")
    w.i32(0)
    o.w_object_level(rec, p, version)


def r_sequence(set_rec, version):
    frame = set_rec.next(None, "sequence properties")
    d = frame.d
    fields = {"repeat": opt(d, lambda: d.i16("repeat count"), 1),
              "auto_start": opt(d, lambda: d.u8("auto start"), 0),
              "code": opt(d, lambda: r_code(d, "object code"), ZERO_CODE)}
    n = opt(d, lambda: d.i32("track count"), 0)
    if n:
        raise NotModelled("%s: %d sequence tracks" % (d.where, n))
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
    p = o.r_object_level(frame, version)
    d = frame.d
    p["flags"] = d.u8("sound flags")
    p["play_count"] = d.i16("play count")
    p["start"] = opt(d, lambda: d.i32("start"), 0)
    p["end"] = opt(d, lambda: d.i32("end"), -1)
    p["volume"] = opt(d, lambda: d.i16("volume"), 100)
    p["fade_in"] = opt(d, lambda: d.i32("fade-in"), 0)
    p["fade_out"] = opt(d, lambda: d.i32("fade-out"), 0)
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
