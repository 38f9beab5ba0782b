"""The mix of a headless run against the times a sequence plays its wave:
silence before the start, sound for the wave's length from it, silence
after. Energy per 50 ms window, read with the standard wave module."""
import struct
import sys
import wave


def energies(path, window_ms):
    with wave.open(path, "rb") as f:
        if f.getnchannels() != 2 or f.getsampwidth() != 2 or f.getframerate() != 44100:
            raise SystemExit("unexpected format")
        frames = f.readframes(f.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    per = 44100 * window_ms // 1000 * 2
    return [sum(s * s for s in samples[i:i + per]) / per for i in range(0, len(samples) - per + 1, per)]


def main():
    path, start_ms, length_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    window = 50
    e = energies(path, window)
    errors = []
    for i, value in enumerate(e):
        t0, t1 = i * window, (i + 1) * window
        if t1 <= start_ms and value != 0:
            errors.append("sound at %d ms before the start" % t0)
        elif t0 >= start_ms + 20 and t1 <= start_ms + length_ms - 20 and value < 1e5:
            errors.append("too quiet at %d ms: %.0f" % (t0, value))
        elif t0 >= start_ms + length_ms + 60 and value != 0:
            errors.append("sound at %d ms after the end" % t0)
    if len(e) * window < start_ms + length_ms:
        errors.append("the mix ends at %d ms" % (len(e) * window))
    if errors:
        print("\n".join(errors[:20]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
