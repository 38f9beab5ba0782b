"""The mix of a headless run against the sound file it played, read with the
standard wave module.
  exact SRC_MS LENGTH_MS: from the first sound in the mix, LENGTH_MS of the
    file's samples from SRC_MS, equal to within one step, then silence.
  ramp FADE_MS LENGTH_MS: the file from its start faded from full volume
    to half: the RMS of 50 ms windows never rises during the fade, has fallen
    to 40-56 % of the first window's when the fade has ended (half volume is
    a gain of 0.45 by a channel's decibel law, -6.93 dB, and 0.5 by a linear
    one), and stays there.
"""
import math
import sys

from mix_wave import RATE, interleaved as read


def rms(samples, first, count):
    part = samples[2 * first:2 * (first + count)]
    return math.sqrt(sum(s * s for s in part) / max(len(part), 1))


def onset_of(mix):
    return next((i for i in range(len(mix) // 2) if mix[2 * i] or mix[2 * i + 1]), None)


def exact(mix, source, src_ms, length_ms):
    onset = onset_of(mix)
    if onset is None:
        return ["no sound in the mix"]
    frames = length_ms * RATE // 1000
    src = src_ms * RATE // 1000
    # The file's part may begin with zero samples: try the onsets they allow.
    for start in range(max(onset - 4, 0), onset + 1):
        worst = max(abs(mix[2 * (start + i) + k] - source[2 * (src + i) + k]) for i in range(frames) for k in (0, 1))
        if worst <= 1:
            break
    else:
        return ["the mix from %d ms differs from the file by %d" % (onset * 1000 // RATE, worst)]
    errors = []
    if start * 1000 // RATE > 30:
        errors.append("the sound starts at %d ms" % (start * 1000 // RATE))
    end = start + frames
    tail = mix[2 * (end + RATE * 30 // 1000):]
    if any(tail):
        errors.append("sound after the play's end")
    return errors


def ramp(mix, fade_ms, length_ms):
    onset = onset_of(mix)
    if onset is None:
        return ["no sound in the mix"]
    window = RATE // 20
    levels = [rms(mix, onset + w, window) for w in range(0, length_ms * RATE // 1000 - window, window)]
    errors = []
    full = levels[0]
    faded = fade_ms // 50
    for i in range(1, min(faded, len(levels))):
        if levels[i] > levels[i - 1] * 1.01:
            errors.append("the level rises at %d ms: %.0f after %.0f" % (i * 50, levels[i], levels[i - 1]))
    if levels[faded // 2] > full * 0.9:
        errors.append("no fade half way: %.0f of %.0f" % (levels[faded // 2], full))
    for i in range(faded + 2, len(levels)):
        if not 0.40 * full <= levels[i] <= 0.56 * full:
            errors.append("at %d ms after the fade the level is %.2f of full" % (i * 50, levels[i] / full))
    return errors


def main():
    mix, source = read(sys.argv[1]), read(sys.argv[2])
    mode = sys.argv[3]
    if mode == "exact":
        errors = exact(mix, source, int(sys.argv[4]), int(sys.argv[5]))
    else:
        errors = ramp(mix, int(sys.argv[4]), int(sys.argv[5]))
    if errors:
        print("\n".join(errors[:30]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
