"""The mix of a headless run in which a wave played from its start is faded
out and stopped, against the file (read with the standard wave module) and a
model of the fade.
  MIX FILE FADE_START_MS FADE_MS
  MIX same OTHER LENGTH_MS
Before the fade the mix is the file from its onset, sample for sample (to
one step). During it, the RMS of each 10 ms window over the file's own RMS
there is the gain of a volume falling linearly from 100 to 0 over FADE_MS,
through the channel's law (1000 ln(v / 100) hundredths of a decibel),
allowing the fade's 10 ms steps and a mixer block of lag either way. After
it the mix is silent.
"same": two runs' mixes of one sound agree to one step wherever both have
sound, start within a mixer block of each other, and sound for LENGTH_MS
(to 100 ms, a release after the last note allowed) before falling silent.
"""
import math
import sys

from script_sound_oracle import RATE, onset_of, read, rms

SLACK_MS = 30


def gain(volume):
    if volume <= 0:
        return 0.0
    return 10 ** (1000 * math.log(min(volume, 100) / 100) / 2000)


def volume_at(ms, fade_ms):
    return 100 * (1 - min(max(ms, 0), fade_ms) / fade_ms)


def sounding(mix):
    loud = [i for i in range(len(mix) // 2) if mix[2 * i] or mix[2 * i + 1]]
    return (loud[0], loud[-1]) if loud else None


def same(mix, other, length_ms):
    a, b = sounding(mix), sounding(other)
    if not a or not b:
        return ["no sound in a mix"]
    errors = []
    if abs(a[0] - b[0]) > RATE // 100:
        errors.append("the sounds start at %d and %d ms" % (a[0] * 1000 // RATE, b[0] * 1000 // RATE))
    shift = b[0] - a[0]
    worst = max(abs(mix[2 * i + k] - other[2 * (i + shift) + k])
                for i in range(a[0], min(a[1], b[1] - shift)) for k in (0, 1))
    if worst > 1:
        errors.append("the mixes differ by %d" % worst)
    heard = (a[1] - a[0]) * 1000 // RATE
    if not length_ms - 100 <= heard <= length_ms + 1000:
        errors.append("the sound lasts %d ms" % heard)
    return errors


def main():
    if sys.argv[2] == "same":
        errors = same(read(sys.argv[1]), read(sys.argv[3]), int(sys.argv[4]))
        if errors:
            print("\n".join(errors))
        return 1 if errors else 0
    mix, source = read(sys.argv[1]), read(sys.argv[2])
    fade_start, fade_ms = int(sys.argv[3]), int(sys.argv[4])
    errors = []
    onset = onset_of(mix)
    if onset is None:
        raise SystemExit("no sound in the mix")
    if onset * 1000 // RATE > 100:
        errors.append("the wave starts at %d ms" % (onset * 1000 // RATE))
    # The file may begin with zero samples: the alignment that matches.
    count = (fade_start - SLACK_MS) * RATE // 1000 - onset
    for shift in range(0, 5):
        begin = onset - shift
        worst = max(abs(mix[2 * (begin + i) + k] - source[2 * i + k]) for i in range(count) for k in (0, 1))
        if worst <= 1:
            break
    else:
        errors.append("before the fade the mix differs from the file by %d" % worst)
    onset = begin
    window = RATE // 100
    first = fade_start * RATE // 1000
    for w in range(first, first + fade_ms * RATE // 1000, window):
        file_level = rms(source, w - onset, window)
        ratio = rms(mix, w, window) / file_level
        t = (w - first) * 1000 / RATE
        high = gain(volume_at(t - SLACK_MS, fade_ms)) * 1.03 + 0.002
        low = gain(volume_at(t + 10 + SLACK_MS, fade_ms)) * 0.97 - 0.002
        if not low <= ratio <= high:
            errors.append("%d ms into the fade the gain is %.3f, not %.3f..%.3f" % (t, ratio, low, high))
    quiet = (fade_start + fade_ms + SLACK_MS) * RATE // 1000
    loud = [i for i in range(quiet, len(mix) // 2) if mix[2 * i] or mix[2 * i + 1]]
    if loud:
        errors.append("sound after the fade, from %d ms" % (loud[0] * 1000 // RATE))
    if errors:
        print("\n".join(errors[:30]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
