"""Timed, list and sound kinds: the sequence (0/12) with its tracks, the object
list (0/14), the frame set (1/18, 1/30), the slideshow (1/8), the wave, MIDI and CD-audio objects
(2/0, 2/1, 2/2), the sound action (3/4) and the frame-stream action (3/26)."""

from . import records as rc
from . import records_objects as ro
from .desc import DescError, pack_code, pack_int

LEGACY_VOLUME_VERSION = 0x5000027
PLAY_CODES = (200, 330, 350)
STOP_CODES = (201, 1100, 1101, 1102, 1120, 1121)


def sequence_properties(w):
    """Own fields and the tracks first, then the object level, all in the object's unnamed
    properties record (framed like every kind but the scroll bar)."""
    w.value("repeats", "i16", 0)
    w.value("autostart", "u8", 1)
    w.value("objectcode", "code", rc.ZERO)
    w.value("trackcount", "i32", sum(1 for head, _ in w.kids if head == "track"))
    w.records("track")
    w.nested("object", ro.object_level)


def sound_properties(w):
    """The object level, then flags (0x02 play when shown, 0x04/0x08/0x10 stop waves, MIDI, CD
    first, 0x20 stop on detach), play count, start, end, volume and fades."""
    w.nested("object", ro.object_level)
    w.value("flags", "u8", 0x20)
    w.value("playcount", "i16", 0)
    w.value("start", "i32", 0)
    w.value("endpos", "i32", -1)
    w.value("volume", "i16", 100)
    w.value("fadein", "i32", 0)
    w.value("fadeout", "i32", 0)


def wave_properties(w):
    sound_properties(w)
    w.nested("wave", rc.resid)
    w.value("channel", "i16", -1)
    w.value("preload", "u8", 0)


def midi_properties(w):
    sound_properties(w)
    w.nested("midi", rc.resid)


def object_list_properties(w):
    """The object level, then the listed codes (`listed K/C/U` lines) behind a 32-bit count."""
    w.nested("object", ro.object_level)

    def one(cur):
        code = cur.code()
        cur.done()
        return pack_code(code, cur.line)

    w.counted_lines("listed", "count", "i32", one)


def frameset_properties(w):
    """The active level (the hot-spot level before 0x5000000), then auto play, repeat count,
    interval and loop mode (0 stop at the last frame, 1 wrap `repeatcount` times, 2 without end)."""
    if w.ctx.version < 0x5000000:
        w.nested("hotspot", ro.hotspot_properties)
    else:
        w.nested("active", ro.active_properties)
    w.value("autoplay", "u8", 0)
    w.value("repeatcount", "i32", -1)
    w.value("interval", "i32", 500)
    w.value("loopmode", "u8", 2)


def slideshow_properties(w):
    """The active level, flags (1 play automatically, 2 random order, 4 from a folder), repeat
    count, then the `slide DURATION` lines (each with its picture's identifier fields: `slide 1000
    type 2 name "a.png"`) as the slide count, the durations block and one identifier each; then the
    image settings and the optional last word. In folder mode the first slide's name is the
    wildcard path and its duration serves every slide; `count` overrides the slide count."""
    w.nested("active", ro.active_properties)
    w.value("flags", "u16", 1)
    w.value("repeats", "i16", 0)
    items = [n for h, n in w.kids if h == "slide"]
    w.consumed.add("slide")
    slides = []
    for node in items:
        sw = rc.Writer(None, node, w.ctx, head_count=1)
        if not sw.head or sw.head[0].kind != "num":
            raise DescError(node.line, "slide takes its duration first")
        slides.append((sw, node))
    w.value("count", "i16", len(slides))
    for sw, node in slides:
        w.write(pack_int("i32", sw.head[0].value, node.line))
    for sw, node in slides:
        w.check()
        child, entry = w.folder.add(b"")
        entry.line = node.line
        sw.folder = child
        rc.run(sw, rc.resid)
    rc.image_settings(w)
    w.value("lastword", "i32", 0)


def frame_stream_action(w):
    """The frame-stream action (3/26): the object-action fields (`action` 202 pause, 203
    continue, 205 next, 206 previous, 207 last, 208 first, 209 show, 210 play from, 360 play
    from the start, 361 stop), `slide` (from 1) and `events`."""
    rc.action_fields(w)
    w.value("slide", "i32", 0)
    w.value("events", "u8", 1)


def _object(props_fn, framed=True):
    # Every kind of this module is framed: its fields sit in the object's unnamed properties
    # record, whatever their order against the base level's record.
    def write(w):
        rc.property_sets(w, props_fn, framed=framed)
        w.value("name", "str", b"")
        w.records(*ro.CHILD_RECORDS)
    return write


def sound_action(w):
    """The sound action (3/4): the object-action fields, then by code the play fields (start,
    endpos, loops, mode), the volume fields (volmode, volume, fade, legacy below 0x5000027,
    channel, device, variable) or the stop fields (fade, legacy, channel, selection); then wait."""
    code = rc.action_fields(w)
    if code in PLAY_CODES:
        w.value("start", "i32", 0)
        w.value("endpos", "i32", -1)
        w.value("loops", "i16", 0)
        w.value("mode", "u8", 0)
    elif code == 300:
        w.value("volmode", "u8", 0)
        w.value("volume", "i16", 100)
        w.value("fade", "i32", 0)
        w.value("legacy", "u8", 7, when=w.ctx.version < LEGACY_VOLUME_VERSION)
        w.value("channel", "i32", 0)
        w.value("device", "u8", 0)
        w.value("variable", "str", b"")
    elif code in STOP_CODES:
        w.value("fade", "i32", 0)
        w.value("legacy", "u8", 7)
        w.value("channel", "i32", -1)
        w.value("selection", "u8", 0)
    w.value("wait", "u8", 0)


KINDS = {
    "sequence": (sequence_properties, True),
    "wave": (wave_properties, True),
    "midi": (midi_properties, True),
    "cdaudio": (sound_properties, True),
    "objectlist": (object_list_properties, True),
    "frameset": (frameset_properties, True),
    "slideshow": (slideshow_properties, True),
}

for _name, (_fn, _framed) in KINDS.items():
    rc.RECORDS[_name] = rc.Rec(_object(_fn, _framed), rc.code8_key)
    rc.CONTENT_RECORDS.append(_name)
    ro.CHILD_RECORDS.append(_name)
    rc.FIELD_LISTS[_name + "-properties"] = _fn

rc.LINE_RECORDS.add("listed")
rc.LINE_RECORDS.add("slide")
rc.RECORDS["soundaction"] = rc.Rec(sound_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("soundaction")
rc.FIELD_LISTS["soundaction"] = sound_action
rc.RECORDS["framestreamaction"] = rc.Rec(frame_stream_action, rc.kind3_key)
rc.EVENT_ACTIONS.append("framestreamaction")
rc.FIELD_LISTS["framestreamaction"] = frame_stream_action
