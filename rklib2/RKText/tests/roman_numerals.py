#!/usr/bin/python3
"""Writes 'n<TAB>numeral' for 1..3999, the numerals from python3-roman,
lower-cased: what the numbered bullets' roman style must show."""
import sys

import roman


def main():
    with open(sys.argv[1], "w") as out:
        for n in range(1, 4000):
            out.write("%d\t%s\n" % (n, roman.toRoman(n).lower()))


if __name__ == "__main__":
    main()
