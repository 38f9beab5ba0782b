"""The offsets an animation gives its object, from the independent models
of the turtle and the bounce stepped every millisecond: one "X Y" line per
change, in order.

    turtle_run_oracle.py turtle WIDTH HEIGHT LEFT TOP RIGHT BOTTOM (CODE ANGLE FIRST SECOND MS)...
    turtle_run_oracle.py bounce WIDTH HEIGHT LEFT TOP RIGHT BOTTOM SPEED ANGLE PASSES END_MODE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import animation_oracle  # noqa: E402


def main():
    kind = sys.argv[1]
    v = [int(a, 0) for a in sys.argv[2:]]
    width, height, rect, rest = v[0], v[1], tuple(v[2:6]), v[6:]
    if kind == "bounce":
        speed, angle, passes, end_mode = rest[:4]
        steps = [(x, y) for _, x, y in
                 animation_oracle.bounce((width, height, rect, speed, angle, passes, end_mode), 100000, 1)]
    else:
        program = [tuple(rest[i:i + 5]) for i in range(0, len(rest) - len(rest) % 5, 5)]
        steps = [at for _, at, _ in animation_oracle.turtle((width, height, rect, program), 100000, 1)]
    last = None
    for at in steps:
        if at is not None and at != last:
            print("%d %d" % at)
            last = at


if __name__ == "__main__":
    main()
