"""The mix a headless run writes (RK_AUDIO), read for the sound oracles."""
import struct
import wave

import numpy

RATE = 44100


def _data(path):
    with wave.open(path, "rb") as f:
        if f.getnchannels() != 2 or f.getsampwidth() != 2 or f.getframerate() != RATE:
            raise SystemExit("unexpected format of " + path)
        return f.readframes(f.getnframes())


def interleaved(path):
    """The mix's 16-bit samples as stored, left and right in turn, at RATE."""
    data = _data(path)
    return struct.unpack("<%dh" % (len(data) // 2), data)


def stereo(path):
    """The mix as rows of (left, right)."""
    return numpy.frombuffer(_data(path), dtype="<i2").reshape(-1, 2).astype(numpy.float64)


def read(path):
    """The mix as mono samples, the channels averaged."""
    return stereo(path).mean(axis=1)
