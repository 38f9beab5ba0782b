#!/usr/bin/env python3
"""Checks a headless run's mix (RK_AUDIO) against beeps computed here.

Usage: beep_oracle.py CAPTURE.wav TIME_MS:HERTZ [TIME_MS:HERTZ ...]

Each TIME_MS is the virtual time of the input that asked for a beep of
HERTZ. A message beep is 150 ms of a sine of amplitude 8000 with 200-sample
linear fades at both ends, on both channels, from the frame the mixer had
reached when it was asked. The capture must be 44.1 kHz 16-bit stereo,
silent before each beep and between them, and each beep must start within
LATE_MS after its input, equal to this computation within 1 (rounding of
the sine), and show its pitch by its zero crossings. Prints what differs and
exits 1 on any difference.
"""
import math
import sys
import wave

RATE = 44100
AMPLITUDE = 8000.0
LENGTH_MS = 150
FADE = 200
LATE_MS = 50


def tone(hertz):
    count = RATE * LENGTH_MS // 1000
    step = 2.0 * math.pi * hertz / RATE
    out = []
    for n in range(count):
        envelope = min(1.0, min(n, count - 1 - n) / FADE)
        out.append(int(math.sin(step * n) * AMPLITUDE * envelope))
    return out


def main():
    path, beeps = sys.argv[1], []
    for beep in sys.argv[2:]:
        at, hertz = beep.split(":")
        beeps.append((int(at), int(hertz)))
    with wave.open(path, "rb") as w:
        if (w.getframerate(), w.getsampwidth(), w.getnchannels()) != (RATE, 2, 2):
            print("capture is not 44.1 kHz 16-bit stereo:", w.getparams())
            return 1
        raw = w.readframes(w.getnframes())
    samples = memoryview(raw).cast("h")
    frames = len(samples) // 2
    left = samples[0::2]
    right = samples[1::2]
    failures = []
    position = 0
    for at, hertz in sorted(beeps):
        first = at * RATE // 1000
        # Silence from the end of the last beep up to this one's input.
        for n in range(position, min(first, frames)):
            if left[n] or right[n]:
                failures.append("sound at frame %d before the beep asked at %d ms" % (n, at))
                break
        expected = tone(hertz)
        # The first frame with sound; the tone's first sample is 0, its
        # second is already away from 0.
        onset = next((n for n in range(first, min(first + RATE * LATE_MS // 1000 + 2, frames))
                      if left[n] or right[n]), None)
        if onset is None:
            failures.append("no beep within %d ms of %d ms" % (LATE_MS, at))
            continue
        onset -= 1
        if onset + len(expected) > frames:
            failures.append("the beep at %d ms is cut by the end of the capture" % at)
            continue
        worst = 0
        for i, v in enumerate(expected):
            worst = max(worst, abs(left[onset + i] - v), abs(right[onset + i] - v))
        if worst > 1:
            failures.append("the beep at %d ms differs from the computed tone by up to %d" % (at, worst))
        # Pitch from the rising zero crossings of the steady part.
        steady = [left[n] for n in range(onset + FADE, onset + len(expected) - FADE)]
        rising = [i for i in range(1, len(steady)) if steady[i - 1] < 0 <= steady[i]]
        if len(rising) >= 2:
            measured = (len(rising) - 1) * RATE / (rising[-1] - rising[0])
            if abs(measured - hertz) > hertz * 0.01:
                failures.append("the beep at %d ms has pitch %.1f Hz, not %d" % (at, measured, hertz))
        else:
            failures.append("the beep at %d ms has no pitch" % at)
        print("beep at %d ms: onset %.2f ms, worst difference %d" % (at, onset * 1000.0 / RATE, worst))
        position = onset + len(expected)
    for n in range(position, frames):
        if left[n] or right[n]:
            failures.append("sound at frame %d after the last beep" % n)
            break
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
