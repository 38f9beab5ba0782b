"""Sound objects: an independent writer and a strict reader of the wave
object's properties (2/0), and a headless run that keeps the mixed sound.

The sound properties follow the object's base properties (object level)
and hold flags, play count, start, end, volume, fade-in and fade-out; the
wave properties add the wave resource (a keyless identifier record), the
channel and the preload byte.  FRAMED puts all of it in the object's
unnamed properties record, as the property readers open it; unframed, it
sits straight in the property-set list's record.
"""

import io
import os
import struct
import subprocess
import tempfile
import wave

from cleanroom import common as c
from cleanroom.common import opt
from cleanroom.run import Run, player_path

WAVE_OBJECT = (2, 0)
WAVE_TYPE = 5
FRAMED = True

SOUND_NEW = {"flags": 0x20, "play_count": 1, "start": 0, "end": -1, "volume": 100, "fade_in": 0, "fade_out": 0,
             "channel": -1, "preload": 0}


def w_wave_props(set_folder, p, version, write_event=None):
    from cleanroom import objects as o
    p = dict(SOUND_NEW, **p)
    rec = set_folder.add(None) if FRAMED else set_folder
    o.w_object_level(rec, p, version, write_event)
    rec.w.u8(p["flags"]).i16(p["play_count"]).i32(p["start"]).i32(p["end"]).i16(p["volume"])
    rec.w.i32(p["fade_in"]).i32(p["fade_out"])
    c.w_resource(rec, p.get("wave"), version)
    rec.w.i16(p["channel"]).u8(p["preload"])
    return rec


def r_wave_props(set_rec, version):
    rec = set_rec.next(None, "wave properties") if FRAMED else set_rec
    p = r_sound_level(rec, version)
    d = rec.d
    p["wave"] = c.r_resource(rec, version, "wave resource")
    p["channel"] = opt(d, lambda: d.i16("channel"), -1)
    p["preload"] = opt(d, lambda: d.u8("preload"), 0)
    if FRAMED:
        rec.finish("wave properties")
    return p


def write_wave_object(parent, obj, version):
    from cleanroom import objects as o
    return o.w_object(parent, obj, version, w_wave_props)


def wave_resource(number):
    return {"number": number, "name": "", "part": 0, "type": WAVE_TYPE, "editor": -1}


def tone(ms, freq=440, rate=44100, amplitude=12000):
    """A mono 16-bit sine tone as RIFF WAVE bytes."""
    import math
    n = rate * ms // 1000
    frames = b"".join(struct.pack("<h", int(amplitude * math.sin(2 * math.pi * freq * i / rate)))
                      for i in range(n))
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return out.getvalue()


def loud_spans(wav_path, threshold=2000, step_ms=10):
    """(start, end) in ms of the stretches where the mix is above threshold."""
    with wave.open(wav_path, "rb") as w:
        rate, ch, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        data = w.readframes(w.getnframes())
    if width != 2:
        raise ValueError("16-bit sound expected")
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    per = rate * step_ms // 1000 * ch
    spans, start = [], None
    for i in range(0, len(samples), per):
        loud = max((abs(s) for s in samples[i:i + per]), default=0) > threshold
        t = i // ch * 1000 // rate
        if loud and start is None:
            start = t
        elif not loud and start is not None:
            spans.append((start, t))
            start = None
    if start is not None:
        spans.append((start, len(samples) // ch * 1000 // rate))
    return spans


def run_with_audio(publication, events=("1000 quit",), timeout=120):
    """A headless run with RK_AUDIO; returns (Run, path of the mixed sound)."""
    work = tempfile.mkdtemp(prefix="cleanroom-sound-")
    plx = os.path.join(work, "pub.plx")
    with open(plx, "wb") as f:
        f.write(publication)
    with open(os.path.join(work, "input.txt"), "w") as f:
        f.write("\n".join(events) + "\n")
    trace = os.path.join(work, "trace.txt")
    audio = os.path.join(work, "mix.wav")
    env = dict(os.environ, RK_DISPLAY="headless", RK_INPUT=os.path.join(work, "input.txt"),
               RK_TRACE=trace, RK_AUDIO=audio)
    env.pop("RK_FRAMES", None)
    p = subprocess.run([player_path(), plx], env=env, capture_output=True, timeout=timeout, cwd=work)
    text = ""
    if os.path.exists(trace):
        with open(trace, encoding="latin-1") as fh:
            text = fh.read()
    return Run(p.returncode, p.stderr.decode("utf-8", "replace"), [], text), audio


# ------------------------------------------------------------ video object
# A video (1/5), in the object's unnamed properties record: flags, loop
# count, colour key low, silent, two extra bytes (newer files), the file's
# identifier, colour key high, extra word, online and embedded-player
# bytes, then the active level.

VIDEO_OBJECT = (1, 5)
AVI_TYPE = 6


def w_video_props(set_folder, p, version, write_event=None):
    from cleanroom import appearance as A
    frame = set_folder.add(None)
    w = frame.w
    w.u16(p.get("flags", 0x0010)).i16(p.get("loops", 0)).i32(p.get("key_low", -1)).u8(p.get("silent", 0))
    if version > 0x5000021:
        w.u8(p.get("extra1", 255)).u8(p.get("extra2", 255))
    c.w_resource(frame, p.get("file"), version)
    w.i32(p.get("key_high", 0)).u32(p.get("extra_word", 0x00080008)).u8(p.get("online", 0)).u8(p.get("embedded", 1))
    A.w_active_level(frame, p, version, write_event)
    return frame


def write_video_object(parent, obj, version):
    from cleanroom import objects as o
    return o.w_object(parent, obj, version, w_video_props)


def ffmpeg_clip(colours=("red",), size="64x48", seconds=0.5, rate=10):
    """An AVI clip made by ffmpeg: each colour in turn for `seconds`."""
    work = tempfile.mkdtemp(prefix="cleanroom-video-")
    out = os.path.join(work, "clip.avi")
    args = ["ffmpeg", "-loglevel", "error"]
    for colour in colours:
        args += ["-f", "lavfi", "-i", "color=c=%s:s=%s:r=%d:d=%s" % (colour, size, rate, seconds)]
    joined = "".join("[%d:v]" % i for i in range(len(colours))) + "concat=n=%d:v=1:a=0[v]" % len(colours)
    args += ["-filter_complex", joined, "-map", "[v]", "-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p", out]
    subprocess.run(args, check=True)
    with open(out, "rb") as f:
        return f.read()


# ------------------------------------------------------- MIDI and CD audio
# The MIDI sequence (2/1) stores the sound properties and then its MIDI
# resource (a keyless identifier record, not optional); CD audio (2/2) the
# sound properties alone, its start and end being tracks. Both framed like
# the wave (the sound objects' lines do not say otherwise, so the norm).

MIDI_OBJECT = (2, 1)
CD_OBJECT = (2, 2)
MIDI_TYPE = 8


def _w_sound_level(rec, p, version, write_event=None):
    from cleanroom import objects as o
    o.w_object_level(rec, p, version, write_event)
    rec.w.u8(p["flags"]).i16(p["play_count"])
    # the optional fields are written up to the last one given
    for name, kind in (("start", "i32"), ("end", "i32"), ("volume", "i16"), ("fade_in", "i32"),
                       ("fade_out", "i32")):
        if name in p.get("cut_before", ()):
            break
        getattr(rec.w, kind)(p[name])


def r_sound_level(rec, version):
    """The object level and the fields every sound kind starts with."""
    from cleanroom import objects as o
    p = o.r_object_level(rec, version)
    d = rec.d
    p["flags"] = d.u8("sound flags")
    p["play_count"] = d.i16("play count")
    p["start"] = opt(d, lambda: d.i32("start"), 0)
    p["end"] = opt(d, lambda: d.i32("end"), -1)
    p["volume"] = opt(d, lambda: d.i16("volume"), 100)
    p["fade_in"] = opt(d, lambda: d.i32("fade-in"), 0)
    p["fade_out"] = opt(d, lambda: d.i32("fade-out"), 0)
    return p


def w_midi_props(set_folder, p, version, write_event=None):
    p = dict(SOUND_NEW, **p)
    rec = set_folder.add(None)
    _w_sound_level(rec, p, version, write_event)
    c.w_resource(rec, p.get("midi"), version)
    return rec


def r_midi_props(set_rec, version):
    rec = set_rec.next(None, "MIDI properties")
    p = r_sound_level(rec, version)
    p["midi"] = c.r_resource(rec, version, "MIDI resource")
    rec.finish("MIDI properties")
    return p


def w_cd_props(set_folder, p, version, write_event=None):
    p = dict(SOUND_NEW, **p)
    rec = set_folder.add(None)
    _w_sound_level(rec, p, version, write_event)
    return rec


def r_cd_props(set_rec, version):
    rec = set_rec.next(None, "CD audio properties")
    p = r_sound_level(rec, version)
    rec.finish("CD audio properties")
    return p


def write_sound_object(parent, obj, version):
    from cleanroom import objects as o
    writer = {WAVE_OBJECT: w_wave_props, MIDI_OBJECT: w_midi_props, CD_OBJECT: w_cd_props}[obj.code[:2]]
    return o.w_object(parent, obj, version, writer)


def midi_resource(number):
    return {"number": number, "name": "", "part": 0, "type": MIDI_TYPE, "editor": -1}


def midi_file(notes, division=480, tempo=500000, program=0):
    """A format-0 standard MIDI file: notes are (start ms, end ms, key,
    velocity) on channel 0, at `tempo` microseconds a quarter note."""
    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.append(0x80 | (n & 0x7F))
            n >>= 7
        return bytes(reversed(out))

    def ticks(ms):
        return round(ms * 1000 * division / tempo)
    events = []
    for start, end, key, vel in notes:
        events.append((ticks(start), 1, bytes([0x90, key, vel])))
        events.append((ticks(end), 0, bytes([0x80, key, 0])))
    events.sort()
    body = b"\x00\xff\x51\x03" + tempo.to_bytes(3, "big") + b"\x00" + bytes([0xC0, program])
    now = 0
    for t, _, ev in events:
        body += vlq(t - now) + ev
        now = t
    body += b"\x00\xff\x2f\x00"
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) +
            b"MTrk" + struct.pack(">I", len(body)) + body)


def run_with_audio_env(publication, events=("1000 quit",), extra_env=None, timeout=120):
    """As run_with_audio, with more settings (a CD's tracks, a sound font)."""
    saved = dict(os.environ)
    os.environ.update(extra_env or {})
    try:
        return run_with_audio(publication, events, timeout)
    finally:
        os.environ.clear()
        os.environ.update(saved)


def levels(wav_path, step_ms=50):
    """The peak level of the mix in each step of `step_ms`."""
    with wave.open(wav_path, "rb") as w:
        rate, ch = w.getframerate(), w.getnchannels()
        data = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    per = rate * step_ms // 1000 * ch
    return [max((abs(s) for s in samples[i:i + per]), default=0) for i in range(0, len(samples), per)]
