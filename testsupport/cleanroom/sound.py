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
    from cleanroom import objects as o
    rec = set_rec.next(None, "wave properties") if FRAMED else set_rec
    p = o.r_object_level(rec, version)
    d = rec.d
    p["flags"] = d.u8("sound flags")
    p["play_count"] = d.i16("play count")
    p["start"] = opt(d, lambda: d.i32("start"), 0)
    p["end"] = opt(d, lambda: d.i32("end"), -1)
    p["volume"] = opt(d, lambda: d.i16("volume"), 100)
    p["fade_in"] = opt(d, lambda: d.i32("fade-in"), 0)
    p["fade_out"] = opt(d, lambda: d.i32("fade-out"), 0)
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
