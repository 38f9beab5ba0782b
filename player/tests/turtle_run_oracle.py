"""The offsets a turtle program gives its object, from the independent
turtle model stepped every millisecond: one "X Y" line per change, in order.

    turtle_run_oracle.py WIDTH HEIGHT LEFT TOP RIGHT BOTTOM (CODE ANGLE FIRST SECOND MS)...
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import animation_oracle  # noqa: E402


def main():
    v = [int(a, 0) for a in sys.argv[1:]]
    width, height, rect, rest = v[0], v[1], tuple(v[2:6]), v[6:]
    program = [tuple(rest[i:i + 5]) for i in range(0, len(rest) - len(rest) % 5, 5)]
    last = None
    for _, at, _ in animation_oracle.turtle((width, height, rect, program), 100000, 1):
        if at is not None and at != last:
            print("%d %d" % at)
            last = at


if __name__ == "__main__":
    main()
