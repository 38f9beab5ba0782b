"""Writes what Python's codecs and unicodedata make of 8-bit text, for the
code-page tests: `page CP HEX-BYTES HEX-UNITS` lines (the units decoded from
the bytes, each character's own bytes; undefined bytes left out), and
`composite CP HEX-BYTES HEX-UNITS` lines (the same decoded text in NFD)."""

import sys
import unicodedata

SINGLE = [1250, 1251, 1253, 1254, 1255, 1256, 1257, 874]
SAMPLES = {
    932: ["日本語", "ｶﾀｶﾅ", "abc", "ガ"],
    936: ["中文", "简体"],
    949: ["한국어"],
    950: ["中文", "繁體"],
}


def units(text):
    raw = text.encode("utf-16-le")
    return "".join("%02X%02X" % (raw[i + 1], raw[i]) for i in range(0, len(raw), 2))


def main(path):
    lines = []
    for cp in SINGLE:
        for b in range(0x80, 0x100):
            try:
                text = bytes([b]).decode("cp%d" % cp)
            except UnicodeDecodeError:
                continue
            lines.append("page %d %02X %s" % (cp, b, units(text)))
            nfd = unicodedata.normalize("NFD", text)
            if nfd != text:
                lines.append("composite %d %02X %s" % (cp, b, units(nfd)))
    for cp, texts in SAMPLES.items():
        for text in texts:
            raw = text.encode("cp%d" % cp)
            lines.append("page %d %s %s" % (cp, raw.hex().upper(), units(text)))
            lines.append("composite %d %s %s" % (cp, raw.hex().upper(), units(unicodedata.normalize("NFD", text))))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
