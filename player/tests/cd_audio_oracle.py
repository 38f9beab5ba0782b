"""The mix of a headless run against the tones its CD plays should give.

  cd_audio_oracle.py MIX.wav SEGMENT...

A segment is FROM_MS:TO_MS:HZ (a tone of that frequency over the time, in
virtual ms of the run) or FROM_MS:TO_MS:0 (silence). 40 ms on each side of a
boundary are left out: a play starts when the script that asks for it runs.
Every 20 ms window inside a segment must have the segment's tone as its
strongest frequency (within 2 %), or no sound at all; after the last segment
the mix is silent. Prints what differs and exits 1, or exits 0.
"""
import sys

import numpy

from mix_wave import RATE, read

WINDOW = RATE * 20 // 1000
MARGIN_MS = 40


def strongest(window):
    spectrum = numpy.abs(numpy.fft.rfft(window * numpy.hanning(len(window)), n=RATE // 2))
    return numpy.argmax(spectrum) * 2.0


def main():
    mix = read(sys.argv[1])
    segments = [tuple(int(v) for v in s.split(":")) for s in sys.argv[2:]]
    errors = []
    for start_ms, end_ms, hz in segments:
        first = (start_ms + MARGIN_MS) * RATE // 1000
        last = (end_ms - MARGIN_MS) * RATE // 1000
        for at in range(first, last - WINDOW + 1, WINDOW):
            window = mix[at:at + WINDOW]
            loud = numpy.sqrt(numpy.mean(window * window)) if len(window) else 0.0
            when = at * 1000 // RATE
            if hz == 0:
                if loud > 2:
                    errors.append("sound at %d ms where there should be none" % when)
            elif len(window) < WINDOW or loud < 200:
                errors.append("no %d Hz at %d ms" % (hz, when))
            else:
                found = strongest(window)
                if abs(found - hz) > hz * 0.02:
                    errors.append("%d Hz at %d ms where %d Hz should be" % (found, when, hz))
            if len(errors) > 10:
                break
    end = (segments[-1][1] + MARGIN_MS) * RATE // 1000 if segments else 0
    tail = mix[end:]
    if len(tail) and numpy.max(numpy.abs(tail)) > 2:
        errors.append("sound after %d ms" % (end * 1000 // RATE))
    if errors:
        print("\n".join(errors[:12]))
        sys.exit(1)


if __name__ == "__main__":
    main()
