"""Writes a copy of a TrueType font under another family name (fontTools)."""
import sys

from fontTools.ttLib import TTFont


def main():
    source, target, family = sys.argv[1], sys.argv[2], sys.argv[3]
    font = TTFont(source)
    names = font["name"]
    postscript = family.replace(" ", "")
    for record in list(names.names):
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID in (4, 18):
            record.string = family + " Regular"
        elif record.nameID == 6:
            record.string = postscript + "-Regular"
        elif record.nameID == 3:
            record.string = postscript + "-Regular-test"
    font.save(target)


if __name__ == "__main__":
    main()
