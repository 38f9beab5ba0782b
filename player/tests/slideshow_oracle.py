"""Checks a slideshow run's frames against Pillow's own decode of the slides.

Each argument after the first is TIME:KIND, where KIND names the picture (a
or b) that must fill the slideshow's rectangle in the last frame shown at or
before TIME, or "mixed" for a frame during a change that must show both
pictures side by side, or "split" for a frame of a left-to-right reveal: the
second picture in the same first columns of every row, the first picture
after them (its column is printed as "split TIME COLUMN"). The page outside
the rectangle must stay white.
Usage: slideshow_oracle.py FRAMES_LIST A_PICTURE B_PICTURE LEFT TOP TIME:KIND...
FRAMES_LIST holds one "time path" line per frame.
"""

import sys

from PIL import Image

# JPEG decoders may differ by rounding in their colour conversion.
TOLERANCE = 3


def close(p, q):
    return all(abs(int(x) - int(y)) <= TOLERANCE for x, y in zip(p, q))


def main(argv):
    frames = []
    with open(argv[1]) as f:
        for line in f:
            t, path = line.split(" ", 1)
            frames.append((int(t), path.strip()))
    pictures = {k: Image.open(p).convert("RGB") for k, p in (("a", argv[2]), ("b", argv[3]))}
    left, top = int(argv[4]), int(argv[5])
    failures = 0
    for item in argv[6:]:
        at, kind = item.split(":")
        at = int(at)
        shown = [p for t, p in frames if t <= at]
        if not shown:
            print("no frame by %d" % at)
            failures += 1
            continue
        frame = Image.open(shown[-1]).convert("RGB")
        w, h = pictures["a"].size
        counts = {"a": 0, "b": 0, "other": 0}
        for y in range(h):
            for x in range(w):
                got = frame.getpixel((left + x, top + y))
                if close(got, pictures["a"].getpixel((x, y))):
                    counts["a"] += 1
                elif close(got, pictures["b"].getpixel((x, y))):
                    counts["b"] += 1
                else:
                    counts["other"] += 1
        outside = 0
        for y in range(frame.size[1]):
            for x in range(frame.size[0]):
                if left <= x < left + w and top <= y < top + h:
                    continue
                if frame.getpixel((x, y)) != (255, 255, 255):
                    outside += 1
        if kind == "split":
            columns = set()
            for y in range(h):
                row = [frame.getpixel((left + x, top + y)) for x in range(w)]
                c = 0
                while c < w and close(row[c], pictures["b"].getpixel((c, y))):
                    c += 1
                if all(close(row[x], pictures["a"].getpixel((x, y))) for x in range(c, w)):
                    columns.add(c)
                else:
                    columns.add(-1)
            ok = len(columns) == 1 and 0 < min(columns) < w and outside == 0
            if ok:
                print("split %d %d" % (at, min(columns)))
        elif kind == "mixed":
            ok = counts["a"] > 0 and counts["b"] > 0 and outside == 0
        else:
            ok = counts[kind] == w * h and outside == 0
        if not ok:
            print("%s at %d (%s): %r, %d outside pixels not white" % (kind, at, shown[-1], counts, outside))
            failures += 1
    print("%d passed, %d failed" % (len(argv) - 6 - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
