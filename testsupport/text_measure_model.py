"""An independent model of how a text run is measured: character positions
in font units and the run's widths, read from the font with fontTools.

    from text_measure_model import Run, measure
    result = measure(Run(font="/path/face.ttf", points=12.0, dpi=96, text="Hello"))
    result.positions   # pen position after each character, font units
    result.text_width  # output pixels

Arithmetic follows the engine: advances are integers in font units, the
scales are single precision. Used as a script it writes random cases for the
run tests:

    text_measure_model.py OUT_FILE SEED COUNT FONT...

Each case is one line of tab-separated fields (see write_case).
"""
import math
import random
import struct
import sys
from dataclasses import dataclass, field

from fontTools.ttLib import TTFont


def f32(value):
    """Rounds to single precision, as the engine stores its floats."""
    return struct.unpack("f", struct.pack("f", float(value)))[0]


def trunc16(value):
    if value != value:
        return 0
    return int(max(-32768.0, min(32767.0, value)))


@dataclass
class Run:
    font: str
    points: float = 10.0
    scale: float = 1.0
    dpi: int = 96
    text: str = ""
    width_scale: float = 1.0
    letter_spacing: float = 0.0  # output pixels, as handed to the run
    word_spacing: float = 0.0
    tracking: int = 100
    kerning: dict = field(default_factory=dict)  # (first, second) -> percent; empty: kerning off
    baseline_mode: int = 0
    bold: bool = False
    italic: bool = False
    outline: bool = False


@dataclass
class Result:
    count: int = 0
    trailing: int = 0
    positions: list = field(default_factory=list)
    text_width: float = 0.0
    space_width: float = 0.0
    spacing_total: float = 0.0
    extra_per_space: float = 0.0
    nominal_width: float = 0.0
    width: float = 0.0
    outline_extra: int = 0
    weight: int = 0


_fonts = {}


def _face(path):
    if path not in _fonts:
        font = TTFont(path)
        cmap = font.getBestCmap() or {}
        if not cmap:
            for table in font["cmap"].tables:
                cmap.update(table.cmap)
        _fonts[path] = (font["head"].unitsPerEm, cmap, font["hmtx"].metrics, font)
    return _fonts[path]


def scales(run):
    """(size, horizontal scale, outline extra, weight) as the transform keeps them."""
    upem, _, _, _ = _face(run.font)
    if upem == 0:
        return 0.0, 0.0, 0, 0
    per_point = f32(run.dpi / (upem * 72.0))
    effective = f32(run.points * run.scale)
    target = f32(effective * 1000.0)
    if run.baseline_mode != 0:
        target = f32(target * f32(0.66))
    size = f32(f32(target * f32(0.001)) * per_point)
    extra = 0
    weight = 0
    bold_weight = int(f32(size * 5000.0)) if run.bold else 0
    if run.outline:
        weight = max(50, int(f32(target / 240.0)) + bold_weight)
    elif run.bold:
        weight = -bold_weight
        extra = int(math.sqrt(16.0 / size)) if size > 0 else 0
    h = f32(size * f32(run.width_scale))
    return size, h, extra, weight


def measure(run):
    upem, cmap, hmtx, _ = _face(run.font)
    result = Result()
    text = run.text.rstrip("\n\r")
    body = text.rstrip(" ")
    result.trailing = len(text) - len(body)
    result.count = len(body)
    size, h, o, weight = scales(run)
    result.outline_extra, result.weight = o, weight
    if size <= 0 or h == 0:
        return result
    letter = trunc16(f32(run.letter_spacing / h)) if run.letter_spacing else 0
    word = trunc16(f32(run.word_spacing / h)) if run.word_spacing else 0

    def advance(code):
        name = cmap.get(code)
        return None if name is None else hmtx[name][0]

    space_advance = advance(0x20) + o
    total = 0
    spacing = 0
    for i, ch in enumerate(body):
        code = ord(ch)
        if code == 0x20:
            total += space_advance
            spacing += letter + word
        else:
            a = advance(code)
            if a is None:
                total += space_advance
                spacing += letter
            else:
                a += o
                if run.kerning and i + 1 < len(body):
                    p = run.kerning.get((code, ord(body[i + 1])), 0)
                    if p > 0:
                        a = int(a * p / 100)
                if run.tracking != 100:
                    a = int(a * run.tracking / 100)
                total += a
                spacing += letter
        result.positions.append(total + spacing)
    space = f32(f32(space_advance) * f32(run.tracking) / f32(100.0))
    result.space_width = f32(space * h)
    result.extra_per_space = f32(f32(letter + word) * h)
    if result.count:
        result.text_width = f32(f32(total) * h)
        result.nominal_width = f32(f32(total) * size)
        result.spacing_total = f32(f32(spacing) * h)
    result.width = (result.text_width + result.spacing_total +
                    result.trailing * (result.space_width + result.extra_per_space))
    return result


def random_run(rng, font):
    _, cmap, _, _ = _face(font)
    letters = [chr(c) for c in sorted(cmap) if 0x21 <= c < 0x7F or 0xC0 <= c <= 0xFF]
    words = []
    for _ in range(rng.randint(1, 6)):
        words.append("".join(rng.choice(letters) for _ in range(rng.randint(1, 8))))
    text = (" " * rng.choice([1, 1, 2])).join(words) + " " * rng.choice([0, 0, 1, 3])
    if rng.random() < 0.1:
        text += "\u0101"  # a letter some faces lack: measured as a space
    run = Run(font=font, points=rng.choice([6.0, 9.5, 10.0, 12.0, 18.0, 36.0, 72.0]),
              scale=rng.choice([1.0, 1.0, 0.5, 1.25]), dpi=rng.choice([72, 96, 120]), text=text)
    if rng.random() < 0.3:
        run.width_scale = rng.choice([0.75, 1.5])
    if rng.random() < 0.3:
        run.letter_spacing = rng.choice([-1.0, 0.5, 2.0, 3.25])
    if rng.random() < 0.3:
        run.word_spacing = rng.choice([-2.0, 1.0, 4.5])
    if rng.random() < 0.3:
        run.tracking = rng.choice([50, 80, 150, 200])
    if rng.random() < 0.3:
        pairs = {}
        for _ in range(4):
            i = rng.randrange(len(text))
            if i + 1 < len(text) and text[i] != " " and text[i + 1] != " ":
                pairs[(ord(text[i]), ord(text[i + 1]))] = rng.choice([0, 50, 75, 120])
        run.kerning = pairs or {(ord("A"), ord("V")): 80}
    run.baseline_mode = rng.choice([0, 0, 0, 1, 2])
    run.bold = rng.random() < 0.2
    run.italic = rng.random() < 0.2
    run.outline = rng.random() < 0.15
    return run


def write_case(out, run, result):
    kern = ",".join("%d:%d:%d" % (a, b, p) for (a, b), p in sorted(run.kerning.items()))
    fields = ["case", run.font, repr(run.points), repr(run.scale), str(run.dpi), run.text.encode("utf-16-le").hex(),
              repr(run.width_scale), repr(run.letter_spacing), repr(run.word_spacing), str(run.tracking), kern or "-",
              str(run.baseline_mode), str(int(run.bold)), str(int(run.italic)), str(int(run.outline)),
              str(result.count), str(result.trailing), " ".join(str(p) for p in result.positions) or "-",
              repr(result.text_width), repr(result.space_width), repr(result.spacing_total),
              repr(result.extra_per_space), repr(result.nominal_width), repr(result.width),
              str(result.outline_extra), str(result.weight)]
    out.write("\t".join(fields) + "\n")


def main():
    path, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    fonts = sys.argv[4:]
    rng = random.Random(seed)
    with open(path, "w") as out:
        for n in range(count):
            run = random_run(rng, fonts[n % len(fonts)])
            write_case(out, run, measure(run))


if __name__ == "__main__":
    main()
