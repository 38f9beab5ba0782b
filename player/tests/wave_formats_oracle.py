"""A headless run's mix against ffmpeg's decode of the files it played.
  wave_formats_oracle.py MIX REF FROM_MS TO_MS GAIN [REF FROM_MS TO_MS GAIN ...]
Each REF (raw 16-bit stereo at 44.1 kHz) must sound once between FROM_MS
and TO_MS of the mix: the best normalised correlation of the sound with the
decode, over lags of up to 60 ms, is at least 0.99, the sound lasts as long
as the decode to within 25 ms, and its level is GAIN times the decode's to
within 5 %.
A REF of "-" means silence there: a file that does not play.
"""
import sys

import numpy as np

from mix_wave import RATE, stereo as mix_of


def extent(samples):
    loud = np.nonzero(np.abs(samples).max(axis=1) > 64)[0]
    return (int(loud[0]), int(loud[-1]) + 1) if len(loud) else None


def best_correlation(a, b, most):
    """max over lags |k| <= most of sum a[t + k] b[t] / sqrt(energies of the overlap), both channels."""
    size = 1
    while size < len(a) + len(b):
        size *= 2
    cross = np.zeros(size)
    for ch in range(2):
        cross += np.fft.irfft(np.fft.rfft(a[:, ch], size) * np.conj(np.fft.rfft(b[:, ch], size)), size)
    ea = np.concatenate(([0.0], np.cumsum((a * a).sum(axis=1))))
    eb = np.concatenate(([0.0], np.cumsum((b * b).sum(axis=1))))
    best = -1.0
    for lag in range(-most, most + 1):
        # a[t + lag] against b[t] for the t where both exist.
        t0, t1 = max(0, -lag), min(len(b), len(a) - lag)
        if t1 - t0 < RATE // 10:
            continue
        den = np.sqrt((ea[t1 + lag] - ea[t0 + lag]) * (eb[t1] - eb[t0]))
        if den > 0:
            best = max(best, float(cross[lag % size] / den))
    return best


def check(part, ref, gain):
    errors = []
    got, want = extent(part), extent(ref)
    if want is None:
        return ["the decode is silent"]
    if got is None:
        return ["no sound"]
    sound = part[got[0]:got[1]]
    expected = ref[want[0]:want[1]]
    length = (got[1] - got[0]) - (want[1] - want[0])
    if abs(length) > RATE * 25 // 1000:
        errors.append("plays %.3f s, the decode %.3f s" % ((got[1] - got[0]) / RATE, (want[1] - want[0]) / RATE))
    best = best_correlation(sound, expected, RATE * 60 // 1000)
    if best < 0.99:
        errors.append("correlation %.4f" % best)
    level = np.sqrt((sound * sound).mean()) / np.sqrt((expected * expected).mean())
    if abs(level / gain - 1) > 0.05:
        errors.append("level %.3f of the decode's" % level)
    return errors


def main():
    mix = mix_of(sys.argv[1])
    args = sys.argv[2:]
    failures = []
    for i in range(0, len(args), 4):
        ref_path, start, end, gain = args[i], int(args[i + 1]), int(args[i + 2]), float(args[i + 3])
        part = mix[start * RATE // 1000:end * RATE // 1000]
        if ref_path == "-":
            if extent(part) is not None:
                failures.append("%d-%d ms: sound where none should be" % (start, end))
            continue
        ref = np.frombuffer(open(ref_path, "rb").read(), dtype="<i2").reshape(-1, 2).astype(np.float64)
        for e in check(part, ref, gain):
            failures.append("%d-%d ms: %s" % (start, end, e))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
