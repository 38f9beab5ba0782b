"""The sounding stretches of a headless run's mix.

  flash_sound_oracle.py MIX.wav

Prints one line per stretch of sound, FROM_MS TO_MS HZ: where the mix is not
silent (5 ms windows whose level is above 1 % of full scale, stretches
apart by more than 20 ms of silence), and the strongest frequency of the
stretch without its first and last 10 ms (numpy's FFT, 1 Hz bins). Exits 0.
"""
import sys

import numpy

from mix_wave import RATE, read

WINDOW = RATE * 5 // 1000
QUIET = 32768 * 0.01
GAP_MS = 20
EDGE = RATE * 10 // 1000


def strongest(samples):
    spectrum = numpy.abs(numpy.fft.rfft(samples * numpy.hanning(len(samples)), n=RATE))
    return int(numpy.argmax(spectrum))


def main():
    mix = read(sys.argv[1])
    loud = []
    for at in range(0, len(mix) - WINDOW + 1, WINDOW):
        window = mix[at:at + WINDOW]
        loud.append(numpy.sqrt(numpy.mean(window * window)) > QUIET)
    stretches = []
    for i, on in enumerate(loud):
        if not on:
            continue
        start, end = i * WINDOW, (i + 1) * WINDOW
        if stretches and start - stretches[-1][1] <= RATE * GAP_MS // 1000:
            stretches[-1][1] = end
        else:
            stretches.append([start, end])
    for start, end in stretches:
        # The exact edges: the first and last samples that are not silent.
        inside = numpy.nonzero(numpy.abs(mix[max(start - WINDOW, 0):end + WINDOW]) > 0)[0]
        first = max(start - WINDOW, 0) + int(inside[0])
        last = max(start - WINDOW, 0) + int(inside[-1]) + 1
        middle = mix[first + EDGE:last - EDGE]
        hz = strongest(middle) if len(middle) > RATE // 100 else 0
        print("%d %d %d" % (first * 1000 // RATE, last * 1000 // RATE, hz))


if __name__ == "__main__":
    main()
