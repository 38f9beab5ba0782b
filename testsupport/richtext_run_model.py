"""An independent model of rich-text editing, per character rather than per
run: each character has its character attributes (bold, italic, colour),
each paragraph its alignment. Writes seeded random edit scripts with the
state expected after every step, for the run model's test:

  seed N                      a new document
  caret P | select S E        the engine's caret, or a selection S..E (edge positions)
  insert TEXT                 replace the selection / insert at the caret
  bold B | italic B | colour C | align A
  expect TEXT CHARS ALIGNS SEL

TEXT has '|' for newline, '>' for tab, '_' for space; CHARS one letter per
character (final newline included) for its attributes; ALIGNS one digit per
paragraph; SEL is cP or sS,E."""

import random
import sys

ALPHABET = "abcdefgh __\n\t"


def esc(text):
    return text.replace("\n", "|").replace("\t", ">").replace(" ", "_")


class Doc:
    def __init__(self):
        self.chars = [["\n", 0, 0, 0]]  # char, bold, italic, colour
        self.aligns = [0]
        self.caret = 0
        self.sel = None  # (s, e) edge positions

    def length(self):
        return len(self.chars) - 1

    def para_of(self, k):
        return sum(1 for c in self.chars[:k] if c[0] == "\n")

    def insert_at(self, k, text, attrs):
        p = self.para_of(k)
        align = self.aligns[p]
        for i, ch in enumerate(text):
            self.chars.insert(k + i, [ch] + list(attrs))
            if ch == "\n":
                self.aligns.insert(p + 1, align)
                p += 1

    def replace(self, text):
        if self.sel is None:
            k = self.caret // 2
            attrs = self.chars[k][1:]
            self.insert_at(k, text, attrs)
            p = self.caret
            d = p & 1
            self.caret = p + d + 2 * len(text) if text.endswith("\n") else d + p + 2 * len(text) - 1
            return
        s, e = self.sel
        first, last = (s + 1) >> 1, (e + 1) >> 1
        attrs = self.chars[first][1:]
        tail_align = self.aligns[self.para_of(last)]
        removed = self.chars[first:last]
        joined = any(c[0] == "\n" for c in removed)
        p = self.para_of(first)
        gone = sum(1 for c in removed if c[0] == "\n")
        del self.aligns[p + 1:p + 1 + gone]
        del self.chars[first:last]
        self.insert_at(first, text, attrs)
        if text.endswith(chr(10)):
            # the text after the inserted newline starts its paragraph with its own look
            self.aligns[self.para_of(first + len(text))] = tail_align
        if joined:
            # the final mark takes the style of the run before it
            if len(self.chars) > 1 and self.chars[-2][0] != chr(10):
                self.chars[-1][1:] = list(self.chars[-2][1:])
        self.sel = (2 * first, 2 * first + 2 * len(text) - 1)

    def char_style(self, field, value):
        s, e = self.sel
        first, last = (s + 1) >> 1, (e + 1) >> 1
        for c in self.chars[first:last]:
            c[field] = value
        if last == self.length():
            # the final mark takes the whole look of the last styled character
            self.chars[-1][1:] = list(self.chars[last - 1][1:])

    def align(self, value):
        s, e = self.sel
        last = ((e + 1) >> 1) - 1
        a, b = self.para_of(s >> 1), self.para_of(last)
        # the run found at a newline's trailing edge is the next paragraph's
        if self.chars[last][0] == chr(10):
            b = min(b + 1, len(self.aligns) - 1)
        for p in range(a, b + 1):
            self.aligns[p] = value

    def state(self):
        text = "".join(c[0] for c in self.chars)
        codes = "".join("abcdefghijklmnopqrstuvwxyz"[c[1] + 2 * c[2] + 4 * c[3]] for c in self.chars)
        aligns = "".join(str(a) for a in self.aligns)
        sel = "c%d" % self.caret if self.sel is None else "s%d,%d" % self.sel
        return "expect %s %s %s %s" % (esc(text), codes, aligns, sel)


def script(seed, steps):
    rnd = random.Random(seed)
    doc = Doc()
    out = ["seed %d" % seed]
    for _ in range(steps):
        n = doc.length()
        kind = rnd.choice(["caret", "caret", "replace", "style", "style", "align"]) if n > 1 else "caret"
        if kind == "caret":
            k = rnd.randint(0, n)
            doc.caret, doc.sel = 2 * k, None
            size = rnd.choice([1, 2, 5, 12, 110])
            text = "".join(rnd.choice(ALPHABET) for _ in range(size))
            out += ["caret %d" % (2 * k), "insert " + esc(text)]
            doc.replace(text)
        else:
            a = rnd.randint(0, n - 1)
            b = rnd.randint(a + 1, n)
            doc.sel = (2 * a, 2 * b - 1)
            out.append("select %d %d" % doc.sel)
            if kind == "replace":
                text = "".join(rnd.choice(ALPHABET) for _ in range(rnd.choice([1, 3, 8])))
                out.append("insert " + esc(text))
                doc.replace(text)
            elif kind == "style":
                field = rnd.choice([1, 2, 3])
                value = rnd.randint(0, 1) if field < 3 else rnd.randint(0, 3)
                out.append("%s %d" % ({1: "bold", 2: "italic", 3: "colour"}[field], value))
                doc.char_style(field, value)
            else:
                value = rnd.choice([0, 1, 2, 5])
                out.append("align %d" % value)
                doc.align(value)
        out.append(doc.state())
    return out


def main(path):
    lines = []
    for seed in range(1, 121):
        lines += script(seed, 40)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
