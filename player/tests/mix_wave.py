"""The mix a headless run writes (RK_AUDIO), read for the sound oracles."""
import struct
import wave

import numpy

RATE = 44100


def interleaved(path):
    """The mix's 16-bit samples as stored, left and right in turn, at RATE."""
    with wave.open(path, "rb") as f:
        if f.getnchannels() != 2 or f.getsampwidth() != 2 or f.getframerate() != RATE:
            raise SystemExit("unexpected format of " + path)
        data = f.readframes(f.getnframes())
    return struct.unpack("<%dh" % (len(data) // 2), data)


def read(path):
    """The mix as mono samples, the channels averaged."""
    return numpy.array(interleaved(path), dtype=numpy.float64).reshape(-1, 2).mean(axis=1)
