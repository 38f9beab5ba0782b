"""The mix a headless run writes (RK_AUDIO), read for the sound oracles."""
import struct
import wave

import numpy

RATE = 44100


def read(path):
    """The mix as mono samples: 16-bit stereo at RATE, the channels averaged."""
    with wave.open(path, "rb") as f:
        if f.getnchannels() != 2 or f.getsampwidth() != 2 or f.getframerate() != RATE:
            raise SystemExit("unexpected format of " + path)
        data = f.readframes(f.getnframes())
    samples = numpy.array(struct.unpack("<%dh" % (len(data) // 2), data), dtype=numpy.float64)
    return samples.reshape(-1, 2).mean(axis=1)
